/*
 * Looks up which family of widget types serves an identifier and builds the text of a
 * configuration for the log. The table is one shared object filled through add; a lookup walks the
 * rows in order, so the first row that serves the identifier decides. findIn is static so that a
 * sheet can search its own copy of the rows.
 */
#include "widgets/core/WidgetConfigFamilies.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Log.h"

namespace wharfside {

void traceLiveConfigChange(const std::string& family) {
    static const platform::Log sheetLog{"WidgetConfigSheet"};
    sheetLog.info("Real-time config change for " + family + " widget");
}

bool WidgetConfigFamily::serves(const std::string& identifier) const {
    return std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
}

WidgetConfigFamilies& WidgetConfigFamilies::shared() {
    static WidgetConfigFamilies families;
    return families;
}

// A replaced row keeps its place, so the order in which identifiers are tested doesn't change.
void WidgetConfigFamilies::add(WidgetConfigFamily family) {
    const auto existing = std::find_if(
        rows_.begin(), rows_.end(), [&](const WidgetConfigFamily& row) { return row.name == family.name; });
    if (existing != rows_.end())
        *existing = std::move(family);
    else
        rows_.push_back(std::move(family));
}

std::optional<std::size_t> WidgetConfigFamilies::findIn(const std::vector<WidgetConfigFamily>& rows,
                                                        const std::string& identifier) {
    for (std::size_t index = 0; index < rows.size(); ++index)
        if (rows[index].serves(identifier)) return index;
    return std::nullopt;
}

ConfigurationText& ConfigurationText::field(std::string_view name, std::string_view value) {
    if (!first_) text_ += ", ";
    first_ = false;
    text_.append(name).append(": ").append(value);
    return *this;
}

ConfigurationText& ConfigurationText::field(std::string_view name, const Uuid& value) {
    return field(name, value.toString());
}

ConfigurationText& ConfigurationText::field(std::string_view name, double value) {
    // The shortest text that reads back as the same number; whole numbers keep their ".0".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // 3 is written as "3" and becomes "3.0"; 0.5 has its point and 1e+20 its exponent, so both
    // stay. Infinity and NaN are left as words.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return field(name, std::string_view(text));
}

}  // namespace wharfside
