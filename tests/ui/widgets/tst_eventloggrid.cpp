/*
 * Tests PositionGridModel and EventLogGrid over a table of 40 positions. init writes a database
 * for each test and opens cursor_ on it; the tests then move or filter the cursor and look at the
 * model or grid, or click and type in the grid and look at the cursor. The grid's model holds just
 * the rows on screen, so a row of the table is firstShownRow plus the row in the view. Tests that
 * depend on layout or input first wait until the window is exposed.
 */
#include "../../support/TestDatabase.h"

#include "store/Connection.h"
#include "store/PositionGridModel.h"
#include "store/SqliteTableReplica.h"
#include "store/TableCursor.h"
#include "ui/widgets/EventLogGrid.h"
#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The grid and its model over a small position table.
class EventLogGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modelShowsThePositionColumns();
    void modelFollowsTheFilter();
    void missingColumnShowsEmptyCells();
    void gridLooksAsLaidOut();
    void gridFollowsTheCursor();
    void clickAndArrowKeysMoveTheCursor();
    void gridHoldsOnlyTheRowsOnScreen();
    void rowsOnScreenChangeWithoutAReset();
    void rowsStayWholeAfterTheLastRow();
    void indicatorMarksTheCurrentRow();
    void nothingIsEditable();

private:
    QTemporaryDir dir_;
    QString path_;
    Connection connection_;
    std::unique_ptr<TableCursor> cursor_;
};

void EventLogGridTest::initTestCase() {
    QVERIFY(dir_.isValid());
    // The time column follows the locale, and the expected texts have the British order of day,
    // month and year, so the machine's own setting must not count.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void EventLogGridTest::init() {
    // Each test function has its own file, so a table added by one test does not appear in
    // another.
    path_ = dir_.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()));
    TestDatabase db(path_);
    QByteArray sql = "CREATE TABLE map_coor(id INTEGER PRIMARY KEY, station_name TEXT,"
                     " time DATETIME, radio_short_id INTEGER, ns TEXT, lat TEXT, ew TEXT,"
                     " long TEXT, alt TEXT);";
    // Row i gets radio 100 + i % 4, so radios 100 to 103 have ten rows each: 101 has ids 1, 5, 9
    // up to 37, and 103 has 3, 7, 11 up to 39. Id 1 alone is stamped midnight. The latitude
    // carries the id in thousandths: id 2 gives 41.002000.
    for (int i = 1; i <= 40; ++i) {
        sql += QStringLiteral("INSERT INTO map_coor VALUES(%1, 'Station %2', '2012-05-%3 %4',"
                              " %5, 'N', '41.0%6', 'E', '29.0%6', '35');")
                   .arg(i)
                   .arg(i % 3)
                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                   .arg(i == 1 ? QStringLiteral("00:00:00") : QStringLiteral("14:22:33"))
                   .arg(100 + i % 4)
                   .arg(i * 1000, 5, 10, QLatin1Char('0'))
                   .toUtf8();
    }
    QCOMPARE(db.execute(sql), QString());
    connection_.open(path_);
    cursor_ = std::make_unique<TableCursor>(sqliteReplica(connection_, QStringLiteral("map_coor")));
    cursor_->open();
}

void EventLogGridTest::cleanup() {
    // The cursor reads through the connection, so it goes first.
    cursor_.reset();
    connection_.close();
}

void EventLogGridTest::modelShowsThePositionColumns() {
    PositionGridModel model(cursor_.get());
    QCOMPARE(model.columnCount(), 9);
    QCOMPARE(model.rowCount(), 40);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"Id", "Station name", "Time", "Radio Short Id", "NS", "Lat", "EW",
                                  "Long", "Alt"}));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    // Id 1 lies at midnight and shows its date alone; id 2 in the next line shows the time too.
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("02/05/2012"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("03/05/2012 14:22:33"));
    QCOMPARE(model.data(model.index(1, 5)).toString(), QStringLiteral("41.002000"));
    // The model offers no row titles, so no row numbers appear beside the grid.
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
}

void EventLogGridTest::modelFollowsTheFilter() {
    PositionGridModel model(cursor_.get());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The filter text is changed while filtering is off, so just switching it on changes the rows,
    // and one reset is expected for the three calls.
    cursor_->setFiltered(false);
    cursor_->setFilter(QStringLiteral("radio_short_id=101"));
    cursor_->setFiltered(true);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowCount(), 10);
    QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("101"));
    // The second row of radio 101 is id 5, four after id 1.
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("5"));
}

// Columns are matched by name, not by place: time is the second column of this table but still
// appears in the model's column 2, and station_name, which the table lacks, gives empty text.
void EventLogGridTest::missingColumnShowsEmptyCells() {
    TestDatabase db(path_);
    QCOMPARE(db.execute("CREATE TABLE slim(id INTEGER, time DATETIME);"
                        "INSERT INTO slim VALUES(3, '2012-05-03 10:00:00')"),
             QString());
    TableCursor slim(sqliteReplica(connection_, QStringLiteral("slim")));
    slim.open();
    PositionGridModel model(&slim);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("3"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString());
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("03/05/2012 10:00:00"));
}

