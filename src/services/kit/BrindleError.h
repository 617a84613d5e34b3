#pragma once

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "BrindleJSONValue.h"
#include "KitJson.h"
#include "StorageModels.h"

namespace wharfside::kit {

// The error body of most failed answers of the account service.
struct APIErrorBody {
    std::string code;
    std::string message;
    std::optional<BrindleJSONObject> details;  // keys as sent
    friend bool operator==(const APIErrorBody&, const APIErrorBody&) = default;
};

struct ErrorEnvelope {
    APIErrorBody error;
    friend bool operator==(const ErrorEnvelope&, const ErrorEnvelope&) = default;
};

// The body of a 422 answer: the messages of each field that failed validation.
struct ValidationErrorEnvelope {
    std::string message;
    std::optional<std::map<std::string, std::vector<std::string>>> errors;
    friend bool operator==(const ValidationErrorEnvelope&, const ValidationErrorEnvelope&) = default;
};

// Every failure the account kit reports. What it says (`errorDescription`) is shown to the user
// unchanged.
class BrindleError : public std::exception {
  public:
    enum class Kind {
        missingAppKey,
        invalidAppKey,
        unauthenticated,
        authExchangeInvalid,
        emailUnverified,
        invalidCredentials,
        invalidPasskey,
        verificationCodeInvalid,
        verificationCodeExpired,
        verificationCodeAttemptsExceeded,
        rateLimited,
        storageQuotaExceeded,
        storageAppMismatch,
        storageUploadForbidden,
        storageUploadNotPending,
        storageUploadExpired,
        storageObjectMissing,
        storageUploadVerificationFailed,
        storageFileNotClean,
        validationFailed,
        server,
        invalidResponse,
        decodingFailed,
        network,
        authFlowFailed,
        invalidCallbackURL,
    };

    struct RateLimited {
        std::optional<double> retryAfter;  // seconds
        friend bool operator==(const RateLimited&, const RateLimited&) = default;
    };
    struct StorageFileNotClean {
        std::optional<StorageScanStatus> scanStatus;
        friend bool operator==(const StorageFileNotClean&, const StorageFileNotClean&) = default;
    };
    struct ValidationFailed {
        std::map<std::string, std::vector<std::string>> errors;
        friend bool operator==(const ValidationFailed&, const ValidationFailed&) = default;
    };
    struct Server {
        std::string code;
        std::string message;
        std::optional<BrindleJSONObject> details;
        friend bool operator==(const Server&, const Server&) = default;
    };
    struct InvalidResponse {
        int statusCode = 0;  // -1: the answer was no HTTP answer
        friend bool operator==(const InvalidResponse&, const InvalidResponse&) = default;
    };
    // decodingFailed, network: a text; authFlowFailed: the reason the browser sign-in gave, if any.
    struct Text {
        std::optional<std::string> text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    using Values = std::variant<std::monostate, RateLimited, StorageFileNotClean, ValidationFailed, Server,
                                InvalidResponse, Text>;

    // A case without values.
    explicit BrindleError(Kind kind);
    static BrindleError rateLimited(std::optional<double> retryAfter);
    static BrindleError storageFileNotClean(std::optional<StorageScanStatus> scanStatus);
    static BrindleError validationFailed(std::map<std::string, std::vector<std::string>> errors);
    static BrindleError server(std::string code, std::string message,
                               std::optional<BrindleJSONObject> details);
    static BrindleError invalidResponse(int statusCode);
    static BrindleError decodingFailed(std::string detail);
    static BrindleError network(std::string message);
    static BrindleError authFlowFailed(std::optional<std::string> reason);

    // The error a service error code stands for. The code is compared exactly; an unknown code is
    // the service's own error with its message.
    static BrindleError fromErrorBody(const APIErrorBody& body, std::optional<double> retryAfter);

    Kind kind() const { return kind_; }
    const Values& values() const { return values_; }

    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const BrindleError& lhs, const BrindleError& rhs) {
        return lhs.kind_ == rhs.kind_ && lhs.values_ == rhs.values_;
    }

  private:
    BrindleError(Kind kind, Values values);

    Kind kind_;
    Values values_;
    std::string description_;
};

WHARFSIDE_KIT_CODER(APIErrorBody);
WHARFSIDE_KIT_CODER(ErrorEnvelope);
WHARFSIDE_KIT_CODER(ValidationErrorEnvelope);

}  // namespace wharfside::kit
