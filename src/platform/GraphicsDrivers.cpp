/*
 * Where __SANITIZE_ADDRESS__ is defined, walks the loaded shared objects, collects those with
 * "/dri/" in their path and marks each as not to be unloaded. In other builds the function does
 * nothing.
 */
#include "platform/GraphicsDrivers.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace wharfside::platform {

void keepGraphicsDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            // Zero tells dl_iterate_phdr to go on to the next object.
            return 0;
        },
        &drivers);
    // Opened again only to mark them; the handles are kept on purpose.
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace wharfside::platform
