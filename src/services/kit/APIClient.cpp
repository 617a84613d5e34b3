/*
 * Turns API routes into HTTP requests, sends them and maps failed answers to BrindleError, and
 * moves files to and from presigned storage addresses. An API call runs through `perform`:
 * `makeRequest` builds the address and headers, the transport sends, and `validate` returns for a
 * 2xx status or throws. Transfers use a separate session and never carry the app key or the
 * account token. The token store is the state the calls share: it is read for each API request and
 * cleared after a 401.
 */
#include "APIClient.h"

#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <charconv>
#include "platform/AsciiCase.h"

namespace wharfside::kit {

namespace {

constexpr std::size_t kMessageLimit = 160;

// Takes an unsigned char because std::isalnum is undefined for negative values, which the bytes of
// UTF-8 text can be where char is signed.
bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The high four bits give the first digit and the low four the second: 0xE9 has 14 and 9 and
// becomes "%E9".
void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
}

// A path with every character that may not stand in one percent-encoded; "/" stays a separator
// and an escape already present ("%2F" in a single segment) stays as it is.
std::string encodePath(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // Both hexadecimal digits must be there for "%" to stay: "a b%2Fc" becomes "a%20b%2Fc",
        // while "50%" becomes "50%25". "?" and "#" are encoded too, so a path cannot begin a query
        // or fragment.
        const bool escape = c == '%' && i + 2 < path.size() && isHex(path[i + 1]) && isHex(path[i + 2]);
        if (isUnreserved(c) || escape ||
            std::string_view("/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

// A query name or value: the separators "&", "=", "+" and "#" and everything outside the
// characters a query may hold are percent-encoded.
std::string encodeQueryPart(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Unlike in a path, "%" is always encoded, so the text is taken as unencoded: "a+b&c"
        // becomes "a%2Bb%26c" and "%2F" becomes "%252F".
        if (isUnreserved(c) || std::string_view("!$'()*,;:@/?").find(ch) != std::string_view::npos)
            out += ch;
        else
            appendEscaped(out, c);
    }
    return out;
}

// Lets `makeRequest` put exactly one "/" between base path and route; slashes inside stay, and a
// path of slashes alone becomes empty.
std::string trimSlashes(std::string_view path) {
    const auto first = path.find_first_not_of('/');
    if (first == std::string_view::npos) return {};
    const auto last = path.find_last_not_of('/');
    return std::string(path.substr(first, last - first + 1));
}

// The whole value as a number of seconds, else none ("30 " and dates are none).
std::optional<double> retryDelay(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    double seconds = 0;
    const char* begin = value->data();
    const char* end = begin + value->size();
    // std::from_chars accepts no leading plus, so it is skipped here: "+5" gives 5, and a lone "+"
    // leaves nothing to read and gives none.
    if (*begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, seconds);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return seconds;
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The trimmed text between the first "<name>" and the "</name>" after it, when there is some.
std::optional<std::string> elementText(std::string_view text, const std::string& name) {
    // A plain text search, not an XML parser: a tag with attributes is not found and entities stay
    // undecoded. "<Code> AccessDenied </Code>" gives "AccessDenied".
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const auto start = text.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    const auto contentStart = start + open.size();
    const auto end = text.find(close, contentStart);
    if (end == std::string_view::npos) return std::nullopt;
    const auto content = trimmed(text.substr(contentStart, end - contentStart));
    if (content.empty()) return std::nullopt;
    return std::string(content);
}

// At most `limit` characters (code points), marked when cut.
std::string truncated(const std::string& text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so a cut falls only before the
        // first byte of a character. With a limit of 2, "aéb" is cut at byte 3 and keeps "aé"; a
        // text of exactly `limit` characters is returned whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters == limit) return text.substr(0, i) + "...<truncated>";
        ++characters;
    }
    return text;
}

bool isUTF8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder; without it hasError() would have nothing
    // to report.
    const QString text = decoder(QByteArray::fromStdString(bytes));
    (void)text;
    return !decoder.hasError();
}

// The value of a query item of `url` named `name` (any case), decoded; none when absent or valueless.
std::optional<std::string> queryValue(const QUrl& url, std::string_view name) {
    // The query is split while still encoded, so a "%26" inside a value does not end the item.
    // Name and value are decoded afterwards, and only the first "=" separates them: "a=b=c" has
    // the value "b=c".
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& item : query.split('&', Qt::SkipEmptyParts)) {
        const auto equals = item.indexOf('=');
        if (equals < 0) continue;
        const QString itemName = QUrl::fromPercentEncoding(item.left(equals).toUtf8());
        if (itemName.compare(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                             Qt::CaseInsensitive) != 0)
            continue;
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()).toStdString();
    }
    return std::nullopt;
}

