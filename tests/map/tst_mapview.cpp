/*
 * Drives the map page in a live web view and checks what comes of it, through script commands,
 * simulated mouse input and JavaScript that reads the page back. One browser window serves nearly
 * every test; before each one the page is written and loaded afresh, so overlays and the colour
 * cycle start from the beginning. Commands go from C++ to the page, status texts and replay
 * answers come back as signals of the object behind the web channel, and a command the page
 * rejects surfaces as an Error. Page and view run asynchronously, so checks come after a fixed
 * wait or retry until they hold. Pixel positions depend on the current centre and zoom and have to
 * be asked for after the view is set.
 */
#include "../support/PageScript.h"
#include "app/AppPaths.h"
#include "app/Error.h"
#include "map/ScriptCommands.h"
#include "map/browser/MapPage.h"
#include "map/browser/MapUrlScheme.h"
#include "map/browser/TApplicationWrapper.h"
#include "map/browser/TWebBrowser.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <csignal>

namespace {

// Every address the engine asks for, so that a test can tell that nothing
// went to the network.
class RequestLog : public QWebEngineUrlRequestInterceptor {
public:
    // Only notes the address; the request is neither blocked nor redirected, so logging does not
    // change what the page loads.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        urls.append(info.requestUrl());
    }
    // Grows over the whole run, since nothing empties it between tests: a check over it covers the
    // pages loaded earlier as well.
    QList<QUrl> urls;
};

// An expression, not a stored object: each script that contains it looks the map up anew, so it
// stays valid after a reload. It gives null until the page has made its map, which loadPage()
// waits for.
const QString mapJs = QStringLiteral("GMap2.fromContainer(document.getElementById('Canvas'))");

} // namespace

// Qt Test runs the private slots in the order declared here, with init() and cleanup() around each
// test function and again around each row of its data. A slot whose name ends in _data supplies
// the rows for the slot of the same name without that ending.
class TestMapView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void baseMapShowsLandSeaAndControlsOffline();
    void colourCycle();
    void shapeThenLineColoursAndRecolouringClick();
    void drawingEndsByDoubleClickAndLabelsMeasure();
    void clickOnVertexDeletesIt();
    void markerClickReportsMarkerOnly();
    void draggedMarkerReportsItsNewPosition();
    void mapClickText_data();
    void mapClickText();
    void drawline_data();
    void drawline();
    void clearscreenRemovesEveryOverlay();
    void markerLabelShowsTextLiterally_data();
    void markerLabelShowsTextLiterally();
    void labelSitsBesideItsPinAndGoesWithIt();
    void staleLabelIsGreyed();
    void keptRadiosMoveInPlaceAndLeaveTheView();
    void fitMarkersShowsEveryMarker();
    void replayMovesItsRadiosInPlaceAndGivesBackTheLiveView();
    void smallMapControlOnlyOnce();
    void placeMarkerPlacesExactlyOne();
    void failingCommandRaisesPageMessage_data();
    void failingCommandRaisesPageMessage();
    void renderZoomsTo_data();
    void renderZoomsTo();
    void batchStopsAtFailingCommand();
    void sentCommandRunsInOrderWithoutWaiting();
    void findGeoCode();
    void commandWithoutPage();
    void commandDuringLoadWaitsForTheMap();
    void loadHeldUpIsWaitedForWhileItMoves();
    void renderProcessCrash();

private:
    void loadPage(TWebBrowser& browser);
    QVariant js(const QString& expression);
    QPoint pixelOf(double lat, double lng);
    QPoint elementCentre(const QString& selector);
    void click(QPoint at);
    void doubleClick(QPoint at);
    void moveTo(QPoint at);
    QStringList statusTexts(const std::function<void()>& action);
    int count(const QString& selector);

    // Holds the generated page for the whole run and is removed with the test object. Tests that
    // navigate by themselves rely on the page file that init() has just written here.
    QTemporaryDir dir_;
    TWebBrowser* browser_ = nullptr;
    RequestLog requests_;
};

void TestMapView::initTestCase() {
    // Installed before the first page is loaded, as init() runs after this slot, so the log starts
    // with the first request.
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&requests_);
    browser_ = new TWebBrowser;
    // The fixed pixel positions in the tests assume this size: {850, 450}, for one, is a spot near
    // the lower right corner that the shapes leave free.
    browser_->resize(900, 500);
    browser_->show();
    // The simulated mouse and the grabbed picture both need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(browser_));
}

void TestMapView::init() {
    // Status texts write their numbers in the default locale, so the tests start from the C locale
    // with its decimal point.
    QLocale::setDefault(QLocale::c());
    // If a check fails in here, Qt Test does not run the test function that follows, so no test
    // starts on a half loaded page.
    loadPage(*browser_);
}

void TestMapView::cleanup() {
    // Runs after a failed test too. A failing check returns from the test at once, so a reset at
    // the end of mapClickText() itself could be skipped.
    QLocale::setDefault(QLocale::c());
}

// What the main window's page generator does, then until the map exists.
void TestMapView::loadPage(TWebBrowser& browser) {
    // The name is the same at each call, so a new load overwrites the page before it.
    const QString path = dir_.filePath(QStringLiteral("pelmormapsview.html"));
    startPageFile(path);
    // The page is generated for the size of the browser given, so resize the browser before
    // calling this.
    for (const QString& line : mapPageLines(QString(), browser.width(), browser.height()))
        appendPageLine(path, line);
    browser.navigate(path);
    waitUntilInteractive(browser);
    // Loading is checked in two steps: at least 3 once the wait returns, then 4 within the time
    // QTRY_COMPARE allows. A failing check leaves only this function; a test that called it runs
    // on with the failure recorded.
    QVERIFY(browser.readyState() >= 3);
    QTRY_COMPARE(browser.readyState(), 4);
    // js() asks browser_ and no other view, so the map can be looked for only when that is the
    // browser being loaded.
    if (&browser == browser_)
        QTRY_VERIFY(js(mapJs + QStringLiteral(" !== null")).toBool());
}

