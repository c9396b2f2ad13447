#pragma once

#include "store/DateTimeValue.h"

#include <QByteArrayView>

#include <string>

// Reads one column's stored time texts (UTF-8) row after row, as
// readStoredDateTime does: reports come in bursts that share one time, and a
// day's reports share their date, so the costly readings are remembered. The
// writer's fixed form ("2024-05-03 14:22:05") is read from its bytes.
class StoredTimeReader {
public:
    DateTimeValue read(QByteArrayView text);

private:
    DateTimeValue readUnlikeTheLast(QByteArrayView text);
    double daysOf(QByteArrayView date);

    std::string lastText_;
    DateTimeValue lastValue_ = 0;
    std::string lastDate_;
    double lastDays_ = 0;
};
