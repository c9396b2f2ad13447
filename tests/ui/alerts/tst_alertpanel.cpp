/*
 * Drives an AlertPanel with batches of alerts, clicks and keys, then checks what comes back
 * through the list's model, the marked-radios signal, the sound, the CSV text and the log. Each
 * panel test builds its own panel, so none depends on what another left behind. The alerts come
 * from alertOf, which places them around one fixed start time, so the expected texts can be
 * written out whole. The last test needs no panel: it checks script text for the map page and
 * reads the areas back with AreaFile::parse.
 */
#include "alerts/Area.h"
#include "alerts/AreaFile.h"
#include "ui/alerts/AlertPanel.h"
#include "ui/alerts/AlertSound.h"
#include "ui/alerts/AreaMapCommands.h"
#include "ui/views/MarkerLabels.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {

// Expected times in the tests are counted from here, so moving it means rewriting their texts.
const QDateTime kStart(QDate(2026, 3, 1), QTime(8, 0));

// The minutes argument only shifts the time from kStart and may be negative: -1 gives 07:59. It is
// not the length of the silence, which is fixed at 10 and shows up in texts such as "no report for
// 10 min".
Alert alertOf(Alert::Kind kind, qint32 radio, int minutes, const QString& area = QString()) {
    Alert alert;
    alert.kind = kind;
    alert.radio = radio;
    alert.area = area;
    alert.time = kStart.addSecs(minutes * 60);
    alert.position = GeoPoint{41.0123456, 28.9876543};
    alert.minutes = 10;
    return alert;
}

// Reads the text columns 0 to 4; column 5 belongs to the button and is left to hasButton.
QStringList rowText(const QAbstractItemModel* list, int row) {
    QStringList texts;
    for (int column = 0; column < 5; ++column)
        texts << list->index(row, column).data().toString();
    return texts;
}

bool isBold(const QAbstractItemModel* list, int row) {
    return list->index(row, 0).data(Qt::FontRole).value<QFont>().bold();
}

// The row's "Acknowledge" button, shown while its alert waits.
bool hasButton(const QAbstractItemModel* list, int row) {
    return list->index(row, 5).data() == "Acknowledge";
}

} // namespace

// QTest runs the private slots in the order declared. A failed QCOMPARE or QVERIFY returns from
// its slot at once, so later steps can rely on earlier checks.
class TestAlertPanel : public QObject {
    Q_OBJECT

private slots:
    void listsNewestFirstAndBoldUntilAcknowledged();
    void soundRingsUntilEveryAlertIsAcknowledged();
    void doubleClickAsksToCentreOnTheReport();
    void exportsEveryAlertAsCsv();
    void aStormKeepsTheNewestAlertsAtAFixedCost();
    void mapCommandsNameTheMarkedRadiosAndTheShownAreas();
};