// Makes the asynchronous call look synchronous: the answer arrives in a callback while qWaitFor()
// runs the event loop. After ten seconds without one a warning is printed and the result is an
// invalid QVariant, which reads as 0, false or an empty text in the conversions the tests use.
QVariant TestMapView::js(const QString& expression) {
    QVariant result;
    bool done = false;
    browser_->page()->runJavaScript(expression, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer from the page to %s", qPrintable(expression));
    return result;
}

// The answer holds for the centre and zoom at the moment of asking. Call it again after a Render
// command or anything else that moves the map.
QPoint TestMapView::pixelOf(double lat, double lng) {
    return mapPixelOf(browser_->page(), lat, lng);
}

QPoint TestMapView::elementCentre(const QString& selector) {
    const QVariantList xy =
        js(QStringLiteral("(function () { var r = document.querySelector(\"%1\")"
                          ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + "
                          "r.height / 2]; })()")
               .arg(selector))
            .toList();
    return QPoint(qRound(xy.value(0).toDouble()), qRound(xy.value(1).toDouble()));
}

// Real input through the view, so that the engine and Leaflet see what a
// user's mouse would produce.
void TestMapView::click(QPoint at) {
    // The web view hands its input to a child widget, its focus proxy. Mouse events sent to the
    // view itself would not reach the page.
    QWidget* target = browser_->focusProxy();
    QTest::mouseMove(target, at);
    // Gives the page time to see the pointer arrive before the button goes down.
    QTest::qWait(30);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    // The page handles input in another process, so the caller has to wait before it looks at the
    // result.
    QTest::qWait(350);
}

void TestMapView::doubleClick(QPoint at) {
    QWidget* target = browser_->focusProxy();
    QTest::mouseMove(target, at);
    // No wait between the two calls: they must come close enough together for the page to take
    // them as one double click.
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QTest::qWait(350);
}

// Moves without pressing a button. Tests use it to bring up the vertex handles of a shape, or to
// hide them by leaving it.
void TestMapView::moveTo(QPoint at) {
    QTest::mouseMove(browser_->focusProxy(), at);
    QTest::qWait(100);
}

// The status texts that the action makes the page report, once its calls
// have come through the channel.
QStringList TestMapView::statusTexts(const std::function<void()>& action) {
    // Listens before the action starts, so a report that arrives while the action is still waiting
    // is caught too.
    QSignalSpy spy(browser_->external(), &TApplicationWrapper::statusReported);
    action();
    // Waits the full time rather than for a first signal, because tests also check that no second
    // report follows.
    QTest::qWait(300);
    QStringList texts;
    for (const QList<QVariant>& arguments : spy)
        texts.append(arguments.at(0).toString());
    return texts;
}

int TestMapView::count(const QString& selector) {
    // The selector is put between double quotes in the script, so quotes inside it have to be
    // single ones. With a comma in it, as in ".gmap-label, .gmap-vertex", elements matching either
    // part are counted.
    return js(QStringLiteral("document.querySelectorAll(\"%1\").length").arg(selector)).toInt();
}

// The scene of the README screenshot: markers with an open information
// window, a route and a measured shape over the offline world map.
void TestMapView::baseMapShowsLandSeaAndControlsOffline() {
    loadPage(*browser_);
    QStringList commands;
    const QList<QPointF> radios = {{41.0082, 28.9784}, {39.9334, 32.8597}, {38.4237, 27.1428}};
    // The radios are numbered 101, 102 and 103 in the order of the list. The second is the one
    // clicked below, so its window has to say Radio 102.
    for (int i = 0; i < radios.size(); ++i)
        commands.append(QStringLiteral("GoogleMap.AddMarker(%1,%2, \"<div id=\\\"infowindowdiv\\\">"
                                       "<b>Radio %3</b><br>Station 1<br>01.05.2024 12:00</div>\", "
                                       "false);")
                            .arg(radios[i].x())
                            .arg(radios[i].y())
                            .arg(101 + i));
    commands.append(QStringLiteral("GoogleMap.initline();"));
    for (const QPointF& radio : radios)
        commands.append(QStringLiteral("GoogleMap.fillline(%1,%2);").arg(radio.x()).arg(radio.y()));
    commands.append(QStringLiteral("GoogleMap.drawline();"));
    // Sets centre and zoom last in the batch, so that the pixel positions asked for from here on
    // belong to the final view.
    commands.append(QStringLiteral("GoogleMap.Render(39.8,31, 6);"));
    browser_->runScriptCommands(commands);
    browser_->runScriptCommand(QStringLiteral("GoogleMap.startShape();"));
    for (const QPointF& corner : QList<QPointF>{{38.6, 33.6}, {38.6, 35.6}, {37.4, 35.0}})
        click(pixelOf(corner.x(), corner.y()));
    // A click on the first corner closes the shape and adds no further vertex.
    click(pixelOf(38.6, 33.6));
    moveTo({850, 450});
    // The pin's image stands above its coordinate, so a click 20 pixels higher lands on the image.
    click(pixelOf(39.9334, 32.8597) - QPoint(0, 20));
    // The window has to be open and the map at rest before the picture is taken: the positions
    // below are asked for after the grab and must still fit what it shows.
    QTest::qWait(800);
    const QImage shot = browser_->grab().toImage();
    shot.save(dir_.filePath(QStringLiteral("map.png"))); // to look at, beside the page

    // Sea and land differ where the map shows the Black Sea and Anatolia.
    QCOMPARE(shot.pixelColor(pixelOf(42.5, 35.0)), QColor(0xaa, 0xd3, 0xdf));
    QCOMPARE(shot.pixelColor(pixelOf(39.2, 29.5)), QColor(0xf2, 0xef, 0xe4));
    // Halfway in pixels between the second and third radio lies on the straight line drawn between
    // them. Red at opacity 0.7 over the land colour gives about (251, 72, 68): 0.7 * 255 + 0.3 *
    // 242 for red, 0.3 * 239 for green. That is well inside the limits, while bare land or sea
    // fails on green.
    const QColor route =
        shot.pixelColor((pixelOf(39.9334, 32.8597) + pixelOf(38.4237, 27.1428)) / 2);
    QVERIFY2(route.red() > 200 && route.green() < 140 && route.blue() < 140,
             qPrintable(route.name()));
    QCOMPARE(count(".gmap-large-map-control"), 1);
    QCOMPARE(count("img.gmap-marker"), 3);
    // An image that could not be loaded has a natural width of 0, so this shows that the icon
    // arrived and not merely that its element exists.
    QCOMPARE(js("document.querySelector('img.gmap-marker').naturalWidth").toInt(), 32);
    QCOMPARE(js("document.querySelector('.leaflet-popup b').textContent").toString(),
             QStringLiteral("Radio 102"));

    // Goes through all requests logged so far in the run, not only those of this page.
    for (const QUrl& url : requests_.urls)
        QVERIFY2(url.scheme() == QLatin1String("file") || url.scheme() == mapSchemeName() ||
                     url.scheme() == QLatin1String("data"),
                 qPrintable(url.toString()));
    // Shows that the log is really being filled. With an empty list the loop above would pass
    // without having checked anything.
    QVERIFY(requests_.urls.contains(
        QUrl(QStringLiteral("pelmor://maps.pelmor/maps?file=api&v=2&sensor=true&key="))));
}

// Asking for a colour also moves the cycle on by one. There are five colours, so the sixth call
// gives the first one again.
void TestMapView::colourCycle() {
    QStringList codes;
    for (int i = 0; i < 6; ++i)
        codes.append(js("GoogleMap.getColor(false)").toString());
    QCOMPARE(codes,
             QStringList({"#ff0000", "#ff8800", "#008000", "#000080", "#800080", "#ff0000"}));

    // Names come from the same shared position in the cycle.
    QStringList names;
    // Six calls came before, so the cycle stands one past red. The names therefore start with
    // orange and reach red at the fifth.
    for (int i = 0; i < 5; ++i)
        names.append(js("GoogleMap.getColor(true)").toString());
    QCOMPARE(names, QStringList({"orange", "green", "blue", "purple", "red"}));
}

void TestMapView::shapeThenLineColoursAndRecolouringClick() {
    // Three things take a colour here, in this order: the shape red, the line orange and the later
    // click on the shape green. Another drawing added in between would shift the expected values.
    browser_->runScriptCommand(QStringLiteral("GoogleMap.startShape();"));
    const QList<QPoint> corners = {{300, 150}, {500, 150}, {400, 300}};
    for (const QPoint& corner : corners)
        click(corner);
    // A second click on the last corner ends the drawing, just as one on the first corner does. It
    // adds no vertex, hence the count of 3 at the end.
    click(corners.last());
    browser_->runScriptCommand(QStringLiteral("GoogleMap.startLine();"));
    click({600, 100});
    click({700, 200});
    click({700, 200});

    QCOMPARE(js("document.querySelector('path.gmap-polygon').getAttribute('stroke')").toString(),
             QStringLiteral("#ff0000"));
    QCOMPARE(js("document.querySelector('path.gmap-polygon').getAttribute('fill')").toString(),
             QStringLiteral("#ff0000"));
    QCOMPARE(js("document.querySelector('path.gmap-polyline').getAttribute('stroke')").toString(),
             QStringLiteral("#ff8800"));

    // A point inside the triangle: at y = 190 it reaches from about x = 327 to 473, so 400 is far
    // from its edges and corners.
    click({400, 190});
    QCOMPARE(js("document.querySelector('path.gmap-polygon').getAttribute('stroke')").toString(),
             QStringLiteral("#008000"));
    QCOMPARE(
        js("document.querySelector('path.gmap-polygon').getAttribute('stroke-width')").toString(),
        QStringLiteral("4"));
    // The click changes the outline only; the fill keeps the colour the shape was drawn with.
    QCOMPARE(js("document.querySelector('path.gmap-polygon').getAttribute('fill')").toString(),
             QStringLiteral("#ff0000"));
    QCOMPARE(js(mapJs + ".getOverlays()[0].getVertexCount()").toInt(), 3);
}

void TestMapView::drawingEndsByDoubleClickAndLabelsMeasure() {
    // Brings the area around 40, 30 into view; the coordinates clicked below have to be on the
    // screen to be hit.
    browser_->runScriptCommand(QStringLiteral("GoogleMap.Render(40,30, 6);"));
    browser_->runScriptCommand(QStringLiteral("GoogleMap.startLine();"));
    click(pixelOf(40.0, 29.0));
    // The label is there from the first vertex on, with a length of 0 until there is a second.
    QCOMPARE(js("document.querySelector('.gmap-label').textContent").toString(),
             QStringLiteral("Line 1 0km"));
    // The double click sets the second vertex and ends the line. The count of 2 shows that its
    // extra presses leave no duplicates.
    doubleClick(pixelOf(40.0, 30.0));
    QCOMPARE(js(mapJs + ".getOverlays()[0].getVertexCount()").toInt(), 2);

    // The drawing has ended: a further map click adds nothing.
    click(pixelOf(41.0, 30.0));
    QCOMPARE(js(mapJs + ".getOverlays()[0].getVertexCount()").toInt(), 2);
    // One degree of longitude at 40 degrees north is about 111.3 km * cos 40, or 85.3 km. Clicks
    // land on whole pixels, so the length only comes near that and the check needs its tolerance.
    const double length = js(mapJs + ".getOverlays()[0].getLength()").toDouble();
    QVERIFY2(qAbs(length - 85393) < 1200, qPrintable(QString::number(length)));
    // The label shows kilometres with at most two decimals: 85393 m / 10 rounds to 8539, and / 100
    // gives 85.39. It is compared with the length the map itself reports, so pixel rounding does
    // not matter here.
    QCOMPARE(js("document.querySelector('.gmap-label').innerHTML").toString(),
             QStringLiteral("<div><b style=\"color: rgb(255, 0, 0);\">Line 1</b> "
                            "<span>%1km</span></div>")
                 .arg(qRound(length / 10) / 100.0));

    browser_->runScriptCommand(QStringLiteral("GoogleMap.startShape();"));
    click(pixelOf(40.5, 29.0));
    click(pixelOf(40.5, 30.0));
    click(pixelOf(41.0, 30.0));
    // The fourth click repeats the first corner and closes the triangle.
    click(pixelOf(40.5, 29.0));
    // Index 1 because the line came first: its label and overlay are number 0. The colour is the
    // second of the cycle for the same reason.
    const QString shape = js("document.querySelectorAll('.gmap-label')[1].innerHTML").toString();
    const double area = js(mapJs + ".getOverlays()[1].getArea()").toDouble();
    // Square metres to square kilometres with two decimals: 2.35e9 / 10000 is 235000, and / 100
    // gives 2350.
    QCOMPARE(shape, QStringLiteral("<div><b style=\"color: rgb(255, 136, 0);\">Shape 1</b> "
                                   "<span>%1km<sup>2</sup></span></div>")
                        .arg(qRound(area / 10000) / 100.0));
    // The triangle is one degree wide at 40.5 north, about 84.6 km, and half a degree high, about
    // 55.6 km. Half the product is some 2350 square kilometres; the tolerance of 2 % takes up the
    // rounding of clicks to pixels.
    QVERIFY2(qAbs(area - 2.35e9) < 0.05e9, qPrintable(QString::number(area)));
}

void TestMapView::clickOnVertexDeletesIt() {
    browser_->runScriptCommand(QStringLiteral("GoogleMap.startShape();"));
    // A square of 200 by 200 pixels, closed below by a click on its first corner, which leaves
    // four vertices.
    const QList<QPoint> corners = {{300, 150}, {500, 150}, {500, 350}, {300, 350}};
    for (const QPoint& corner : corners)
        click(corner);
    click(corners.first());
    const QString before = js("document.querySelector('.gmap-label span').innerHTML").toString();
    QCOMPARE(js(mapJs + ".getOverlays()[0].getVertexCount()").toInt(), 4);

    // The handles appear when the pointer is over the shape, one for each vertex, and may take a
    // moment, so the count is retried.
    moveTo({400, 250});
    QTRY_COMPARE(count(".gmap-vertex"), 4);
    // Removes the lower right corner, which leaves (300, 150), (500, 150) and (300, 350).
    click({500, 350});
    QCOMPARE(js(mapJs + ".getOverlays()[0].getVertexCount()").toInt(), 3);
    // The measurement follows the edit: a triangle of half the area.
    const QString after = js("document.querySelector('.gmap-label span').innerHTML").toString();
    QVERIFY2(after != before, qPrintable(after));
    // A click on a vertex edits the shape without recolouring it, unlike a click on its inside.
    QCOMPARE(js("document.querySelector('path.gmap-polygon').getAttribute('stroke')").toString(),
             QStringLiteral("#ff0000"));

    // With the pointer off the shape the handles go away again.
    moveTo({850, 450});
    QTRY_COMPARE(count(".gmap-vertex"), 0);
}

void TestMapView::markerClickReportsMarkerOnly() {
    browser_->runScriptCommands({QStringLiteral("GoogleMap.AddMarker(40.5,29.25, "
                                                "\"<b id=\\\"bubble\\\">Radio 7</b>\", false);"),
                                 QStringLiteral("GoogleMap.Render(40.5,29.25,6);")});
    // Asked for after the Render command above, which puts the marker in the middle of the view.
    const QPoint anchor = pixelOf(40.5, 29.25);
    QStringList texts = statusTexts([&] { click(anchor - QPoint(0, 20)); });
    // Comparing the whole list shows that the click was reported once, as a click on the marker
    // and not on the map beneath as well.
    QCOMPARE(texts, QStringList{QStringLiteral("Marker Clicked. Lat:40.5 / Lng:29.25")});
    QCOMPARE(js("document.querySelector('.leaflet-popup #bubble').textContent").toString(),
             QStringLiteral("Radio 7"));

    // Far enough from the pin and its window to hit bare map. The coordinates depend on the pixel
    // hit, so only the start of the text is compared.
    texts = statusTexts([&] { click(anchor + QPoint(-200, 100)); });
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(QLatin1String("Map Clicked. Lat:")),
             qPrintable(texts.first()));
}