// Presigned addresses are the service's to give, but a tampered answer must not reach a file or
// another scheme: https only, http to a loopback host. The failure names no address.
void requirePermittedTransferURL(const QUrl& url) {
    if (!isPermittedTransferURL(url))
        throw BrindleError::network("The transfer address is not an https address.");
}

}  // namespace

// Each kind names the coding path, so the message shows where in the answer decoding failed. The
// last return serves a kind outside the listed ones.
std::string decodingFailureMessage(const DecodeError& error) {
    const std::string path = describeCodingPath(error.codingPath());
    switch (error.kind()) {
        case DecodeError::Kind::KeyNotFound:
            return "Missing key '" + error.subject() + "' at " + path + ": " + error.description();
        case DecodeError::Kind::ValueNotFound:
            return "Missing value for " + error.subject() + " at " + path + ": " + error.description();
        case DecodeError::Kind::TypeMismatch:
            return "Type mismatch for " + error.subject() + " at " + path + ": " + error.description();
        case DecodeError::Kind::DataCorrupted:
            return "Corrupt data at " + path + ": " + error.description();
    }
    return error.what();
}

// Drops the headers that concern the connection or the framing of the body, which are the HTTP
// layer's to set. Names are compared in lower case because header names ignore case.
bool isForwardableUploadHeader(std::string_view name) {
    const std::string lower = asciiLowercased(name);
    return lower != "host" && lower != "content-length" && lower != "connection" &&
           lower != "transfer-encoding" && lower != "expect";
}

// Builds one line such as "Upload failed with HTTP 403. signedHeaders=host
// requestHeaders=content-type r2Code=AccessDenied". Headers appear by name only, and of the
// address only the signed header list is quoted, so header values and the signature stay out of
// the text.
std::string uploadFailureMessage(int statusCode, const QUrl& url, const HTTPHeaderFields& sentHeaders,
                                 const std::string& body) {
    std::vector<std::string> pieces{"Upload failed with HTTP " + std::to_string(statusCode) + "."};
    if (auto signedHeaders = queryValue(url, "X-Amz-SignedHeaders"))
        pieces.push_back("signedHeaders=" + *signedHeaders);

    std::vector<std::string> names;
    for (const auto& [name, value] : sentHeaders.fields) {
        names.push_back(asciiLowercased(name));
    }
    // Sorting makes the list independent of the order of sending and easier to compare with the
    // signed names.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : ",") + name;
    pieces.push_back("requestHeaders=" + (names.empty() ? std::string("none") : joined));

    if (isUTF8(body)) {
        const std::string_view text = trimmed(body);
        if (!text.empty()) {
            if (auto code = elementText(text, "Code")) pieces.push_back("r2Code=" + *code);
            if (auto message = elementText(text, "Message"))
                pieces.push_back("r2Message=\"" + truncated(*message, kMessageLimit) + "\"");
        }
    }
    std::string message;
    for (const auto& piece : pieces) message += (message.empty() ? "" : " ") + piece;
    return message;
}

