/*
 * Turns sign-in values, errors and times into short text for a diagnostics log. The functions keep
 * no state and write nothing themselves; a caller joins the returned strings into its line. A
 * callback's code goes through logDigest, while absent fields get a placeholder word, so a line
 * keeps the same fields in the same order. debugDescription finds an error's concrete type at run
 * time and builds its text from the name table and from payload.
 */
#include "AuthDebugLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QUrlQuery>
#include <cstdio>

#include "platform/NumberText.h"
#include "services/kit/BrindleError.h"
#include "services/kit/HTTPTransport.h"

namespace wharfside {

namespace {

// Indexed by the numeric value of a BrindleError's kind, so the order must follow the enumerators.
// A kind inserted in the middle of the enum without its name here would shift every name after it.
constexpr const char* kKindNames[] = {"missingAppKey",
                                      "invalidAppKey",
                                      "unauthenticated",
                                      "authExchangeInvalid",
                                      "emailUnverified",
                                      "invalidCredentials",
                                      "invalidPasskey",
                                      "verificationCodeInvalid",
                                      "verificationCodeExpired",
                                      "verificationCodeAttemptsExceeded",
                                      "rateLimited",
                                      "storageQuotaExceeded",
                                      "storageAppMismatch",
                                      "storageUploadForbidden",
                                      "storageUploadNotPending",
                                      "storageUploadExpired",
                                      "storageObjectMissing",
                                      "storageUploadVerificationFailed",
                                      "storageFileNotClean",
                                      "validationFailed",
                                      "server",
                                      "invalidResponse",
                                      "decodingFailed",
                                      "network",
                                      "authFlowFailed",
                                      "invalidCallbackURL"};

// Chosen by the alternative the variant holds, not by the error's kind. An alternative not tested
// here gives empty text, which leaves the bare case name in the log.
std::string payload(const kit::BrindleError::Values& values) {
    using E = kit::BrindleError;
    if (const auto* v = std::get_if<E::InvalidResponse>(&values)) return "(statusCode: " + std::to_string(v->statusCode) + ")";
    if (const auto* v = std::get_if<E::Server>(&values)) return "(code: \"" + v->code + "\", message: \"" + v->message + "\")";
    if (const auto* v = std::get_if<E::Text>(&values)) return "(\"" + v->text.value_or("nil") + "\")";
    if (const auto* v = std::get_if<E::RateLimited>(&values))
        return "(retryAfter: " + (v->retryAfter ? numberText(*v->retryAfter, 6) : std::string("nil")) + ")";
    // Only the count is printed, so two failing fields give "(2 fields)" and their contents stay
    // out of the log.
    if (const auto* v = std::get_if<E::ValidationFailed>(&values)) return "(" + std::to_string(v->errors.size()) + " fields)";
    return "";
}

}  // namespace

std::string logDigest(const std::optional<std::string>& text) {
    // Empty text counts as missing; hashed, it would give a digest that looks like that of a real
    // value.
    if (!text || text->empty()) return "missing";
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(*text), QCryptographicHash::Sha256);
    return digest.left(6).toHex().toStdString();
}

std::string parseAuthCallback(const QUrl& url) {
    const QUrlQuery query(url);
    // The first item with the name decides, even when it is empty: "code=&code=x" gives no value,
    // and the second item is not looked at.
    const auto first = [&](const QString& name) -> std::optional<std::string> {
        // Decoded before comparing and hashing, so "a%2Bb" in the link has the digest of "a+b".
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            if (key == name) return value.isEmpty() ? std::nullopt : std::optional(value.toStdString());
        return std::nullopt;
    };
    return "status=" + first("status").value_or("unknown") + " flow_id=" + first("flow_id").value_or("missing") +
           " code_hash=" + logDigest(first("code"));
}

std::string accountLogSummary(const kit::AccountProfile& account) {
    const kit::AccountServiceState* storage =
        account.services && account.services->storage ? &*account.services->storage : nullptr;
    // Both pointers point into the account passed in and serve only while the line is built.
    // Without storage there is no plan either, so all three storage fields then read "missing".
    const kit::AccountServicePlan* plan = storage && storage->plan ? &*storage->plan : nullptr;
    return "userID=" + account.id + " email=" + account.email + " sdk_services_field=" +
           (account.services ? "present" : "missing") + " storage_status=" + (storage ? storage->status : "missing") +
           " storage_plan_key=" + (plan ? plan->key : "missing") + " storage_plan_name=" + (plan ? plan->name : "missing");
}

// The specific types are tried before the general text. An invalidResponse error with status 401
// reads "BrindleError.invalidResponse(statusCode: 401)".
std::string debugDescription(const std::exception& error) {
    if (const auto* brindle = dynamic_cast<const kit::BrindleError*>(&error)) {
        const auto index = static_cast<std::size_t>(brindle->kind());
        // A kind past the end of the table prints as "unknown" instead of reading outside it.
        const std::string name = index < std::size(kKindNames) ? kKindNames[index] : "unknown";
        return "BrindleError." + name + payload(brindle->values());
    }
    if (const auto* transfer = dynamic_cast<const kit::TransferError*>(&error))
        return "TransferError(kind: " + std::to_string(static_cast<int>(transfer->kind())) + ", \"" + transfer->what() +
               "\")";
    return std::string("Error(\"") + error.what() + "\")";
}

std::string logHost(const QUrl& url) { return url.host().isEmpty() ? "unknown" : url.host().toStdString(); }

std::string authLogTimeText(Date time) {
    const QLocale locale = QLocale::system();
    // The long time format without its zone is the medium style: hours, minutes and seconds.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Qt writes the time zone as t in a format: "HH:mm:ss t" becomes "HH:mm:ss ", and trimming
    // drops the space left behind.
    format.remove(QLatin1Char('t')).remove(QLatin1Char('T'));
    format = format.trimmed();
    // Seconds become whole milliseconds, 1.5 giving 1500, and the moment is then read in the local
    // time zone.
    const auto moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(time.unixSeconds() * 1000.0));
    return locale.toString(moment.time(), format).toStdString();
}

}  // namespace wharfside
