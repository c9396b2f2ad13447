/*
 * Times an unbroken run of busy failures from its first; other outcomes reset it.
 */
#include "ui/views/BusyPatience.h"

bool BusyPatience::passOver(bool failed, bool busy, Clock::time_point now) {
    if (!failed || !busy) {
        busySince_.reset();
        return false;
    }
    if (!busySince_)
        busySince_ = now;
    return now - *busySince_ < patience_;
}
