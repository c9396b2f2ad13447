// A table read from a real PostgreSQL server: what a refresh shows against
// a fresh read, several writers committing out of id order, a hot standby,
// the server going away and coming back, a promoted standby, the messages
// of a connection that fails and the rights a desk needs.

#include "../../support/SilentServer.h"
#include "PgSchema.h"

#include "app/Error.h"
#include "store/DateTimeValue.h"
#include "store/postgres/PgConnection.h"
#include "store/postgres/PgTableLoad.h"
#include "store/postgres/PgTableReplica.h"
#include "tests/store/RadioTimeIndexCheck.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ResumeWatchdog.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QUrl>

class PgReplicaTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void refreshEqualsAFreshRead_data();
    void refreshEqualsAFreshRead();
    void columnTypes_data();
    void columnTypes();
    void unreadableTypeNamesTheColumn();
    void missingTableSaysSo();
    void loadShowsProgressAndCancels();
    void lateSmallerIdShowsOnce_data();
    void lateSmallerIdShowsOnce();
    void wholeReadInIdOrder_data();
    void wholeReadInIdOrder();
    void viewsAndPartitionsReadAsTables_data();
    void viewsAndPartitionsReadAsTables();
    void timeIndexOfAWholeRead();
    void concurrentWritersLoseNothing();
    void wakeUpFetchesAhead();
    void wakeUpFetchNeverHoldsTheWindow();
    void closingStopsAHeldFetch();
    void cancellingStopsAHeldLoad();
    void cancellingStopsAConnectingLoad();
    void lockedSmallTableIsReadBeside();
    void standbyShowsAppendsOnce();
    void serverStoppedAndStarted();
    void hungServerHoldsNoOne();
    void promotedStandbyIsPickedUp();
    void badConnectionMessages_data();
    void badConnectionMessages();
    void unusableConnectionStringsAreNotTried_data();
    void unusableConnectionStringsAreNotTried();
    void statementFailuresNameTheCause_data();
    void statementFailuresNameTheCause();
    void firstReadFailureIsReportedOnce();
    void connectingNeverHoldsTheWindow();
    void selectOnlyRoleIsEnough();

private:
    QString database() const { return primary_->connectionString(databaseName_); }

    std::unique_ptr<PgCluster> primary_;
    QTemporaryFile noPasswords_;
    QString databaseName_;
    int databases_ = 0;
};

namespace {

const std::atomic_bool notCancelled = false;

const QString reportColumns =
    QStringLiteral("map_coor(station_name, time, radio_short_id, ns, lat, ew, long, alt)");

QString reports(int count, int radio = 101) {
    return QStringLiteral("INSERT INTO %1 SELECT 'Base', '2024-05-03 14:22:05', %2, 'N',"
                          " '41.0' || v, 'E', '28.5', NULL FROM generate_series(1, %3) v")
        .arg(reportColumns)
        .arg(radio)
        .arg(count);
}

QStringList allText(const ColumnStore& rows) {
    QStringList lines;
    for (quint32 row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < rows.columnCount(); ++column)
            cells.append(rows.isNull(column, row) ? QStringLiteral("<null>")
                                                  : rows.displayText(column, row));
        lines.append(cells.join(u'|'));
    }
    return lines;
}

QList<qint64> ids(const ColumnStore& rows) {
    const int column = rows.columnIndex(u"id");
    QList<qint64> values;
    for (quint32 row = 0; row < rows.rowCount(); ++row)
        values.append(rows.integer(column, row));
    return values;
}

// A whole read runs beside the window and shows once adopted.
void readWhole(PgTableReplica& replica) {
    replica.refresh();
    replica.waitForBackgroundWork();
    replica.adoptLoad();
}

// A table read whole at each refresh: its connection is made beside the
// window first, as the window waits for it.
void readSmallTable(PgTableReplica& replica) {
    QSignalSpy ended(&replica, &PgTableReplica::connectAttemptEnded);
    QVERIFY_THROWS_EXCEPTION(Error, replica.refresh());
    QVERIFY(ended.wait(10000));
}

// A refresh of a table read whole that waits for the read beside the window
// (a busy machine may take longer than the refresh waits).
TableReplica::Change refreshOnceRead(PgTableReplica& replica) {
    try {
        return replica.refresh();
    } catch (const Error&) {
        if (!replica.isAwaitingWholeRead())
            throw;
    }
    replica.waitForBackgroundWork();
    return replica.refresh();
}

// The first read, then a refresh after it.
void readFirst(PgTableReplica& replica) {
    readWhole(replica);
    replica.refresh();
}

// Locks a table until COMMIT, or until the server ends the session some
// seconds on: long before the reader's statement would time out, so that
// the lock still held shows that nobody waited for the reader to give up.
std::unique_ptr<PgSession> lockUntilCommit(const QString& database, const QString& table) {
    auto locker = std::make_unique<PgSession>(database);
    locker->exec(QStringLiteral("SET idle_in_transaction_session_timeout = '15s'; BEGIN;"
                                " LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE")
                     .arg(table));
    return locker;
}

qint64 readersWaitingOnALock(PgSession& session) {
    return session.integers(QStringLiteral("SELECT count(*) FROM pg_stat_activity"
                                           " WHERE wait_event_type = 'Lock'"))[0];
}

// What a refresh says; empty when it succeeds.
QString refreshFailure(PgTableReplica& replica) {
    try {
        replica.refresh();
    } catch (const Error& error) {
        return error.message();
    }
    return QString();
}

void verifyEachOnce(const QList<qint64>& shown, const QList<qint64>& stored) {
    QCOMPARE(QSet<qint64>(shown.begin(), shown.end()).size(), shown.size());
    QList<qint64> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, stored);
}

} // namespace