void TestMapView::draggedMarkerReportsItsNewPosition() {
    browser_->runScriptCommands({QStringLiteral("GoogleMap.AddMarker(40.5,29.25, "
                                                "\"<b id=\\\"bubble\\\">Radio 8</b>\", true);"),
                                 QStringLiteral("GoogleMap.Render(40.5,29.25,6);")});
    const QPoint from = pixelOf(40.5, 29.25) - QPoint(0, 20);
    QWidget* target = browser_->focusProxy();
    QTest::mouseMove(target, from);
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    // Ten small steps with pauses, so that the page sees the pointer travel with the button held.
    // The last one ends at (100, 50) from the start, where the button is released.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(target, from + QPoint(10 * step, 5 * step));
        QTest::qWait(20);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, from + QPoint(100, 50));
    QTest::qWait(300);

    // Overlays give their position as an object with lat() and lng() functions, whereas
    // infoWindow_, asked further down, has lat and lng as plain properties.
    const QVariantList dragged =
        js(mapJs + ".getOverlays().map(function (m) { var p = m.getLatLng(); "
                   "return [p.lat(), p.lng()]; })[0]")
            .toList();
    // 100 pixels right and 50 down is east and south, so the longitude must have grown and the
    // latitude fallen. The limits are loose because the exact place depends on the pixels.
    QVERIFY2(dragged.value(0).toDouble() < 40.0 && dragged.value(1).toDouble() > 29.5,
             qPrintable(QString::number(dragged.value(0).toDouble())));
    // The pin is now where it was dropped, so the click has to go there to hit it.
    const QStringList texts = statusTexts([&] { click(from + QPoint(100, 50)); });
    QCOMPARE(texts.size(), 1);
    QVERIFY2(
        texts.first().startsWith(
            QStringLiteral("Marker Clicked. Lat:%1").arg(dragged.value(0).toDouble(), 0, 'f', 3)),
        qPrintable(texts.first()));
    // The window still opens where the marker was first put.
    QCOMPARE(js("[document.querySelector('.leaflet-popup #bubble').textContent, " + mapJs +
                ".infoWindow_.getLatLng().lat, " + mapJs + ".infoWindow_.getLatLng().lng]")
                 .toList(),
             QVariantList({QStringLiteral("Radio 8"), 40.5, 29.25}));
}

