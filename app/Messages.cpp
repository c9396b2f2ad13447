#include "app/Messages.h"

#include "app/ApplicationTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

QPointer<QWidget> owner;
QPointer<QMessageBox> openReport; // the one box openErrorReport shows

QWidget* boxParent() {
    return owner ? owner.data() : QApplication::activeWindow();
}

// A box with OK, captioned with the application title, named for the tests
// by its kind.
QMessageBox* newBox(QMessageBox::Icon icon, const QString& text) {
    auto* box = new QMessageBox(icon, applicationTitle(), text, QMessageBox::Ok, boxParent());
    box->setObjectName(icon == QMessageBox::Critical ? QStringLiteral("ErrorReport")
                                                     : QStringLiteral("PlainMessage"));
    return box;
}

void showBox(QMessageBox::Icon icon, const QString& text) {
    const std::unique_ptr<QMessageBox> box(newBox(icon, text));
    // Without a window manager a box is not stacked over its window by itself.
    QTimer::singleShot(0, box.get(), [shown = box.get()] { shown->raise(); });
    box->exec();
}

} // namespace

QString errorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void setMessageOwner(QWidget* window) {
    owner = window;
}

void showErrorReport(const QString& message) {
    showBox(QMessageBox::Critical, errorReportText(message));
}

void showPlainMessage(const QString& text) {
    showBox(QMessageBox::NoIcon, text);
}

bool openErrorReport(const QString& message) {
    if (openReport)
        return false;
    QMessageBox* box = newBox(QMessageBox::Critical, errorReportText(message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    openReport = box;
    box->show();
    box->raise();
    return true;
}