void EventLogGridTest::gridLooksAsLaidOut() {
    EventLogGrid grid;
    grid.bind(cursor_.get());
    QHeaderView* titles = grid.horizontalHeader();
    QCOMPARE(titles->sectionSize(0), 50);
    QCOMPARE(titles->sectionSize(1), 229);
    QCOMPARE(titles->sectionSize(3), 119);
    // A derived width fits the widest date-time.
    const QString widestTime = EventLogGrid::typicalText(2);
    QVERIFY(titles->sectionSize(2) > QFontMetrics(grid.font()).horizontalAdvance(widestTime));
    for (int c = 0; c < 9; ++c)
        QCOMPARE(titles->sectionResizeMode(c), QHeaderView::Interactive);
    // QFontInfo tells the font really in use, so a substitute for a missing Carlito fails here.
    QCOMPARE(QFontInfo(grid.font()).family(), QStringLiteral("Carlito"));
    QCOMPARE(grid.font().pixelSize(), 13);
    QVERIFY(titles->font().bold());
}

void EventLogGridTest::gridFollowsTheCursor() {
    EventLogGrid grid;
    grid.resize(900, 150);
    grid.bind(cursor_.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.currentIndex().row(), 0);

    cursor_->last();
    // The view's row counts from the first row shown, so both are added to get table row 39.
    QCOMPARE(grid.firstShownRow() + grid.currentIndex().row(), 39);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QVERIFY(grid.selectionModel()->isRowSelected(grid.currentIndex().row(), QModelIndex()));
    QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
    QCOMPARE(grid.currentIndex().data().toString(), QStringLiteral("40"));

    cursor_->setFiltered(false);
    cursor_->setFilter(QStringLiteral("radio_short_id=102"));
    cursor_->setFiltered(true);
    // The bar's maximum is the row count less one page, so the sum is the number of rows that pass
    // the filter.
    QCOMPARE(grid.verticalScrollBar()->maximum() + grid.verticalScrollBar()->pageStep(), 10);
    QCOMPARE(grid.firstShownRow() + grid.currentIndex().row(), 0);

    // Filtering is still on, so the new text applies at once. No radio has this number, and
    // neither a current row nor a selection may remain.
    cursor_->setFilter(QStringLiteral("radio_short_id=7"));
    QVERIFY(!grid.currentIndex().isValid());
    QVERIFY(grid.selectionModel()->selectedRows().isEmpty());
}