// The token store, transport and transfer session are used without a null check, so they must be
// given; the unauthenticated handler may be empty.
APIClient::APIClient(BrindleConfiguration configuration, std::shared_ptr<TokenStore> tokenStore,
                     std::shared_ptr<HTTPTransport> transport, UnauthenticatedHandler onUnauthenticated,
                     std::shared_ptr<HTTPSession> transferSession, APIClientLimits limits)
    : configuration_(std::move(configuration)),
      tokenStore_(std::move(tokenStore)),
      transport_(std::move(transport)),
      onUnauthenticated_(std::move(onUnauthenticated)),
      transferSession_(std::move(transferSession)),
      limits_(limits) {}

HTTPRequest APIClient::makeRequest(const APIRoute& route) const {
    QUrl url = configuration_.baseURL;
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith('/')) basePath.chop(1);
    // The path is already encoded, so strict mode takes it as it stands; text it rejects leaves
    // the address invalid, which the check below catches. Base path "/api/" and route "/v1/items/"
    // give "/api/v1/items".
    url.setPath(basePath + "/" + QString::fromStdString(encodePath(trimSlashes(route.path))),
                QUrl::StrictMode);
    if (!route.queryItems.empty()) {
        std::string query;
        for (const auto& item : route.queryItems) {
            if (!query.empty()) query += '&';
            query += encodeQueryPart(item.name);
            // An item without a value is sent as its bare name, one with an empty value as
            // "name=".
            if (item.value) query += "=" + encodeQueryPart(*item.value);
        }
        url.setQuery(QString::fromStdString(query), QUrl::StrictMode);
    } else {
        // Removes a query the base address may carry, so it does not leak into routes that have
        // none.
        url.setQuery(QString());
    }
    // Checked before the app key and token are attached, so they are never put on a request to an
    // address that is not permitted.
    if (!url.isValid() || !isPermittedTransferURL(url))
        throw BrindleError::network("Invalid API URL for route " + route.path + ".");

    HTTPRequest request;
    request.url = url;
    request.method = std::string(toRaw(route.method));
    request.timeoutSeconds = limits_.requestTimeoutSeconds;
    request.deadlineSeconds = limits_.requestDeadlineSeconds;
    request.maximumBodyBytes = limits_.maximumAnswerBytes;
    request.description = "The request to Brindle Services";
    request.headers.set("X-App-Key", configuration_.appKey);
    request.headers.set("Accept", "application/json");
    // Loaded anew for each request, so a token stored or cleared since the last call counts at
    // once. Without one the request goes out with no Authorization header.
    if (auto token = tokenStore_->load())
        request.headers.set("Authorization", "Bearer " + token->plainTextToken);
    if (route.body) {
        request.body = route.body->encode();
        request.headers.set("Content-Type", "application/json");
    }
    return request;
}

void APIClient::validate(const std::string& body, const HTTPResponse& response) const {
    const int status = response.statusCode;
    if (status >= 200 && status <= 299) return;
    // A 401 does not end here: after the token is cleared and the handler has run, on the calling
    // thread, the code below still throws the error for the caller.
    if (status == 401) {
        try {
            tokenStore_->clear();
        } catch (...) {
            // The call fails anyway; the token is asked to go again after the next 401.
        }
        if (onUnauthenticated_) onUnauthenticated_();
    }
    if (status == 422) {
        std::optional<ValidationErrorEnvelope> envelope;
        try {
            envelope = decodeKit<ValidationErrorEnvelope>(body);
        } catch (const DecodeError&) {
        }
        // Only a 422 with field errors ends here; one whose body does not decode or has no
        // `errors` is treated like other failures below.
        if (envelope && envelope->errors) throw BrindleError::validationFailed(*envelope->errors);
    }
    const auto delay = retryDelay(response.headers.value("Retry-After"));
    std::optional<ErrorEnvelope> envelope;
    try {
        envelope = decodeKit<ErrorEnvelope>(body);
    } catch (const DecodeError&) {
    }
    // The service's own error body comes before the bare status, so a 429 with such a body is
    // reported by its content, still with the delay. A 503 whose body does not decode ends as
    // invalidResponse(503).
    if (envelope) throw BrindleError::fromErrorBody(envelope->error, delay);
    if (status == 429) throw BrindleError::rateLimited(delay);
    throw BrindleError::invalidResponse(status);
}