void PgReplicaTest::initTestCase() {
    // libpq finds no password for anyone, whatever the machine keeps.
    QVERIFY(noPasswords_.open());
    qputenv("PGPASSFILE", QFile::encodeName(noPasswords_.fileName()));
    primary_ = std::make_unique<PgCluster>();
}

// A database of its own for each test, with the schema's tables.
void PgReplicaTest::init() {
    databaseName_ = QStringLiteral("desk%1").arg(++databases_);
    PgSession(primary_->connectionString())
        .exec(QStringLiteral("CREATE DATABASE ") + databaseName_);
    PgSession session(database());
    createPgSchema(session);
    session.exec(reports(5)).exec(reports(3, 102));
}

void PgReplicaTest::refreshEqualsAFreshRead_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("appendedOnly");
    QTest::addColumn<bool>("exact");
    struct Change {
        const char* name;
        QString sql;
        bool appendedOnly;
    };
    const QList<Change> changes = {
        {"rows appended", reports(4, 103), true},
        {"many rows appended", reports(20000, 104), true},
        {"nothing", QStringLiteral("SELECT 1"), true},
        {"another table written", QStringLiteral("INSERT INTO projects VALUES (9, 'x')"), true},
        {"a row changed in place",
         QStringLiteral("UPDATE map_coor SET lat = '40.5', time = '2013-01-01' WHERE id = 2"),
         false},
        {"a row became NULL",
         QStringLiteral("UPDATE map_coor SET radio_short_id = NULL, "
                        "station_name = NULL WHERE id = 4"),
         false},
        {"rows deleted", QStringLiteral("DELETE FROM map_coor WHERE id IN (1, 6)"), false},
        {"every row deleted", QStringLiteral("TRUNCATE map_coor"), false},
        {"a row changed and rows appended",
         reports(50, 105) + QStringLiteral("; UPDATE map_coor SET alt = '7' WHERE id = 3"), false},
        {"a column added",
         QStringLiteral("ALTER TABLE map_coor ADD COLUMN extra integer DEFAULT 7"), false},
    };
    for (const bool exact : {true, false}) {
        const char* mode = exact ? "txid" : "without txid";
        for (const auto& [name, sql, appendedOnly] : changes)
            QTest::addRow("%s, %s", name, mode) << sql << appendedOnly << exact;
    }
}

// Whatever a writer commits, the second refresh at the latest shows the
// table as a fresh read does; when the table carries the writing
// transaction, appended rows are fetched without reading it whole and show
// at the first refresh after their read.
void PgReplicaTest::refreshEqualsAFreshRead() {
    QFETCH(QString, change);
    QFETCH(bool, appendedOnly);
    QFETCH(bool, exact);
    PgSession writer(database());
    if (!exact)
        writer.exec(QStringLiteral("ALTER TABLE map_coor DROP COLUMN txid"));
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    readFirst(replica);
    QCOMPARE(replica.rows().rowCount(), 8u);
    // Without txid every refresh starts a whole read: the one under way
    // began before the change.
    replica.waitForBackgroundWork();
    replica.adoptLoad();

    writer.exec(change);
    const TableReplica::Change first = replica.refresh();
    PgTableReplica fresh(database(), QStringLiteral("map_coor"));
    readFirst(fresh);
    if (exact && appendedOnly) {
        QVERIFY(!first.replaced);
        QCOMPARE(first.kept, 8u);
        // A refresh waits a tenth of a second for its read: what a slower
        // one fetched (many rows in a sanitizer's build) the next one takes.
        replica.waitForBackgroundWork();
        QVERIFY(!replica.refresh().replaced);
        QCOMPARE(allText(replica.rows()), allText(fresh.rows()));
    }
    replica.waitForBackgroundWork();
    replica.adoptLoad();
    replica.refresh();
    QCOMPARE(allText(replica.rows()), allText(fresh.rows()));
    QCOMPARE(replica.rows().columns(), fresh.rows().columns());
}

