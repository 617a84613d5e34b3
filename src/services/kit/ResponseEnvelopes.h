#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AccountModels.h"
#include "KitJson.h"
#include "SignInModels.h"
#include "StorageModels.h"

// The small wrappers some answers of the account service come in. They are only read; a route
// keeps the payload and drops the wrapper.
namespace wharfside::kit {

template <class Payload>
struct DataEnvelope {
    Payload data;
};

struct AccountProfileEnvelope {
    AccountProfile data;
};

struct PasskeyListEnvelope {
    std::vector<Passkey> passkeys;
};

struct PasskeyRegisteredEnvelope {
    Passkey passkey;
};

struct DeviceListEnvelope {
    std::vector<Device> devices;
};

struct StorageFileCollectionEnvelope {
    struct Meta {
        std::optional<std::string> nextCursor;
        std::optional<std::string> prevCursor;
    };
    std::vector<StorageFile> data;
    Meta meta;
};

// One record of the change feed, before it is mapped to a storage event.
struct StorageChangeDTO {
    std::string type;
    std::string fileId;
    AppIdentifier app = AppIdentifier::wharfside;
    std::optional<std::string> name;
    std::optional<std::int64_t> size;
    std::optional<StorageScanStatus> status;
    std::optional<Date> createdAt;
    std::optional<Date> deletedAt;
    std::optional<Date> scannedAt;
    friend bool operator==(const StorageChangeDTO&, const StorageChangeDTO&) = default;
};

struct StorageChangesEnvelope {
    struct Meta {
        Date cursor;
    };
    std::vector<StorageChangeDTO> data;
    Meta meta;
};

// The answer to a sign-in with an e-mailed code: signed in, or asked to try again.
using LoginCodeResult = std::variant<AuthSuccess, CodeRetry>;

template <class Payload>
struct KitCoder<DataEnvelope<Payload>> {
    static DataEnvelope<Payload> decode(JsonView value, const CodingPath& path) {
        KitObjectReader reader(value, path);
        return {reader.required<Payload>("data")};
    }
};

#define WHARFSIDE_KIT_DECODER(Type)                                 \
    template <>                                                     \
    struct KitCoder<Type> {                                         \
        static Type decode(JsonView value, const CodingPath& path); \
    }

WHARFSIDE_KIT_DECODER(AccountProfileEnvelope);
WHARFSIDE_KIT_DECODER(PasskeyListEnvelope);
WHARFSIDE_KIT_DECODER(PasskeyRegisteredEnvelope);
WHARFSIDE_KIT_DECODER(DeviceListEnvelope);
WHARFSIDE_KIT_DECODER(StorageFileCollectionEnvelope::Meta);
WHARFSIDE_KIT_DECODER(StorageFileCollectionEnvelope);
WHARFSIDE_KIT_DECODER(StorageChangeDTO);
WHARFSIDE_KIT_DECODER(StorageChangesEnvelope::Meta);
WHARFSIDE_KIT_DECODER(StorageChangesEnvelope);
// An `AuthSuccess` when the whole answer reads as one, else a `CodeRetry`, else that failure.
WHARFSIDE_KIT_DECODER(LoginCodeResult);

#undef WHARFSIDE_KIT_DECODER

}  // namespace wharfside::kit
