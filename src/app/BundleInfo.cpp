/*
 * Returns the version texts and addresses fixed by build-time macros; the initializers are
 * positional, so their order must follow the struct members.
 */
#include "BundleInfo.h"

namespace wharfside {

BundleInfo BundleInfo::main() {
    return {WHARFSIDE_VERSION, WHARFSIDE_BUILD_NUMBER};
}

BuildSettings BuildSettings::current() {
    return {WHARFSIDE_SUPPORT_EMAIL,        WHARFSIDE_UPDATE_FEED_URL,
            WHARFSIDE_NEXT_GENERATION_URL,  WHARFSIDE_COMPANION_WEBSITE_URL,
            WHARFSIDE_INTEGRATION_DEMO_URL, WHARFSIDE_PARLEY_APPLICATION_IDENTIFIER};
}

}  // namespace wharfside