void PgReplicaTest::columnTypes_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    const int integer = int(ColumnKind::Integer), real = int(ColumnKind::Real),
              text = int(ColumnKind::Text), dateTime = int(ColumnKind::DateTime);
    QTest::newRow("smallint") << "value"
                              << "smallint"
                              << "-12" << integer << "-12";
    QTest::newRow("integer") << "value"
                             << "integer"
                             << "2147483647" << integer << "2147483647";
    QTest::newRow("bigint") << "value"
                            << "bigint"
                            << "7000000000" << integer << "7000000000";
    QTest::newRow("bigint, 18 digits") << "value"
                                       << "bigint"
                                       << "-999999999999999999" << integer << "-999999999999999999";
    QTest::newRow("bigint, least") << "value"
                                   << "bigint"
                                   << "-9223372036854775808" << integer << "-9223372036854775808";
    QTest::newRow("real") << "value"
                          << "real"
                          << "2.5" << real << "2.5";
    QTest::newRow("double") << "value"
                            << "double precision"
                            << "-0.125" << real << "-0.125";
    QTest::newRow("varchar") << "value"
                             << "varchar(20)"
                             << "Kadıköy" << text << "Kadıköy";
    QTest::newRow("char") << "value"
                          << "char(3)"
                          << "ab" << text << "ab ";
    QTest::newRow("empty text") << "value"
                                << "text"
                                << "" << text << "";
    // The server escapes them in its copy; the text as a NULL is written.
    const QString escaped = QStringLiteral("tab\there\nline\r\\back \\N \b\f\v\u0001");
    QTest::newRow("text with escapes") << "value"
                                       << "text" << escaped << text << escaped;
    // The writer's time text, a timestamp and a time with its zone read
    // alike; an infinite one is no time.
    const QString wallClock =
        displayText(toDateTimeValue(QDateTime(QDate(2024, 5, 3), QTime(14, 22, 5, 250))));
    QTest::newRow("time as text") << "time"
                                  << "text"
                                  << "2024-05-03 14:22:05.250" << dateTime << wallClock;
    QTest::newRow("time as varchar") << "time"
                                     << "varchar"
                                     << "2024-05-03 14:22:05.250" << dateTime << wallClock;
    QTest::newRow("timestamp") << "value"
                               << "timestamp"
                               << "2024-05-03 14:22:05.25" << dateTime << wallClock;
    QTest::newRow("timestamptz")
        << "value"
        << "timestamptz"
        << QDateTime(QDate(2024, 5, 3), QTime(14, 22, 5, 250)).toString(Qt::ISODateWithMs)
        << dateTime << wallClock;
    QTest::newRow("date") << "value"
                          << "date"
                          << "2024-05-03" << dateTime
                          << displayText(toDateTimeValue(QDateTime(QDate(2024, 5, 3), QTime())));
    QTest::newRow("before 2000") << "value"
                                 << "timestamp"
                                 << "1999-12-31 23:59:59" << dateTime
                                 << displayText(toDateTimeValue(
                                        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))));
    QTest::newRow("before 1970") << "value"
                                 << "timestamp"
                                 << "1969-07-20 20:17:40.5" << dateTime
                                 << displayText(toDateTimeValue(
                                        QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40, 500))));
    QTest::newRow("a zone's time before 1970")
        << "value"
        << "timestamptz" << QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40)).toString(Qt::ISODate)
        << dateTime
        << displayText(toDateTimeValue(QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40))));
    QTest::newRow("infinity") << "value"
                              << "timestamp"
                              << "infinity" << dateTime << "";
    QTest::newRow("minus infinity with a zone") << "value"
                                                << "timestamptz"
                                                << "-infinity" << dateTime << "";
}

// Each type the schema allows reaches the column kind and value the file's
// declared types give; NULL stays NULL.
void PgReplicaTest::columnTypes() {
    QFETCH(QString, column);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, shown);
    PgSession writer(database());
    writer.exec(QStringLiteral("CREATE TABLE typed (%1 %2, nothing %2);"
                               " INSERT INTO typed VALUES ('%3', NULL)")
                    .arg(column, type, value));
    PgTableReplica replica(database(), QStringLiteral("typed"));
    replica.setIncrementalRefresh(false);
    readSmallTable(replica);
    refreshOnceRead(replica);
    const ColumnStore& rows = replica.rows();
    QCOMPARE(rows.rowCount(), 1u);
    QCOMPARE(int(rows.info(0).kind), kind);
    QCOMPARE(rows.displayText(0, 0), shown);
    QVERIFY(rows.isNull(1, 0));
}

void PgReplicaTest::unreadableTypeNamesTheColumn() {
    PgSession(database())
        .exec(QStringLiteral("ALTER TABLE map_coor ALTER lat TYPE numeric "
                             "USING lat::numeric"));
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    QSignalSpy failed(&replica, &TableReplica::loadFailed);
    replica.refresh();
    replica.waitForBackgroundWork();
    QCOMPARE(failed.count(), 1);
    const QString message = failed[0][0].toString();
    QVERIFY2(message.contains(u"Column lat of table map_coor has the type numeric"),
             qPrintable(message));
}

void PgReplicaTest::missingTableSaysSo() {
    PgTableReplica replica(database(), QStringLiteral("absent"));
    replica.setIncrementalRefresh(false);
    readSmallTable(replica);
    try {
        refreshOnceRead(replica);
        QFAIL("read a missing table");
    } catch (const Error& error) {
        QCOMPARE(error.message(), QStringLiteral("no such table: absent"));
    }
}

// The whole read reports its progress against the planner's count; a
// cancelled one keeps the rows held, and none starts again until resumed.
void PgReplicaTest::loadShowsProgressAndCancels() {
    PgSession(database()).exec(reports(300000, 801)).exec(QStringLiteral("ANALYZE map_coor"));
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    QSignalSpy loading(&replica, &TableReplica::loadingChanged);
    replica.refresh();
    QVERIFY(replica.isLoading());
    replica.cancelLoading();
    QVERIFY(!replica.isLoading());
    QVERIFY(replica.isLoadingHeld());
    replica.refresh();
    QVERIFY(!replica.isLoading());
    QCOMPARE(replica.rows().rowCount(), 0u);
    QCOMPARE(loading.count(), 2);

    QSignalSpy progress(&replica, &TableReplica::loadProgress);
    replica.resumeLoading();
    QVERIFY(replica.isLoading());
    replica.waitForBackgroundWork();
    QVERIFY(replica.adoptLoad().replaced);
    QCOMPARE(replica.rows().rowCount(), 300008u);
    QCoreApplication::processEvents();
    QVERIFY(progress.count() >= 4);
    QCOMPARE(progress.last()[0].toULongLong(), 300008u);
    QVERIFY(progress.first()[1].toULongLong() >= 290000);
}

// A writer that drew the smaller id commits after one that drew a larger:
// reading past the last id would lose the smaller for good.
void PgReplicaTest::lateSmallerIdShowsOnce_data() {
    QTest::addColumn<bool>("wholeReadBetween");
    QTest::addColumn<QList<qint64>>("shownBetween");
    QTest::addColumn<QList<qint64>>("shownAfter");
    QTest::newRow("refreshed between the commits") << false << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}
                                                   << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The whole read holds the later commit, past its horizon: the refresh
    // that reads from that horizon on passes over it.
    QTest::newRow("read whole between the commits")
        << true << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 10}
        << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
}

