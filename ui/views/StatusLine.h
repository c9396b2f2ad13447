#pragma once

#include <QString>

// A message as the status bar shows it: one line, its first, with libpq's
// tabs and runs of spaces made single spaces. The status bar has room for
// one line; the whole message goes to the message box.
QString statusLineOf(const QString& message);
