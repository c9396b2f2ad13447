#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QMessageBox;
class QWidget;

// The message box open now, modal or not, the modal one first; none: null.
QMessageBox* openMessageBox();

// Closes every message box that opens while it lives, modal or not, and
// records its caption, text, icon and the window it belongs to, so tests can
// run handlers that show boxes.
class MessageBoxWatcher : public QObject {
    Q_OBJECT
public:
    struct Box {
        QString caption;
        QString text;
        bool critical = false;
        const QWidget* owner = nullptr;
    };

    MessageBoxWatcher();

    const QList<Box>& boxes() const { return boxes_; }
    QStringList texts() const;
    void clear() { boxes_.clear(); }

private:
    void closeOpenBox();

    QTimer poll_;
    QList<Box> boxes_;
};