void EventLogGridTest::clickAndArrowKeysMoveTheCursor() {
    EventLogGrid grid;
    grid.resize(900, 300);
    grid.bind(cursor_.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // Nothing is scrolled yet, so row 2 of the view is also row 2 of the table, with id 3.
    const QRect third = grid.visualRect(grid.model()->index(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(cursor_->currentRow(), 2);
    QCOMPARE(cursor_->fieldAsText(QStringLiteral("id")), QStringLiteral("3"));

    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(cursor_->currentRow(), 3);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    // One step down from row 2 and two up end at row 1.
    QCOMPARE(cursor_->currentRow(), 1);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(cursor_->currentRow(), 39);
}

// The view holds the rows on screen only, whatever the table holds; its
// scroll bar spans the table, and keys and the bar reach every row.
void EventLogGridTest::gridHoldsOnlyTheRowsOnScreen() {
    EventLogGrid grid;
    grid.resize(900, 150);
    grid.bind(cursor_.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int page = grid.verticalScrollBar()->pageStep();
    // The height must give a page of 2 to 9 rows; the checks below need a page well short of the
    // table.
    QVERIFY2(page >= 2 && page < 10, qPrintable(QString::number(page)));
    QCOMPARE(grid.verticalScrollBar()->maximum(), 40 - page);
    // One row more than a page is allowed for the row cut off at the lower edge.
    QVERIFY(grid.model()->rowCount() <= page + 1);
    QVERIFY(grid.verticalHeader()->count() <= page + 1);

    QTest::keyClick(&grid, Qt::Key_PageDown);
    // From row 0 one page down lands on the row numbered page, whose id is one higher.
    QCOMPARE(cursor_->currentRow(), page);
    QCOMPARE(grid.currentIndex().data().toString(), QString::number(page + 1));
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    // At the end the last 40 - page row is on top, so the window closes with the table's last row.
    QCOMPARE(grid.firstShownRow(), 40 - page);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(cursor_->currentRow(), 0);
    QCOMPARE(grid.firstShownRow(), 0);

    // Scrolled by the bar, the rows shown follow and the cursor stays.
    grid.verticalScrollBar()->setValue(30);
    QCOMPARE(grid.firstShownRow(), 30);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("31"));
    // The cursor is still on row 0, which is no longer among the rows held, so the view has no
    // current index.
    QVERIFY(!grid.currentIndex().isValid());
    QCOMPARE(cursor_->currentRow(), 0);
    const QRect second = grid.visualRect(grid.model()->index(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
    // The second row shown is table row 30 + 1, so the click moves the cursor there and not to row
    // 1.
    QCOMPARE(cursor_->currentRow(), 31);
    QVERIFY(grid.verticalHeader()->count() <= page + 1);
}

// A grid whose height is no whole number of rows: once at the last row, the
// rows shown after a move back still begin at the top (a replay moves the
// cursor back and forth every frame).
void EventLogGridTest::rowsStayWholeAfterTheLastRow() {
    EventLogGrid grid;
    grid.resize(900, 157);
    grid.bind(cursor_.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Goes to the last row, back, a little forward, to the end again and back, so a shift left
    // over from the bottom would show in a later step.
    for (const int row : {39, 20, 22, 39, 5}) {
        cursor_->moveTo(row);
        const QRect current = grid.visualRect(grid.currentIndex());
        QVERIFY2(grid.viewport()->rect().contains(current), qPrintable(QString::number(row)));
        // The first row held must start exactly at the upper edge; a view aligned to its bottom
        // would cut it off.
        QCOMPARE(grid.visualRect(grid.model()->index(0, 0)).top(), 0);
    }
}

namespace {

// Rows of the indicator column that hold dark (drawn) pixels.
QList<int> markedRows(EventLogGrid& grid) {
    QHeaderView* indicator = grid.verticalHeader();
    QImage image(indicator->size(), QImage::Format_ARGB32);
    // Unpainted parts must count as light, and a new QImage has undefined contents.
    image.fill(Qt::white);
    indicator->render(&image);
    QList<int> rows;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const int top = indicator->sectionViewportPosition(row);
        // A row outside the image has no pixels to read.
        if (top < 0 || top >= image.height())
            continue;
        bool dark = false;
        for (int y = top; y < top + indicator->sectionSize(row) && y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark = dark || qGray(image.pixel(x, y)) < 80;
        }
        if (dark)
            rows << row;
    }
    return rows;
}

} // namespace

// Moves and filters change the rows on screen without resetting the grid's
// model (a reset has the grid measure its headers again, and a run through
// the radios filters at every radio); the model stays consistent throughout.
void EventLogGridTest::rowsOnScreenChangeWithoutAReset() {
    EventLogGrid grid;
    grid.resize(900, 150);
    grid.bind(cursor_.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QAbstractItemModel& rows = *grid.model();
    // Checks the model's rules at each change it signals, such as matching row counts around
    // inserts and removals.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Set up after bind, so a reset while the model is being attached is not counted.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    const int page = grid.verticalScrollBar()->pageStep();
    QVERIFY(page < 10);
    const struct {
        QString filter; // empty: unfiltered
        int row;        // the cursor's, in the rows passing
        int rowsShown;
        QString firstId;
    } steps[] = {
        {{}, 20, page + 1, QString::number(21 - page + 1)},
        {QStringLiteral("radio_short_id=101"), 0, std::min(10, page + 1), QStringLiteral("1")},
        {QStringLiteral("id=7"), 0, 1, QStringLiteral("7")},
        {QStringLiteral("id=0"), -1, 0, {}},
        // The last of ten rows: the window ends with the table.
        {QStringLiteral("radio_short_id=103"), 9, page, QString::number(43 - 4 * page)},
        {{}, 0, page + 1, QStringLiteral("1")},
    };
    for (const auto& step : steps) {
        // Switched off first, so each step passes through the full table and the new filter text
        // is set while it has no effect.
        cursor_->setFiltered(false);
        if (!step.filter.isEmpty()) {
            cursor_->setFilter(step.filter);
            cursor_->setFiltered(true);
        }
        if (step.row >= 0)
            cursor_->moveTo(step.row);
        QCOMPARE(rows.rowCount(), step.rowsShown);
        if (step.rowsShown > 0)
            QCOMPARE(rows.index(0, 0).data().toString(), step.firstId);
        // The spy runs through the whole loop, so a reset in one step is reported at that step.
        QCOMPARE(resets.size(), 0);
    }
}

void EventLogGridTest::indicatorMarksTheCurrentRow() {
    EventLogGrid grid;
    grid.resize(900, 300);
    grid.bind(cursor_.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(markedRows(grid), QList<int>{0});
    cursor_->moveTo(4);
    QCOMPARE(markedRows(grid), QList<int>{4});
    cursor_->last();
    // Table row 39 has to be turned into a row of the view before it is compared.
    QCOMPARE(markedRows(grid), QList<int>{39 - grid.firstShownRow()});
    cursor_->setFilter(QStringLiteral("radio_short_id=7"));
    cursor_->setFiltered(true);
    // No row passes the filter, so there is none to carry the mark.
    QCOMPARE(markedRows(grid), QList<int>{});
}

// Editing is ruled out at three levels: the view starts no editor, the cell's flags do not offer
// it, and the model refuses a value set directly.
void EventLogGridTest::nothingIsEditable() {
    EventLogGrid grid;
    grid.bind(cursor_.get());
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    const QModelIndex cell = grid.model()->index(0, 1);
    QVERIFY(!(grid.model()->flags(cell) & Qt::ItemIsEditable));
    QVERIFY(!grid.model()->setData(cell, QStringLiteral("changed")));
}

QTEST_MAIN(EventLogGridTest)
#include "tst_eventloggrid.moc"
