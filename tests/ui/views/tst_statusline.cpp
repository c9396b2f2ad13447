/*
 * Checks that statusLineOf reduces a message of several lines to one: the first line that has
 * text, with each run of blanks and tabs turned into a single space. The data rows pair a message
 * with the line expected from it.
 */
#include "ui/views/StatusLine.h"

#include <QTest>

// Messages as the database sources word them, and the one line each gives
// the status bar.
class TestStatusLine : public QObject {
    Q_OBJECT

private slots:
    void oneLineOfEachMessage_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        // The first line stays whole and the three lines after it, two of them indented by a tab,
        // are dropped.
        QTest::newRow("a lost server, libpq's words below the cause")
            << "The position database has been unreachable since 04:10:38: the database server "
               "closed the connection.\nserver closed the connection unexpectedly\n\tThis "
               "probably means the server terminated abnormally\n\tbefore or while processing "
               "the request."
            << "The position database has been unreachable since 04:10:38: the database server "
               "closed the connection.";
        // The two spaces after the colon and the tab each become one space, and the newline at the
        // end goes.
        QTest::newRow("a server's own text with a tab and double spaces")
            << "ERROR:  permission denied\tfor table map_coor\n"
            << "ERROR: permission denied for table map_coor";
        // A line of just a space and a tab counts as blank too, so the third line is the one
        // shown.
        QTest::newRow("blank lines first") << "\n \t\nno such table: map_coor"
                                           << "no such table: map_coor";
        QTest::newRow("one line stays") << "database is locked"
                                        << "database is locked";
        QTest::newRow("nothing") << ""
                                 << "";
    }

    void oneLineOfEachMessage() {
        QFETCH(QString, message);
        QFETCH(QString, line);
        QCOMPARE(statusLineOf(message), line);
    }
};

QTEST_GUILESS_MAIN(TestStatusLine)
#include "tst_statusline.moc"
