#include "BundleInfo.h"

namespace wharfside {

BundleInfo BundleInfo::main() {
    return {WHARFSIDE_VERSION, WHARFSIDE_BUILD_NUMBER};
}

}  // namespace wharfside
