/*
 * A timer firing every 5 ms finds an open message box, records it and closes it with Ok, one box
 * per tick, so a handler blocked in a box goes on.
 */
#include "MessageBoxWatcher.h"

#include <QApplication>
#include <QMessageBox>

MessageBoxWatcher::MessageBoxWatcher() {
    connect(&poll_, &QTimer::timeout, this, &MessageBoxWatcher::closeOpenBox);
    poll_.start(5);
}

QStringList MessageBoxWatcher::texts() const {
    QStringList result;
    for (const Box& box : boxes_)
        result << box.text;
    return result;
}

QMessageBox* openMessageBox() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return box;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

void MessageBoxWatcher::closeOpenBox() {
    QMessageBox* box = openMessageBox();
    if (!box)
        return;
    // The details are copied before done, since the code that showed the box may destroy it once
    // it closes.
    boxes_.append({box->windowTitle(), box->text(), box->icon() == QMessageBox::Critical,
                   box->parentWidget()});
    box->done(QMessageBox::Ok);
}
