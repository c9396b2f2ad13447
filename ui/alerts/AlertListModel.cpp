/*
 * Presents an alert log as a flat table in which row n is entry n of the log. The model owns the
 * log and hands it out only as const, so changes come through its own methods, which pair each one
 * with the signals the views need. What a cell shows is worked out on request from the entry and
 * the table of member names.
 */
#include "ui/alerts/AlertListModel.h"

namespace {

const QString kAcknowledge = QStringLiteral("Acknowledge");

} // namespace

AlertListModel::AlertListModel(QObject* parent)
    : QAbstractTableModel(parent) {
    // Only the weight: the rest comes from the list's own font.
    bold_.setBold(true);
}

void AlertListModel::setMemberNames(const QHash<qint32, QString>& names) {
    // Equal names return early, which spares the views a repaint of the whole column.
    if (names == names_)
        return;
    names_ = names;
    if (rowCount() > 0)
        emit dataChanged(index(0, Member), index(rowCount() - 1, Member), {Qt::DisplayRole});
}

// Each alert is a row of its own where it goes, most often the first; the
// oldest past the log's limit go at the end, in one step.
void AlertListModel::add(const QList<Alert>& alerts) {
    for (const Alert& alert : alerts) {
        // The place is asked for before the insertion because beginInsertRows must name the row
        // while the log is still unchanged. It is asked anew for each alert, as the one before may
        // have moved it.
        const int row = log_.placeFor(alert);
        beginInsertRows({}, row, row);
        log_.insert(alert);
        endInsertRows();
    }
    // The log may stand over its limit until here. With a limit of 1000 and 1003 rows, rows 1000
    // to 1002 are removed.
    const int over = rowCount() - log_.limit();
    if (over > 0) {
        beginRemoveRows({}, log_.limit(), rowCount() - 1);
        log_.dropOverLimit();
        endRemoveRows();
    }
}

bool AlertListModel::acknowledge(quint64 serial) {
    // False lets the caller skip its own update, for example when the entry was dropped over the
    // limit in the meantime.
    const int row = log_.rowOf(serial);
    if (row < 0 || !log_.acknowledge(serial))
        return false;
    // The whole row is told, since the bold font goes from its texts as well as the button from
    // its last cell.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

void AlertListModel::acknowledgeAll() {
    log_.acknowledgeAll();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

QStringList AlertListModel::texts(const Alert& alert) const {
    QStringList texts;
    // Counts on the button being the column right after the texts. A text column added to the enum
    // also lands in the exported rows, whose titles AlertPanel::csv lists by hand.
    for (int column = 0; column < AcknowledgeButton; ++column)
        texts << text(alert, column);
    return texts;
}

int AlertListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(log_.entries().size());
}

int AlertListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AlertListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const AlertLog::Entry& entry = log_.entries()[index.row()];
    const bool button = index.column() == AcknowledgeButton;
    switch (role) {
    case Qt::DisplayRole:
        // An invalid value, not an empty text, is what tells the delegate in AlertPanel to draw no
        // button and take no clicks.
        if (button)
            return entry.acknowledged ? QVariant() : QVariant(kAcknowledge);
        return text(entry.alert, index.column());
    case Qt::FontRole:
        return entry.acknowledged || button ? QVariant() : QVariant(bold_);
    default:
        return {};
    }
}

QVariant AlertListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("Time"),   QStringLiteral("Radio"),
                                    QStringLiteral("Member"), QStringLiteral("What"),
                                    QStringLiteral("Area"),   QString()};
    return titles.value(section);
}

QString AlertListModel::text(const Alert& alert, int column) const {
    // For these two kinds the What column holds only the verb and the area has its own column; the
    // others bring their full text and leave the area empty.
    const bool aboutArea = alert.kind == Alert::Kind::Entered || alert.kind == Alert::Kind::Left;
    switch (column) {
    case Time:
        return alert.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Radio:
        return QString::number(alert.radio);
    case Member:
        // A radio without a known member gives an empty cell.
        return names_.value(alert.radio);
    case What:
        if (!aboutArea)
            return alert.what();
        return alert.kind == Alert::Kind::Entered ? QStringLiteral("entered")
                                                  : QStringLiteral("left");
    case AreaName:
        return aboutArea ? alert.area : QString();
    default:
        return {};
    }
}