// The same click in two locales: the number format follows the default locale, and Turkish writes
// a decimal comma.
void TestMapView::mapClickText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("point") << "en_US"
                           << "Map Clicked. Lat:40.5 / Lng:29.25";
    QTest::newRow("comma") << "tr_TR"
                           << "Map Clicked. Lat:40,5 / Lng:29,25";
}

void TestMapView::mapClickText() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // Changes the default for the whole process; cleanup() sets it back.
    QLocale::setDefault(QLocale(locale));
    const QStringList texts = statusTexts([&] {
        // The event is triggered in the page and not by mouse, because a mouse click lands on a
        // pixel and would not give exactly 40.5 and 29.25. The null stands where a clicked overlay
        // would be passed.
        js(QStringLiteral("GEvent.trigger(%1, 'click', null, new GLatLng(40.5, 29.25))")
               .arg(mapJs));
    });
    QCOMPARE(texts, QStringList{text});
}

void TestMapView::drawline_data() {
    QTest::addColumn<QStringList>("commands");
    // One number for each line drawn, in drawing order: how many vertices it has.
    QTest::addColumn<QList<int>>("vertexCounts");

    // Drawing an empty list still makes a line, with no vertices, and is not an error.
    QTest::newRow("no points") << QStringList{"GoogleMap.initline();", "GoogleMap.drawline();"}
                               << QList<int>{0};
    // drawline leaves the collected points in place, so a second call draws the same two points
    // again as a line of its own.
    QTest::newRow("twice without initline")
        << QStringList{"GoogleMap.initline();", "GoogleMap.fillline(40.1,29.1);",
                       "GoogleMap.fillline(40.2,29.3);", "GoogleMap.drawline();",
                       "GoogleMap.drawline();"}
        << QList<int>{2, 2};
    // The first line keeps its single vertex when a point is added later, so a line already drawn
    // does not share the growing list.
    QTest::newRow("fillline after drawline extends the list")
        << QStringList{"GoogleMap.initline();", "GoogleMap.fillline(40.1,29.1);",
                       "GoogleMap.drawline();", "GoogleMap.fillline(40.2,29.3);",
                       "GoogleMap.drawline();"}
        << QList<int>{1, 2};
    QTest::newRow("drawline without any initline")
        << QStringList{"GoogleMap.drawline();"} << QList<int>{0};
}

void TestMapView::drawline() {
    QFETCH(QStringList, commands);
    QFETCH(QList<int>, vertexCounts);
    browser_->runScriptCommands(commands);
    QList<int> counts;
    for (const QVariant& n :
         js(mapJs + ".getOverlays().map(function (o) { return o.getVertexCount(); })").toList())
        counts.append(n.toInt());
    QCOMPARE(counts, vertexCounts);
    // A path element is expected for each line, even for one without vertices.
    QCOMPARE(count("path.gmap-polyline"), vertexCounts.size());
    for (int i = 0; i < vertexCounts.size(); ++i) {
        const QString path =
            QStringLiteral("document.querySelectorAll('path.gmap-polyline')[%1]").arg(i);
        // Each of these lines is red, the second one too: routes take no colour from the cycle
        // that drawn shapes and lines go through.
        QCOMPARE(js(path + ".getAttribute('stroke')").toString(), QStringLiteral("#ff0000"));
        QCOMPARE(js(path + ".getAttribute('stroke-width')").toString(), QStringLiteral("5"));
        QCOMPARE(js(path + ".getAttribute('stroke-opacity')").toString(), QStringLiteral("0.7"));
    }
}

void TestMapView::clearscreenRemovesEveryOverlay() {
    // Puts one of each kind on the map: a fixed and a draggable marker, a route, an information
    // window and a shape still being drawn.
    browser_->runScriptCommands({"GoogleMap.AddMarker(40.5,29.25, \"one\", false);",
                                 "GoogleMap.AddMarker(41,30, \"two\", true);",
                                 "GoogleMap.initline();", "GoogleMap.fillline(40.1,29.1);",
                                 "GoogleMap.fillline(40.2,29.3);", "GoogleMap.drawline();",
                                 "GoogleMap.OpenInfoWindow(40,29,\"note\");",
                                 "GoogleMap.startShape();"});
    click({300, 150});
    // Two corners and no closing click, so clearscreen meets a drawing in progress whose label is
    // already showing.
    click({500, 150});
    QCOMPARE(count("img.gmap-marker"), 2);
    QCOMPARE(count(".gmap-label"), 1);

    browser_->runScriptCommand(QStringLiteral("GoogleMap.clearscreen();"));
    QCOMPARE(count("img.gmap-marker"), 0);
    QCOMPARE(count("path.gmap-polyline, path.gmap-polygon"), 0);
    // A popup can fade out before its element leaves the page, so this count is retried where
    // those above are not.
    QTRY_COMPARE(count(".gmap-label, .gmap-vertex, .leaflet-popup"), 0);
    QCOMPARE(js(mapJs + ".getOverlays().length").toInt(), 0);

    // The colour cycle goes on where it stood: the shape took red.
    QCOMPARE(js("GoogleMap.getColor(true)").toString(), QStringLiteral("orange"));
}

