/*
 * Turns a settings link into a connection request, or into nothing when scheme, host or path
 * doesn't match. The query then sets the two permissions and the requester's name, which passes
 * through sanitizedRequester() before it is stored. Each accepted link gets a fresh id, so opening
 * the same link twice gives two different requests.
 */
#include "ParleyConnectionRequest.h"

#include <QUrlQuery>
#include <set>

#include "integrations/ParleyText.h"

namespace wharfside {

namespace {

constexpr int kMaximumRequesterLength = 64;

// Spaces and tabs only, as the scopes list is trimmed.
QString trimmedOfBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.mid(start, end - start);
}

// The value of the first query item of this name (compared lower-cased); none without a value.
std::optional<QString> firstItem(const QList<QPair<QString, QString>>& items, const QString& name) {
    // Only the key is lower-cased, so callers must pass `name` in lower case. The first match
    // decides, even when it has no value and a later one does.
    for (const auto& [key, value] : items) {
        if (key.toLower() != name) continue;
        if (value.isNull()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ParleyConnectionRequest> ParleyConnectionRequest::fromURL(const QUrl& url, Date now) {
    if (url.scheme().isEmpty() || url.scheme().toLower() != "wharfside") return std::nullopt;
    if (!url.isValid()) return std::nullopt;
    if (url.host().isEmpty() || url.host().toLower() != "settings") return std::nullopt;
    QString path = url.path(QUrl::FullyDecoded);
    while (path.startsWith('/')) path.remove(0, 1);
    while (path.endsWith('/')) path.chop(1);
    if (path.toLower() != "parley") return std::nullopt;

    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    ParleyConnectionRequest request;
    request.allowControl = request.allowObserve = true;
    if (const auto scopes = firstItem(items, "scopes"); scopes && !trimmedOfBlanks(*scopes).isEmpty()) {
        std::set<QString> names;
        // Unknown names are ignored: "Control, foo" allows control and not observe. A list of ","
        // alone isn't blank but yields no names, so it allows neither.
        for (const auto& piece : scopes->split(',', Qt::SkipEmptyParts)) {
            const QString name = trimmedOfBlanks(piece).toLower();
            if (!name.isEmpty()) names.insert(name);
        }
        request.allowControl = names.contains("control");
        request.allowObserve = names.contains("observe");
    }
    if (const auto requester = firstItem(items, "requestedby"))
        request.requestedBy = sanitizedRequester(requester->toStdString());
    request.id = Uuid::generate();
    request.receivedAt = now;
    return request;
}

std::optional<std::string> sanitizedRequester(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    QString kept = withoutControlAndFormatCharacters(QString::fromStdString(*name)).trimmed();
    // Trimmed again after the cut, because the 64th character may be a space.
    if (userCharacterCount(kept) > kMaximumRequesterLength)
        kept = firstUserCharacters(kept, kMaximumRequesterLength).trimmed();
    if (kept.isEmpty()) return std::nullopt;
    return kept.toStdString();
}

}  // namespace wharfside
