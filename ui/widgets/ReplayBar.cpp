/*
 * Holds one replay time inside a range and keeps the slider, the text and the listeners in step
 * with it. Buttons, keys, slider and play timer all end in setTime, which clamps, stores, shows
 * and then signals the time. Playing means that the timer runs: a tick measures the real time
 * passed and gives it to advance, which scales it by the speed or skips ahead. A choice in the
 * range list is only signalled; the range itself changes through setRange.
 */
#include "ui/widgets/ReplayBar.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>

QDateTime wallClock(const QDateTime& dateTime) {
    // Labelling the local digits as UTC makes each day 24 hours long for addSecs and secsTo.
    // Applying this to its own result changes nothing, so callers may pass either kind of time.
    return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
}

// In ascending order, because the "+" and "-" keys move by position in the list.
const QList<int> ReplayBar::speeds = {1, 10, 60, 300, 600};

namespace {

template <typename Widget> Widget* named(const char* name, QWidget* parent) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Buttons take no focus, so that keys stay with the slider.
QToolButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* tool = named<QToolButton>(name, parent);
    tool->setText(text);
    tool->setFocusPolicy(Qt::NoFocus);
    return tool;
}

} // namespace

ReplayBar::ReplayBar(QWidget* parent)
    : QWidget(parent)
    , play_(button("ReplayPlay", QStringLiteral("Play"), this))
    , stepBack_(button("ReplayStepBack", QStringLiteral("\u2212 1 min"), this))
    , stepForward_(button("ReplayStepForward", QStringLiteral("+ 1 min"), this))
    , slider_(named<QSlider>("ReplaySlider", this))
    , timeText_(named<QLabel>("ReplayTime", this))
    , speed_(named<QComboBox>("ReplaySpeed", this))
    , skipQuiet_(named<QCheckBox>("ReplaySkipQuiet", this))
    , interpolate_(named<QCheckBox>("ReplayInterpolate", this))
    , range_(named<QComboBox>("ReplayRange", this))
    , trail_(named<QSpinBox>("ReplayTrail", this))
    , unreadable_(named<QLabel>("ReplayUnreadable", this))
    , back_(named<QPushButton>("ReplayBackToLive", this))
    , playTimer_(new QTimer(this))
    , sinceTick_(std::make_unique<QElapsedTimer>()) {
    setObjectName(QStringLiteral("ReplayBar"));
    slider_->setOrientation(Qt::Horizontal);
    slider_->setFocusPolicy(Qt::StrongFocus);
    // The factor travels as item data, which speed() and setSpeed() use instead of the text.
    for (const int speed : speeds)
        speed_->addItem(QString::number(speed) + QChar(0x00d7), speed);
    speed_->setFocusPolicy(Qt::ClickFocus);
    speed_->setToolTip(QStringLiteral("Speed (\"+\" and \"-\")"));
    skipQuiet_->setText(QStringLiteral("Skip quiet stretches"));
    skipQuiet_->setFocusPolicy(Qt::NoFocus);
    interpolate_->setText(QStringLiteral("Between reports"));
    interpolate_->setToolTip(
        QStringLiteral("Put a radio between its two reports around the time, when they are "
                       "closer than the stale age; its label then shows \"~\""));
    interpolate_->setFocusPolicy(Qt::NoFocus);
    // The order must match enum Range: the index is cast to it.
    range_->addItems({QStringLiteral("Last 2 hours"), QStringLiteral("Last hour"),
                      QStringLiteral("Today"), QStringLiteral("Yesterday"),
                      QStringLiteral("Fast Search range")});
    range_->setFocusPolicy(Qt::ClickFocus);
    trail_->setRange(0, 120);
    trail_->setValue(10);
    trail_->setPrefix(QStringLiteral("Trail "));
    trail_->setSuffix(QStringLiteral(" min"));
    trail_->setFocusPolicy(Qt::ClickFocus);
    back_->setText(QStringLiteral("Back to live"));
    back_->setFocusPolicy(Qt::NoFocus);
    unreadable_->hide();
    timeText_->setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("00.00.00 00:00:00")));

    // The slider and its range get a row of their own so that the slider
    // stays long and the options' texts whole in a narrow window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addWidget(play_);
    timeRow->addWidget(stepBack_);
    timeRow->addWidget(slider_, 1);
    timeRow->addWidget(stepForward_);
    timeRow->addWidget(timeText_);
    timeRow->addWidget(range_);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->setSpacing(6);
    optionsRow->addWidget(speed_);
    optionsRow->addWidget(skipQuiet_);
    optionsRow->addWidget(interpolate_);
    optionsRow->addWidget(trail_);
    optionsRow->addWidget(unreadable_);
    optionsRow->addStretch(1);
    optionsRow->addWidget(back_);
    layout->addLayout(timeRow);
    layout->addLayout(optionsRow);

    // Esc works wherever the focus is in the window while the bar shows.
    auto* leave = new QAction(this);
    leave->setShortcut(Qt::Key_Escape);
    leave->setShortcutContext(Qt::WindowShortcut);
    addAction(leave);
    connect(leave, &QAction::triggered, this, &ReplayBar::backToLive);
    connect(back_, &QPushButton::clicked, this, &ReplayBar::backToLive);
    connect(play_, &QToolButton::clicked, this, [this] { setPlaying(!isPlaying()); });
    connect(stepBack_, &QToolButton::clicked, this,
            [this] { setTime(time_.addSecs(-stepSeconds)); });
    connect(stepForward_, &QToolButton::clicked, this,
            [this] { setTime(time_.addSecs(stepSeconds)); });
    // Runs when the slider is moved directly; showTime blocks the signal when the slider merely
    // follows the time.
    connect(slider_, &QSlider::valueChanged, this, [this](int units) {
        // The slider holds whole units: a time between them stays.
        if (sliderUnits(time_) != units)
            setTime(first_.addSecs(units * secondsPerUnit_));
    });
    // Keys step whole minutes from the time, however many seconds a slider
    // unit holds.
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        using Slider = QAbstractSlider;
        const int steps = action == Slider::SliderSingleStepAdd   ? 1
                          : action == Slider::SliderSingleStepSub ? -1
                          : action == Slider::SliderPageStepAdd   ? 10
                          : action == Slider::SliderPageStepSub   ? -10
                                                                  : 0;
        // Drags and jumps to either end are left to valueChanged.
        if (steps == 0)
            return;
        setTime(time_.addSecs(steps * stepSeconds));
        // Qt has already moved the position by its own step and takes it as the value once this
        // handler returns, so it is put back to the time's unit.
        slider_->setSliderPosition(sliderUnits(time_));
    });
    // Unlike a change of index, activated also comes when the current entry is chosen again, and
    // not when code sets it.
    connect(range_, &QComboBox::activated, this,
            [this](int index) { emit rangeChosen(Range(index)); });
    connect(trail_, &QSpinBox::valueChanged, this, &ReplayBar::trailMinutesChanged);
    connect(interpolate_, &QCheckBox::toggled, this, &ReplayBar::interpolateChanged);
    playTimer_->setInterval(frameMs);
    connect(playTimer_, &QTimer::timeout, this, &ReplayBar::playTick);
    // Matches the range list's first entry, which is current at the start.
    const QDateTime now = wallClock(QDateTime::currentDateTime());
    setRange(now.addSecs(-2 * 3600), now);
}