void TestMapView::markerLabelShowsTextLiterally_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "7 Ann Lee";
    // If the title were read as HTML, the broken image would run its handler and set
    // window.injected.
    QTest::newRow("markup") << "7 <img src=x onerror=\"window.injected=1\"><b>Ann</b>";
    QTest::newRow("quotes and backslashes") << "7 'Ann' \"Lee\" \\ \\\" end";
    // Raw line breaks would end a JavaScript string literal early, and U+2028 does so too in older
    // versions of the language. The title has to be escaped for the script and still come out
    // unchanged.
    QTest::newRow("line breaks") << "7 Ann\nLee\r\n\u2028x";
    QTest::newRow("10,000 characters") << "7 " + QString(10000, u'x');
}

// Sent as the view sends them; the label box stays small, and a title too
// long for it ends in an ellipsis.
void TestMapView::markerLabelShowsTextLiterally() {
    QFETCH(QString, title);
    browser_->runScriptCommands(
        {"GoogleMap.AddMarker(40.5,29.25, \"one\", false);",
         ScriptCommands::labelMarker(title, "in 5 min (clock ahead)", false),
         "GoogleMap.Render(40.5,29.25,6);"});
    QTRY_COMPARE(count(".leaflet-tooltip.gmap-radio-label"), 1);
    // The ellipsis affects only what is painted; the element still holds the full title, even the
    // one of 10,000 characters.
    QCOMPARE(js("document.querySelector('.gmap-radio-title').textContent").toString(), title);
    QCOMPARE(js("document.querySelector('.gmap-radio-age').textContent").toString(),
             QStringLiteral("in 5 min (clock ahead)"));
    QVERIFY(!js("window.injected === 1").toBool());
    QCOMPARE(count(".gmap-radio-label img, .gmap-radio-label b"), 0);
    QVERIFY(js("document.querySelector('.gmap-radio-label').offsetWidth").toInt() <= 240);
    QCOMPARE(
        js("getComputedStyle(document.querySelector('.gmap-radio-title')).textOverflow").toString(),
        QStringLiteral("ellipsis"));
}

void TestMapView::labelSitsBesideItsPinAndGoesWithIt() {
    // The first label comes before there is a marker to carry it. It is dropped without an error,
    // which would have stopped the batch, and so two labels are expected and not three.
    browser_->runScriptCommands({"GoogleMap.LabelMarker(\"before any marker\", \"now\");",
                                 "GoogleMap.AddMarker(40.5,29.25, \"one\", false);",
                                 "GoogleMap.LabelMarker(\"7 Ann\", \"now\");",
                                 "GoogleMap.AddMarker(41,33, \"two\", false);",
                                 "GoogleMap.LabelMarker(\"12 Bob\", \"3 min\");",
                                 "GoogleMap.Render(40.5,29.25,6);"});
    QTRY_COMPARE(count(".gmap-radio-label"), 2);
    // Each label right of its own pin, clear of it.
    const QVariantList gap =
        js("Array.from(document.querySelectorAll('img.gmap-marker')).map(function (pin, i) {"
           "  var label = "
           "document.querySelectorAll('.gmap-radio-label')[i].getBoundingClientRect();"
           "  return label.left - pin.getBoundingClientRect().right; })")
            .toList();
    QCOMPARE(gap.size(), 2);
    for (const QVariant& pixels : gap)
        QVERIFY2(pixels.toDouble() >= 0 && pixels.toDouble() < 20, qPrintable(pixels.toString()));
    QCOMPARE(js("document.querySelectorAll('.gmap-radio-title')[1].textContent").toString(),
             QStringLiteral("12 Bob"));
    browser_->runScriptCommand(QStringLiteral("GoogleMap.clearscreen();"));
    QTRY_COMPARE(count(".gmap-radio-label"), 0);
}

void TestMapView::staleLabelIsGreyed() {
    browser_->runScriptCommands({"GoogleMap.AddMarker(40.5,29.25, \"one\", false);",
                                 ScriptCommands::labelMarker("7 Ann", "3 min", false),
                                 "GoogleMap.AddMarker(41,33, \"two\", false);",
                                 ScriptCommands::labelMarker("12 Bob", "stale 2 h", true),
                                 "GoogleMap.Render(40.5,29.25,6);"});
    QTRY_COMPARE(count(".gmap-radio-label"), 2);
    QCOMPARE(count(".gmap-radio-label.gmap-radio-stale"), 1);
    // Background and text colour of each label in page order, joined by a blank: the fresh one
    // first, the stale one after it.
    const QString colours =
        js("Array.from(document.querySelectorAll('.gmap-radio-label')).map(function (l) {"
           " return getComputedStyle(l).backgroundColor + '/' + getComputedStyle(l).color; })"
           ".join(' ')")
            .toString();
    QCOMPARE(colours, QStringLiteral("rgba(255, 255, 255, 0.92)/rgb(26, 26, 26) "
                                     "rgba(225, 225, 225, 0.92)/rgb(107, 107, 107)"));
}

void TestMapView::keptRadiosMoveInPlaceAndLeaveTheView() {
    // Zoom and centre in one text, so that a single comparison tells whether the view has moved.
    const QString view = mapJs + ".getZoom() + ' ' + " + mapJs + ".getCenter().toUrlValue(4)";
    // This marker belongs to no kept radio: KeepRadios([7,12]) below removes it, leaving two
    // markers. The route is not a marker and stays.
    browser_->runScriptCommands({"GoogleMap.AddMarker(40.5,29.25, \"earlier run\", false);",
                                 "GoogleMap.initline();", "GoogleMap.fillline(40.1,29.1);",
                                 "GoogleMap.fillline(40.2,29.3);", "GoogleMap.drawline();",
                                 "GoogleMap.Render(40,30,7);"});
    const QString before = js(view).toString();
    browser_->runScriptCommands({"GoogleMap.PlaceRadio(7, 40.1,29.9, \"<b>first</b>\");",
                                 ScriptCommands::labelMarker("7 Ann", "now", false),
                                 "GoogleMap.PlaceRadio(12, 39.6,31.2, \"other\");",
                                 ScriptCommands::labelMarker("12 Bob", "now", false),
                                 "GoogleMap.KeepRadios([7,12]);"});
    QCOMPARE(count("img.gmap-marker"), 2);
    QCOMPARE(count(".gmap-radio-label"), 2);
    // A mark on the element itself. It would be lost if the marker were removed and made again, so
    // finding it later proves that the same pin was moved.
    js("document.querySelector('img.gmap-marker').dataset.seen = 'yes'");

    // Radio 7 is placed again at a new position, while 12 is left out of the list and has to go,
    // with its label.
    browser_->runScriptCommands({"GoogleMap.PlaceRadio(7, 40.2,29.8, \"<b>second</b>\");",
                                 ScriptCommands::labelMarker("7 Ann", "1 min", true),
                                 "GoogleMap.KeepRadios([7]);"});
    QTRY_COMPARE(count("img.gmap-marker"), 1);
    QCOMPARE(js("document.querySelector('img.gmap-marker').dataset.seen").toString(),
             QStringLiteral("yes"));
    // The route is an overlay too, so the markers have to be picked out first.
    QCOMPARE(js(mapJs + ".getOverlays().filter(function (o) { return o instanceof GMarker; })"
                        "[0].getLatLng().toUrlValue(4)")
                 .toString(),
             QStringLiteral("40.2,29.8"));
    QTRY_COMPARE(count(".gmap-radio-label"), 1);
    QCOMPARE(count(".gmap-radio-label.gmap-radio-stale"), 1);
    QCOMPARE(js("document.querySelector('.gmap-radio-age').textContent").toString(),
             QStringLiteral("1 min"));
    QCOMPARE(count("path.gmap-polyline"), 1);
    // Placing, moving and dropping radios has changed neither zoom nor centre.
    QCOMPARE(js(view).toString(), before);

    // Clicking where the pin now stands shows that the report and the window follow the latest
    // PlaceRadio, not the first.
    const QPoint pin = pixelOf(40.2, 29.8) - QPoint(0, 20);
    const QStringList texts = statusTexts([&] { click(pin); });
    QCOMPARE(texts, QStringList{QStringLiteral("Marker Clicked. Lat:40.2 / Lng:29.8")});
    QTRY_COMPARE(js("document.querySelector('.leaflet-popup-content b').textContent").toString(),
                 QStringLiteral("second"));

    // After a clearing run the radio gets a new marker.
    browser_->runScriptCommands(
        {"GoogleMap.clearscreen();", "GoogleMap.PlaceRadio(7, 40.2,29.8, \"third\");"});
    QCOMPARE(count("img.gmap-marker"), 1);
}

