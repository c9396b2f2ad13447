/*
 * Shows the alerts in a list with controls for acknowledging, sound and export. New alerts enter
 * through addAlerts, which fills the model and then updates the button, the marked radios and the
 * sound. Acknowledging by a cell's button, by the selection or for the whole list changes the
 * model first and then runs changed(), which brings the same things up to date. Centring on a
 * position, marking radios and exporting are only signalled; the work is left to whoever is
 * connected.
 */
#include "ui/alerts/AlertPanel.h"

#include "export/CsvWriter.h"
#include "ui/alerts/AlertListModel.h"
#include "ui/alerts/AlertSound.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The "Acknowledge" button of a waiting alert, painted in its cell: one
// delegate for every row rather than a widget each.
class AcknowledgeButtons : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The cell is first drawn as an ordinary item with its text removed, so that selection and
    // focus look as in the other columns and no text shows behind the button. An acknowledged
    // alert has no valid display value and stops there.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.text.clear();
        // The option may come without a widget; the application's style then stands in.
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
        if (!index.data().isValid())
            return;
        const QStyleOptionButton shown = button(option, index);
        style->drawControl(QStyle::CE_PushButton, &shown, painter, option.widget);
    }

    // Asks the style for the size of a push button, because the plain text size of the default
    // hint leaves out the button's frame.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QStyleOptionButton shown = button(option, index);
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_PushButton, &shown,
                                       option.fontMetrics.size(Qt::TextShowMnemonic, shown.text),
                                       option.widget);
    }

    // A painted button gets no events of its own, so the click is recognised here: a left release
    // inside the same rectangle that paint uses. Releases in the margin around it, or on an
    // acknowledged row, return false and stay ordinary clicks on the cell.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() != QEvent::MouseButtonRelease || !index.data().isValid())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !button(option, index).rect.contains(mouse->position().toPoint()))
            return false;
        emit clicked(index);
        return true;
    }

signals:
    void clicked(const QModelIndex& index);

private:
    // Painting, size hint and hit test share this one description, so the clickable area cannot
    // drift from the drawn one. A cell of 100 by 20 gives a button of 96 by 18, set in by 2 at the
    // sides and 1 above and below.
    static QStyleOptionButton button(const QStyleOptionViewItem& option, const QModelIndex& index) {
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(2, 1, -2, -1);
        button.text = index.data().toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        button.fontMetrics = option.fontMetrics;
        return button;
    }
};

// Room for the widest text a column commonly holds, measured once: a column
// sized to its contents would measure every row at every change.
int columnWidth(const QFontMetrics& metrics, const QString& sample) {
    // Two average characters are added as room for the cell's margins.
    return metrics.horizontalAdvance(sample) + 2 * metrics.averageCharWidth();
}

} // namespace

AlertPanel::AlertPanel(QWidget* parent)
    : QWidget(parent)
    , model_(new AlertListModel(this))
    , list_(new QTreeView(this))
    , dropped_(new QLabel(this))
    , acknowledgeAll_(new QPushButton(QStringLiteral("Acknowledge all"), this))
    , volume_(new QSlider(Qt::Horizontal, this))
    , mute_(new QCheckBox(QStringLiteral("Mute"), this))
    , sound_(new AlertSound(this)) {
    list_->setObjectName(QStringLiteral("AlertList"));
    dropped_->setObjectName(QStringLiteral("AlertsDropped"));
    acknowledgeAll_->setObjectName(QStringLiteral("AcknowledgeAllAlerts"));
    volume_->setObjectName(QStringLiteral("AlertVolume"));
    mute_->setObjectName(QStringLiteral("AlertMute"));
    auto* exportButton = new QPushButton(QStringLiteral("Export CSV…"), this);
    exportButton->setObjectName(QStringLiteral("ExportAlerts"));

    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    // Lets the view take one row's height for all of them instead of measuring a long list.
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new AcknowledgeButtons(list_);
    list_->setItemDelegateForColumn(AlertListModel::AcknowledgeButton, buttons);
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Waiting alerts are shown in bold, which runs wider, so the columns are measured in bold too.
    QFont boldFont = list_->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    header->resizeSection(AlertListModel::Time,
                          columnWidth(bold, QStringLiteral("8888-88-88 88:88:88")));
    header->resizeSection(AlertListModel::Radio, columnWidth(bold, QStringLiteral("8888888")));
    header->resizeSection(AlertListModel::Member,
                          columnWidth(bold, QStringLiteral("Wwwwwwww Wwwwwwwww")));
    header->resizeSection(AlertListModel::What,
                          columnWidth(bold, QStringLiteral("reporting again after 888 min")));
    header->resizeSection(AlertListModel::AcknowledgeButton,
                          columnWidth(bold, QStringLiteral("Acknowledge")) +
                              style()->pixelMetric(QStyle::PM_ButtonMargin) * 2);
    // The area takes the room left, so that the buttons line up at the right.
    header->setSectionResizeMode(AlertListModel::AreaName, QHeaderView::Stretch);
    auto* acknowledgeSelected = new QAction(QStringLiteral("Acknowledge"), list_);
    // With the widget context, Space acts only while the list has the focus. A wider context would
    // take the key from the buttons and the check box, which use it to be pressed.
    acknowledgeSelected->setShortcut(Qt::Key_Space);
    acknowledgeSelected->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(acknowledgeSelected);
    // The action added to the list thereby also serves as its context menu.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    dropped_->hide();
    volume_->setRange(0, 100);
    volume_->setValue(80);
    volume_->setMaximumWidth(120);
    // The slider is not connected yet when its value is set above, so the starting volume has to
    // be passed on by hand.
    sound_->setVolume(volume_->value());

    auto* controls = new QHBoxLayout;
    controls->addWidget(acknowledgeAll_);
    controls->addStretch();
    controls->addWidget(new QLabel(QStringLiteral("Volume"), this));
    controls->addWidget(volume_);
    controls->addWidget(mute_);
    controls->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(controls);
    layout->addWidget(list_);
    layout->addWidget(dropped_);

    connect(acknowledgeAll_, &QPushButton::clicked, this, &AlertPanel::acknowledgeAll);
    connect(volume_, &QSlider::valueChanged, sound_, &AlertSound::setVolume);
    connect(mute_, &QCheckBox::toggled, sound_, &AlertSound::setMuted);
    connect(exportButton, &QPushButton::clicked, this, &AlertPanel::exportRequested);
    // The row is turned into a serial at once: new alerts shift the rows, while the serial stays
    // with its alert.
    connect(buttons, &AcknowledgeButtons::clicked, this,
            [this](const QModelIndex& index) { acknowledge(log().entries()[index.row()].serial); });
    connect(acknowledgeSelected, &QAction::triggered, this, &AlertPanel::acknowledgeSelected);
    connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        const AlertLog::Entry& entry = log().entries()[index.row()];
        // Double clicks in the button column are left out, so that quick clicking through the
        // buttons does not move the map. An alert without a position has nothing to centre on.
        if (index.column() != AlertListModel::AcknowledgeButton && entry.alert.position)
            emit centreRequested(*entry.alert.position);
    });
    // The log starts empty, so there is nothing to acknowledge until addAlerts runs.
    acknowledgeAll_->setEnabled(false);
}

