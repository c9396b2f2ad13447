#include "store/postgres/PgTableReplica.h"

#include "app/Error.h"
#include "store/postgres/PgConnection.h"
#include "store/postgres/PgConnector.h"

namespace {

// The channel the schema's trigger notifies, with the table's name.
const QString wakeUpChannel = QStringLiteral("coorpos");
constexpr std::chrono::milliseconds firstRetryRest{500};
constexpr std::chrono::milliseconds longestRetryRest{30000};
constexpr std::chrono::milliseconds defaultPoll{5000};
const QString connectingMessage = QStringLiteral("Connecting to the position database…");

// A finished attempt goes once its signal has been heard.
void dispose(std::unique_ptr<PgConnector>& attempt) {
    attempt.release()->deleteLater();
}

} // namespace

PgTableReplica::PgTableReplica(const QString& connectionString, const QString& tableName,
                               QObject* parent)
    : TableReplica(tableName, parent)
    , connectionString_(connectionString)
    , configurationProblem_(PgConnection::configurationProblem(connectionString)) {
    poll_.setInterval(defaultPoll);
    connect(&poll_, &QTimer::timeout, this, &PgTableReplica::fetchAhead);
}

PgTableReplica::~PgTableReplica() {
    close();
}

void PgTableReplica::setPollInterval(std::chrono::milliseconds interval) {
    poll_.setInterval(interval);
}

void PgTableReplica::setConnectionString(const QString& connectionString) {
    close();
    connectionString_ = connectionString;
    configurationProblem_ = PgConnection::configurationProblem(connectionString);
    unreachableSince_ = {};
    unreachableMessage_.clear();
    nextAttempt_ = {};
    retryRest_ = {};
    loadHeld_ = false;
}

PgConnection& PgTableReplica::connection() {
    if (connection_)
        return *connection_;
    if (!connector_) {
        if (nextAttempt_.isValid() && QDateTime::currentDateTimeUtc() < nextAttempt_)
            throw Error(unreachableMessage_);
        connector_ = std::make_unique<PgConnector>(connectionString_);
        connect(connector_.get(), &PgConnector::finished, this, &PgTableReplica::connectorFinished);
    }
    throw Error(unreachableSince_.isValid() ? unreachableMessage_ : connectingMessage);
}

void PgTableReplica::connectorFinished() {
    if (connector_->succeeded()) {
        if (!connection_)
            adoptConnection(connector_->take());
    } else if (connector_->failedOnConfiguration()) {
        configurationProblem_ = connector_->failure();
    } else {
        retryRest_ = std::min(longestRetryRest, std::max(firstRetryRest, retryRest_ * 2));
        nextAttempt_ = QDateTime::currentDateTimeUtc().addMSecs(retryRest_.count());
        unreachable(connector_->failure());
    }
    dispose(connector_);
    emit connectAttemptEnded();
}

void PgTableReplica::adoptConnection(std::unique_ptr<PgConnection> session) {
    {
        std::lock_guard lock(readMutex_);
        connection_ = std::move(session);
    }
    unreachableSince_ = {};
    unreachableMessage_.clear();
    nextAttempt_ = {};
    retryRest_ = {};
    if (incremental_)
        listen();
}

// One text from the first failure until the server answers again, so that
// the window reports it once.
Error PgTableReplica::unreachable(const QString& cause) {
    if (!unreachableSince_.isValid()) {
        unreachableSince_ = QDateTime::currentDateTimeUtc();
        unreachableMessage_ =
            QStringLiteral("The position database has been unreachable since %1: %2")
                .arg(unreachableSince_.toLocalTime().toString(u"HH:mm:ss"),
                     PgConnection::inSentence(cause));
    }
    return Error(unreachableMessage_);
}

Error PgTableReplica::notAnswering(const QDateTime& since, const QString& cause) {
    if (!unreachableSince_.isValid()) {
        unreachableSince_ = since;
        unreachableMessage_ =
            QStringLiteral("The position database has not been answering since %1: %2")
                .arg(since.toLocalTime().toString(u"HH:mm:ss"), PgConnection::inSentence(cause));
    }
    return Error(unreachableMessage_);
}

