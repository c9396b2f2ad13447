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
        if (open_ && !connection_.isBroken())
            PQclear(PQexec(connection_.handle(), "ROLLBACK"));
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

PgTableReader::Mark readMark(PgConnection& connection, const PgTableLayout& layout) {
    const PgResult result = connection.exec(
        QStringLiteral("SELECT pg_snapshot_xmin(pg_current_snapshot())::text,"
                       " (SELECT changes FROM coorpos_table_changes WHERE table_name = $1)"),
        layout.tableName().toUtf8());
    return {QByteArray(result.value(0, 0)).toULongLong(),
            QByteArray(result.value(0, 1)).toLongLong()};
}

// The id column the order's second key reads, -1 when it has none.
int idColumnOf(const ColumnStore& rows) {
    const int column = rows.columnIndex(u"id");
    return column >= 0 && rows.info(column).name == u"id" ? column : -1;
}

// Puts a whole read's rows in the order a refresh appends in (by writing
// transaction, then id, NULL ids last) and drops those written at or past
// the horizon, which the next refresh reads. Sorting and dropping them here
// spares the server its sort of the whole table and a comparison per row;
// rows that were only ever appended by one writer lie in that order already.
void putInReadOrder(ColumnStore& rows, const TransactionRuns& transactions, quint64 horizon) {
    const int id = idColumnOf(rows);
    const auto idBefore = [&](quint32 a, quint32 b) {
        if (id < 0)
            return false;
        const bool nullA = rows.isNull(id, a), nullB = rows.isNull(id, b);
        if (nullA || nullB)
            return !nullA && nullB;
        return rows.integer(id, a) < rows.integer(id, b);
    };
    // Runs share no transaction with the run before them.
    bool inOrder = true;
    quint32 late = 0;
    quint32 runStart = 0;
    const std::vector<TransactionRuns::Run>& runs = transactions.runs();
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const quint32 runEnd = runStart + runs[run].rows;
        inOrder = inOrder && (run == 0 || runs[run - 1].txid < runs[run].txid);
        for (quint32 row = runStart + 1; inOrder && row < runEnd; ++row)
            inOrder = !idBefore(row, row - 1);
        if (quint64(runs[run].txid) >= horizon)
            late += runs[run].rows;
        runStart = runEnd;
    }
    if (!inOrder) {
        const std::vector<qint64> txids = transactions.perRow();
        std::vector<quint32> order(rows.rowCount());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return txids[a] != txids[b] ? txids[a] < txids[b] : idBefore(a, b);
        });
        rows.reorder(order);
    }
    rows.truncate(rows.rowCount() - late);
}

QString rowsBetween(const PgTableLayout& layout, std::optional<quint64> from, quint64 to) {
    QString where = QStringLiteral(" WHERE txid < '%1'::xid8").arg(to);
    if (from)
        where += QStringLiteral(" AND txid >= '%1'::xid8").arg(*from);
    return QStringLiteral("SELECT %1 FROM %2%3%4")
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
    QString query;
    // The order is made after the read when the ids are numbers, as the
    // server would sort them.
    const int id = idColumnOf(whole.rows);
    const bool orderedHere =
        whole.layout.readsExactly() && (id < 0 || whole.rows.info(id).kind == ColumnKind::Integer);
    TransactionRuns transactions;
    if (orderedHere) {
        whole.mark = readMark(connection, whole.layout);
        query = QStringLiteral("SELECT %1, txid FROM %2").arg(whole.layout.selectList(), tableName);
    } else if (whole.layout.readsExactly()) {
        whole.mark = readMark(connection, whole.layout);
        query = rowsBetween(whole.layout, std::nullopt, whole.mark.horizon);
    } else {
        query = QStringLiteral("SELECT %1 FROM %2%3")
                    .arg(whole.layout.selectList(), tableName, whole.layout.order());
    }
    if (expected > 0) {
        // Room to grow too, as the SQLite load keeps: the first append past a
        // full column would copy it whole, on the window's thread.
        const quint32 reserved = quint32(std::min<quint64>(expected + expected / 8, 1u << 30));
        whole.rows.reserve(reserved);
    }
    PgCopyReader reader(whole.layout, orderedHere ? &transactions : nullptr);
    const bool complete = reader.read(connection, query, whole.rows, cancel, [&](quint64 rows) {
        if (progress)
            progress(rows, std::max(expected, rows));
    });
    if (!complete)
        return std::nullopt;
    snapshot.end();
    if (orderedHere)
        putInReadOrder(whole.rows, transactions, whole.mark.horizon);
    return whole;
}

PgTableReader::Since PgTableReader::readSince(PgConnection& connection, const PgTableLayout& layout,
                                              const Mark& mark) {
    Since since{ColumnStore(layout.infos()), mark, false};
    // One statement when nothing was committed past the horizon and nothing
    // changed in place, as between most refreshes: a view refreshes once per
    // radio. A change of columns commits a transaction of its own, so it is
    // seen once the horizon moves, before any row is read past it.
    if (readMark(connection, layout) == mark)
        return since;
    Snapshot snapshot(connection);
    const PgTableLayout now = PgTableLayout::read(connection, layout.tableName());
    since.mark = readMark(connection, layout);
    // A horizon below the last one is another server's count (a standby
    // promoted before it had all that was read): only a whole read is sure.
    if (!(now == layout) || !now.readsExactly() || since.mark.changes != mark.changes ||
        since.mark.horizon < mark.horizon) {
        since.wholeReadDue = true;
        return since;
    }
    if (since.mark.horizon > mark.horizon) {
        PgCopyReader reader(layout);
        reader.read(connection, rowsBetween(layout, mark.horizon, since.mark.horizon), since.rows);
    }
    snapshot.end();
    return since;
}
