#pragma once

#include "store/ColumnStore.h"
#include "store/postgres/PgTableLayout.h"

#include <atomic>
#include <functional>
#include <optional>

class PgConnection;

// The reads of one table, each in one read-only snapshot. With a txid column
// and the change count (PgTableLayout::readsExactly), a whole read takes
// every row its snapshot sees and notes the oldest transaction still running
// then (the horizon); each later read takes the rows written from the last
// horizon up to the new one, but for those of transactions the whole read's
// snapshot saw. Every committed row is read exactly once, whatever order
// the writers commit in and whatever ids they drew.
class PgTableReader {
public:
    // The transactions at or past a horizon whose rows a whole read holds:
    // those its snapshot saw, below the snapshot's end.
    struct Held {
        QByteArray snapshot; // pg_snapshot's text; empty when none are held
        quint64 below = 0;
    };

    // Where a read stopped: the horizon, the count of changes in place it
    // saw, and what the whole read before it held past the horizon.
    struct Mark {
        quint64 horizon = 0;
        qint64 changes = 0;
        Held held;
    };

    struct Whole {
        PgTableLayout layout;
        ColumnStore rows;
        Mark mark;
    };

    struct Since {
        ColumnStore rows;
        Mark mark;
        // Rows changed or deleted in place, or the columns changed: nothing
        // was read, the table must be read whole.
        bool wholeReadDue = false;
    };

    using Progress = std::function<void(quint64 rows, quint64 expected)>;

    // Empty when cancelled. Throws Error with the server's message.
    static std::optional<Whole> readWhole(PgConnection& connection, const QString& tableName,
                                          const std::atomic_bool* cancel = nullptr,
                                          const Progress& progress = {});
    // What was committed since `mark`; the layout must read exactly.
    static Since readSince(PgConnection& connection, const PgTableLayout& layout, const Mark& mark);
};