HTTPAnswer APIClient::perform(const APIRoute& route) {
    const HTTPRequest request = makeRequest(route);
    HTTPAnswer answer;
    try {
        answer = transport_->data(request);
    } catch (const BrindleError&) {
        // Rethrown ahead of the general handler so that a BrindleError from the transport keeps
        // its case instead of being wrapped as a network failure.
        throw;
    } catch (const std::exception& error) {
        throw BrindleError::network(error.what());
    }
    // Stays outside the try block, so what `validate` throws reaches the caller unchanged.
    validate(answer.body, answer.response);
    return answer;
}

std::string APIClient::sendForData(const APIRoute& route) {
    return perform(route).body;
}

void APIClient::send(const APIRoute& route) {
    // The body is dropped, but a failed status still throws.
    perform(route);
}

void APIClient::upload(const QUrl& url, const std::filesystem::path& file,
                       const std::map<std::string, std::string>& headers, const TransferProgress& progress) {
    // Comes first, so a refused address causes no progress call and no transfer.
    requirePermittedTransferURL(url);
    HTTPRequest request;
    request.url = url;
    request.method = "PUT";
    request.timeoutSeconds = limits_.transferTimeoutSeconds;
    request.deadlineSeconds = limits_.transferDeadlineSeconds;
    // Limits the storage server's answer, not the file being sent.
    request.maximumBodyBytes = limits_.maximumAnswerBytes;
    request.description = "The upload to the storage server";
    for (const auto& [name, value] : headers)
        if (isForwardableUploadHeader(name)) request.headers.fields.emplace_back(name, value);
    if (progress) progress(0, 0);
    const HTTPAnswer answer = transferSession_->upload(request, file);
    const int status = answer.response.statusCode;
    // The message gets the filtered headers of the request, so it lists what was passed on rather
    // than what the caller supplied.
    if (status < 200 || status > 299)
        throw BrindleError::network(uploadFailureMessage(status, url, request.headers, answer.body));
    // Progress has just two steps, (0, 0) before the transfer and (1, 1) after success; a failed
    // upload never reports the second.
    if (progress) progress(1, 1);
}

std::filesystem::path APIClient::download(const QUrl& url, const std::filesystem::path& folder,
                                          const std::string& fileName, const TransferProgress& progress) {
    requirePermittedTransferURL(url);
    if (progress) progress(0, 0);
    // The answer is written beside its destination, so the folder is there before it arrives.
    std::filesystem::create_directories(folder);
    const std::filesystem::path destination = folder / fileName;
    HTTPRequest request;
    request.url = url;
    request.method = "GET";
    request.timeoutSeconds = limits_.transferTimeoutSeconds;
    request.deadlineSeconds = limits_.transferDeadlineSeconds;
    // The body here is the file itself, so it has a limit of its own instead of the one for API
    // answers.
    request.maximumBodyBytes = limits_.maximumDownloadBytes;
    request.description = "The download from the storage server";
    // Exceptions from the session pass through as they are; unlike `perform`, this method does not
    // turn them into network errors.
    const HTTPResponse response = transferSession_->download(
        request, destination,
        [](const HTTPResponse& answer) { return answer.statusCode >= 200 && answer.statusCode <= 299; });
    // Repeats the range given to the session, because a refused answer comes back as a response;
    // the path is returned only after a 2xx.
    if (response.statusCode < 200 || response.statusCode > 299)
        throw BrindleError::invalidResponse(response.statusCode);
    if (progress) progress(1, 1);
    return destination;
}

}  // namespace wharfside::kit