// Defined here because unique_ptr needs the complete QElapsedTimer, which the header only
// declares.
ReplayBar::~ReplayBar() = default;

void ReplayBar::setRange(const QDateTime& first, const QDateTime& last) {
    first_ = wallClock(first);
    // An end before the start gives an empty range at the start; std::clamp in setTime needs its
    // bounds in order.
    last_ = std::max(first_, wallClock(last));
    const QDateTime kept = time_.isValid() && time_ >= first_ && time_ <= last_ ? time_ : first_;
    // A slider holds an int: a range longer than that many seconds (68
    // years) takes more seconds to a unit. Its ends are the range's ends.
    const qint64 span = first_.secsTo(last_);
    constexpr qint64 mostUnits = std::numeric_limits<int>::max();
    // Rounded up so that the units fit an int: 3,000,000,000 seconds give 2 seconds a unit and a
    // slider of 1,500,000,000 units. An empty range would give 0, hence the minimum of 1 for the
    // divisions.
    secondsPerUnit_ = std::max<qint64>(1, (span + mostUnits - 1) / mostUnits);
    {
        // A new range can clamp the slider's value, and that signal would set the time before the
        // kept one is restored.
        const QSignalBlocker blocker(slider_);
        slider_->setRange(0, sliderUnits(last_));
        slider_->setSingleStep(int(std::max<qint64>(1, stepSeconds / secondsPerUnit_)));
        slider_->setPageStep(int(std::max<qint64>(1, 10 * stepSeconds / secondsPerUnit_)));
    }
    // Clearing the time makes setTime see a change even where the time is kept, so the slider is
    // placed anew and timeChanged is sent for the new range.
    time_ = QDateTime();
    setTime(kept);
}