Error PgTableReplica::connectionLost(const QString& cause, const QDateTime& silentSince) {
    {
        std::lock_guard lock(readMutex_);
        connection_.reset();
    }
    stopListening();
    return silentSince.isValid() ? notAnswering(silentSince, cause) : unreachable(cause);
}

TableReplica::Change PgTableReplica::refresh() {
    if (!configurationProblem_.isEmpty())
        throw ConfigurationError(configurationProblem_);
    if (!open_) {
        open_ = true;
        fetchThread_ = std::make_unique<PgFetchThread>([this] { fetchBeside(); });
        if (incremental_) {
            poll_.start();
            listen();
        }
    }
    if (!incremental_)
        return readWholeBeside();
    if (loaded_)
        return {}; // the whole read replaces everything once adopted
    if (!loadError_.isEmpty()) {
        // Reported once; the refresh after it tries again.
        const QString message = std::exchange(loadError_, QString());
        throw Error(message);
    }
    fetch();
    startLoadIfDue();
    return takeFetched();
}

// A table read whole is read beside the window too: a lock on it (the
// writer changing its columns, say) or a slow server leaves the rows held,
// or none before the first read, until the refresh after the read ended.
TableReplica::Change PgTableReplica::readWholeBeside() {
    if (!awaitedRun_) {
        connection(); // when there is none, one is made beside the window first
        awaitedRun_ = fetchThread_->request();
    }
    if (!fetchThread_->waitFor(*awaitedRun_, fetchPatience)) {
        if (!layout_)
            throw Error(QStringLiteral("Reading the table %1…").arg(tableName()));
        return {false, store_.rowCount(), 0, 0};
    }
    awaitedRun_.reset();
    reportFetchFailure();
    std::optional<PgTableReader::Whole> whole;
    {
        std::lock_guard lock(handOverMutex_);
        whole = std::exchange(wholeFetched_, std::nullopt);
    }
    if (!whole) // the connection went before the read began; the next refresh finds out
        return {false, store_.rowCount(), 0, 0};
    emit rowsAboutToChange();
    const quint32 before = store_.rowCount();
    store_ = std::move(whole->rows);
    layout_ = std::move(whole->layout);
    index_.clear();
    timeIndex_ = RadioTimeIndex();
    return {true, 0, before, store_.rowCount()};
}

// Every fetch runs beside the window. A refresh waits for its own only as
// long as one takes on a server that answers: one held longer (its statement
// waiting on a lock or a slow server) leaves its rows, or its failure, to a
// later refresh.
void PgTableReplica::fetch() {
    if (!layout_ || wholeReadDue_)
        return;
    connection(); // when there is none, one is made beside the window first
    if (fetchThread_->waitFor(fetchThread_->request(), fetchPatience))
        reportFetchFailure();
}

// The last fetch's failure, once.
void PgTableReplica::reportFetchFailure() {
    std::optional<FetchFailure> failure;
    {
        std::lock_guard lock(handOverMutex_);
        failure = std::exchange(fetchFailure_, std::nullopt);
    }
    if (!failure)
        return;
    if (!failure->connectionLost)
        throw Error(failure->message);
    throw connectionLost(failure->message, failure->silentSince);
}

quint32 PgTableReplica::fetchWith(PgConnection& session) {
    PgTableReader::Since since = PgTableReader::readSince(session, *layout_, mark_);
    if (since.wholeReadDue) {
        wholeReadDue_ = true;
        return 0;
    }
    mark_ = since.mark;
    const quint32 rows = since.rows.rowCount();
    if (rows > 0) {
        std::lock_guard lock(handOverMutex_);
        fetched_.append(std::move(since.rows));
    }
    return rows;
}

void PgTableReplica::fetchAhead() {
    if (fetchThread_)
        fetchThread_->request();
}

