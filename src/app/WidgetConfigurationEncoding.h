#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/AnyDockWidget.h"
#include "platform/Bytes.h"
#include "platform/DecodeError.h"

namespace wharfside {

// One row of the table by which a widget's new configuration is written before the widget is
// rebuilt: the identifiers it serves, the name the mismatch trace gives, and the writer, which
// gives none when the value is not of the row's configuration type. Each widget family adds its row.
struct WidgetConfigurationRow {
    std::vector<std::string> identifiers;
    std::string traceName;
    // Throws EncodeError when a value of the right type cannot be written.
    std::function<std::optional<Bytes>(const std::any& configuration, const std::string& identifier)> encode;
};

// A row for the configuration type C; `adjust` may rewrite the value for the identifier first.
template <class C>
WidgetConfigurationRow configurationRow(std::vector<std::string> identifiers, std::string traceName,
                                        std::function<void(C&, const std::string&)> adjust = {}) {
    return {std::move(identifiers), std::move(traceName),
            [adjust = std::move(adjust)](const std::any& value,
                                         const std::string& identifier) -> std::optional<Bytes> {
                const C* configuration = std::any_cast<C>(&value);
                if (!configuration) return std::nullopt;
                C copy = *configuration;
                if (adjust) adjust(copy, identifier);
                return encodeWidgetConfiguration(copy);
            }};
}

// The rows in the order identifiers are tested.
const std::vector<WidgetConfigurationRow>& widgetConfigurationRows();

// The name of a value's type without its namespaces ("SpacerConfiguration").
std::string unqualifiedTypeName(const std::any& value);

}  // namespace wharfside