namespace {

// Builds one radio of a frame with a title such as "7 Ann" and fixed window content. It does not
// touch the stale flag; a test that needs it sets it on the result.
ScriptCommands::ReplayRadio replayRadio(qint32 radio, const QString& pair, const QString& age,
                                        QList<ScriptCommands::ReplayTrailPoint> trail) {
    ScriptCommands::ReplayRadio shown;
    shown.radio = radio;
    shown.pair = pair;
    shown.title = QString::number(radio) + QStringLiteral(" Ann");
    shown.age = age;
    shown.infoHtml = QStringLiteral("<b>replayed</b>");
    shown.trail = trail;
    return shown;
}

// Sends a replay frame through the web channel and waits for the page's
// answer: empty, or why the frame failed.
QString sendFrame(TWebBrowser& browser, const QString& frame) {
    // Set up before the frame is sent, so that a quick answer is not missed.
    QSignalSpy answered(browser.external(), &TApplicationWrapper::replayFrameAnswered);
    // Covers both a browser that does not take the frame and a page that stays silent for five
    // seconds. The text makes the comparisons with an empty answer fail with something readable.
    if (!browser.sendReplayFrame(frame) || !answered.wait(5000))
        return QStringLiteral("no answer");
    return answered.first().first().toString();
}

} // namespace

void TestMapView::replayMovesItsRadiosInPlaceAndGivesBackTheLiveView() {
    const QString view = mapJs + ".getZoom() + ' ' + " + mapJs + ".getCenter().toUrlValue(4)";
    // Bands of trail with a line to draw, on the trails' canvas.
    const auto drawnBands = [&] {
        return js(mapJs + ".getOverlays().filter(function (o) { return o instanceof GReplayTrails; "
                          "}).reduce(function (n, t) { return n + t.drawnBands(); }, 0)")
            .toInt();
    };
    // The live scene the replay has to hide and later give back: a labelled marker, a route and a
    // chosen view.
    browser_->runScriptCommands({"GoogleMap.AddMarker(40.5,29.25, \"live\", false);",
                                 ScriptCommands::labelMarker("3 Live", "now", false),
                                 "GoogleMap.initline();", "GoogleMap.fillline(40.1,29.1);",
                                 "GoogleMap.fillline(40.2,29.3);", "GoogleMap.drawline();",
                                 "GoogleMap.Render(40,30,7);"});
    const QString liveView = js(view).toString();

    // Has to come before the first frame; frames are applied only while a replay is on.
    browser_->runScriptCommand(ScriptCommands::replayStart());
    QCOMPARE(
        sendFrame(*browser_,
                  ScriptCommands::replayFrameJson(
                      {replayRadio(7, "40.1,29.9", "2 min",
                                   {{400000, 297000, 4}, {400500, 298000, 2}, {401000, 299000, 1}}),
                       replayRadio(12, "39.6,31.2", "now", {})})),
        QString());
    // Two markers and no route: the live marker and line are off the map while the replay runs.
    QCOMPARE(count("img.gmap-marker"), 2);
    QCOMPARE(count("path.gmap-polyline"), 0);
    QTRY_COMPARE(count(".gmap-radio-label"), 2);
    QVERIFY(drawnBands() >= 1);
    js("document.querySelector('img.gmap-marker').dataset.seen = 'yes'");
    // The label of radio 7 is found by its text, so the test does not depend on which label comes
    // first in the page.
    js("Array.from(document.querySelectorAll('.gmap-radio-label')).find(function (label) {"
       " return label.textContent.indexOf('7 Ann') >= 0; }).dataset.seen = 'yes'");

    // The next frame moves radio 7, ages and greys its label in place, and
    // drops 12, without clearing the map.
    ScriptCommands::ReplayRadio aged =
        replayRadio(7, "40.2,29.8", "1 min", {{401000, 299000, 1}, {402000, 298000, 0}});
    aged.stale = true;
    QCOMPARE(sendFrame(*browser_, ScriptCommands::replayFrameJson({aged})), QString());
    QCOMPARE(count("img.gmap-marker"), 1);
    QCOMPARE(js("document.querySelector('img.gmap-marker').dataset.seen").toString(),
             QStringLiteral("yes"));
    QTRY_COMPARE(js("document.querySelector('.gmap-radio-age').textContent").toString(),
                 QStringLiteral("1 min"));
    QCOMPARE(js("document.querySelector('.gmap-radio-label').dataset.seen").toString(),
             QStringLiteral("yes"));
    QCOMPARE(count(".gmap-radio-label.gmap-radio-stale"), 1);
    // Two trail points make a single stretch to draw, and the longer trail of the frame before is
    // gone.
    QCOMPARE(drawnBands(), 1);

    // A click on the radio follows it; dragging the map would stop that.
    const QStringList texts = statusTexts([&] { click(pixelOf(40.2, 29.8) - QPoint(0, 20)); });
    QCOMPARE(texts, QStringList{QStringLiteral("Marker Clicked. Lat:40.2 / Lng:29.8")});
    // Neither stale nor with a trail, so besides moving the radio this frame has to take the grey
    // off its label.
    ScriptCommands::ReplayRadio moved = replayRadio(7, "41.5,28.5", "now", {});
    moved.infoHtml = QStringLiteral("<b>later</b>");
    QCOMPARE(sendFrame(*browser_, ScriptCommands::replayFrameJson({moved})), QString());
    // The centre has gone along to the radio's new position because the click made the map follow
    // it.
    QCOMPARE(js(mapJs + ".getCenter().toUrlValue(2)").toString(), QStringLiteral("41.5,28.5"));
    QTRY_COMPARE(count(".gmap-radio-label.gmap-radio-stale"), 0);
    QCOMPARE(count(".gmap-radio-label"), 1);
    // Its bubble went with it and tells the report of now.
    QCOMPARE(
        js(mapJs + ".infoWindow_.getLatLng().lat + ',' + " + mapJs + ".infoWindow_.getLatLng().lng")
            .toString(),
        QStringLiteral("41.5,28.5"));
    QCOMPARE(js("document.querySelector('.gmap-infowindow .leaflet-popup-content').textContent")
                 .toString(),
             QStringLiteral("later"));
    // A radio that leaves the map takes its bubble along.
    QCOMPARE(sendFrame(*browser_, ScriptCommands::replayFrameJson({})), QString());
    // A frame the page cannot read is answered with why; one that comes after
    // the replay has ended is passed over.
    QVERIFY(!sendFrame(*browser_, QStringLiteral("[[7, 40.2,")).isEmpty());
    QTRY_COMPARE(count(".gmap-infowindow"), 0);

    browser_->runScriptCommand(ScriptCommands::replayEnd());
    QCOMPARE(sendFrame(*browser_, ScriptCommands::replayFrameJson({moved})), QString());
    // Zoom and centre are back as they were before the replay, although following radio 7 had
    // moved the map.
    QCOMPARE(js(view).toString(), liveView);
    QCOMPARE(count("img.gmap-marker"), 1);
    QCOMPARE(count("path.gmap-polyline"), 1);
    QCOMPARE(js(mapJs + ".getOverlays().filter(function (o) { return o instanceof GReplayTrails; "
                        "}).length")
                 .toInt(),
             0);
    QTRY_COMPARE(js("document.querySelector('.gmap-radio-title').textContent").toString(),
                 QStringLiteral("3 Live"));
}