void PgReplicaTest::lateSmallerIdShowsOnce() {
    QFETCH(bool, wholeReadBetween);
    QFETCH(QList<qint64>, shownBetween);
    QFETCH(QList<qint64>, shownAfter);
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    if (!wholeReadBetween)
        readFirst(replica);
    PgSession early(database());
    PgSession late(database());
    early.exec(QStringLiteral("BEGIN; ") + reports(1, 201));
    late.exec(reports(1, 202));
    if (wholeReadBetween)
        readFirst(replica);
    else
        replica.refresh();
    QCOMPARE(ids(replica.rows()), shownBetween);

    early.exec(QStringLiteral("COMMIT"));
    replica.refresh();
    replica.refresh();
    QCOMPARE(ids(replica.rows()), shownAfter);
}

void PgReplicaTest::wholeReadInIdOrder_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("ids falling within one transaction")
        << QStringLiteral("INSERT INTO map_coor(id, station_name, time, radio_short_id)"
                          " VALUES (1001, 'Base', '2024-05-03 14:22:05', 101),"
                          " (1000, 'Base', '2024-05-03 14:22:06', 101)");
    QTest::newRow("a row rewritten in place")
        << QStringLiteral("UPDATE map_coor SET lat = lat WHERE id = 2");
    QTest::newRow("the room of deleted rows taken again")
        << QStringLiteral("DELETE FROM map_coor WHERE id < 5; VACUUM map_coor; ") + reports(3, 103);
}

// Rows that lie in the table out of id order: a whole read holds them in id
// order, as a server's sort would.
void PgReplicaTest::wholeReadInIdOrder() {
    QFETCH(QString, change);
    PgSession writer(database());
    for (const QString& statement : change.split(QStringLiteral("; ")))
        writer.exec(statement);
    const QList<qint64> stored = writer.integers(QStringLiteral("SELECT id FROM map_coor"));
    const QList<qint64> ordered =
        writer.integers(QStringLiteral("SELECT id FROM map_coor ORDER BY id"));
    QVERIFY(stored != ordered);

    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    readFirst(replica);
    QCOMPARE(ids(replica.rows()), ordered);
    compareWithOneBuild(replica.timeIndex(), replica.rows(), {});
}

// A view or a partitioned table cannot be copied as a table is: its rows
// come through a query, and refreshes read past the horizon as from a table.
void PgReplicaTest::viewsAndPartitionsReadAsTables_data() {
    QTest::addColumn<QString>("definition");
    QTest::newRow("a view") << QStringLiteral(
        "CREATE VIEW reports AS SELECT * FROM map_coor WHERE radio_short_id IS NOT NULL");
    QTest::newRow("a partitioned table") << QStringLiteral(
        "CREATE TABLE reports (LIKE map_coor INCLUDING DEFAULTS)"
        " PARTITION BY RANGE (id);"
        " CREATE TABLE reports_low PARTITION OF reports FOR VALUES FROM (0) TO (6);"
        " CREATE TABLE reports_high PARTITION OF reports FOR VALUES FROM (6) TO (MAXVALUE);"
        " INSERT INTO reports SELECT * FROM map_coor");
}

