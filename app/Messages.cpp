#include "app/Messages.h"

#include "app/ApplicationTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

QPointer<QWidget> owner;
QPointer<QMessageBox> openBoxShown;

QWidget* boxParent() {
    return owner ? owner.data() : QApplication::activeWindow();
}

QString boxName(QMessageBox::Icon icon) {
    return icon == QMessageBox::Critical ? QStringLiteral("ErrorReport")
                                         : QStringLiteral("PlainMessage");
}

// Without a window manager a box is not stacked over its window by itself.
void raiseOnceShown(QMessageBox& box) {
    QTimer::singleShot(0, &box, [&box] { box.raise(); });
}

void showBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, boxParent());
    box.setObjectName(boxName(icon));
    raiseOnceShown(box);
    box.exec();
}

bool openBox(QMessageBox::Icon icon, const QString& text) {
    if (openBoxShown)
        return false;
    auto* box = new QMessageBox(icon, applicationTitle(), text, QMessageBox::Ok, boxParent());
    box->setObjectName(boxName(icon));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    openBoxShown = box;
    box->show();
    box->raise();
    return true;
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
    return openBox(QMessageBox::Critical, errorReportText(message));
}

bool openPlainMessage(const QString& text) {
    return openBox(QMessageBox::NoIcon, text);
}
