#include "platform/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace wharfside {

std::string unqualifiedTypeName(const std::any& value) {
    const char* mangled = value.type().name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Only the namespaces before the type go; those inside template arguments stay.
    const auto end = name.find('<');
    const auto cut = name.rfind("::", end);
    if (cut != std::string::npos) name.erase(0, cut + 2);
    return name;
}

}  // namespace wharfside