void TestAlertPanel::listsNewestFirstAndBoldUntilAcknowledged() {
    AlertPanel panel;
    panel.setMemberNames({{7, "Ann <b>Lee</b>"}});
    panel.resize(900, 300);
    panel.show();
    // Keyboard focus needs an active window, and the Space key is tried further down.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QSignalSpy marked(&panel, &AlertPanel::markedRadiosChanged);
    // Given out of time order, at minutes 1, 2 and 0, so the rows must come out sorted as radios
    // 8, 7, 9.
    panel.addAlerts({alertOf(Alert::Kind::Entered, 7, 1, "Yard"),
                     alertOf(Alert::Kind::Silent, 8, 2), alertOf(Alert::Kind::Silent, 9, 0)});
    auto* view = panel.findChild<QTreeView*>("AlertList");
    const QAbstractItemModel* list = view->model();
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(rowText(list, 0),
             (QStringList{"2026-03-01 08:02:00", "8", "", "silent: no report for 10 min", ""}));
    QCOMPARE(rowText(list, 1),
             (QStringList{"2026-03-01 08:01:00", "7", "Ann <b>Lee</b>", "entered", "Yard"}));
    QVERIFY(isBold(list, 0));
    // takeLast removes the signal it reads, so the checks after later steps cannot pass on this
    // one.
    QCOMPARE(marked.takeLast().at(0).value<QSet<qint32>>(), (QSet<qint32>{7, 8, 9}));

    // Its own button acknowledges the silent radio's alert only.
    QVERIFY(hasButton(list, 0));
    // visualRect answers in the viewport's coordinates, so the click has to go to the viewport and
    // not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(list->index(0, 5)).center());
    QVERIFY(!isBold(list, 0));
    QVERIFY(!hasButton(list, 0));
    QVERIFY(isBold(list, 1));
    QCOMPARE(marked.takeLast().at(0).value<QSet<qint32>>(), (QSet<qint32>{7, 9}));
    // A click beside the button acknowledges nothing; Space takes the
    // selected row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(list->index(2, 3)).center());
    QVERIFY(isBold(list, 2));
    view->setFocus();
    // The click on row 2 selected it without acknowledging it, so Space acknowledges radio 9 and
    // only radio 7 stays marked.
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(!isBold(list, 2));
    QVERIFY(isBold(list, 1));
    QCOMPARE(marked.takeLast().at(0).value<QSet<qint32>>(), QSet<qint32>{7});

    panel.findChild<QPushButton*>("AcknowledgeAllAlerts")->click();
    QVERIFY(!isBold(list, 1));
    QVERIFY(marked.takeLast().at(0).value<QSet<qint32>>().isEmpty());
    QVERIFY(!panel.findChild<QPushButton*>("AcknowledgeAllAlerts")->isEnabled());

    // Later alerts take their places by time among the rows kept.
    panel.addAlerts(
        {alertOf(Alert::Kind::Left, 7, 3, "Yard"), alertOf(Alert::Kind::Silent, 10, -1)});
    QStringList radios;
    for (int row = 0; row < list->rowCount(); ++row)
        radios << list->index(row, 1).data().toString();
    // The new alerts are at 08:03 and 07:59, so they land above and below the three rows kept:
    // minutes 3, 2, 1, 0, -1.
    QCOMPARE(radios, (QStringList{"7", "8", "7", "9", "10"}));
    for (int row = 0; row < list->rowCount(); ++row) {
        // Only the two new alerts wait; the three older rows must stay acknowledged when rows are
        // inserted around them.
        const bool waiting = row == 0 || row == 4;
        QCOMPARE(isBold(list, row), waiting);
        QCOMPARE(hasButton(list, row), waiting);
    }
    QVERIFY(panel.findChild<QPushButton*>("AcknowledgeAllAlerts")->isEnabled());
    // Member names that change show in the rows kept.
    panel.setMemberNames({{7, "Ann Lee"}});
    QCOMPARE(list->index(2, 2).data(), "Ann Lee");
}

void TestAlertPanel::soundRingsUntilEveryAlertIsAcknowledged() {
    AlertPanel panel;
    QSignalSpy rang(&panel.sound(), &AlertSound::rang);
    QVERIFY(!panel.sound().isRepeating());
    panel.addAlerts({alertOf(Alert::Kind::Left, 7, 1, "Yard")});
    QCOMPARE(rang.size(), 1);
    QVERIFY(panel.sound().isRepeating());
    // Another alert rings again at once.
    panel.addAlerts({alertOf(Alert::Kind::Entered, 7, 2, "Gate")});
    QCOMPARE(rang.size(), 2);
    // front() is the newest entry, the one for Gate. An acknowledged entry stays in the log, so
    // back() is still the Yard alert afterwards.
    panel.acknowledge(panel.log().entries().front().serial);
    QVERIFY(panel.sound().isRepeating());
    panel.acknowledge(panel.log().entries().back().serial);
    QVERIFY(!panel.sound().isRepeating());
}