void PgReplicaTest::viewsAndPartitionsReadAsTables() {
    QFETCH(QString, definition);
    PgSession writer(database());
    writer.exec(definition);
    PgTableReplica replica(database(), QStringLiteral("reports"));
    readFirst(replica);
    QCOMPARE(ids(replica.rows()), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));

    writer.exec(QStringLiteral("INSERT INTO reports(id, station_name, time, radio_short_id)"
                               " VALUES (9, 'Base', '2024-05-03 14:22:05', 104),"
                               " (10, 'Base', '2024-05-03 14:22:06', 104)"));
    replica.refresh();
    replica.refresh();
    QCOMPARE(ids(replica.rows()), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// A whole read's time index is the one built over the rows the read holds,
// with those written past its horizon, which no refresh reads again; the
// times do not come in order.
void PgReplicaTest::timeIndexOfAWholeRead() {
    PgSession writer(database());
    writer.exec(QStringLiteral("INSERT INTO %1 SELECT 'Base', to_char(timestamp '2024-05-03' +"
                               " (v % 997) * interval '1 second', 'YYYY-MM-DD HH24:MI:SS'),"
                               " 101 + v % 7, 'N', '41.0' || v, 'E', '28.5', NULL"
                               " FROM generate_series(1, 30000) v")
                    .arg(reportColumns));
    PgSession older(database());
    older.exec(QStringLiteral("BEGIN; SELECT pg_current_xact_id()"));
    writer.exec(reports(5, 102));

    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    readWhole(replica);
    QCOMPARE(replica.rows().rowCount(), 30013u); // with the fixture's 8
    compareWithOneBuild(replica.timeIndex(), replica.rows(), {});
    older.exec(QStringLiteral("COMMIT"));
    writer.exec(reports(2, 103));
    replica.refresh();
    replica.refresh();
    QCOMPARE(replica.rows().rowCount(), 30015u);
    compareWithOneBuild(replica.timeIndex(), replica.rows(), {});
}

// The simulator's batches through three connections, committing newest
// first, while the replica refreshes: every report shows, once.
void PgReplicaTest::concurrentWritersLoseNothing() {
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    readFirst(replica);
    QProcess possim;
    possim.start(QStringLiteral(POSSIM_PATH),
                 {"--pg", database(), "--reports", "0", "--radios", "7", "--follow",
                  "--interval-ms", "5", "--batch", "3", "--pg-connections", "3"});
    QVERIFY(possim.waitForStarted());
    PgSession counter(database());
    QTRY_VERIFY_WITH_TIMEOUT(
        counter.integers(QStringLiteral("SELECT count(*) FROM map_coor"))[0] > 600, 20000);
    for (int i = 0; i < 50; ++i) {
        replica.refresh();
        QTest::qWait(5);
    }
    possim.terminate();
    QVERIFY(possim.waitForFinished());
    replica.refresh();
    verifyEachOnce(ids(replica.rows()),
                   counter.integers(QStringLiteral("SELECT id FROM map_coor ORDER BY id")));
}

// The schema's trigger wakes a replica on the primary, which fetches the new
// rows before any refresh asks.
void PgReplicaTest::wakeUpFetchesAhead() {
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    replica.setPollInterval(std::chrono::hours(1));
    readFirst(replica);
    QTRY_VERIFY(replica.isListening());
    QSignalSpy fetched(&replica, &PgTableReplica::rowsFetched);
    PgSession(database()).exec(reports(4, 301));
    QVERIFY(fetched.wait(5000));
    const TableReplica::Change change = replica.refresh();
    QCOMPARE(change.appended, 4u);
    QCOMPARE(replica.rows().rowCount(), 12u);
}

// A fetch at a wake-up that waits on a lock waits beside the window: the
// event loop goes on turning, a refresh meanwhile does not queue behind it,
// and the rows arrive once the lock goes.
void PgReplicaTest::wakeUpFetchNeverHoldsTheWindow() {
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    replica.setPollInterval(std::chrono::hours(1));
    readFirst(replica);
    QTRY_VERIFY(replica.isListening());
    QSignalSpy fetched(&replica, &PgTableReplica::rowsFetched);
    const auto locker = lockUntilCommit(database(), QStringLiteral("coorpos_table_changes"));
    PgSession writer(database());
    writer.exec(reports(4, 302));
    // Checked from the event loop: were the fetch on the window's thread, the
    // loop would stand still until the fetch's statement timed out.
    QTRY_COMPARE_WITH_TIMEOUT(readersWaitingOnALock(writer), qint64(1), 10000);
    QVERIFY(fetched.isEmpty());
    // Queued behind the fetch, the refresh would wait until its statement
    // timed out, then time out on this thread's own lock.
    QCOMPARE(replica.refresh().appended, 0u);
    QCOMPARE(locker->execute(QStringLiteral("COMMIT")), QString());
    QVERIFY(fetched.wait(5000));
    QCOMPARE(replica.refresh().appended, 4u);
}

void PgReplicaTest::closingStopsAHeldFetch() {
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    replica.setPollInterval(std::chrono::hours(1));
    readFirst(replica);
    QTRY_VERIFY(replica.isListening());
    const auto locker = lockUntilCommit(database(), QStringLiteral("coorpos_table_changes"));
    PgSession writer(database());
    writer.exec(reports(4, 302));
    QTRY_COMPARE_WITH_TIMEOUT(readersWaitingOnALock(writer), qint64(1), 10000);
    replica.close();
    QCOMPARE(readersWaitingOnALock(writer), qint64(0));
    QCOMPARE(locker->execute(QStringLiteral("COMMIT")), QString());
}

// The progress bar's Cancel while the whole read waits on a lock.
void PgReplicaTest::cancellingStopsAHeldLoad() {
    PgSession writer(database());
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    const auto locker = lockUntilCommit(database(), QStringLiteral("map_coor"));
    replica.refresh();
    QVERIFY(replica.isLoading());
    QTRY_COMPARE_WITH_TIMEOUT(readersWaitingOnALock(writer), qint64(1), 10000);
    replica.cancelLoading();
    QVERIFY(!replica.isLoading());
    QCOMPARE(readersWaitingOnALock(writer), qint64(0));
    QCOMPARE(locker->execute(QStringLiteral("COMMIT")), QString());
    replica.resumeLoading();
    replica.waitForBackgroundWork();
    replica.adoptLoad();
    QCOMPARE(qint64(replica.rows().rowCount()),
             writer.integers(QStringLiteral("SELECT count(*) FROM map_coor"))[0]);
}

// Cancel, or closing the program, while the whole read's session is still
// being made with a server that never answers: the load ends then, not at the
// connection string's connect_timeout, and reports no failure.
void PgReplicaTest::cancellingStopsAConnectingLoad() {
    const SilentServer silent;
    PgTableLoad load(silent.connectionString() + QStringLiteral(" connect_timeout=30"),
                     QStringLiteral("map_coor"), QString(), {}, [] {});
    QTest::qWait(300);
    load.cancel();
    const PgTableLoad::Outcome outcome = load.take();
    QVERIFY(!outcome.whole);
    QCOMPARE(outcome.error, QString());
}

// A table read whole is read beside the window: a lock on it holds no
// refresh (the lock is still held when each returns). Before the first read
// the refresh says the table is being read; later the rows held stay. The
// refresh after the read ended shows what it read.
void PgReplicaTest::lockedSmallTableIsReadBeside() {
    PgTableReplica replica(database(), QStringLiteral("projects"));
    replica.setIncrementalRefresh(false);
    readSmallTable(replica);
    QSignalSpy ended(&replica, &PgTableReplica::wholeReadEnded);
    auto locker = lockUntilCommit(database(), QStringLiteral("projects"));
    try {
        replica.refresh();
        QFAIL("read through a lock");
    } catch (const Error& error) {
        QCOMPARE(error.message(), QStringLiteral("Reading the table projects…"));
    }
    QVERIFY(replica.isAwaitingWholeRead());
    QCOMPARE(locker->execute(QStringLiteral("COMMIT")), QString());
    QVERIFY(ended.wait(10000));
    QVERIFY(replica.refresh().replaced);
    QVERIFY(!replica.isAwaitingWholeRead());
    const quint32 read = replica.rows().rowCount();

    PgSession(database()).exec(QStringLiteral("INSERT INTO projects VALUES (7, 'East')"));
    locker = lockUntilCommit(database(), QStringLiteral("projects"));
    QVERIFY(!replica.refresh().any());
    QCOMPARE(replica.rows().rowCount(), read);
    QCOMPARE(locker->execute(QStringLiteral("COMMIT")), QString());
    QVERIFY(ended.wait(10000));
    QVERIFY(replica.refresh().replaced);
    QCOMPARE(replica.rows().rowCount(), read + 1);
}

void PgReplicaTest::standbyShowsAppendsOnce() {
    const std::unique_ptr<PgCluster> standby = primary_->makeStandby();
    PgTableReplica replica(standby->connectionString(databaseName_), QStringLiteral("map_coor"));
    replica.setPollInterval(std::chrono::milliseconds(50));
    readFirst(replica);
    QVERIFY(!replica.isListening());
    PgSession writer(database());
    PgSession early(database());
    for (int batch = 0; batch < 5; ++batch) {
        early.exec(QStringLiteral("BEGIN; ") + reports(2, 400 + batch));
        writer.exec(reports(3, 410 + batch));
        replica.refresh();
        early.exec(QStringLiteral("COMMIT"));
        replica.refresh();
    }
    const QList<qint64> stored =
        writer.integers(QStringLiteral("SELECT id FROM map_coor ORDER BY id"));
    QTRY_COMPARE_WITH_TIMEOUT((replica.refresh(), replica.rows().rowCount()),
                              quint32(stored.size()), 10000);
    verifyEachOnce(ids(replica.rows()), stored);
}

// The rows stay while the server is away, the refresh says since when, and
// the first read after it comes back catches up.
void PgReplicaTest::serverStoppedAndStarted() {
    PgTableReplica replica(database(), QStringLiteral("map_coor"));
    readFirst(replica);
    primary_->stop();
    // One text while the server is away, so that the window says it once.
    QStringList messages;
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            replica.refresh();
            QFAIL("a refresh without a server succeeded");
        } catch (const Error& error) {
            messages.append(error.message());
        }
        QTest::qWait(600);
    }
    QVERIFY2(messages[0].contains(u"unreachable since"), qPrintable(messages[0]));
    QCOMPARE(messages.count(messages[0]), 3);
    QVERIFY(replica.unreachableSince().isValid());
    QCOMPARE(replica.rows().rowCount(), 8u);
    primary_->start();
    PgSession(database()).exec(reports(6, 501));
    const auto refreshed = [&] {
        try {
            replica.refresh();
            replica.waitForBackgroundWork();
            replica.adoptLoad();
        } catch (const Error&) {
        }
        return replica.rows().rowCount();
    };
    QTRY_COMPARE_WITH_TIMEOUT(refreshed(), 14u, 15000);
    QVERIFY(!replica.unreachableSince().isValid());
    QTRY_VERIFY(replica.isListening());
    verifyEachOnce(ids(replica.rows()),
                   QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
}

