#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "dock/views/BadgeValue.h"
#include "platform/Date.h"

namespace wharfside {

namespace platform {
class ApplicationBadges;
}  // namespace platform

using BadgeMap = std::map<std::string, BadgeValue>;

// A source of the badges applications show, by bundle identifier (the desktop file ID without
// ".desktop"). Called on the badge observer's worker only; a read may block.
class BadgeReading {
  public:
    virtual ~BadgeReading() = default;
    virtual std::optional<BadgeValue> badge(const std::string& bundleID) = 0;
    // Every badge it sees at once; empty for a reader that cannot read in bulk.
    virtual BadgeMap allBadges() = 0;
};

// The counts applications put on their launcher entries over the session bus: the primary source.
class LauncherEntryBadgeReader final : public BadgeReading {
  public:
    // None: no badges at all (no session bus).
    explicit LauncherEntryBadgeReader(const platform::ApplicationBadges* source) : source_(source) {}
    std::optional<BadgeValue> badge(const std::string& bundleID) override;
    BadgeMap allBadges() override;

  private:
    const platform::ApplicationBadges* source_;
};

// Asks the launch services' tool for one application's status label, by the application's name,
// and keeps each answer for a while: a badge for 3 s, no badge for 30 s. This desktop has no such
// tool, so the default provider answers nothing; a provider that does returns the tool's output.
class LSAppInfoBadgeReader final : public BadgeReading {
  public:
    using AppNameResolver = std::function<std::optional<std::string>(const std::string& bundleID)>;
    using StatusLabelProvider = std::function<std::string(const std::string& appName)>;

    struct CacheEntry {
        std::optional<BadgeValue> value;  // none records a miss
        Date expiresAt;
    };

    // Absent functions take the defaults below.
    explicit LSAppInfoBadgeReader(std::function<Date()> now, AppNameResolver appNameResolver = {},
                                  StatusLabelProvider statusLabelProvider = {}, double successCacheTTL = 3.0,
                                  double missCacheTTL = 30.0);

    std::optional<BadgeValue> badge(const std::string& bundleID) override;
    BadgeMap allBadges() override { return {}; }

    // The file name without its extension of the installed application's entry; none without one.
    static std::optional<std::string> defaultAppName(const std::string& bundleID);
    // The status label of the tool's output ("StatusLabel"={ "label"="…" }), parsed; none without one.
    static std::optional<BadgeValue> badgeFromOutput(const std::string& output);
    // Nothing to run on this desktop: always the empty output.
    static std::string noStatusLabel(const std::string&) { return {}; }

  private:
    std::optional<CacheEntry> cachedEntry(const std::string& bundleID, Date now);
    void store(const std::optional<BadgeValue>& value, const std::string& bundleID, Date now);

    std::function<Date()> now_;
    AppNameResolver appNameResolver_;
    StatusLabelProvider statusLabelProvider_;
    double successCacheTTL_;
    double missCacheTTL_;
    std::mutex cacheLock_;
    std::map<std::string, CacheEntry> cache_;
};

// Where pending system updates would be listed for the user. This desktop keeps no such list.
class PendingUpdatesSource {
  public:
    virtual ~PendingUpdatesSource() = default;
    // The recommended updates; none when the list cannot be read.
    virtual std::optional<std::size_t> recommendedUpdateCount() const = 0;
};

class NoPendingUpdates final : public PendingUpdatesSource {
  public:
    std::optional<std::size_t> recommendedUpdateCount() const override { return std::nullopt; }
};

// The system settings' badge: a dot while updates are pending, whatever their number.
class SystemAppBadgeReader final : public BadgeReading {
  public:
    static constexpr const char* kSystemSettingsBundleID = "com.apple.systempreferences";

    explicit SystemAppBadgeReader(std::shared_ptr<const PendingUpdatesSource> updates)
        : updates_(std::move(updates)) {}
    std::optional<BadgeValue> badge(const std::string& bundleID) override;
    BadgeMap allBadges() override;
    std::optional<BadgeValue> pendingUpdatesBadge() const;

  private:
    std::shared_ptr<const PendingUpdatesSource> updates_;
};

// The primary source first (its bulk read kept for a second, so the single reads of one poll that
// follow it do not ask it again), then the fallback, then the system settings' reader.
class CombinedBadgeReader final : public BadgeReading {
  public:
    struct PrimaryBatchCache {
        BadgeMap badges;
        Date expiresAt;
    };

    CombinedBadgeReader(std::unique_ptr<BadgeReading> primaryReader, std::unique_ptr<BadgeReading> fallbackReader,
                        std::unique_ptr<BadgeReading> systemReader, std::function<Date()> now,
                        double primaryBatchCacheTTL = 1.0);

    std::optional<BadgeValue> badge(const std::string& bundleID) override;
    BadgeMap allBadges() override;

  private:
    std::optional<BadgeMap> validPrimaryBatch(Date now);

    std::unique_ptr<BadgeReading> primaryReader_;
    std::unique_ptr<BadgeReading> fallbackReader_;
    std::unique_ptr<BadgeReading> systemReader_;
    double primaryBatchCacheTTL_;
    std::function<Date()> now_;
    std::mutex cacheLock_;
    std::optional<PrimaryBatchCache> primaryBatchCache_;
};

// The combined reader of this desktop: launcher entries, the (silent) launch-services reader, no
// pending updates; on the system clock.
std::unique_ptr<BadgeReading> makeDefaultBadgeReader(const platform::ApplicationBadges* launcherEntries);

}  // namespace wharfside