// A refresh, a wake-up or a poll, on the fetch thread; the mark moves under
// the lock with the rows read, so each row is fetched once. It reads only on
// the connection the window made; a failure waits for the next refresh,
// which reports it and connects again.
void PgTableReplica::fetchBeside() {
    if (!incremental_) {
        readWholeOnFetchThread();
        return;
    }
    bool fetchedRows = false;
    bool wholeReadDue = false;
    {
        std::lock_guard lock(readMutex_);
        if (!connection_ || !layout_ || wholeReadDue_)
            return;
        std::optional<FetchFailure> failure;
        try {
            fetchedRows = fetchWith(*connection_) > 0;
        } catch (const Error& error) {
            failure =
                FetchFailure{error.message(), connection_->isBroken(), connection_->silentSince()};
        }
        std::lock_guard handOver(handOverMutex_);
        fetchFailure_ = failure;
        wholeReadDue = wholeReadDue_;
    }
    if (wholeReadDue)
        QMetaObject::invokeMethod(this, &PgTableReplica::startLoadIfDue, Qt::QueuedConnection);
    if (fetchedRows)
        QMetaObject::invokeMethod(
            this, [this] { emit rowsFetched(); }, Qt::QueuedConnection);
}

void PgTableReplica::readWholeOnFetchThread() {
    {
        std::lock_guard lock(readMutex_);
        if (!connection_)
            return;
        std::optional<PgTableReader::Whole> whole;
        std::optional<FetchFailure> failure;
        try {
            whole = PgTableReader::readWhole(*connection_, tableName());
        } catch (const Error& error) {
            failure =
                FetchFailure{error.message(), connection_->isBroken(), connection_->silentSince()};
        }
        std::lock_guard handOver(handOverMutex_);
        fetchFailure_ = failure;
        if (whole)
            wholeFetched_ = std::move(whole);
    }
    // Said only of a read no refresh took: one that did has nothing to tell.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (awaitedRun_)
                emit wholeReadEnded();
        },
        Qt::QueuedConnection);
}

void PgTableReplica::startLoadIfDue() {
    if (open_ && incremental_ && !load_ && !loadHeld_ && !loaded_ && wholeReadDue_)
        startLoad();
}

TableReplica::Change PgTableReplica::takeFetched() {
    ColumnStore fetched;
    {
        std::lock_guard lock(handOverMutex_);
        if (fetched_.rowCount() == 0)
            return {false, store_.rowCount(), 0, 0};
        // The layout changes on this thread only.
        fetched = std::exchange(fetched_, ColumnStore(layout_->infos()));
    }
    const quint32 kept = store_.rowCount();
    const quint32 appended = fetched.rowCount();
    emit rowsAboutToChange();
    store_.append(std::move(fetched));
    return {false, kept, 0, appended};
}

TableReplica::Change PgTableReplica::adoptLoad() {
    if (!loaded_)
        return {};
    PgTableReader::Whole& whole = *loaded_->whole;
    emit rowsAboutToChange();
    const quint32 before = store_.rowCount();
    store_ = std::move(whole.rows);
    index_ = std::move(loaded_->index);
    timeIndex_ = std::move(loaded_->timeIndex);
    bool connected = false;
    {
        std::lock_guard lock(readMutex_);
        layout_ = std::move(whole.layout);
        mark_ = whole.mark;
        std::lock_guard handOver(handOverMutex_);
        fetched_ = ColumnStore(layout_->infos());
        fetchFailure_.reset();
        // Without the exact reading every refresh reads the table whole again.
        wholeReadDue_ = !layout_->readsExactly();
        connected = connection_ != nullptr;
    }
    if (!connected && loaded_->session)
        adoptConnection(std::move(loaded_->session));
    loaded_.reset();
    return {true, 0, before, store_.rowCount()};
}

void PgTableReplica::startLoad() {
    const quint64 generation = ++loadGeneration_;
    load_ = std::make_unique<PgTableLoad>(
        connectionString_, tableName(), indexedColumn_,
        [this](quint64 rows, quint64 expected) {
            QMetaObject::invokeMethod(
                this, [this, rows, expected] { emit loadProgress(rows, expected); },
                Qt::QueuedConnection);
        },
        [this, generation] {
            QMetaObject::invokeMethod(
                this, [this, generation] { finishLoad(generation); }, Qt::QueuedConnection);
        });
    emit loadingChanged(true);
}

