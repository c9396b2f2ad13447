// Broken and hostile database files under the whole program: each gives a
// clear report on the path start-up or the views give it, nothing crashes or
// hangs, and the file is never written.
#include "../support/FileSnapshot.h"
#include "../support/MessageBoxWatcher.h"
#include "../support/ProgramFiles.h"
#include "../support/ProgramUnderTest.h"
#include "../support/TestDatabase.h"
#include "app/Application.h"
#include "map/browser/MapUrlScheme.h"
#include "ui/coorposunit.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeWidget>

namespace {

// Tells the test how to turn a row's data into a file. Bytes become the whole file, Statements are
// run on a good database, and TruncatedDatabase takes no data but cuts a good database in half.
// The value travels through the test table as an int.
enum class Content { Bytes, Statements, TruncatedDatabase };

// Projects and personnel for radios 7 and 12, and reports the program can show.
void writeGoodDatabase(const QString& path, int reportsPerRadio = 1) {
    // Radio 7 belongs to Ann and radio 12 to Bob, both members of project 1, so ticking the tree's
    // root can reach both. The rows below damage mostly radio 7 and leave radio 12 as the one that
    // must still be drawn.
    TestDatabase db(path);
    db.createSchema()
        .addProject(1, "North")
        .addMember(1, 10)
        .addMember(1, 11)
        .addPerson(10, "Ann", "Lee", 7)
        .addPerson(11, "Bob", "Kay", 12);
    // SQLite would otherwise commit each insert on its own, which is slow for the truncated case
    // with its 2000 reports per radio, 4000 rows in all.
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < reportsPerRadio; ++i) {
        db.addReport(7, QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("41.000000"),
                     QStringLiteral("29.000000"));
        db.addReport(12, QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("41.020000"),
                     QStringLiteral("29.030000"));
    }
    db.exec(QStringLiteral("COMMIT"));
}

// The fixed seed gives the same bytes in every run, so a failure can be repeated. The size must be
// a multiple of four: whole 32-bit words are filled, 4096 of them for 16384 bytes, and a remainder
// would stay uninitialized.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(20240301);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// An SQL text literal of 1048576 equal characters. The fill is not escaped, so it must not be a
// quote.
QByteArray megabyteText(char fill) {
    return "'" + QByteArray(1 << 20, fill) + "'";
}

// With an INTEGER PRIMARY KEY and no other defaults, INSERT ... DEFAULT VALUES numbers the row by
// itself and leaves every other column NULL.
const QByteArray positionColumns =
    "id INTEGER PRIMARY KEY, station_name TEXT, time DATETIME, radio_short_id INTEGER, ns TEXT,"
    " lat TEXT, ew TEXT, long TEXT, alt TEXT";

} // namespace

class TestHostileDatabases : public QObject {
    Q_OBJECT
private slots:
    void reportedClearly_data();
    void reportedClearly();
    void exclusiveLockOfAnotherProcess();
};

