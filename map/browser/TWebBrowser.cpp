/*
 * Makes the asynchronous web engine usable as a synchronous map control. Load signals drive a
 * ready state, and commands wait in a local event loop, first for the page to finish loading and
 * then for its answer. Page errors come back as values and are thrown here as exceptions. A second
 * route sends commands or replay frames without waiting. Once the render process has ended,
 * waiting calls throw and the others do nothing until navigate() starts a new load.
 */
#include "map/browser/TWebBrowser.h"

#include "app/Error.h"
#include "app/Resources.h"
#include "map/ScriptCommands.h"
#include "map/browser/MapSchemeHandler.h"
#include "map/browser/PageLoadReporter.h"
#include "map/browser/TApplicationWrapper.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <memory>

namespace {

QString fileText(const QString& path) {
    return QString::fromUtf8(builtInResource(path));
}

// Each text becomes a quoted literal, so a command reaches the page as data and cannot break the
// script around it.
QString scriptArray(const QStringList& texts) {
    QStringList literals;
    literals.reserve(texts.size());
    for (const QString& text : texts)
        literals << ScriptCommands::scriptStringLiteral(text);
    return QLatin1Char('[') + literals.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Runs each command in the page's global scope, as a script of its own would,
// and answers "" or the place and message of the first command that fails.
QString batchScript(const QStringList& commands) {
    // The indirect eval gives each command global scope, and because parsing happens inside the
    // try, a syntax error is caught like a runtime one. A failure returns an array and success a
    // string, which is how runScriptCommands() tells them apart. The fallback text keeps the
    // message from being empty.
    return QStringLiteral("(function (commands) {"
                          " for (var i = 0; i < commands.length; i++) {"
                          "  try { (0, eval)(commands[i]); }"
                          "  catch (e) {"
                          "   var message = '';"
                          "   try { message = String(e); } catch (ignored) {}"
                          "   return [i, message || 'Script error'];"
                          "  }"
                          " }"
                          " return '';"
                          "})(") +
           scriptArray(commands) + QLatin1Char(')');
}

} // namespace

TWebBrowser::TWebBrowser(QWidget* parent)
    : QWebEngineView(parent)
    , external_(new TApplicationWrapper(this))
    , pageLoad_(new PageLoadReporter(this))
    , channel_(new QWebChannel(this)) {
    // Must precede the connect below, which needs the profile's handler to exist.
    MapSchemeHandler::installOn(page()->profile());
    connect(MapSchemeHandler::of(page()->profile()), &MapSchemeHandler::tileRefused, this,
            &TWebBrowser::mapTileRefused);
    // The page is a local file, but its script, tiles and icons come from the map host's
    // addresses.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    installExternal();

    // These connections are made before those of any waiting loop. Slots run in the order they
    // were connected, so the state is already up to date when a loop quits on the same signal.
    connect(this, &QWebEngineView::loadStarted, this, [this] { readyState_ = Loading; });
    connect(pageLoad_, &PageLoadReporter::parsed, this, [this] {
        // The parsed message travels over the web channel and may arrive after loadFinished; it
        // must not take a complete page back to Interactive.
        if (readyState_ == Loading)
            readyState_ = Interactive;
    });
    connect(this, &QWebEngineView::loadFinished, this, [this] { readyState_ = Complete; });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this] { renderProcessEnded_ = true; });
}

TWebBrowser::~TWebBrowser() = default;

QString TWebBrowser::openMapFile(const QString& path) {
    QJsonObject layer;
    const QString error = MapSchemeHandler::of(page()->profile())->addMapFile(path, &layer);
    // A page that is already complete has run its script without this layer, so it is told
    // directly. One loaded later finds the layer in the script from "/maps". Compact JSON serves
    // as the JavaScript argument as it stands.
    if (error.isEmpty() && readyState_ == Complete)
        page()->runJavaScript(
            QStringLiteral("GMap2.addMapFile(") +
            QString::fromUtf8(QJsonDocument(layer).toJson(QJsonDocument::Compact)) +
            QStringLiteral(");"));
    return error;
}

QStringList TWebBrowser::takeMapFileErrors() {
    return MapSchemeHandler::of(page()->profile())->takeOpenErrors();
}

void TWebBrowser::installExternal() {
    channel_->registerObject(QStringLiteral("external"), external_);
    channel_->registerObject(QStringLiteral("pageLoad"), pageLoad_);
    page()->setWebChannel(channel_, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("external"));
    // Runs before the page's own scripts, and in the main world, where they can see what it
    // defines. It is inserted from the constructor, ahead of the first load.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(fileText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QLatin1Char('\n') + fileText(QStringLiteral(":/web/externalshim.js")));
    page()->scripts().insert(script);
}

int TWebBrowser::readyState() const {
    return readyState_;
}

void TWebBrowser::navigate(const QString& filePath) {
    // The page counts as loading from here on, so that a wait that follows
    // never mistakes the previous document for the new one.
    readyState_ = Loading;
    // Without this, evaluate() would go on throwing after a reload that followed the end of a
    // render process.
    renderProcessEnded_ = false;
    load(QUrl::fromLocalFile(filePath));
}

