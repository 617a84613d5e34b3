/*
 * Finds the badge of an application by asking three sources in turn: launcher entry counts, a
 * cached status label lookup, and a pending updates check for one fixed ID. A bulk read leaves the
 * primary source's map in a short-lived cache, and single reads that follow take their answer from
 * it or go straight on to the fallback. The bulk read does not ask the fallback, so a badge that
 * only the fallback knows comes from single reads alone. Each cache has its own lock, which is not
 * held while a source is asked.
 */
#include "dock/badges/BadgeReaders.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <filesystem>

#include "model/PerformanceDiagnostics.h"
#include "platform/ApplicationBadges.h"
#include "platform/Clock.h"

namespace wharfside {

// MARK: launcher entries

std::optional<BadgeValue> LauncherEntryBadgeReader::badge(const std::string& bundleID) {
    if (!source_) return std::nullopt;
    // Held in a local so that the iterator below stays valid until the badge is made.
    const auto counts = source_->counts();
    if (const auto found = counts.find(bundleID); found != counts.end()) return BadgeValue::ofCount(found->second);
    return std::nullopt;
}

BadgeMap LauncherEntryBadgeReader::allBadges() {
    BadgeMap badges;
    if (!source_) return badges;
    for (const auto& [id, count] : source_->counts()) badges.emplace(id, BadgeValue::ofCount(count));
    return badges;
}

// MARK: launch services

LSAppInfoBadgeReader::LSAppInfoBadgeReader(std::function<Date()> now, AppNameResolver appNameResolver,
                                           StatusLabelProvider statusLabelProvider, double successCacheTTL,
                                           double missCacheTTL)
    : now_(std::move(now)),
      appNameResolver_(appNameResolver ? std::move(appNameResolver)
                                       : &defaultAppName),
      statusLabelProvider_(statusLabelProvider ? std::move(statusLabelProvider) : &noStatusLabel),
      successCacheTTL_(successCacheTTL),
      missCacheTTL_(missCacheTTL) {}

std::optional<std::string> LSAppInfoBadgeReader::defaultAppName(const std::string& bundleID) {
    // The ID becomes part of a file name below; a slash in it would lead into another folder.
    if (bundleID.empty() || bundleID.find('/') != std::string::npos) return std::nullopt;
    // The desktop's own lookup of entries is for the main thread; this one reads the folders.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const std::filesystem::path entry =
            std::filesystem::path(folder.toStdString()) / (bundleID + ".desktop");
        // With an error code the check does not throw: a folder that cannot be read counts as one
        // without the entry, and the search goes on.
        std::error_code error;
        // Only the last extension goes: "org.example.App.desktop" gives "org.example.App".
        if (std::filesystem::is_regular_file(entry, error)) return entry.stem().string();
    }
    return std::nullopt;
}