// A server whose processes stop, as on a hung machine, takes statements and
// never answers: a replica whose fetch waits on it closes without waiting
// for it, and another's refresh says since when it has not answered once a
// statement's time is over, keeping the rows held.
void PgReplicaTest::hungServerHoldsNoOne() {
    PgTableReplica kept(database(), QStringLiteral("map_coor"));
    auto closed = std::make_unique<PgTableReplica>(database(), QStringLiteral("map_coor"));
    readFirst(kept);
    readFirst(*closed);
    const QDateTime pausedAt = QDateTime::currentDateTimeUtc();
    primary_->pause();
    const auto resume = qScopeGuard([&] { primary_->resume(); });
    // Each refresh leaves a fetch waiting on the server.
    kept.refresh();
    closed->refresh();

    ResumeWatchdog watchdog(*primary_);
    closed.reset();
    QVERIFY2(!watchdog.dismiss(), "closing waited for the server to answer");

    QString failure;
    QTRY_VERIFY_WITH_TIMEOUT((failure = refreshFailure(kept)).contains(u"not been answering since"),
                             120000);
    const QDateTime seenAt = QDateTime::currentDateTimeUtc();
    // Since the statement went unanswered, not since the wait for its
    // answer gave up, a statement's time after it.
    const QDateTime since = kept.unreachableSince();
    QVERIFY(since >= pausedAt.addSecs(-1));
    QVERIFY(since.addSecs(30) <= seenAt);
    QVERIFY2(failure.contains(since.toLocalTime().toString(u"HH:mm:ss")), qPrintable(failure));
    QCOMPARE(kept.rows().rowCount(), 8u);
}

