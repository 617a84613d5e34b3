#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/AnyDockWidget.h"
#include "platform/Bytes.h"
#include "platform/DecodeError.h"
#include "platform/TypeName.h"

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

// The configuration written for the widget identifier by the first row that serves it, with why
// there is none: no row serves the identifier, the value is not of the row's type, or a value of the
// right type could not be written. Logs nothing; callers say what they need to.
struct WidgetConfigurationEncoding {
    enum class Failure { none, unknownIdentifier, typeMismatch, encodingFailed };
    std::optional<Bytes> data;
    Failure failure = Failure::none;
    const WidgetConfigurationRow* row = nullptr;  // the row that served the identifier
};
WidgetConfigurationEncoding encodeWidgetConfigurationForIdentifier(const std::any& configuration,
                                                                   const std::string& identifier);

}  // namespace wharfside