std::optional<BadgeValue> LSAppInfoBadgeReader::badgeFromOutput(const std::string& output) {
    if (output.empty()) return std::nullopt;
    // Built once and kept for later calls. The label needs at least one character, so "label"=""
    // counts as no badge, while "label"="5" captures 5.
    static const QRegularExpression expression(R"re("StatusLabel"=\{\s*"label"="([^"]+)"\s*\})re");
    if (!expression.isValid()) return std::nullopt;
    const auto match = expression.match(QString::fromStdString(output));
    if (!match.hasMatch() || match.capturedStart(1) < 0) return std::nullopt;
    return BadgeValue::parse(match.captured(1).toStdString());
}

// Two levels of none: no entry at all means the source must be asked, while an entry whose value
// is none is a remembered miss and is itself the answer.
std::optional<LSAppInfoBadgeReader::CacheEntry> LSAppInfoBadgeReader::cachedEntry(const std::string& bundleID,
                                                                                  Date now) {
    std::lock_guard guard(cacheLock_);
    const auto found = cache_.find(bundleID);
    if (found == cache_.end()) return std::nullopt;
    // An entry ends exactly at its expiry: stored at 10 s for 3 s, it still serves at 12.9 s and
    // is erased at 13 s.
    if (found->second.expiresAt > now) return found->second;
    cache_.erase(found);
    return std::nullopt;
}

void LSAppInfoBadgeReader::store(const std::optional<BadgeValue>& value, const std::string& bundleID, Date now) {
    const double ttl = value ? successCacheTTL_ : missCacheTTL_;
    // A lifetime of zero or less turns caching off for that kind of answer; written this way, NaN
    // does too.
    if (!(ttl > 0)) return;
    std::lock_guard guard(cacheLock_);
    cache_[bundleID] = CacheEntry{value, now.addingSeconds(ttl)};
}

// The lock is free while the resolver and provider run, so a slow lookup does not block the cache;
// two overlapping calls for one ID could both ask, and the later store wins.
std::optional<BadgeValue> LSAppInfoBadgeReader::badge(const std::string& bundleID) {
    const Date now = now_();
    if (const auto entry = cachedEntry(bundleID, now)) {
        PerformanceDiagnostics::logLSAppInfoFallback(entry->value.has_value());
        return entry->value;
    }
    const auto name = appNameResolver_(bundleID);
    if (!name) {
        // An unresolved name is kept as a miss too, which spares the folder search until it
        // expires.
        store(std::nullopt, bundleID, now);
        return std::nullopt;
    }
    const bool timed = PerformanceDiagnostics::isEnabled();
    const Date start = timed ? now_() : Date{};
    const auto value = badgeFromOutput(statusLabelProvider_(*name));
    // The lifetime counts from the start of the lookup: if the provider takes 1 s, a badge kept
    // for 3 s serves for 2 s more.
    store(value, bundleID, now);
    PerformanceDiagnostics::logLSAppInfoSpawn(value.has_value());
    if (timed)
        PerformanceDiagnostics::recordLSAppInfoSpawnDuration(
            value.has_value(), now_().secondsSinceReferenceDate - start.secondsSinceReferenceDate);
    return value;
}

// MARK: system settings

std::optional<BadgeValue> SystemAppBadgeReader::pendingUpdatesBadge() const {
    if (!updates_) return std::nullopt;
    const auto count = updates_->recommendedUpdateCount();
    // An unreadable list and an empty one both give no dot.
    if (!count || *count == 0) return std::nullopt;
    return BadgeValue::dot();
}

std::optional<BadgeValue> SystemAppBadgeReader::badge(const std::string& bundleID) {
    if (bundleID != kSystemSettingsBundleID) return std::nullopt;
    return pendingUpdatesBadge();
}

BadgeMap SystemAppBadgeReader::allBadges() {
    BadgeMap badges;
    if (auto value = pendingUpdatesBadge()) badges.emplace(kSystemSettingsBundleID, std::move(*value));
    return badges;
}

// MARK: combined

CombinedBadgeReader::CombinedBadgeReader(std::unique_ptr<BadgeReading> primaryReader,
                                         std::unique_ptr<BadgeReading> fallbackReader,
                                         std::unique_ptr<BadgeReading> systemReader, std::function<Date()> now,
                                         double primaryBatchCacheTTL)
    : primaryReader_(std::move(primaryReader)),
      fallbackReader_(std::move(fallbackReader)),
      systemReader_(std::move(systemReader)),
      primaryBatchCacheTTL_(primaryBatchCacheTTL),
      now_(std::move(now)) {}

// Hands out a copy, so the caller can search it after the lock is released, even if another bulk
// read replaces the cache.
std::optional<BadgeMap> CombinedBadgeReader::validPrimaryBatch(Date now) {
    std::lock_guard guard(cacheLock_);
    if (!primaryBatchCache_) return std::nullopt;
    if (primaryBatchCache_->expiresAt > now) return primaryBatchCache_->badges;
    primaryBatchCache_.reset();
    return std::nullopt;
}

std::optional<BadgeValue> CombinedBadgeReader::badge(const std::string& bundleID) {
    // With a valid batch of {a: 3}, a read of "a" returns 3, and a read of "b" skips the primary
    // reader and goes on to the fallback.
    if (const auto batch = validPrimaryBatch(now_())) {
        if (const auto found = batch->find(bundleID); found != batch->end()) return found->second;
        // The batch just taken holds everything the primary reader sees.
        PerformanceDiagnostics::logBatchCacheSkip(bundleID);
    } else if (auto value = primaryReader_->badge(bundleID)) {
        return value;
    }
    if (auto value = fallbackReader_->badge(bundleID)) return value;
    return systemReader_->badge(bundleID);
}

BadgeMap CombinedBadgeReader::allBadges() {
    BadgeMap batch = primaryReader_->allBadges();
    {
        std::lock_guard guard(cacheLock_);
        // Stored before the system badges are merged in, so the cache holds primary entries only
        // and single reads still ask the system reader afresh. The lifetime starts after the read
        // has finished.
        primaryBatchCache_ = PrimaryBatchCache{batch, now_().addingSeconds(primaryBatchCacheTTL_)};
    }
    // The primary reader's entries win.
    for (auto& [id, value] : systemReader_->allBadges()) batch.emplace(id, std::move(value));
    return batch;
}

// The launcher entries are not owned and must outlive the reader; null is accepted and gives no
// counts.
std::unique_ptr<BadgeReading> makeDefaultBadgeReader(const platform::ApplicationBadges* launcherEntries) {
    const auto now = [] { return platform::Clock::system().now(); };
    return std::make_unique<CombinedBadgeReader>(
        std::make_unique<LauncherEntryBadgeReader>(launcherEntries),
        std::make_unique<LSAppInfoBadgeReader>(now),
        std::make_unique<SystemAppBadgeReader>(std::make_shared<NoPendingUpdates>()), now);
}

}  // namespace wharfside
