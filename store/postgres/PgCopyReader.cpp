#include "store/postgres/PgCopyReader.h"

#include "app/Error.h"
#include "store/DateTimeValue.h"
#include "store/postgres/PgConnection.h"

#include <charconv>
#include <cstring>
#include <optional>

namespace {

[[noreturn]] void malformed() {
    throw Error(QStringLiteral("The database server sent a row that does not read"));
}

// The whole field as a number, as the server writes numbers.
template <typename T> T numberOf(QByteArrayView field) {
    T value{};
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || stop != end)
        malformed();
    return value;
}

// Ids and radios are read for every row: up to 18 digits,
// which cannot overflow, are summed here in a third of the library's time.
qint64 integerOf(QByteArrayView field) {
    const bool negative = field.startsWith('-');
    const QByteArrayView digits = field.sliced(negative ? 1 : 0);
    if (digits.isEmpty() || digits.size() > 18)
        return numberOf<qint64>(field);
    quint64 value = 0;
    for (const char c : digits) {
        const unsigned digit = unsigned(uchar(c)) - '0';
        if (digit > 9)
            malformed();
        value = value * 10 + digit;
    }
    return negative ? -qint64(value) : qint64(value);
}

// Seconds since 1970 with up to six decimals, as the server writes an
// extract(epoch ...), in milliseconds rounded down; none for an infinite time.
std::optional<qint64> millisecondsOf(QByteArrayView seconds) {
    const bool negative = seconds.startsWith('-');
    const QByteArrayView digits = seconds.sliced(negative ? 1 : 0);
    if (digits == "Infinity")
        return std::nullopt;
    const qsizetype point = digits.indexOf('.');
    qint64 micro = integerOf(point < 0 ? digits : digits.first(point)) * 1000000;
    if (point >= 0) {
        const QByteArrayView fraction = digits.sliced(point + 1);
        if (fraction.isEmpty() || fraction.size() > 6)
            malformed();
        qint64 scale = 100000;
        for (const char c : fraction) {
            if (c < '0' || c > '9')
                malformed();
            micro += (c - '0') * scale;
            scale /= 10;
        }
    }
    if (negative)
        micro = -micro;
    return micro >= 0 ? micro / 1000 : -((-micro + 999) / 1000);
}

} // namespace

PgCopyReader::PgCopyReader(const PgTableLayout& layout)
    : columns_(layout.columns())
    , cells_(layout.columns().size())
    , unescaped_(layout.columns().size())
    , timeMemos_(layout.columns().size())
    , timeReaders_(layout.columns().size()) {}

bool PgCopyReader::read(PgConnection& connection, const QString& source, ColumnStore& into,
                        const std::atomic_bool* cancel, const Progress& progress) {
    connection.exec(QStringLiteral("COPY ") + source + QStringLiteral(" TO STDOUT"));
    quint64 rows = 0;
    bool cancelled = false;
    for (;;) {
        char* buffer = nullptr;
        const int length = connection.copyRow(&buffer);
        if (length < 0)
            break;
        const QByteArrayView message(buffer, length);
        try {
            if (!cancelled)
                readRow(message, into);
        } catch (...) {
            PQfreemem(buffer);
            throw;
        }
        PQfreemem(buffer);
        if (!cancelled && (++rows & 0xffff) == 0) {
            if (progress)
                progress(rows);
            // The rest of the stream is drained after a cancel request: the
            // connection stays usable.
            if (cancel && *cancel) {
                cancelled = true;
                connection.requestCancel();
            }
        }
    }
    QString failure;
    while (const PgResult result = connection.nextResult()) {
        if (result.status() != PGRES_COMMAND_OK && failure.isEmpty())
            failure = PgConnection::statementFailureMessage(result);
    }
    if (cancelled)
        return false;
    if (!failure.isEmpty())
        throw Error(failure);
    if (connection.isBroken())
        throw Error(
            PgConnection::failureMessage(QString::fromUtf8(PQerrorMessage(connection.handle()))));
    if (progress)
        progress(rows);
    return true;
}

// A row is its fields between tabs and a line end; the data's own tabs
// and line ends come escaped. A NULL is written \N, so a row without a
// backslash, as most are, holds neither a NULL nor an escape.
void PgCopyReader::readRow(QByteArrayView message, ColumnStore& into) {
    if (!message.endsWith('\n'))
        malformed();
    escaped_ = fields_.split(message.first(message.size() - 1));
    const std::size_t expected = columns_.size();
    // A row of no fields is its line end alone.
    if (expected == 0 ? message.size() != 1 : fields_.count() != expected)
        malformed();
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const QByteArrayView text = fields_[c];
        ColumnStore::Cell& cell = cells_[c];
        cell = {};
        cell.isNull = escaped_ && text.size() == 2 && text[0] == '\\' && text[1] == 'N';
        if (!cell.isNull)
            readCell(int(c), text, cell);
    }
    into.appendRow(cells_);
}

void PgCopyReader::readCell(int column, QByteArrayView field, ColumnStore::Cell& cell) {
    switch (columns_[column].kind) {
    case ColumnKind::Integer:
        cell.integer = integerOf(field);
        break;
    case ColumnKind::Real:
        cell.number = columns_[column].type == PgTableLayout::Float4 ? numberOf<float>(field)
                                                                     : numberOf<double>(field);
        break;
    case ColumnKind::DateTime:
        cell.number = PgTableLayout::isTypedTime(columns_[column].type)
                          ? typedTimeOf(column, field)
                          : timeReaders_[column].read(unescaped(column, field));
        break;
    case ColumnKind::Text:
        cell.text = unescaped(column, field);
        break;
    }
}

// The server escapes a backslash and the control characters it has a
// letter for, as \\ \b \f \n \r \t \v; other characters go out as they are.
QByteArrayView PgCopyReader::undoEscapes(int column, QByteArrayView field) {
    if (!std::memchr(field.data(), '\\', std::size_t(field.size())))
        return field;
    std::string& text = unescaped_[column];
    text.clear();
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i == field.size())
            malformed();
        c = field[i];
        switch (c) {
        case 'b':
            text += '\b';
            break;
        case 'f':
            text += '\f';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'v':
            text += '\v';
            break;
        default:
            text += c;
        }
    }
    return QByteArrayView(text);
}

// A time zone's times show in the desk's zone, as the writer's local times
// do; the others as written.
double PgCopyReader::typedTimeOf(int column, QByteArrayView seconds) {
    TimeMemo& memo = timeMemos_[column];
    if (QByteArrayView(memo.seconds) == seconds)
        return memo.value;
    memo.seconds.assign(seconds.data(), std::size_t(seconds.size()));
    const std::optional<qint64> milliseconds = millisecondsOf(seconds);
    memo.value =
        milliseconds
            ? toDateTimeValue(QDateTime::fromMSecsSinceEpoch(
                  *milliseconds,
                  columns_[column].type == PgTableLayout::TimestampTz ? Qt::LocalTime : Qt::UTC))
            : 0;
    return memo.value;
}