// A desk with both servers in its connection string follows the standby
// once it is promoted.
void PgReplicaTest::promotedStandbyIsPickedUp() {
    PgCluster primary;
    {
        PgSession session(primary.connectionString());
        createPgSchema(session);
        session.exec(reports(5));
    }
    const std::unique_ptr<PgCluster> standby = primary.makeStandby();
    const QString both = QStringLiteral("host=%1,%2 port=%3,%4 user=postgres dbname=postgres "
                                        "target_session_attrs=primary")
                             .arg(primary.socketFolder(), standby->socketFolder())
                             .arg(primary.port())
                             .arg(standby->port());
    PgTableReplica replica(both, QStringLiteral("map_coor"));
    readFirst(replica);
    QCOMPARE(replica.rows().rowCount(), 5u);

    primary.stop();
    standby->promote();
    PgSession(standby->connectionString()).exec(reports(3, 601));
    const auto refreshed = [&] {
        try {
            replica.refresh();
            replica.waitForBackgroundWork();
            replica.adoptLoad();
        } catch (const Error&) {
        }
        return replica.rows().rowCount();
    };
    QTRY_COMPARE_WITH_TIMEOUT(refreshed(), 8u, 15000);
    verifyEachOnce(ids(replica.rows()), QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8});
}

void PgReplicaTest::badConnectionMessages_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QStringList>("said");
    const QString socket =
        QStringLiteral("host=%1 port=%2 ").arg(primary_->socketFolder()).arg(primary_->port());
    QTest::newRow("wrong password") << socket + "dbname=postgres user=desk_pw password=wrong"
                                    << QStringList{"refused the password"};
    QTest::newRow("no password") << socket + "dbname=postgres user=desk_pw"
                                 << QStringList{"asks for a password and none was found"};
    QTest::newRow("unknown host") << "host=no-such-host.invalid dbname=postgres"
                                  << QStringList{"host name is unknown"};
    QTest::newRow("TLS refused") << QStringLiteral("host=127.0.0.1 port=%1 user=postgres "
                                                   "sslmode=require")
                                        .arg(primary_->port())
                                 << QStringList{"does not offer TLS"};
    QTest::newRow("nothing listening") << "host=127.0.0.1 port=1 user=postgres"
                                       << QStringList{"not running or does not accept connections"};
    QTest::newRow("no such database")
        << socket + "dbname=nowhere user=postgres" << QStringList{"does not exist"};
    // Each host with its own cause, not the first cause found in any.
    const QString missing = QStringLiteral("/nonexistent-%1").arg(primary_->port());
    QTest::newRow("two hosts, neither usable")
        << QStringLiteral("host=%1,%2 port=%3,%3 user=postgres target_session_attrs=standby")
               .arg(primary_->socketFolder(), missing)
               .arg(primary_->port())
        << QStringList{QStringLiteral("None of the servers"),
                       QStringLiteral("- server on socket \"%1/.s.PGSQL.%2\": the server is a "
                                      "primary, and target_session_attrs")
                           .arg(primary_->socketFolder())
                           .arg(primary_->port()),
                       QStringLiteral("- server on socket \"%1/.s.PGSQL.%2\": the database "
                                      "server is not running")
                           .arg(missing)
                           .arg(primary_->port())};
}

// Each fault a desk meets is named first, on a line of its own, with libpq's
// own words after it.
void PgReplicaTest::badConnectionMessages() {
    QFETCH(QString, connection);
    QFETCH(QStringList, said);
    PgSession(primary_->connectionString())
        .execute(QStringLiteral("CREATE ROLE password_users; CREATE ROLE desk_pw LOGIN "
                                "PASSWORD 'right' IN ROLE password_users"));
    try {
        PgConnection::connectUnlessCancelled(connection, notCancelled);
        QFAIL("the connection succeeded");
    } catch (const Error& error) {
        const QString message = error.message();
        QVERIFY2(message.startsWith(QStringLiteral("The ")) ||
                     message.startsWith(QStringLiteral("None ")),
                 qPrintable(message));
        QVERIFY2(!message.section(u'\n', 0, 0).contains(u"failed:"), qPrintable(message));
        for (const QString& part : said)
            QVERIFY2(message.contains(part), qPrintable(message));
    }
}

void PgReplicaTest::unusableConnectionStringsAreNotTried_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QStringList>("said");
    const QString socket = QStringLiteral("host=%1 port=%2 user=postgres dbname=postgres ")
                               .arg(primary_->socketFolder())
                               .arg(primary_->port());
    const QStringList unusable{QStringLiteral("cannot be used")};
    QTest::newRow("unknown keyword")
        << socket + "nosuchkeyword=1" << unusable + QStringList{"nosuchkeyword"};
    QTest::newRow("URI with an unknown parameter")
        << "postgresql://localhost/postgres?nosuch=1" << unusable + QStringList{"nosuch"};
    QTest::newRow("URI cut short")
        << "postgresql://[::1/postgres" << unusable + QStringList{"IPv6"};
    QTest::newRow("unknown service")
        << "service=no_such_service" << unusable + QStringList{"no_such_service"};
    QTest::newRow("invalid sslmode")
        << socket + "sslmode=sometimes" << unusable + QStringList{"sslmode"};
    // Every session of a desk is read only: no server could ever match.
    const QStringList readOnly{QStringLiteral("only reads"), QStringLiteral("primary"),
                               QStringLiteral("prefer-standby"), QStringLiteral("any")};
    QTest::newRow("read-write session") << socket + "target_session_attrs=read-write" << readOnly;
    QTest::newRow("read-write in a URI")
        << QStringLiteral("postgresql://%1/postgres?target_session_attrs=read-write")
               .arg(QString::fromLatin1(QUrl::toPercentEncoding(primary_->socketFolder())))
        << readOnly;
}