const AlertLog& AlertPanel::log() const {
    return model_->log();
}

void AlertPanel::setMemberNames(const QHash<qint32, QString>& names) {
    model_->setMemberNames(names);
}

void AlertPanel::addAlerts(const QList<Alert>& alerts) {
    // Without this return an empty batch would still start the sound at the end.
    if (alerts.isEmpty())
        return;
    model_->add(alerts);
    // Read after the model has added the batch, since that is when old entries are dropped. The
    // text is set anew each time because the count in it may have grown; once shown, the line
    // stays.
    if (log().droppedCount() > 0) {
        dropped_->setText(droppedText());
        dropped_->show();
    }
    acknowledgeAll_->setEnabled(log().unacknowledgedCount() > 0);
    emit markedRadiosChanged(log().radiosToMark());
    // Every new alert rings at once, then on repeat.
    sound_->setWaiting(true);
}

void AlertPanel::acknowledge(quint64 serial) {
    // A serial the model does not accept changes nothing, so the marks and the sound are left
    // alone.
    if (model_->acknowledge(serial))
        changed();
}

void AlertPanel::acknowledgeAll() {
    model_->acknowledgeAll();
    changed();
}

void AlertPanel::acknowledgeSelected() {
    // The serials are collected before the first change, so the loop that acknowledges does not
    // depend on rows or on the selection. changed() then runs once for the whole selection rather
    // than once an alert.
    QList<quint64> serials;
    for (const QModelIndex& row : list_->selectionModel()->selectedRows())
        serials << log().entries()[row.row()].serial;
    for (const quint64 serial : serials)
        model_->acknowledge(serial);
    if (!serials.isEmpty())
        changed();
}

// Runs after acknowledgements only. It can stop the sound but does not start it, which is left to
// addAlerts. If one of three waiting alerts is acknowledged, the button stays enabled and the
// sound goes on; both end when the count reaches 0.
void AlertPanel::changed() {
    acknowledgeAll_->setEnabled(log().unacknowledgedCount() > 0);
    emit markedRadiosChanged(log().radiosToMark());
    if (log().unacknowledgedCount() == 0)
        sound_->setWaiting(false);
}

QString AlertPanel::droppedText() const {
    return QStringLiteral("%1 older alerts were dropped: the list keeps the newest %2.")
        .arg(log().droppedCount())
        .arg(log().limit());
}

// Each row has eight cells: the five texts from the model, in the order of its columns, then
// latitude, longitude and the acknowledged state. The titles here have to follow that order.
// Entries are written in the order of the list.
QByteArray AlertPanel::csv() const {
    QList<QStringList> rows{{QStringLiteral("time"), QStringLiteral("radio"),
                             QStringLiteral("member"), QStringLiteral("what"),
                             QStringLiteral("area"), QStringLiteral("latitude"),
                             QStringLiteral("longitude"), QStringLiteral("acknowledged")}};
    for (const AlertLog::Entry& entry : log().entries()) {
        QStringList row = model_->texts(entry.alert);
        const std::optional<GeoPoint>& at = entry.alert.position;
        // Seven fixed decimals, about a centimetre on the ground, with a point in any locale: 51.5
        // is written 51.5000000. An alert without a position leaves both cells empty, which cannot
        // be mistaken for a position at 0, 0.
        row << (at ? QString::number(at->lat, 'f', 7) : QString())
            << (at ? QString::number(at->lng, 'f', 7) : QString())
            << (entry.acknowledged ? QStringLiteral("yes") : QStringLiteral("no"));
        rows << row;
    }
    // The note on dropped alerts goes last, under "what", and is padded to eight cells so that it
    // has as many columns as the other rows.
    if (log().droppedCount() > 0)
        rows << QStringList{QString(), QString(), QString(), droppedText(),
                            QString(), QString(), QString(), QString()};
    return csvDocument(rows);
}

#include "AlertPanel.moc"
