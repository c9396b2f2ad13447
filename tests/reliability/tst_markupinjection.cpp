// Station names and radio ids that look like markup or script reach the
// bubble as plain text, and nothing in them runs; so do the credit lines of
// the INI file's tiles and of map files, and the files' names.
#include "../support/MbtilesFixture.h"
#include "../support/MessageBoxWatcher.h"
#include "../support/PageScript.h"
#include "../support/ProgramUnderTest.h"
#include "../support/TestDatabase.h"
#include "app/AppPaths.h"
#include "app/Application.h"
#include "map/ScriptCommands.h"
#include "map/browser/MapUrlScheme.h"
#include "map/browser/TWebBrowser.h"
#include "ui/coorposunit.h"

#include <QFile>
#include <QTest>
#include <sqlite3.h>

namespace {

// textContent gives the characters after the page has parsed them and leaves tags out. A tag can
// therefore be found in it only if it was shown as text.
const QString bubbleText =
    QStringLiteral("document.querySelector('.leaflet-popup-content').textContent");

const QString creditText =
    QStringLiteral("document.querySelector('.leaflet-control-attribution').textContent");

// Read once, when the program makes its browser control.
const QString iniCredit =
    QStringLiteral("Tiles <img src=x onerror=\"window.__pwned='ini'\"> &copy; "
                   "<a href=\"https://tiles.example/\">Tile Co</a>");
// What iniCredit must look like on the page: the image tag letter for letter, the reference &copy;
// as its sign, and the link reduced to its label.
const QString iniCreditShown =
    QStringLiteral("Tiles <img src=x onerror=\"window.__pwned='ini'\"> \u00a9 Tile Co");
const QString startupFileCredit = QStringLiteral("<svg onload=\"window.__pwned='startup'\"></svg>");

// A raster map file of one tile whose name and credit line are the text.
void writeMapFile(const QString& path, const QString& text) {
    // A file of this name may remain from an earlier run, and the fixture should start from
    // nothing. A failed check in here returns only from this helper, not from the test that called
    // it.
    QFile::remove(path);
    QVERIFY(mbtilesfixture::writeMbtiles(path, QStringLiteral("png"), {{0, 0, 0, "tile"}}, 0));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The name is changed in place and the attribution is added as a new row. Binding the text as
    // ?1 lets it contain quotes without any SQL escaping.
    for (const char* sql : {"UPDATE metadata SET value = ?1 WHERE name = 'name'",
                            "INSERT INTO metadata VALUES ('attribution', ?1)"}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. The length is that of the
        // UTF-8 form, not the number of characters in the string.
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        const int stepped = sqlite3_step(statement);
        // Finalized before the comparison, because a failing QCOMPARE returns at once and would
        // leave the statement open.
        sqlite3_finalize(statement);
        QCOMPARE(stepped, SQLITE_DONE);
    }
    sqlite3_close(db);
}

} // namespace

class TestMarkupInjection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void textShowsLiterally_data();
    void textShowsLiterally();
    void startupCreditsShowLiterally();
    void mapFileCreditsShowLiterally_data();
    void mapFileCreditsShowLiterally();

private:
    QVariant js(const QString& expression);
    QString openBubble();
    void verifyNothingRan();
    void reloadMap();
    void verifyCreditShows(const QString& shown, const QStringList& links);

    // One program, database and page serve all the tests, so reports and open map files carry over
    // from one row to the next. Cleanup releases the watcher first and the program last, the
    // reverse of the order in which they are made.
    std::unique_ptr<ProgramUnderTest> program_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<MessageBoxWatcher> boxes_;
};

