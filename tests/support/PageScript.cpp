/*
 * Helpers that turn the asynchronous page into plain calls. evaluateInPage sends JavaScript and
 * runs the event loop until the value arrives; the pixel, count and loading helpers build
 * expressions for it and convert the answer.
 */
#include "PageScript.h"

#include "map/browser/MapPage.h"
#include "map/browser/TWebBrowser.h"

#include <QDir>
#include <QTest>
#include <QWebEnginePage>

QVariant evaluateInPage(QWebEnginePage* page, const QString& expression) {
    // The callback shares ownership of the slot, so an answer that comes after the 10 second wait
    // still has somewhere to go.
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(expression, [answer](const QVariant& value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000))
        QTest::qFail("the page gave no answer", __FILE__, __LINE__);
    return answer->value_or(QVariant());
}

QPoint mapPixelOf(QWebEnginePage* page, double lat, double lng) {
    // Adds the canvas's offset in the page to the point inside it: left 10 and x 200.4 give 210.4,
    // rounded to 210. Without an answer the point is (0, 0).
    const QVariantList xy =
        evaluateInPage(page, QStringLiteral("(function () { var m = GMap2.fromContainer(document."
                                            "getElementById('Canvas')); var p = m"
                                            ".fromLatLngToContainerPixel(new GLatLng(%1, %2)); "
                                            "var r = document.getElementById('Canvas')"
                                            ".getBoundingClientRect(); return [r.left + p.x, "
                                            "r.top + p.y]; })()")
                                 .arg(lat, 0, 'f', 8)
                                 .arg(lng, 0, 'f', 8))
            .toList();
    return QPoint(qRound(xy.value(0).toDouble()), qRound(xy.value(1).toDouble()));
}

int countInPage(QWebEnginePage* page, const QString& selector) {
    // The selector lands inside single quotes, so it must hold none itself.
    return evaluateInPage(page,
                          QStringLiteral("document.querySelectorAll('%1').length").arg(selector))
        .toInt();
}

void loadMapPage(TWebBrowser& browser, const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("pelmormapsview.html"));
    startPageFile(path);
    for (const QString& line : mapPageLines(QString(), browser.width(), browser.height()))
        appendPageLine(path, line);
    browser.navigate(path);
    QTRY_COMPARE(browser.readyState(), int(TWebBrowser::Complete));
    // A complete page may not have built its map yet, hence this second wait.
    QTRY_VERIFY(
        evaluateInPage(browser.page(), QStringLiteral("typeof GoogleMap !== 'undefined' && "
                                                      "GMap2.fromContainer(document.getElementById("
                                                      "'Canvas')) !== null"))
            .toBool());
}