void TestHostileDatabases::reportedClearly_data() {
    // Columns, the row helper and the QFETCH lines must agree in order and type. An empty
    // startupError or viewError means that no box may appear; a text there need only be part of
    // the box's message, while status must match exactly.
    QTest::addColumn<int>("content");
    QTest::addColumn<QByteArray>("data"); // file bytes, or statements run on the good database
    QTest::addColumn<QString>("startupError");
    QTest::addColumn<QString>("viewError");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("markers");

    const auto row = [](const char* name, Content content, const QByteArray& data,
                        const QString& startupError, const QString& viewError,
                        const QString& status, int markers) {
        QTest::newRow(name) << int(content) << data << startupError << viewError << status
                            << markers;
    };
    const QString none;
    const QString nothingFound = QStringLiteral("No records found");
    const QString found = QStringLiteral("Record found");
    // A radio whose report cannot be read is left off; the others are drawn.
    const QString radio7Unreadable = QStringLiteral(" \u00b7 position of radio 7 cannot be read");
    // Ends inside the open parenthesis: each row that uses it adds its own columns, the closing
    // parenthesis and its inserts.
    const QByteArray replace = "DROP TABLE map_coor; CREATE TABLE map_coor(";

    // SQLite takes an empty file for a valid database without tables, so the report is about the
    // missing table and not about the file format.
    row("zero-byte file", Content::Bytes, "", "no such table: map_coor", none, nothingFound, 0);
    row("random bytes", Content::Bytes, randomBytes(16384), "file is not a database", none,
        nothingFound, 0);
    // The header survives the cut but pages the database relies on are gone, so SQLite reports
    // damage rather than a foreign file.
    row("truncated database", Content::TruncatedDatabase, "", "database disk image is malformed",
        none, nothingFound, 0);
    row("table missing", Content::Statements, "DROP TABLE map_coor", "no such table: map_coor",
        none, nothingFound, 0);
    // Without radio_short_id no record can be matched to a radio. This counts as finding nothing,
    // not as an error, so neither box nor notice is expected.
    row("radio column missing", Content::Statements,
        replace + "id INTEGER, station_name TEXT, time DATETIME, lat TEXT, long TEXT);"
                  "INSERT INTO map_coor VALUES(1, 'A', '2024-03-01 10:00:00', '41.0', '29.0')",
        none, none, nothingFound, 0);
    // The only record is radio 7's, so nothing is drawn. The result text and the notice about the
    // unreadable position are joined in the status bar.
    row("longitude column missing", Content::Statements,
        replace + "id INTEGER, station_name TEXT, time DATETIME, radio_short_id INTEGER,"
                  " ns TEXT, lat TEXT, ew TEXT);"
                  "INSERT INTO map_coor VALUES(1, 'A', '2024-03-01 10:00:00', 7, 'N', '41.0', 'E')",
        none, "Column \"long\" not found in table map_coor", nothingFound + radio7Unreadable, 0);
    // SQLite stores by value, with the declared type only as a preference: '41.041234' becomes a
    // number in the REAL column lat, while the date in the REAL column time stays text. Both
    // radios must still be matched and drawn from such mixed values.
    row("unexpected declared types", Content::Statements,
        replace + "id TEXT, station_name INTEGER, time REAL, radio_short_id TEXT, ns BLOB,"
                  " lat REAL, ew DATETIME, long NUMERIC, alt INTEGER);"
                  "INSERT INTO map_coor VALUES('a', 'Depot', '2024-03-01 10:00:00', '7', 'N',"
                  " '41.041234', 'E', '29.041234', 'high');"
                  "INSERT INTO map_coor VALUES('b', 42, 41334.5, '12', 1, 41.5, 2, 29.5, 3)",
        none, none, found, 2);
    // Only the middle record has a radio. Its NULL latitude reads as empty text, hence the '' in
    // the message; the records without a radio must add no report of their own.
    row("NULLs everywhere", Content::Statements,
        replace + positionColumns +
            ");"
            "INSERT INTO map_coor DEFAULT VALUES;"
            "INSERT INTO map_coor(radio_short_id) VALUES(7);"
            "INSERT INTO map_coor DEFAULT VALUES",
        none, "'' is not a valid coordinate", nothingFound + radio7Unreadable, 0);
    // The coordinates are left alone, so both markers are still due: the size of the other fields
    // must not stop the record from being shown.
    row("texts of 1 MB", Content::Statements,
        "UPDATE map_coor SET station_name = " + megabyteText('s') + ", time = " +
            megabyteText('9') + ", ns = " + megabyteText('N') + ", ew = " + megabyteText('E') +
            ", alt = " + megabyteText('1') + " WHERE radio_short_id = 7",
        none, none, found, 2);
    // CAST from a blob to TEXT keeps the bytes without checking them, so ill-formed text really
    // gets into the file. The coordinates stay valid and both radios are drawn.
    row("invalid UTF-8", Content::Statements,
        "UPDATE map_coor SET station_name = CAST(X'41FF42C3' AS TEXT),"
        " time = CAST(X'32303234FE2D' AS TEXT), ns = CAST(X'C0AF' AS TEXT),"
        " alt = CAST(X'EDA080' AS TEXT) WHERE radio_short_id = 7",
        none, none, found, 2);
    // The latitude holds a letter O and a letter l in place of digits. Radio 12 is untouched, so
    // the result is one marker, "Record found" and the notice about radio 7.
    row("coordinate that does not convert", Content::Statements,
        "UPDATE map_coor SET lat = '41.O6l234' WHERE radio_short_id = 7", none,
        "'41.O6l234' is not a valid coordinate", found + radio7Unreadable, 1);
    // Put into a script as it stands, this text would close a call and start another. It must be
    // refused as a coordinate before it gets to the page.
    row("coordinate whose degrees are script", Content::Statements,
        "UPDATE map_coor SET lat = '0);alert(1);(0.061234' WHERE radio_short_id = 7", none,
        "'0);alert(1);(0.061234' is not a valid coordinate", found + radio7Unreadable, 1);
}

