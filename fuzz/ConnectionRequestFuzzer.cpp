// Feeds arbitrary text to the reader of the companion's settings link, as a link the program is
// asked to open would reach it. Nothing may crash; a link that reads is the settings link, and the
// requester it names is cleaned: no control or format characters, trimmed, at most 64 characters.

#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "integrations/ParleyConnectionRequest.h"
#include "integrations/ParleyText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wharfside;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QUrl url(text);
    const auto request = ParleyConnectionRequest::fromURL(url, Date{1});
    if (!request) return 0;
    if (url.scheme().toLower() != "wharfside" || url.host().toLower() != "settings") std::abort();
    if (request->receivedAt.secondsSinceReferenceDate != 1) std::abort();
    if (!request->requestedBy) return 0;
    const QString name = QString::fromStdString(*request->requestedBy);
    if (name.isEmpty() || name != name.trimmed() || userCharacterCount(name) > 64) std::abort();
    if (withoutControlAndFormatCharacters(name) != name) std::abort();
    // The clean-up is stable: cleaning a clean name changes nothing.
    if (sanitizedRequester(*request->requestedBy) != request->requestedBy) std::abort();
    return 0;
}