void ReplayBar::setTime(const QDateTime& time) {
    const QDateTime within = std::clamp(wallClock(time), first_, last_);
    // Stops repeats, so a listener that sets the same time again causes no loop.
    if (within == time_)
        return;
    // Stored before the signal, so that listeners calling time() get the new value.
    time_ = within;
    showTime();
    emit timeChanged(time_);
}

ReplayBar::Range ReplayBar::range() const {
    return Range(range_->currentIndex());
}

int ReplayBar::speed() const {
    return speed_->currentData().toInt();
}

void ReplayBar::setSpeed(int speed) {
    const int index = speed_->findData(speed);
    // A speed not in the list, such as 30, leaves the current one.
    if (index >= 0)
        speed_->setCurrentIndex(index);
}

bool ReplayBar::isPlaying() const {
    return playTimer_->isActive();
}

void ReplayBar::setPlaying(bool playing) {
    // At the range's end there is nothing left to play, so the button stays at "Play".
    if (playing && time_ >= last_)
        playing = false;
    if (playing) {
        // Counting starts afresh, or the first tick would include the pause.
        sinceTick_->start();
        playTimer_->start();
    } else {
        playTimer_->stop();
    }
    play_->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

int ReplayBar::trailMinutes() const {
    return trail_->value();
}

bool ReplayBar::skipsQuietStretches() const {
    return skipQuiet_->isChecked();
}

void ReplayBar::setSkipQuietStretches(bool on) {
    skipQuiet_->setChecked(on);
}

bool ReplayBar::interpolates() const {
    return interpolate_->isChecked();
}

void ReplayBar::setUnreadableTimes(quint32 count) {
    unreadable_->setVisible(count > 0);
    unreadable_->setText(
        count == 1
            ? QStringLiteral("1 report without a readable time")
            : QStringLiteral("%1 reports without a readable time").arg(QLocale().toString(count)));
}

void ReplayBar::setNextReport(
    std::function<std::optional<QDateTime>(const QDateTime&)> nextReport) {
    nextReport_ = std::move(nextReport);
}

void ReplayBar::advance(qint64 elapsedMs) {
    // One frame of 50 ms at speed 60 moves the time on by 3 seconds.
    QDateTime next = time_.addMSecs(elapsedMs * speed());
    if (skipsQuietStretches() && nextReport_) {
        const std::optional<QDateTime> report = nextReport_(time_);
        // The later of the two wins, so skipping never slows play. From 12:00:00 with a step to
        // 12:00:03, a report at 12:40:00 is jumped to, while one at 12:00:01 leaves the step as it
        // is. With no further report the time goes to the end.
        next = !report ? last_ : std::max(next, wallClock(*report));
    }
    setTime(next);
    if (time_ >= last_)
        setPlaying(false);
}

void ReplayBar::playTick() {
    // restart returns the time since the last tick and begins the next count, so a late tick makes
    // a longer step and play keeps its pace.
    advance(sinceTick_->restart());
}

void ReplayBar::keyPressEvent(QKeyEvent* event) {
    // A focused slider handles the arrow keys itself, through actionTriggered; keys it ignores,
    // such as Space, come up to the bar.
    switch (event->key()) {
    case Qt::Key_Space:
        setPlaying(!isPlaying());
        return;
    case Qt::Key_Left:
        setTime(time_.addSecs(-stepSeconds));
        return;
    case Qt::Key_Right:
        setTime(time_.addSecs(stepSeconds));
        return;
    case Qt::Key_Plus:
    // On many layouts "+" is Shift and "=", so the key works without Shift too.
    case Qt::Key_Equal:
        speed_->setCurrentIndex(std::min(speed_->currentIndex() + 1, speed_->count() - 1));
        return;
    case Qt::Key_Minus:
        speed_->setCurrentIndex(std::max(speed_->currentIndex() - 1, 0));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ReplayBar::showTime() {
    timeText_->setText(time_.toString(QStringLiteral("dd.MM.yy HH:mm:ss")));
    const QSignalBlocker blocker(slider_);
    slider_->setValue(sliderUnits(time_));
}

int ReplayBar::sliderUnits(const QDateTime& time) const {
    // With 2 seconds a unit, 5 seconds after the start is unit 3. Fractions of a second do not
    // count, so at speed 1 the slider moves about once a second.
    return int((first_.secsTo(time) + secondsPerUnit_ - 1) / secondsPerUnit_);
}
