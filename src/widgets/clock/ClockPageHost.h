#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariant>
#include <functional>
#include <optional>
#include <string>

class QJsonValue;
class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;

namespace wharfside {

// The clock pages' WebEngine profile: in memory only, shared by every clock of the process, with
// the script that gives each page `postClockMessage`. Made on first use. Main thread.
QWebEngineProfile& clockWebEngineProfile();

// Receives what a clock page posts; the page reaches it through the web channel.
class ClockMessageBridge final : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    std::function<void(const QString& name, const QJsonValue& body)> onMessage;

    Q_INVOKABLE void post(const QString& name, const QJsonValue& body);
};

// Runs one clock page: loads it once, hands later scripts to it (only the newest while it loads),
// turns its click messages into `onTap` on a later turn of the event loop, reloads it when its
// renderer ends (at most three times in a row) and stops it for good on `tearDown`. Main thread.
class ClockPageHost final : public QObject {
    Q_OBJECT

  public:
    static constexpr int kMaximumReloads = 3;

    ClockPageHost(QWebEnginePage& page, std::function<void()> onTap, QObject* parent = nullptr);
    // On a page of its own in the clocks' profile.
    explicit ClockPageHost(std::function<void()> onTap, QObject* parent = nullptr);
    ~ClockPageHost() override;

    void load(const std::string& html);
    void runOrQueueScript(const std::string& script);
    // Stops the page's timer and loading and lets go of the page's messages; runs nothing after.
    void tearDown();

    // Runs a script in the page as it is now, whatever the host's state; `done` gets its value.
    void evaluate(const QString& script, std::function<void(const QVariant&)> done);
    // The process that renders the page; 0 while none does.
    qint64 rendererPid() const;

    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    bool hasFinishedInitialLoad() const { return hasFinishedInitialLoad_; }
    bool isDismantled() const { return isDismantled_; }
    // Reloads since the renderer last lived a while.
    int reloadsInARow() const { return reloadsInARow_; }
    // The last size the page reported, CSS pixels.
    std::optional<QSizeF> reportedSize() const { return reportedSize_; }

  signals:
    // After a renderer ended and the page was given up.
    void gaveUp();

  private:
    void loadFinished(bool ok);
    void rendererTerminated();
    void handleMessage(const QString& name, const QJsonValue& body);
    void handleClockAction(const QString& action);

    QPointer<QWebEnginePage> page_;
    QWebChannel* channel_;
    ClockMessageBridge* bridge_;
    std::function<void()> onTap_;
    std::optional<std::string> pendingUpdateScript_;
    bool hasFinishedInitialLoad_ = false;
    bool isDismantled_ = false;
    int reloadsInARow_ = 0;
    QElapsedTimer livedSince_;
    std::optional<QSizeF> reportedSize_;
};

}  // namespace wharfside