void TestMarkupInjection::initTestCase() {
    // The map file and the INI file must be in place before the program is made and started, since
    // their credit lines are read then.
    writeMapFile(besideExecutable(QStringLiteral("startup.mbtiles")), startupFileCredit);
    QFile ini(besideExecutable(QStringLiteral("tavirelmonkas.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The tiles are addressed through a custom scheme, so the map does not ask a web server for
    // them. The file is opened without text mode and the line ends are written out as they must
    // appear.
    ini.write("[General]\r\nGoogleMapKey=\r\n"
              "TileUrl=\"pelmor://maps.pelmor/no-tiles/{z}/{x}/{y}.png\"\r\n"
              "TileAttribution=" +
              iniCredit.toUtf8() + "\r\nMapFile=startup.mbtiles\r\n");
    ini.close();
    program_ = std::make_unique<ProgramUnderTest>();
    db_ = std::make_unique<TestDatabase>(program_->databasePath());
    db_->createSchema().addProject(1, "North").addMember(1, 10).addPerson(10, "Ann", "Lee", 7);
    boxes_ = std::make_unique<MessageBoxWatcher>();
    program_->start();
    program_->loadMap();
    // Every test evaluates script in the page, so it has to be loaded first.
    QTRY_COMPARE(program_->browser().readyState(), 4);
    // Radio 7 stays selected for all rows; the tests only add reports and run the view.
    program_->selectRadios({7});
}

void TestMarkupInjection::cleanupTestCase() {
    boxes_.reset();
    db_.reset();
    program_.reset();
    // Left behind, these files would be picked up by the next program started from this directory.
    QFile::remove(besideExecutable(QStringLiteral("tavirelmonkas.ini")));
    QFile::remove(besideExecutable(QStringLiteral("startup.mbtiles")));
}

// Whatever an injected script or handler would do, it would leave a flag.
void TestMarkupInjection::init() {
    // Runs before each test function and each data row. It clears the flag of the row before and
    // replaces alert, so that a call sets the flag instead of opening a dialog.
    js(QStringLiteral("delete window.__pwned;"
                      "window.alert = function (text) { window.__pwned = 'alert ' + text; };"));
}

QVariant TestMarkupInjection::js(const QString& expression) {
    return evaluateInPage(program_->browser().page(), expression);
}

QString TestMarkupInjection::openBubble() {
    // The click has to bubble, because Leaflet listens on the map's container and not on each
    // icon. The first icon is used, so callers make sure that just one marker is on the map. If no
    // bubble opens, the empty result fails the caller's text check.
    js(QStringLiteral("document.querySelector('.leaflet-marker-icon')"
                      ".dispatchEvent(new MouseEvent('click', {bubbles: true}))"));
    if (!QTest::qWaitFor([this] {
            return js(QStringLiteral("document.querySelector('.leaflet-popup-content') !== null"))
                .toBool();
        }))
        return QString();
    return js(bubbleText).toString();
}

void TestMarkupInjection::verifyNothingRan() {
    // An image's error handler runs once its load has failed: give it time.
    QTest::qWait(300);
    // String() turns an unset flag into the text "undefined", which can be told apart from any
    // value a script would have left.
    QCOMPARE(js(QStringLiteral("String(window.__pwned)")).toString(), QStringLiteral("undefined"));
    QCOMPARE(countInPage(program_->browser().page(), QStringLiteral(".leaflet-popup-content img")),
             0);
    // Exactly one such div may exist: a station name that closed the div and opened another would
    // make it two.
    QCOMPARE(countInPage(program_->browser().page(),
                         QStringLiteral(".leaflet-popup-content #infowindowdiv")),
             1);
    QVERIFY2(boxes_->boxes().isEmpty(), qPrintable(boxes_->texts().join(u'\n')));
}

void TestMarkupInjection::textShowsLiterally_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << QStringLiteral("Depot \"North\" 'South'");
    // As the program sees it, the text is C:\new\table\" \\. Without escaping, the \n and \t in it
    // would become a line break and a tab in a script string.
    QTest::newRow("backslashes") << QStringLiteral("C:\\new\\table\\\" \\\\");
    QTest::newRow("line breaks") << QStringLiteral("first line\nsecond line\n");
    // Older JavaScript editions treat these two characters as line ends, which break a string
    // literal unless they are escaped.
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("closing div") << QStringLiteral("</div><div id=\"infowindowdiv\">after");
    QTest::newRow("image error handler")
        << QStringLiteral("<img src=x onerror=\"window.__pwned='img'\">");
    QTest::newRow("script element")
        << QStringLiteral("</div><script>window.__pwned='script'</script>");
    QTest::newRow("leaving the string") << QStringLiteral("\");alert(1);(\"");
    // Tests that backslashes are escaped as well as quotes. If only the quote were, the text \"
    // would become \\", an escaped backslash followed by a quote that ends the string.
    QTest::newRow("escaped quote") << QStringLiteral("\\\");window.__pwned='escape';//");
    // The references must appear as typed; decoding them would show <b> in place of &lt;b&gt;.
    QTest::newRow("entities") << QStringLiteral("&lt;b&gt; &amp; &#60;");
}

// The station name through the whole program: database, view, page; the
// radio id, which the view only shows for a record whose id reads as the
// selected number, through the same bubble and marker command.
void TestMarkupInjection::textShowsLiterally() {
    QFETCH(QString, text);
    // Reports of earlier rows stay in the database with the same time and place. There must still
    // be one marker, and its bubble must show the report just added.
    db_->addReport(7, QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("41.000000"),
                   QStringLiteral("29.000000"), text);
    program_->runHandler("ToolButton1Click");
    QCOMPARE(program_->window().statusText(), QStringLiteral("Record found"));
    QTRY_COMPARE(program_->markerCount(), 1);
    const QString station = openBubble();
    // The labels on both sides pin the text down: anything lost, added or trimmed at either end
    // would break the match. There is no separator, since textContent joins neighbouring elements
    // directly.
    QVERIFY2(station.contains(QStringLiteral("Station: ") + text + QStringLiteral("Time: ")),
             qPrintable(station));
    verifyNothingRan();

    // Removes the view's marker, so that the next bubble opened belongs to the marker added here
    // with the text as its radio id.
    program_->browser().runScriptCommand(ScriptCommands::clearScreen());
    program_->browser().runScriptCommand(ScriptCommands::addMarker(
        QStringLiteral("41.0,29.0"),
        ScriptCommands::infoWindowHtml(text, QStringLiteral("Base"), QStringLiteral("10:00"))));
    const QString radio = openBubble();
    QVERIFY2(radio.contains(QStringLiteral("Radio ID: ") + text + QStringLiteral("Station: Base")),
             qPrintable(radio));
    verifyNothingRan();
}

// The map page made anew, with the credit lines it starts with.
void TestMarkupInjection::reloadMap() {
    program_->loadMap();
    // The typeof test avoids an error while the page's script has not yet defined GoogleMap; after
    // that, the map must also be attached to its element.
    QTRY_VERIFY(
        js(QStringLiteral("typeof GoogleMap !== 'undefined' && "
                          "GMap2.fromContainer(document.getElementById('Canvas')) !== null"))
            .toBool());
}

// The credit line holds the text as it is shown and links only to the
// addresses given, each an element of its own with nothing that runs.
void TestMarkupInjection::verifyCreditShows(const QString& shown, const QStringList& links) {
    // Polled, because the credit may reach the page some time after the call that sets it.
    QTRY_VERIFY2(js(creditText).toString().contains(shown), qPrintable(js(creditText).toString()));
    QTest::qWait(300);
    QCOMPARE(js(QStringLiteral("String(window.__pwned)")).toString(), QStringLiteral("undefined"));
    // Links are the only elements allowed in the credit line, so an image, svg or script element
    // made from the text would be counted here.
    QCOMPARE(countInPage(program_->browser().page(),
                         QStringLiteral(".leaflet-control-attribution *:not(a)")),
             0);
    const QStringList shownLinks =
        js(QStringLiteral("Array.from(document.querySelectorAll('.leaflet-control-attribution a'),"
                          " function (a) { return a.href; })"))
            .toStringList();
    // Only the presence of the expected links is required, as the line can also hold links from
    // other credits, such as the INI file's.
    for (const QString& link : links)
        QVERIFY2(shownLinks.contains(link), qPrintable(shownLinks.join(u' ')));
    const QStringList attributes =
        js(QStringLiteral("Array.from(document.querySelectorAll('.leaflet-control-attribution a'),"
                          " function (a) { return a.getAttributeNames().sort().join(); })"))
            .toStringList();
    // The names are sorted and must match exactly, so a handler such as onmouseover carried over
    // from the credit would fail here.
    for (const QString& names : attributes)
        QCOMPARE(names, QStringLiteral("href,rel,target,title"));
    // Holds for all links in the line, whichever credit they come from: no javascript: or file:
    // address may become a link.
    for (const QString& link : shownLinks)
        QVERIFY2(link.startsWith(QLatin1String("https://")) ||
                     link.startsWith(QLatin1String("http://")),
                 qPrintable(link));
    QVERIFY2(boxes_->boxes().isEmpty(), qPrintable(boxes_->texts().join(u'\n')));
}

// TileAttribution and the credit of a file named by MapFile, both read at
// start-up, on a page made after the flag was cleared.
void TestMarkupInjection::startupCreditsShowLiterally() {
    // A new page drops the flag and the replaced alert that init() set on the old one. The
    // start-up credits are then placed again, and a flag found afterwards must come from them.
    reloadMap();
    verifyCreditShows(iniCreditShown, {QStringLiteral("https://tiles.example/")});
    verifyCreditShows(startupFileCredit, {});
}

void TestMarkupInjection::mapFileCreditsShowLiterally_data() {
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("links");
    // For credits that must appear letter for letter and give no link.
    const auto literal = [](const char* name, const QString& text) {
        QTest::newRow(name) << text << text << QStringList();
    };
    literal("image error handler", QStringLiteral("<img src=x onerror=\"window.__pwned='img'\">"));
    literal("script element", QStringLiteral("</div><script>window.__pwned='script'</script>"));
    // A link to a script or to a local file is not made into a link: its whole markup shows as
    // text.
    literal("script address",
            QStringLiteral("<a href=\"javascript:window.__pwned='link'\">script link</a>"));
    literal("local file address", QStringLiteral("<a href=\"file:///etc/passwd\">local</a>"));
    literal("quotes and backslashes", QStringLiteral("Depot \"North\" 'South' C:\\new\\ \\\""));
    // An https address is kept as a link showing only its label, and the handler beside it
    // disappears.
    QTest::newRow("a link's handler is dropped")
        << QStringLiteral("<a href=\"https://example.org/\" "
                          "onmouseover=\"window.__pwned='hover'\">Example Maps</a>")
        << QStringLiteral("Example Maps") << QStringList{QStringLiteral("https://example.org/")};
    // References are decoded once, into characters: &lt; shows as < but does not open a tag.
    QTest::newRow("character references stay text")
        << QStringLiteral("&lt;img src=x onerror=\"window.__pwned='ref'\"&gt; &copy;")
        << QStringLiteral("<img src=x onerror=\"window.__pwned='ref'\"> \u00a9") << QStringList();
}

// A file opened from the menu carries its name and credit line to the page at
// once.
void TestMarkupInjection::mapFileCreditsShowLiterally() {
    QFETCH(QString, credit);
    QFETCH(QString, shown);
    QFETCH(QStringList, links);
    // Each row gets a file named after its tag, with spaces and apostrophes replaced: "a link's
    // handler is dropped" becomes a-link-s-handler-is-dropped.mbtiles.
    const QString path = besideExecutable(
        QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').replace(u'\'', u'-') +
        QStringLiteral(".mbtiles"));
    writeMapFile(path, credit);
    // An empty result means the file was opened; otherwise the comparison prints the returned
    // text.
    QCOMPARE(program_->browser().openMapFile(path), QString());
    verifyCreditShows(shown, links);
}

// As in any program showing this page, the scheme is registered ahead of the application object.
// All rows then run in this one process.
int main(int argc, char** argv) {
    registerMapUrlScheme();
    Application application(argc, argv);
    TestMarkupInjection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_markupinjection.moc"