// A connection string that can never connect says why at every refresh and
// is not tried again with rests: the same string would fail alike.
void PgReplicaTest::unusableConnectionStringsAreNotTried() {
    QFETCH(QString, connection);
    QFETCH(QStringList, said);
    PgTableReplica replica(connection, QStringLiteral("projects"));
    replica.setIncrementalRefresh(false);
    QString failure;
    QTRY_VERIFY_WITH_TIMEOUT(!(failure = refreshFailure(replica)).startsWith(u"Connecting"), 15000);
    for (const QString& part : said)
        QVERIFY2(failure.contains(part), qPrintable(failure));
    QVERIFY2(!failure.contains(u"unreachable"), qPrintable(failure));
    // Past the first rest a retry would take.
    QTest::qWait(800);
    for (int refresh = 0; refresh < 3; ++refresh) {
        QCOMPARE(refreshFailure(replica), failure);
        QVERIFY(!replica.isConnecting());
    }
}

void PgReplicaTest::statementFailuresNameTheCause_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("serverSaid");
    QTest::newRow("statement timeout")
        << "postgres"
        << "SET statement_timeout = 50"
        << "SELECT pg_sleep(5)"
        << "The database server stopped a read that took longer than 30 s"
        << "canceling statement due to statement timeout";
    QTest::newRow("a role without SELECT")
        << "desk_blind"
        << "SELECT 1"
        << "SELECT count(*) FROM map_coor"
        << "The database role of this desk may not read a table it needs"
        << "permission denied for table map_coor";
}

// A statement's failure the desk meets gets a sentence of its own, as a
// failure to connect does; the server's words follow on the lines below.
void PgReplicaTest::statementFailuresNameTheCause() {
    QFETCH(QString, user);
    QFETCH(QString, setting);
    QFETCH(QString, statement);
    QFETCH(QString, cause);
    QFETCH(QString, serverSaid);
    PgSession(database()).execute(QStringLiteral("CREATE ROLE desk_blind LOGIN"));
    const QString connection = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                   .arg(primary_->socketFolder())
                                   .arg(primary_->port())
                                   .arg(user, databaseName_);
    const auto session = PgConnection::connectUnlessCancelled(connection, notCancelled);
    session->exec(setting);
    try {
        session->exec(statement);
        QFAIL("the statement succeeded");
    } catch (const Error& error) {
        const QString firstLine = error.message().section(u'\n', 0, 0);
        QVERIFY2(firstLine.startsWith(cause), qPrintable(error.message()));
        QVERIFY2(error.message().section(u'\n', 1).contains(serverSaid),
                 qPrintable(error.message()));
    }
}

// A server that cannot be reached at the first read: one signal, no retry
// until asked, and the rows held stay empty.
void PgReplicaTest::firstReadFailureIsReportedOnce() {
    PgTableReplica replica(QStringLiteral("host=127.0.0.1 port=1 user=postgres"),
                           QStringLiteral("map_coor"));
    QSignalSpy failed(&replica, &TableReplica::loadFailed);
    replica.refresh();
    replica.waitForBackgroundWork();
    replica.refresh();
    replica.waitForBackgroundWork();
    QCOMPARE(failed.count(), 1);
    QVERIFY(replica.isLoadingHeld());
    QCOMPARE(replica.rows().rowCount(), 0u);
}

// A server that takes the connection and never answers: the window's
// thread goes on turning while the connection is tried, until the
// connection string's connect_timeout ends it with one clear message.
void PgReplicaTest::connectingNeverHoldsTheWindow() {
    const SilentServer silent;

    PgTableReplica replica(silent.connectionString(), QStringLiteral("projects"));
    replica.setIncrementalRefresh(false);
    int turnsWhileConnecting = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, &replica, [&] {
        if (!replica.unreachableSince().isValid())
            ++turnsWhileConnecting;
    });
    turn.start(0);
    QStringList messages;
    const auto refreshed = [&] {
        try {
            replica.refresh();
        } catch (const Error& error) {
            messages.append(error.message());
        }
        return replica.unreachableSince().isValid();
    };
    QTRY_VERIFY_WITH_TIMEOUT(refreshed(), 15000);
    QVERIFY2(turnsWhileConnecting > 10, qPrintable(QString::number(turnsWhileConnecting)));
    QVERIFY2(messages.last().contains(u"did not answer in time"), qPrintable(messages.last()));
}

// The role of the README: SELECT on the tables and the change count, and
// every session is read only whatever the role may do.
void PgReplicaTest::selectOnlyRoleIsEnough() {
    PgSession owner(database());
    owner.execute(QStringLiteral("CREATE ROLE desk LOGIN"));
    owner.exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO desk;"
                              " GRANT SELECT ON map_coor, projects, project_members,"
                              " personel_team, coorpos_table_changes TO desk")
                   .arg(databaseName_));
    const QString desk = QStringLiteral("host=%1 port=%2 user=desk dbname=%3")
                             .arg(primary_->socketFolder())
                             .arg(primary_->port())
                             .arg(databaseName_);
    PgTableReplica replica(desk, QStringLiteral("map_coor"));
    readFirst(replica);
    QTRY_VERIFY(replica.isListening());
    owner.exec(reports(2, 701)).exec(QStringLiteral("DELETE FROM map_coor WHERE id = 1"));
    readWhole(replica);
    QCOMPARE(ids(replica.rows()), (QList<qint64>{2, 3, 4, 5, 6, 7, 8, 9, 10}));

    const auto superuser = PgConnection::connectUnlessCancelled(database(), notCancelled);
    QVERIFY_THROWS_EXCEPTION(Error, superuser->exec(reports(1)));
    QCOMPARE(PgSession(database()).integers(QStringLiteral("SELECT count(*) FROM map_coor"))[0], 9);
}

QTEST_GUILESS_MAIN(PgReplicaTest)
#include "tst_pgreplica.moc"
