#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program: whatever a handler leaves uncaught
// reaches the default error report with this message.
class Error : public std::runtime_error {
public:
    // busy: another connection held the database (a writer's lock) past the
    // wait allowed; the same read may succeed a moment later.
    explicit Error(const QString& message, bool busy = false)
        : std::runtime_error(message.toStdString())
        , message_(message)
        , busy_(busy) {}

    const QString& message() const { return message_; }
    bool isBusy() const { return busy_; }

private:
    QString message_;
    bool busy_ = false;
};

// "'<text>' is not a valid integer value", naming the column after the text
// when there is one.
inline Error notAnIntegerError(const QString& text, const QString& column = QString()) {
    const QString of = column.isEmpty() ? QString() : QStringLiteral(" of column ") + column;
    return Error(QLatin1Char('\'') + text + QLatin1Char('\'') + of +
                 QStringLiteral(" is not a valid integer value"));
}