void TestAlertPanel::doubleClickAsksToCentreOnTheReport() {
    AlertPanel panel;
    panel.addAlerts({alertOf(Alert::Kind::Entered, 7, 1, "Yard")});
    QSignalSpy centre(&panel, &AlertPanel::centreRequested);
    auto* list = panel.findChild<QTreeView*>("AlertList");
    // Emitting the view's signal directly spares showing the panel and aiming a real double click.
    emit list->doubleClicked(list->model()->index(0, 0));
    QCOMPARE(centre.size(), 1);
    QCOMPARE(centre.at(0).at(0).value<GeoPoint>(), (GeoPoint{41.0123456, 28.9876543}));
}

void TestAlertPanel::exportsEveryAlertAsCsv() {
    AlertPanel panel;
    panel.setMemberNames({{7, "=HYPERLINK(\"x\")"}});
    panel.addAlerts({alertOf(Alert::Kind::Entered, 7, 1, "Yard, north"),
                     alertOf(Alert::Kind::ReportingAgain, 7, 30)});
    panel.acknowledge(panel.log().entries().back().serial);
    // The newest alert comes first, so the one acknowledged through back() is the second row. A
    // name starting with "=" gets an apostrophe in front, which keeps a spreadsheet from reading
    // it as a formula; its quotes are then doubled and the field quoted.
    QCOMPARE(panel.csv(),
             QByteArray("time,radio,member,what,area,latitude,longitude,acknowledged\r\n"
                        "2026-03-01 08:30:00,7,\"'=HYPERLINK(\"\"x\"\")\",reporting again after "
                        "10 min,,41.0123456,28.9876543,no\r\n"
                        "2026-03-01 08:01:00,7,\"'=HYPERLINK(\"\"x\"\")\",entered,\"Yard, "
                        "north\",41.0123456,28.9876543,yes\r\n"));
}

// 300 radios crossing a border every second: each batch costs its own rows,
// never a pass over the list, a widget or a column sizing; the oldest go.
void TestAlertPanel::aStormKeepsTheNewestAlertsAtAFixedCost() {
    AlertPanel panel;
    panel.resize(900, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* list = panel.findChild<QTreeView*>("AlertList");
    QHeaderView* header = list->header();
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column)
        widths << header->sectionSize(column);
    const qsizetype widgets = panel.findChildren<QWidget*>().size();
    // A reset or a layout change would make the view go over its whole list again, so neither may
    // happen.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(list->model(), &QAbstractItemModel::layoutChanged);
    // The area's column takes the room left, which the list's scroll bar and
    // the line of dropped alerts change once; every other keeps its width.
    constexpr int kAreaColumn = 4;
    QSignalSpy resized(header, &QHeaderView::sectionResized);
    const auto columnsSized = [&] {
        // Argument 0 of sectionResized is the column's logical index.
        return std::count_if(resized.begin(), resized.end(), [](const QList<QVariant>& signal) {
            return signal.at(0).toInt() != kAreaColumn;
        });
    };

    constexpr int kRadios = 300;
    constexpr int kSeconds = 167; // 50,100 alerts
    for (int second = 0; second < kSeconds; ++second) {
        QList<Alert> batch;
        for (int radio = 1; radio <= kRadios; ++radio) {
            Alert alert =
                alertOf(second % 2 ? Alert::Kind::Left : Alert::Kind::Entered, radio, 0, "Yard");
            // alertOf counts in whole minutes, so the time is set again here to give each batch
            // its own second.
            alert.time = kStart.addSecs(second);
            batch << alert;
        }
        panel.addAlerts(batch);
        // Checked after each batch, including the 34th, which is the first to pass the limit with
        // 34 * 300 = 10200 alerts.
        QCOMPARE(panel.findChildren<QWidget*>().size(), widgets);
        QCOMPARE(columnsSized(), 0);
    }
    // Lets posted layout work run first, so that a late column resize is still counted.
    QCoreApplication::processEvents();
    QCOMPARE(resets.size(), 0);
    QCOMPARE(layouts.size(), 0);
    QCOMPARE(columnsSized(), 0);
    for (int column = 0; column < header->count(); ++column) {
        if (column != kAreaColumn)
            QCOMPARE(header->sectionSize(column), widths[column]);
    }

    QCOMPARE(list->model()->rowCount(), 10000);
    QCOMPARE(panel.log().entries().size(), 10000);
    QCOMPARE(panel.log().entries().front().alert.time, kStart.addSecs(kSeconds - 1));
    QCOMPARE(list->model()->index(0, 0).data().toString(), "2026-03-01 08:02:46");
    // 10000 rows are 33 whole batches, seconds 166 down to 134, and 100 alerts of second 133,
    // which is 08:02:13.
    QCOMPARE(list->model()->index(9999, 0).data().toString(), "2026-03-01 08:02:13");
    // 167 * 300 = 50100 alerts, less the 10000 kept.
    const QString dropped = "40100 older alerts were dropped: the list keeps the newest 10000.";
    auto* droppedLabel = panel.findChild<QLabel*>("AlertsDropped");
    QVERIFY(droppedLabel && droppedLabel->isVisible());
    QCOMPARE(droppedLabel->text(), dropped);
    const QList<QByteArray> lines = panel.csv().split('\n');
    // The header, the rows, the line about dropped alerts and the empty piece after the last line
    // end.
    QCOMPARE(lines.size(), 1 + 10000 + 1 + 1);
    // Within one second the alert added last comes first, hence radio 300.
    QVERIFY(lines[1].startsWith("2026-03-01 08:02:46,300,"));
    // Commas fill the line up to the header's eight fields, with the text under "what". The \r
    // stays because the split was at \n.
    QCOMPARE(lines[10001], ",,," + dropped.toUtf8() + ",,,,\r");
    QCOMPARE(panel.log().radiosToMark().size(), kRadios);
}