void TestMapView::fitMarkersShowsEveryMarker() {
    browser_->runScriptCommands({"GoogleMap.AddMarker(41,29, \"one\", false);",
                                 "GoogleMap.AddMarker(38,35, \"two\", false);",
                                 "GoogleMap.FitMarkers(18);"});
    // Strictly between the limits: the two places are far enough apart that their distance, and
    // not the maximum of 18, decides the zoom.
    const int zoom = js(mapJs + ".getZoom()").toInt();
    QVERIFY2(zoom > 2 && zoom < 18, qPrintable(QString::number(zoom)));
    // In the window of 900 by 500 pixels a pin has to lie between x = 30 and 750 and between y =
    // 40 and 500.
    for (const QPoint& pin : {pixelOf(41, 29), pixelOf(38, 35)}) {
        QVERIFY2(pin.x() >= 30 && pin.x() <= browser_->width() - 150,
                 qPrintable(QString::number(pin.x())));
        QVERIFY2(pin.y() >= 40 && pin.y() <= browser_->height(),
                 qPrintable(QString::number(pin.y())));
    }
    // One marker: no deeper than the zoom given.
    browser_->runScriptCommands({"GoogleMap.clearscreen();",
                                 "GoogleMap.AddMarker(41,29, \"one\", false);",
                                 "GoogleMap.FitMarkers(12);"});
    QCOMPARE(js(mapJs + ".getZoom()").toInt(), 12);
    // Without a zoom the command fails in the page, and that reaches the caller as an exception.
    QVERIFY_THROWS_EXCEPTION(Error,
                             browser_->runScriptCommand(QStringLiteral("GoogleMap.FitMarkers();")));
}

void TestMapView::smallMapControlOnlyOnce() {
    // Removing a control that was never added must do nothing; an error here would end the batch
    // before the two additions.
    browser_->runScriptCommands({"GoogleMap.RemoveSmallMapControl();",
                                 "GoogleMap.AddSmallMapControl();",
                                 "GoogleMap.AddSmallMapControl();"});
    QCOMPARE(count(".gmap-small-map-control"), 1);
    browser_->runScriptCommands(
        {"GoogleMap.RemoveSmallMapControl();", "GoogleMap.RemoveSmallMapControl();"});
    QCOMPARE(count(".gmap-small-map-control"), 0);
    // The large control is separate and is not touched by removing the small one.
    QCOMPARE(count(".gmap-large-map-control"), 1);
}

void TestMapView::placeMarkerPlacesExactlyOne() {
    browser_->runScriptCommands({"GoogleMap.AddMarker(40.5,29.25, \"fixed\", false);",
                                 "GoogleMap.Render(40.5,29.25,6);", "GoogleMap.placeMarker();"});
    const QPoint fixed = pixelOf(40.5, 29.25) - QPoint(0, 20);
    // A click on an existing marker does not use up the waiting placement: the count stays at 1
    // and the next click on bare map still places one.
    click(fixed);
    QCOMPARE(count("img.gmap-marker"), 1);

    const QStringList texts = statusTexts([&] { click(fixed + QPoint(150, 80)); });
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts.first().startsWith(QLatin1String("Map Clicked.")));
    // The placement was used by the click before, so this one adds nothing: one fixed marker and
    // one placed make 2.
    click(fixed + QPoint(-150, 80));
    QCOMPARE(count("img.gmap-marker"), 2);
    QVERIFY(js("document.querySelectorAll('img.gmap-marker')[1].src")
                .toString()
                .endsWith(QLatin1String("/mapfiles/ms/micons/red.png")));
    // A height other than 0 shows that the red icon was really loaded.
    QCOMPARE(js("document.querySelectorAll('img.gmap-marker')[1].naturalHeight").toInt(), 32);
}

void TestMapView::failingCommandRaisesPageMessage_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    // JavaScript allows a trailing comma in a call, so this parses and the zoom is simply missing.
    // The message comes from the check in Render, not from the parser.
    QTest::newRow("empty zoom field")
        << "GoogleMap.Render(41.1,29.1,);"
        << "TypeError: Render: the zoom level undefined is not a number";
    QTest::newRow("zoom that is text") << "GoogleMap.Render(41.1,29.1, \"x\");"
                                       << "TypeError: Render: the zoom level x is not a number";
    QTest::newRow("unknown method") << "GoogleMap.NoSuchMethod();"
                                    << "TypeError: GoogleMap.NoSuchMethod is not a function";
    // The inner quote ends the string early, so the script cannot be parsed and nothing of it
    // runs.
    QTest::newRow("unescaped quote in HTML")
        << "GoogleMap.AddMarker(40,29, \"<div id=\"x\">\", false);"
        << "SyntaxError: missing ) after argument list";
    // Without quotes abc is read as a variable name, and evaluating it fails before AddMarker is
    // entered.
    QTest::newRow("coordinate that is not a number") << "GoogleMap.AddMarker(40,abc, \"x\", false);"
                                                     << "ReferenceError: abc is not defined";
}

void TestMapView::failingCommandRaisesPageMessage() {
    QFETCH(QString, command);
    QFETCH(QString, message);
    try {
        browser_->runScriptCommand(command);
        // Reached only if no exception came; without it a command that wrongly succeeds would pass
        // the test.
        QFAIL("the command did not fail");
    } catch (const Error& error) {
        QCOMPARE(error.message(), message);
    }
    // The page goes on working.
    browser_->runScriptCommand(QStringLiteral("GoogleMap.Render(41.1,29.1, 7);"));
    QCOMPARE(js(mapJs + ".getZoom()").toInt(), 7);
}

// Every level the zoom field accepts, past the deepest tiles too.
void TestMapView::renderZoomsTo_data() {
    QTest::addColumn<int>("zoom");
    for (int zoom : {0, 19, 20, 21})
        QTest::addRow("%d", zoom) << zoom;
}

void TestMapView::renderZoomsTo() {
    QFETCH(int, zoom);
    browser_->runScriptCommand(QStringLiteral("GoogleMap.Render(41.0082,28.9784, %1);").arg(zoom));
    QCOMPARE(js(mapJs + ".getZoom()").toInt(), zoom);
    // The centre has to be exact to four decimals at each level, so the zoom must not shift it.
    QCOMPARE(js(mapJs + ".getCenter().toUrlValue(4)").toString(),
             QStringLiteral("41.0082,28.9784"));
}

