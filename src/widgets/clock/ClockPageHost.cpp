/*
 * Drives one clock page inside Qt WebEngine and carries traffic both ways. Outward go the HTML and
 * the restyling scripts, a script being held back until the current load has finished. Inward, a
 * posted message passes from the injected script through the web channel and the bridge to the
 * host, which checks its shape before acting on it. The load, script and renderer-failure paths
 * share the load state, and one dismantled flag closes them all.
 */
#include "widgets/clock/ClockPageHost.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QSizeF>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace wharfside {

namespace {

// A renderer that lived this long before it ended counts as a fresh start.
constexpr qint64 kSteadyRendererMs = 60'000;

// Gives the page `postClockMessage` over the web channel; what is posted before the channel is
// ready waits for it.
constexpr const char* kMessagesScript = R"(
(function () {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel !== 'function') return;
    var waiting = [];
    var bridge = null;
    window.postClockMessage = function (name, body) {
        if (bridge) bridge.post(name, body); else waiting.push([name, body]);
    };
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.clockBridge;
        waiting.forEach(function (message) { bridge.post(message[0], message[1]); });
        waiting = [];
    });
})();
)";

QWebEngineScript pageScript(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    // Runs before the page's own scripts, so they find `postClockMessage` already defined.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's scripts share this world; in an isolated one they would not see what the injected
    // script sets on `window`.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace

// The application object owns the profile, so it must exist before the first call. The sandbox
// variable is set before the profile is made because the engine reads it when it starts.
QWebEngineProfile& clockWebEngineProfile() {
    static QWebEngineProfile* profile = [] {
        // The browser engine refuses to start its sandbox as root; a user's session never is root.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // No storage name: nothing of the pages is written to disk.
        auto* made = new QWebEngineProfile(QCoreApplication::instance());
        made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QFile channelScript(":/qtwebchannel/qwebchannel.js");
        if (channelScript.open(QIODevice::ReadOnly))
            made->scripts()->insert(pageScript("qwebchannel", QString::fromUtf8(channelScript.readAll())));
        // Goes in after the channel library: this script returns at once when `QWebChannel` is
        // undefined, and the page then has no `postClockMessage`.
        made->scripts()->insert(pageScript("clockMessages", QString::fromUtf8(kMessagesScript)));
        return made;
    }();
    return *profile;
}

void ClockMessageBridge::post(const QString& name, const QJsonValue& body) {
    if (onMessage) onMessage(name, body);
}

ClockPageHost::ClockPageHost(QWebEnginePage& page, std::function<void()> onTap, QObject* parent)
    : QObject(parent),
      page_(&page),
      channel_(new QWebChannel(this)),
      bridge_(new ClockMessageBridge(this)),
      onTap_(std::move(onTap)) {
    bridge_->onMessage = [this](const QString& name, const QJsonValue& body) { handleMessage(name, body); };
    // The name must match `channel.objects.clockBridge` in the injected script.
    channel_->registerObject(QStringLiteral("clockBridge"), bridge_);
    page.setWebChannel(channel_);
    connect(&page, &QWebEnginePage::loadFinished, this, &ClockPageHost::loadFinished);
    connect(&page, &QWebEnginePage::renderProcessTerminated, this, &ClockPageHost::rendererTerminated);
}

ClockPageHost::ClockPageHost(std::function<void()> onTap, QObject* parent)
    : ClockPageHost(*new QWebEnginePage(&clockWebEngineProfile()), std::move(onTap), parent) {
    // The page is made before this object's base exists, so it can only be adopted here, in the
    // body.
    page_->setParent(this);
}

// `done` is not called when the page is already gone.
void ClockPageHost::evaluate(const QString& script, std::function<void(const QVariant&)> done) {
    if (!page_) return;
    page_->runJavaScript(script, [done = std::move(done)](const QVariant& value) {
        if (done) done(value);
    });
}

qint64 ClockPageHost::rendererPid() const {
    return page_ ? page_->renderProcessPid() : 0;
}

// Runs while the members are still alive; the QObject base deletes the channel, the bridge and an
// adopted page afterwards.
ClockPageHost::~ClockPageHost() {
    tearDown();
}

void ClockPageHost::load(const std::string& html) {
    if (isDismantled_ || !page_) return;
    hasFinishedInitialLoad_ = false;
    // No base address: the page reaches nothing but itself.
    page_->setHtml(QString::fromStdString(html), QUrl());
}

void ClockPageHost::runOrQueueScript(const std::string& script) {
    if (isDismantled_ || !page_) return;
    if (!hasFinishedInitialLoad_) {
        // A later script replaces a waiting one: if A and then B arrive during a load, only B
        // runs, so B must not build on A.
        pendingUpdateScript_ = script;
        return;
    }
    page_->runJavaScript(QString::fromStdString(script));
}

void ClockPageHost::loadFinished(bool) {
    if (isDismantled_) return;
    hasFinishedInitialLoad_ = true;
    livedSince_.start();
    // The exchange empties the slot first, so a later reload does not run the same script again.
    if (auto script = std::exchange(pendingUpdateScript_, std::nullopt); script && page_)
        page_->runJavaScript(QString::fromStdString(*script));
}

// Renderers that end early are reloaded three times, the count going 1, 2, 3, and the fourth end
// emits `gaveUp`. If one has lasted 60 seconds since its load finished, the count drops to 0 and
// this reload becomes the first again.
void ClockPageHost::rendererTerminated() {
    if (isDismantled_ || !page_) return;
    hasFinishedInitialLoad_ = false;
    if (livedSince_.isValid() && livedSince_.elapsed() >= kSteadyRendererMs) reloadsInARow_ = 0;
    // Without this, a renderer that ends before its load finishes would be credited with its
    // predecessor's time.
    livedSince_.invalidate();
    // A page that takes its renderer down each time would be reloaded for ever.
    if (reloadsInARow_ >= kMaximumReloads) {
        emit gaveUp();
        return;
    }
    ++reloadsInARow_;
    page_->triggerAction(QWebEnginePage::Reload);
}

void ClockPageHost::handleMessage(const QString& name, const QJsonValue& body) {
    if (isDismantled_ || !body.isObject()) return;
    const QJsonObject object = body.toObject();
    if (name == QLatin1String("clockAction")) {
        const QJsonValue action = object.value(QLatin1String("action"));
        if (!action.isString()) return;
        // Acted on after the message's own turn of the event loop.
        QMetaObject::invokeMethod(
            this, [this, text = action.toString()] { handleClockAction(text); }, Qt::QueuedConnection);
    } else if (name == QLatin1String("clockSize")) {
        const QJsonValue width = object.value(QLatin1String("width")),
                         height = object.value(QLatin1String("height"));
        // The dock sizes the clock itself; the page's own measure is only kept.
        if (width.isDouble() && height.isDouble())
            reportedSize_ = QSizeF(width.toDouble(), height.toDouble());
    }
}

void ClockPageHost::handleClockAction(const QString& action) {
    // Checked again here because `tearDown` can run between the queuing of a tap and its delivery.
    if (isDismantled_ || action != QLatin1String("tap")) return;
    if (onTap_) onTap_();
}

void ClockPageHost::tearDown() {
    if (isDismantled_) return;
    // Set before anything is stopped, so a signal or message set off by the steps below finds the
    // handlers closed.
    isDismantled_ = true;
    pendingUpdateScript_.reset();
    if (!page_) return;
    page_->triggerAction(QWebEnginePage::Stop);
    disconnect(page_, nullptr, this, nullptr);
    page_->runJavaScript(QStringLiteral("if (typeof cleanup === 'function') { cleanup(); }"));
    channel_->deregisterObject(bridge_);
    page_->setWebChannel(nullptr);
    // The callback captures this host; once it is cleared, `post` drops whatever still arrives.
    bridge_->onMessage = nullptr;
    onTap_ = nullptr;
}

}  // namespace wharfside