void TestHostileDatabases::reportedClearly() {
    QFETCH(int, content);
    QFETCH(QByteArray, data);
    QFETCH(QString, startupError);
    QFETCH(QString, viewError);
    QFETCH(QString, status);
    QFETCH(int, markers);

    ProgramUnderTest program;
    const QString path = program.databasePath();
    switch (Content(content)) {
    case Content::Bytes:
        writeFile(path, data);
        break;
    case Content::Statements:
        writeGoodDatabase(path);
        // An empty result means the statements succeeded. Without this check a mistyped statement
        // would leave the good database in place and the row would test something else.
        QCOMPARE(TestDatabase(path).execute(data), QString());
        break;
    case Content::TruncatedDatabase: {
        // Enough rows to spread the file over many pages, so that half of it still holds the
        // header and a part of the tables.
        writeGoodDatabase(path, 2000);
        QFile file(path);
        QVERIFY(file.resize(file.size() / 2));
        break;
    }
    }
    // Taken once the file is ready and before the program first sees it, so any later change is
    // the program's.
    const FileSnapshot before = FileSnapshot::of(path);

    // Has to exist before start-up to record the boxes shown there.
    MessageBoxWatcher boxes;
    program.start();
    if (startupError.isEmpty()) {
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    } else {
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY(boxes.boxes().first().critical);
        QVERIFY2(boxes.boxes().first().text.contains(startupError),
                 qPrintable(boxes.boxes().first().text));
    }
    program.loadMap();
    // The tree is empty when the projects could not be read, so there may be no root to tick. The
    // view is run all the same.
    if (QTreeWidgetItem* root = program.window().controls().JvTreeView1->topLevelItem(0))
        root->setCheckState(0, Qt::Checked);

    // Forgets the start-up box, so that the counts below cover the view's run alone.
    boxes.clear();
    program.runHandler("ToolButton1Click");
    if (viewError.isEmpty()) {
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    } else {
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QVERIFY(boxes.boxes().first().critical);
        QVERIFY2(boxes.boxes().first().text.contains(viewError),
                 qPrintable(boxes.boxes().first().text));
    }
    QCOMPARE(program.window().statusText(), status);
    QTRY_COMPARE(program.markerCount(), markers);

    // The program is stopped before the comparison so that a write during shutdown would be caught
    // too.
    program.stop();
    QCOMPARE(FileSnapshot::of(path), before);
}

// Another process holds the database exclusively for ten seconds: the views
// go on with the reports read before, the status bar tells of the lock at
// once, a box once it has lasted five seconds, and the first run after it
// reads the reports again and says so.
void TestHostileDatabases::exclusiveLockOfAnotherProcess() {
    ProgramUnderTest program;
    const QString path = program.databasePath();
    writeGoodDatabase(path);
    const FileSnapshot before = FileSnapshot::of(path);
    MessageBoxWatcher boxes;
    program.start();
    program.loadMap();
    program.window().controls().JvTreeView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // This run before the lock gives the program the reports it must fall back on later.
    program.runHandler("ToolButton1Click");
    QCOMPARE(program.window().statusText(), QStringLiteral("Record found"));

    QProcess locker;
    locker.start(QStringLiteral("sqlite3"), {path});
    QVERIFY2(locker.waitForStarted(), "the sqlite3 shell is missing");
    // The shell waits out a read of the program's that holds the file at that
    // moment, and may start slowly on a busy machine.
    locker.write(".timeout 20000\nBEGIN EXCLUSIVE;\n.shell sleep 10\nCOMMIT;\n");
    // The shell ends at the end of its input; with the channel left open it would wait for more
    // commands after COMMIT.
    locker.closeWriteChannel();
    // A connection of the test's own polls until a read is refused. Only then is it certain that
    // the lock is held and that the next run meets it.
    TestDatabase reader(path);
    QVERIFY(QTest::qWaitFor(
        [&] { return reader.execute("SELECT count(*) FROM map_coor").contains("locked"); }, 30000));

    program.runHandler("ToolButton1Click");
    QCOMPARE(program.window().statusText(),
             QStringLiteral("Record found \u00b7 the database is locked by its writer, the map "
                            "shows the reports read before"));
    QTRY_COMPARE(program.markerCount(), 2);
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));

    // Passes the five seconds after which the box is due, yet leaves part of the lock's ten
    // seconds for the run that follows.
    QTest::qWait(5500);
    // Emptied so that the text compared next can only come from this run.
    program.window().setStatusText(QString());
    program.runHandler("ToolButton2Click"); // the pickers' range holds no report
    QCOMPARE(program.window().statusText(), QStringLiteral("No records found"));
    QTRY_COMPARE(boxes.boxes().size(), 1);
    QVERIFY2(boxes.texts().first().contains("could not be read again") &&
                 boxes.texts().first().contains("locked"),
             qPrintable(boxes.texts().first()));
    QCOMPARE(locker.state(), QProcess::Running); // the runs met the lock
    boxes.clear();

    // The locker's transaction changes nothing, so the snapshot taken at the start still holds for
    // the comparison at the end.
    QVERIFY(locker.waitForFinished(30000));
    QCOMPARE(locker.exitCode(), 0);
    program.runHandler("ToolButton1Click");
    QCOMPARE(program.window().statusText(),
             QStringLiteral("Record found \u00b7 the reports are read again"));
    QTRY_COMPARE(program.markerCount(), 2);
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));

    program.stop();
    QCOMPARE(FileSnapshot::of(path), before);
}

// Qt WebEngine accepts custom URL schemes only before the application object exists, so the
// registration must come first.
int main(int argc, char** argv) {
    registerMapUrlScheme();
    Application application(argc, argv);
    TestHostileDatabases test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostiledatabases.moc"
