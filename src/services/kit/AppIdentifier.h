#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "platform/RawEnum.h"

namespace wharfside::kit {

// Which of the maker's applications a configuration, a request or a stored record belongs to.
// Coded as its raw text; any other text reads as none.
enum class AppIdentifier { wharfside, bramlet };

}  // namespace wharfside::kit

namespace wharfside {

template <>
struct EnumTraits<kit::AppIdentifier> {
    static constexpr std::string_view name = "AppIdentifier";
    static constexpr std::pair<kit::AppIdentifier, std::string_view> cases[] = {
        {kit::AppIdentifier::wharfside, "wharfside"},
        {kit::AppIdentifier::bramlet, "bramlet"},
    };
};

}  // namespace wharfside
