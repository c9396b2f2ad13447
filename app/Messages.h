#pragma once

#include <QString>

class QWidget;

// Text of the default error report: a full stop is added when the last
// character sorts after "." (a letter or a digit, for instance).
QString errorReportText(const QString& message);

// The window every box belongs to and comes up above. Without one (or once
// it is gone) a box belongs to the active window, which is none before a
// window has the focus.
void setMessageOwner(QWidget* window);

// Critical box with OK, captioned with the application title.
void showErrorReport(const QString& message);

// Modal box with the text and OK, no icon, captioned with the application title.
void showPlainMessage(const QString& text);

// The critical box without waiting for its OK, for what repeating work
// meets: the window and its timers go on while it is open. While one is open
// no second one opens; false then.
bool openErrorReport(const QString& message);
