#include "store/postgres/PgTableReader.h"

#include "app/Error.h"
#include "store/postgres/PgConnection.h"
#include "store/postgres/PgCopyReader.h"

#include <algorithm>
#include <numeric>

namespace {

// One repeatable-read snapshot for the reads of one step; rolled back (it
// wrote nothing) when the step throws.
class Snapshot {
public:
    explicit Snapshot(PgConnection& connection)
        : connection_(connection) {
        connection_.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    ~Snapshot() {
        if (!open_ || connection_.isBroken())
            return;
        try {
            connection_.exec(QStringLiteral("ROLLBACK"));
        } catch (const Error&) {
            // The step's own failure is the one told.
        }
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    void end() {
        connection_.exec(QStringLiteral("COMMIT"));
        open_ = false;
    }

private:
    PgConnection& connection_;
    bool open_ = true;
};

// The horizon and the change count now, and the snapshot they come from.
PgTableReader::Mark readMark(PgConnection& connection, const PgTableLayout& layout) {
    const PgResult result = connection.exec(
        QStringLiteral("SELECT pg_snapshot_xmin(s)::text, pg_snapshot_xmax(s)::text, s::text,"
                       " (SELECT changes FROM coorpos_table_changes WHERE table_name = $1)"
                       " FROM pg_current_snapshot() s"),
        layout.tableName().toUtf8());
    return {QByteArray(result.value(0, 0)).toULongLong(),
            QByteArray(result.value(0, 3)).toLongLong(),
            {QByteArray(result.value(0, 2)), QByteArray(result.value(0, 1)).toULongLong()}};
}

// The id column the order reads, -1 when it has none.
int idColumnOf(const ColumnStore& rows) {
    const int column = rows.columnIndex(u"id");
    return column >= 0 && rows.info(column).name == u"id" ? column : -1;
}

// Puts a whole read's rows in id order, NULL ids last, as the server would
// sort them: rows lie out of it where a writer reused the room of deleted
// ones or several wrote at once. One pass finds a table written in order.
void putInIdOrder(ColumnStore& rows) {
    const int id = idColumnOf(rows);
    if (id < 0)
        return;
    const auto idBefore = [&](quint32 a, quint32 b) {
        const bool nullA = rows.isNull(id, a), nullB = rows.isNull(id, b);
        if (nullA || nullB)
            return !nullA && nullB;
        return rows.integer(id, a) < rows.integer(id, b);
    };
    bool inOrder = true;
    if (rows.hasNulls(id)) {
        for (quint32 row = 1; inOrder && row < rows.rowCount(); ++row)
            inOrder = !idBefore(row, row - 1);
    } else {
        qint64 previous = rows.integers(id).lowest();
        rows.integers(id).forEach([&](quint32, qint64 value) {
            inOrder = inOrder && value >= previous;
            previous = value;
        });
    }
    if (inOrder)
        return;
    std::vector<quint32> order(rows.rowCount());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), idBefore);
    rows.reorder(order);
}

// The rows written from `from` up to `to`, but for those of transactions
// a whole read held already.
QString rowsBetween(const PgTableLayout& layout, quint64 from, quint64 to,
                    const PgTableReader::Held& held) {
    QString where =
        QStringLiteral(" WHERE txid >= '%1'::xid8 AND txid < '%2'::xid8").arg(from).arg(to);
    if (!held.snapshot.isEmpty())
        where += QStringLiteral(" AND NOT pg_visible_in_snapshot(txid, '%1'::pg_snapshot)")
                     .arg(QString::fromLatin1(held.snapshot));
    return QStringLiteral("(SELECT %1 FROM %2%3%4)")
        .arg(layout.selectList(), layout.tableName(), where, layout.order());
}

} // namespace

std::optional<PgTableReader::Whole> PgTableReader::readWhole(PgConnection& connection,
                                                             const QString& tableName,
                                                             const std::atomic_bool* cancel,
                                                             const Progress& progress) {
    Snapshot snapshot(connection);
    Whole whole{PgTableLayout::read(connection, tableName), ColumnStore(), {}};
    whole.rows = ColumnStore(whole.layout.infos());
    // The planner's estimate is enough for a progress bar.
    const qint64 estimate =
        connection
            .value(QStringLiteral("SELECT reltuples::bigint FROM pg_class WHERE oid = "
                                  "to_regclass('%1')")
                       .arg(tableName))
            .toLongLong();
    const quint64 expected = quint64(std::max<qint64>(estimate, 0));
    if (whole.layout.readsExactly()) {
        whole.mark = readMark(connection, whole.layout);
        // With no transaction running, none can lie past the horizon.
        if (whole.mark.held.below <= whole.mark.horizon)
            whole.mark.held = {};
    }
    // The order is made after the read when the ids are numbers, as the
    // server would sort them.
    const int id = idColumnOf(whole.rows);
    const bool orderedHere = id < 0 || whole.rows.info(id).kind == ColumnKind::Integer;
    const QString source =
        orderedHere ? whole.layout.wholeTable()
                    : QStringLiteral("(SELECT %1 FROM %2%3)")
                          .arg(whole.layout.selectList(), tableName, whole.layout.order());
    if (expected > 0) {
        // Room to grow too, as the SQLite load keeps: the first append past a
        // full column would copy it whole, on the window's thread.
        const quint32 reserved = quint32(std::min<quint64>(expected + expected / 8, 1u << 30));
        whole.rows.reserve(reserved);
    }
    PgCopyReader reader(whole.layout);
    const bool complete = reader.read(connection, source, whole.rows, cancel, [&](quint64 rows) {
        if (progress)
            progress(rows, std::max(expected, rows));
    });
    if (!complete)
        return std::nullopt;
    snapshot.end();
    if (orderedHere)
        putInIdOrder(whole.rows);
    return whole;
}

PgTableReader::Since PgTableReader::readSince(PgConnection& connection, const PgTableLayout& layout,
                                              const Mark& mark) {
    Since since{ColumnStore(layout.infos()), mark, false};
    // One statement when nothing was committed past the horizon and nothing
    // changed in place, as between most refreshes: a view refreshes once per
    // radio. A change of columns commits a transaction of its own, so it is
    // seen once the horizon moves, before any row is read past it.
    const Mark current = readMark(connection, layout);
    if (current.horizon == mark.horizon && current.changes == mark.changes)
        return since;
    Snapshot snapshot(connection);
    const PgTableLayout now = PgTableLayout::read(connection, layout.tableName());
    since.mark = readMark(connection, layout);
    since.mark.held = since.mark.horizon < mark.held.below ? mark.held : Held();
    // A horizon below the last one is another server's count (a standby
    // promoted before it had all that was read): only a whole read is sure.
    if (!(now == layout) || !now.readsExactly() || since.mark.changes != mark.changes ||
        since.mark.horizon < mark.horizon) {
        since.wholeReadDue = true;
        return since;
    }
    if (since.mark.horizon > mark.horizon) {
        PgCopyReader reader(layout);
        reader.read(connection, rowsBetween(layout, mark.horizon, since.mark.horizon, mark.held),
                    since.rows);
    }
    snapshot.end();
    return since;
}