void PgTableReplica::finishLoad(quint64 generation) {
    if (!load_ || generation != loadGeneration_)
        return;
    PgTableLoad::Outcome outcome = load_->take();
    load_.reset();
    const bool failedFirst = !outcome.whole && !layout_;
    if (outcome.whole)
        loaded_ = std::move(outcome);
    else if (failedFirst)
        loadHeld_ = true;
    else
        loadError_ = outcome.error;
    // Heard with the outcome in place: the window adopts a load at once.
    emit loadingChanged(false);
    if (failedFirst)
        emit loadFailed(outcome.error);
}

void PgTableReplica::stopLoad() {
    if (!load_)
        return;
    load_.reset(); // cancels and waits
    ++loadGeneration_;
    emit loadingChanged(false);
}

void PgTableReplica::cancelLoading() {
    if (!load_)
        return;
    stopLoad();
    loadHeld_ = true;
}

// Asked for again: a service file may have been put right meanwhile.
void PgTableReplica::resumeLoading() {
    configurationProblem_ = PgConnection::configurationProblem(connectionString_);
    loadHeld_ = false;
    startLoadIfDue();
}

void PgTableReplica::waitForBackgroundWork() {
    if (fetchThread_)
        fetchThread_->waitUntilIdle();
    if (load_) {
        load_->wait();
        finishLoad(loadGeneration_);
    }
}

void PgTableReplica::close() {
    poll_.stop();
    // A fetch held up on the server would hold the window until its
    // statement timed out, and one on a server that stopped answering
    // until it answered again: it is asked to stop, and after a short grace
    // its session is given up.
    if (fetchThread_ && connection_) {
        connection_->requestCancel();
        if (!fetchThread_->waitUntilIdleFor(PgConnection::cancelGrace))
            connection_->abandon();
    }
    fetchThread_.reset();
    stopLoad();
    stopListening();
    connector_.reset();
    connection_.reset();
    loaded_.reset();
    layout_.reset();
    store_ = ColumnStore();
    fetched_ = ColumnStore();
    wholeFetched_.reset();
    awaitedRun_.reset();
    index_.clear();
    timeIndex_ = RadioTimeIndex();
    mark_ = {};
    wholeReadDue_ = true;
    loadError_.clear();
    open_ = false;
}

// A standby refuses LISTEN: it is polled only.
void PgTableReplica::listen() {
    if (listener_ || listenerConnector_)
        return;
    listenerConnector_ = std::make_unique<PgConnector>(connectionString_);
    connect(listenerConnector_.get(), &PgConnector::finished, this,
            &PgTableReplica::listenerConnected);
}

void PgTableReplica::listenerConnected() {
    std::unique_ptr<PgConnection> listener = listenerConnector_->take();
    dispose(listenerConnector_);
    if (!listener)
        return; // the poll stands in
    try {
        if (listener->value(QStringLiteral("SELECT pg_is_in_recovery()")) == "t")
            return;
        listener->exec(QStringLiteral("LISTEN ") + wakeUpChannel);
    } catch (const Error&) {
        return;
    }
    listener_ = std::move(listener);
    notifier_ =
        std::make_unique<QSocketNotifier>(PQsocket(listener_->handle()), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &PgTableReplica::readNotifications);
}

void PgTableReplica::stopListening() {
    listenerConnector_.reset();
    notifier_.reset();
    listener_.reset();
}

void PgTableReplica::readNotifications() {
    pg_conn* handle = listener_->handle();
    if (!PQconsumeInput(handle)) {
        // Listened again after the next connection.
        notifier_->setEnabled(false);
        QTimer::singleShot(0, this, &PgTableReplica::stopListening);
        return;
    }
    bool forThisTable = false;
    while (PGnotify* notification = PQnotifies(handle)) {
        forThisTable = forThisTable || QString::fromUtf8(notification->extra) == tableName();
        PQfreemem(notification);
    }
    if (forThisTable)
        fetchAhead();
}

// Rows read on this thread join at the first look after them.
const RadioTimeIndex& PgTableReplica::timeIndex() {
    timeIndex_.extend(store_);
    return timeIndex_;
}
