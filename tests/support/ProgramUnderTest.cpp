/*
 * Drives the real main window from a test. start creates it and must come before the methods that
 * use the window or its browser; loadMap then waits for the page, and stop destroys the window.
 */
#include "ProgramUnderTest.h"

#include "PageScript.h"
#include "map/browser/TWebBrowser.h"
#include "ui/coorposunit.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

ProgramUnderTest::ProgramUnderTest() = default;

ProgramUnderTest::~ProgramUnderTest() {
    stop();
}

QString ProgramUnderTest::databasePath() const {
    return filePath(QStringLiteral("tavirelmonkas.db"));
}

void ProgramUnderTest::start() {
    window_ = std::make_unique<Tcoor_pos>();
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void ProgramUnderTest::loadMap() {
    // An active timer means start-up has yet to load the map; otherwise the reload button's
    // handler is called.
    if (!window_->controls().initalize_map->isActive())
        window_->ToolButton3Click();
    QTRY_COMPARE_WITH_TIMEOUT(browser().readyState(), 4, 20000);
    QVERIFY(!window_->controls().initalize_map->isActive());
}

void ProgramUnderTest::stop() {
    window_.reset();
}

TWebBrowser& ProgramUnderTest::browser() const {
    return *window_->controls().WebBrowser1;
}

void ProgramUnderTest::selectRadios(const QList<int>& ids) {
    QList<int> wanted = ids;
    for (QTreeWidgetItemIterator it(window_->controls().JvTreeView1); *it; ++it) {
        QTreeWidgetItem* node = *it;
        // Nodes with children are groups, not members.
        if (node->childCount() > 0)
            continue;
        bool isRadio = false;
        // The id is the text before the first dash: "17-A" gives 17. Each match uses up one wanted
        // id, so a second node with the same radio stays unticked.
        const int radio = node->text(0).section(u'-', 0, 0).toInt(&isRadio);
        if (isRadio && wanted.removeOne(radio))
            node->setCheckState(0, Qt::Checked);
    }
    QVERIFY2(wanted.isEmpty(), "some radios have no node in the tree");
}

void ProgramUnderTest::runHandler(const char* slot) {
    bool ran = false;
    QMetaObject::invokeMethod(
        window_.get(),
        [this, slot, &ran] {
            // Sets ran even when the handler throws, so the wait below ends while the exception
            // goes on to the event loop.
            const auto done = qScopeGuard([&ran] { ran = true; });
            QMetaObject::invokeMethod(window_.get(), slot, Qt::DirectConnection);
        },
        Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&ran] { return ran; }, 60000));
}

int ProgramUnderTest::markerCount() const {
    return countInPage(browser().page(), QStringLiteral(".leaflet-marker-icon"));
}