void TWebBrowser::runScriptCommand(const QString& command) {
    // A failure therefore arrives as a ScriptCommandError with index 0.
    runScriptCommands({command});
}

void TWebBrowser::runScriptCommands(const QStringList& commands) {
    const QVariant answer = evaluate(batchScript(commands));
    // If the second of three commands fails, the answer is [1, message]: the first keeps its
    // effect and the third has not run.
    if (answer.typeId() == QMetaType::QVariantList) {
        const QVariantList failure = answer.toList();
        throw ScriptCommandError(failure.value(1).toString(), failure.value(0).toInt());
    }
    // Success is exactly an empty string. Anything else, such as the invalid value of a script
    // that gave no result, is an error.
    if (answer.typeId() != QMetaType::QString || !answer.toString().isEmpty())
        throw Error(QStringLiteral("The map page did not answer the script command."));
}

void TWebBrowser::sendScriptCommand(const QString& command) {
    // Nothing waits for the answer: a command that fails in the page is not reported, and one sent
    // before the page is complete is dropped.
    if (readyState_ == Complete && !renderProcessEnded_)
        page()->runJavaScript(batchScript({command}), QWebEngineScript::MainWorld);
}

bool TWebBrowser::sendReplayFrame(const QString& frame) {
    if (readyState_ != Complete || renderProcessEnded_)
        return false;
    // The web channel carries this signal to the page. True means only that the frame was sent;
    // its outcome comes later as replayFrameAnswered.
    emit external_->replayFrameSent(frame);
    return true;
}

QByteArray TWebBrowser::drawnShapesJson() {
    const QVariant answer = evaluate(ScriptCommands::drawnShapes());
    if (answer.typeId() != QMetaType::QString)
        throw Error(QStringLiteral("The map page did not say which shapes are drawn."));
    return answer.toString().toUtf8();
}

void TWebBrowser::waitForLoad() {
    // Nothing has been asked to load, so waiting could not end well; throws at once.
    if (readyState_ == Uninitialized)
        throw Error(notLoaded());
    // Also returns when the render process has ended; the caller must check for that.
    if (readyState_ == Complete || renderProcessEnded_)
        return;
    // The map object exists once the load has finished; input is still
    // served meanwhile. A busy machine may take many seconds over a load, so
    // it is waited for as long as it moves; one that stands still is
    // reported, not waited for.
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(loadStallMs);
    connect(&stall, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Every sign of progress restarts the timer, so loadStallMs limits the time between two signs,
    // not the whole load.
    connect(this, &QWebEngineView::loadProgress, &stall, qOverload<>(&QTimer::start));
    connect(pageLoad_, &PageLoadReporter::parsed, &stall, qOverload<>(&QTimer::start));
    connect(this, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    connect(page(), &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    stall.start();
    loop.exec();
    // Reached when the stall timer ended the loop.
    if (readyState_ != Complete && !renderProcessEnded_)
        throw Error(notLoaded());
}

QString TWebBrowser::notLoaded() {
    return QStringLiteral("The map is not loaded yet.");
}

QVariant TWebBrowser::evaluate(const QString& script) {
    waitForLoad();
    const QString processEnded =
        QStringLiteral("The map page has stopped working; reload the map to go on.");
    if (renderProcessEnded_)
        throw Error(processEnded);

    // The answer may come after this call has given up waiting, so it goes
    // into shared state rather than into this stack frame.
    struct Answer {
        bool arrived = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    // Becomes null when this call returns and its loop is destroyed, so a late answer does not
    // touch it.
    QPointer<QEventLoop> waiting(&loop);
    page()->runJavaScript(script, QWebEngineScript::MainWorld,
                          [answer, waiting](const QVariant& value) {
                              answer->arrived = true;
                              answer->value = value;
                              if (waiting)
                                  waiting->quit();
                          });
    // An answer already here must skip the loop: a quit() before exec() has no effect, and the
    // loop would then run until the timeout.
    if (!answer->arrived) {
        // With the loop as context, the timer's call is dropped when the loop is destroyed first.
        QTimer::singleShot(scriptTimeoutMs, &loop, &QEventLoop::quit);
        connect(page(), &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
        // A document that goes away never answers: no use waiting for it.
        connect(this, &QWebEngineView::loadStarted, &loop, &QEventLoop::quit);
        // User input is held back until the answer is in, so a click cannot start another command
        // in the middle of this one.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The order of the checks picks the message: a dead process first, even if an answer came,
    // then a document replaced meanwhile, whose loadStarted has set the state to Loading, and last
    // a plain timeout.
    if (renderProcessEnded_)
        throw Error(processEnded);
    if (!answer->arrived && readyState_ != Complete)
        throw Error(notLoaded());
    if (!answer->arrived)
        throw Error(QStringLiteral("The map page did not answer within %1 seconds.")
                        .arg(scriptTimeoutMs / 1000));
    return answer->value;
}

TApplicationWrapper* TWebBrowser::external() const {
    return external_;
}

bool TWebBrowser::renderProcessEnded() const {
    return renderProcessEnded_;
}
