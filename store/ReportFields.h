#pragma once

#include "store/ColumnStore.h"
#include "store/DateTimeValue.h"

#include <optional>

// A report's radio id and time as they read from a row, whatever kind the
// columns were declared with: the replay's time index and the alerts read
// them alike.

// The radio id of an integer column, or of a text one that holds a number
// (blanks around it allowed); none when NULL or not a number.
std::optional<qint64> radioIdAt(const ColumnStore& rows, int column, quint32 row);
// The stored time; 0 when NULL or it does not read.
DateTimeValue reportTimeAt(const ColumnStore& rows, int column, quint32 row);
