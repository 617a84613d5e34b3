#pragma once

#include <any>
#include <string>

namespace wharfside {

// The name of a value's type without its namespaces ("SpacerConfiguration").
std::string unqualifiedTypeName(const std::any& value);

}  // namespace wharfside
