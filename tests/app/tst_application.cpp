/*
 * Checks how the application reports errors and how IniReader reads a value. An error thrown in a
 * timer's slot has to end as one message box while the event loop goes on, which needs the real
 * Application that main() builds before the tests run. The ini tests write small files to a
 * temporary directory and read the same key back, including from paths that are no file and from
 * files past the size limit.
 */
#include "../support/MessageBoxWatcher.h"
#include "app/Application.h"
#include "app/ApplicationTitle.h"
#include "app/Error.h"
#include "app/IniReader.h"
#include "app/Messages.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void errorReportAddsFullStopAfterPoint_data();
    void errorReportAddsFullStopAfterPoint();
    void uncaughtErrorInSlotIsReportedAndLoopGoesOn();
    void iniReading_data();
    void iniReading();
    void iniMissingFileGivesDefault();
    void iniLongFileIsRefused_data();
    void iniLongFileIsRefused();
};

// Going by the rows, a full stop is added when the last character sorts after the point: letters,
// digits and the slash get one. The exclamation mark and the closing parenthesis sort before it
// and are left alone, as are a point and an empty text.
void TestApplication::errorReportAddsFullStopAfterPoint_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "no such table: map_coor"
                            << "no such table: map_coor.";
    QTest::newRow("digit") << "error 5"
                           << "error 5.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation sorts before point") << "Stop!"
                                                    << "Stop!";
    QTest::newRow("closing parenthesis") << "failed (x)"
                                         << "failed (x)";
    QTest::newRow("slash sorts after point") << "path a/"
                                             << "path a/.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestApplication::errorReportAddsFullStopAfterPoint() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(errorReportText(message), shown);
}

void TestApplication::uncaughtErrorInSlotIsReportedAndLoopGoesOn() {
    // The watcher is in place before any timer can fire, so that it sees the box.
    MessageBoxWatcher boxes;
    bool laterEventRan = false;
    // The throw happens inside the event loop, not in this function, so no catch here could take
    // it.
    QTimer::singleShot(0, [] { throw Error(QStringLiteral("Broken handler")); });
    QTimer::singleShot(50, [&] { laterEventRan = true; });
    // QTRY_VERIFY runs the event loop while it waits. The second timer can set the flag only if
    // the loop outlived the throw.
    QTRY_VERIFY(laterEventRan);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().caption, applicationTitle());
    // The text has gained its full stop, so the box shows what errorReportText() gives.
    QCOMPARE(boxes.boxes().first().text, QStringLiteral("Broken handler."));
    QVERIFY(boxes.boxes().first().critical);
}

void TestApplication::iniReading_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    const QString long3000(3000, QLatin1Char('k'));
    QTest::newRow("plain") << QByteArray("[General]\nGoogleMapKey=abc123\n") << "abc123";
    // This row also ends its lines with CR LF, and the CR must not end up in the value.
    QTest::newRow("case-insensitive names, trimmed")
        << QByteArray("[general]\r\n  googlemapkey =  abc  \r\n") << "abc";
    QTest::newRow("quotes removed") << QByteArray("[General]\nGoogleMapKey=\"a b\"\n") << "a b";
    // With no default given, a key that is not found reads as an empty string, as does one found
    // only in another section.
    QTest::newRow("section without key") << QByteArray("[General]\nOther=1\n") << "";
    QTest::newRow("key in another section") << QByteArray("[Other]\nGoogleMapKey=x\n") << "";
    // A long value is cut to its first 2047 characters. The line has no line break at its end and
    // is still read.
    QTest::newRow("3000 characters")
        << ("[General]\nGoogleMapKey=" + long3000.toLatin1()) << long3000.left(2047);
    QTest::newRow("utf-8 value") << QByteArray("[General]\nGoogleMapKey=\xC3\xA7\xC4\x9F\n")
                                 << QString::fromUtf8("\xC3\xA7\xC4\x9F");
}

void TestApplication::iniReading() {
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QTemporaryDir dir;
    QFile file(dir.filePath("t.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the bytes, so the reader, which opens the path by itself, finds them all.
    file.close();
    QCOMPARE(IniReader(file.fileName()).readString("General", "GoogleMapKey"), key);
}

// A path that holds no regular file gives the default at once; a FIFO would
// block a reader that opened it.
void TestApplication::iniMissingFileGivesDefault() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    // mkfifo returns 0 on success; without this check a path that was never made would pass as
    // just another missing file.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {QStringLiteral("/nonexistent/t.ini"), dir.path(), fifo})
        QCOMPARE(IniReader(path).readString("General", "GoogleMapKey", "d"), QStringLiteral("d"));
}

void TestApplication::iniLongFileIsRefused_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    // The limit is inclusive: a file of exactly maxFileBytes is still read.
    QTest::newRow("exactly the most read") << IniReader::maxFileBytes << false;
    QTest::newRow("a byte more") << IniReader::maxFileBytes + 1 << true;
    QTest::newRow("300 MB") << qint64(300) * 1024 * 1024 << true;
}

// The key comes first, zero bytes after it. A refused file
// is never read whole (the long one is sparse: it takes no disk).
void TestApplication::iniLongFileIsRefused() {
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    QFile file(dir.filePath("t.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nGoogleMapKey=abc\n");
    // Growing the file adds zero bytes after the key, so the row at the limit also shows that they
    // do not spoil the value before them.
    QVERIFY(file.resize(size));
    file.close();
    // The reader is built outside the check for a throw, so the refusal has to come from
    // readString(), not from the constructor.
    const IniReader ini(file.fileName());
    if (refused)
        QVERIFY_THROWS_EXCEPTION(Error, ini.readString("General", "GoogleMapKey"));
    else
        QCOMPARE(ini.readString("General", "GoogleMapKey"), QStringLiteral("abc"));
}

// Written out instead of using a QTEST macro because the slot test relies on Application's own
// handling of errors. The object comes first so that it exists throughout the run.
int main(int argc, char** argv) {
    Application application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