void TestAlertPanel::mapCommandsNameTheMarkedRadiosAndTheShownAreas() {
    const MarkerLabels labels{{{7, "Ann \"Lee\""}}, kStart, 10};
    // The radios come out in ascending order whatever order they were given in, and one without a
    // member name is shown by its number alone.
    QCOMPARE(AreaMapCommands::markRadios({12, 7}, labels),
             "GoogleMap.SetAlertedRadios([\"7 Ann \\\"Lee\\\"\", \"12\"]);");
    QCOMPARE(AreaMapCommands::markRadios({}, labels), "GoogleMap.SetAlertedRadios([]);");

    Area hidden = Area::circle("hidden", {1, 2}, 5);
    hidden.setShown(false);
    // The hidden area stands last, so the indexes of the areas sent still match those in this
    // list.
    const std::vector<Area> areas{Area::polygon("Yard", {{{0, 0}, {0, 1}, {1, 1}}}),
                                  Area::circle("Gate", {41.5, 29.25}, 150), hidden};
    // The page gets the areas file's GeoJSON of the shown areas, on one line.
    const QString command = AreaMapCommands::showAreas(areas);
    const QString prefix = "GoogleMap.ShowAreas(";
    QVERIFY(command.startsWith(prefix) && command.endsWith(");") && !command.contains('\n'));
    // Cuts off the prefix and the two closing characters ");" to leave the bare GeoJSON.
    const std::vector<Area> sent =
        AreaFile::parse(command.mid(prefix.size(), command.size() - prefix.size() - 2).toUtf8());
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(sent[0].name(), "Yard");
    QCOMPARE(sent[0].rings(), areas[0].rings());
    QCOMPARE(sent[1].name(), "Gate");
    QCOMPARE(sent[1].centre(), areas[1].centre());
    // GeoJSON has no circle geometry, so this checks that the radius survives being written and
    // read back.
    QCOMPARE(sent[1].radiusMetres(), 150.0);
}

QTEST_MAIN(TestAlertPanel)
#include "tst_alertpanel.moc"