// A command sent without waiting runs in order with the commands after it,
// from a queued call at the load too (where a wait would hear no answer until
// it gave up); one that fails stops nothing after it.
void TestMapView::sentCommandRunsInOrderWithoutWaiting() {
    bool sentAtLoad = false;
    // The connection is kept so that it can be cut again: browser_ outlives this function, and the
    // lambda refers to a local variable of it.
    const QMetaObject::Connection atLoad = connect(
        browser_, &QWebEngineView::loadFinished, browser_,
        [&] {
            browser_->sendScriptCommand(QStringLiteral("window.sent = 1"));
            sentAtLoad = true;
        },
        Qt::QueuedConnection);
    loadPage(*browser_);
    QTRY_VERIFY(sentAtLoad);
    // Later tests load pages in the same browser and would otherwise call the lambda again.
    disconnect(atLoad);
    browser_->sendScriptCommand(QStringLiteral("window.sent += 1"));
    // Waits for its own answer, and commands run in order, so by then both sent ones have run: 1
    // set at the load, plus 1, gives 2.
    browser_->runScriptCommand(QStringLiteral("window.seen = window.sent"));
    QCOMPARE(js(QStringLiteral("window.seen")).toInt(), 2);
    browser_->sendScriptCommand(QStringLiteral("noSuchFunction()"));
    browser_->runScriptCommand(QStringLiteral("window.seen = 3"));
    QCOMPARE(js(QStringLiteral("window.seen")).toInt(), 3);
}

void TestMapView::batchStopsAtFailingCommand() {
    QStringList commands;
    // Number 3 carries a bare quote that breaks its script. The others are well formed, so
    // whatever is missing afterwards is missing because of the stop.
    for (int i = 1; i <= 5; ++i)
        commands.append(QStringLiteral("GoogleMap.AddMarker(40.%1,29.%1, \"%2\", false);")
                            .arg(i)
                            .arg(i == 3 ? QStringLiteral("a\"b") : QStringLiteral("m")));
    try {
        browser_->runScriptCommands(commands);
        QFAIL("the batch did not fail");
    } catch (const Error& error) {
        QVERIFY2(error.message().startsWith(QLatin1String("SyntaxError:")),
                 qPrintable(error.message()));
    }
    // Markers 1 and 2 stay, 4 and 5 never come. The commands are parsed one by one: as a single
    // script, the syntax error would have kept the first two from running as well.
    QCOMPARE(
        js(mapJs + ".getOverlays().map(function (m) { return m.getLatLng().lat(); })").toList(),
        QVariantList({40.1, 40.2}));
    QCOMPARE(count("img.gmap-marker"), 2);
}

void TestMapView::findGeoCode() {
    // The box is modal: a timer reads and closes it from inside its own loop.
    QString shown;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    closer.start(50);
    browser_->runScriptCommand(QStringLiteral("GoogleMap.FindGeoCode(\"Nowhere street 1\");"));
    // The box can appear after the command has returned, so the text is retried until the timer
    // has read it.
    QTRY_COMPARE(shown, QStringLiteral("Error:Address not found.!"));

    const QStringList texts = statusTexts([&] {
        // Text that is itself a pair of coordinates is taken as the place found, with a blank
        // after the comma and a negative value allowed.
        browser_->runScriptCommand(QStringLiteral("GoogleMap.FindGeoCode(\"41.1, -29.125\");"));
    });
    QCOMPARE(texts, QStringList{QStringLiteral("DoGeoCodeFound Lat:41.1 / Lng:-29.125")});
}

void TestMapView::commandWithoutPage() {
    TWebBrowser fresh;
    // A browser that has never navigated is in state 0, and a command then fails at once with its
    // own message.
    QCOMPARE(fresh.readyState(), 0);
    try {
        fresh.runScriptCommand(QStringLiteral("GoogleMap.clearscreen();"));
        QFAIL("a command ran without a page");
    } catch (const Error& error) {
        QCOMPARE(error.message(), QStringLiteral("The map is not loaded yet."));
    }
}

// Sent right after navigation, on the first load and on a reload, a command
// waits for the new map instead of failing in, or going to, the document
// being replaced.
void TestMapView::commandDuringLoadWaitsForTheMap() {
    // The page that init() has just written; both browsers here load the same file.
    const QString path = dir_.filePath(QStringLiteral("pelmormapsview.html"));
    TWebBrowser fresh;
    fresh.resize(900, 500);
    fresh.show();
    fresh.navigate(path);
    fresh.runScriptCommand(QStringLiteral("GoogleMap.Render(41.1,29.1, 5);"));
    // The command was given straight after navigate(), so state 4 on its return shows that it
    // waited for the load to finish.
    QCOMPARE(fresh.readyState(), 4);

    browser_->navigate(path);
    browser_->runScriptCommand(QStringLiteral("GoogleMap.Render(41.1,29.1, 5);"));
    QCOMPARE(browser_->readyState(), 4);
    // Had the command gone to the old document, its zoom would have been lost with it when the new
    // page took over.
    QCOMPARE(js(mapJs + ".getZoom()").toInt(), 5);
}

// A busy machine can hold a load up for seconds: a command waits for the
// load as long as it goes on, here a render process stopped a while.
void TestMapView::loadHeldUpIsWaitedForWhileItMoves() {
    const QString path = dir_.filePath(QStringLiteral("pelmormapsview.html"));
    const qint64 pid = browser_->page()->renderProcessPid();
    QVERIFY(pid > 0);
    browser_->navigate(path);
    // Stops the process right after navigation has begun, so that the load stands still without
    // having failed.
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    // Wakes the process even if a check below returns early; otherwise it would stay stopped for
    // the tests that follow. A second SIGCONT to a running process does no harm.
    const auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
    // Fires while runScriptCommand() is waiting, which works because that wait lets the event loop
    // run. The load is held up for about three seconds.
    QTimer::singleShot(3000, this, [pid] { ::kill(pid_t(pid), SIGCONT); });
    browser_->runScriptCommand(QStringLiteral("GoogleMap.Render(41.1,29.1, 6);"));
    QCOMPARE(browser_->readyState(), 4);
    QCOMPARE(js(mapJs + ".getZoom()").toInt(), 6);
}

void TestMapView::renderProcessCrash() {
    const qint64 pid = browser_->page()->renderProcessPid();
    QVERIFY(pid > 0);
    // Watches before the kill, so that the end of the process cannot be missed.
    QSignalSpy ended(browser_->page(), &QWebEnginePage::renderProcessTerminated);
    // SIGKILL cannot be caught, so the process ends at once, as in a real crash.
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QVERIFY(ended.wait(10000));
    try {
        browser_->runScriptCommand(QStringLiteral("GoogleMap.clearscreen();"));
        QFAIL("a command ran in a dead page");
    } catch (const Error& error) {
        // A different message from that of a browser without a page: here there was a map, and a
        // reload is what helps.
        QCOMPARE(error.message(),
                 QStringLiteral("The map page has stopped working; reload the map to go on."));
    }
    // Reloading brings the map back.
    loadPage(*browser_);
    browser_->runScriptCommand(QStringLiteral("GoogleMap.Render(41.1,29.1, 3);"));
    QCOMPARE(js(mapJs + ".getZoom()").toInt(), 3);
}

int main(int argc, char** argv) {
    // Qt WebEngine wants custom schemes registered before the application object is created, so
    // this line has to stay first.
    registerMapUrlScheme();
    QApplication app(argc, argv);
    // Created after the application and so destroyed before it, as widgets need a living
    // QApplication.
    TestMapView test;
    // The number of failed tests becomes the exit code, 0 when all have passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mapview.moc"
