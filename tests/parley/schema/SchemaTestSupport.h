#pragma once

#include <QFile>
#include <functional>
#include <optional>
#include <string>

#include "TestPaths.h"
#include "parley/schema/ContractSchema.h"
#include "platform/JsonText.h"

namespace wharfside::testing {

// The docks contract file the application is built with.
inline std::string docksContractText() {
    QFile file(PARLEY_DOCKS_CONTRACT);
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

inline Json docksContractJson() {
    return parseJson(docksContractText());
}

inline parley::ContractSchema docksContract() {
    return parley::ContractSchema::load(docksContractText());
}

// The docks contract with one change made to its JSON.
inline parley::ContractSchema docksContractWith(const std::function<void(Json&)>& change) {
    Json json = docksContractJson();
    change(json);
    return decodeJson<parley::ContractSchema>(json);
}

// The message a contract text fails to load with; nothing when it loads.
inline std::optional<std::string> loadFailure(const std::string& text) {
    try {
        parley::ContractSchema::load(text);
    } catch (const parley::ContractDiagnostic& diagnostic) {
        return diagnostic.message();
    }
    return std::nullopt;
}

// The message a schema fails validation with; nothing when it is valid.
inline std::optional<std::string> validationFailure(const parley::ContractSchema& schema) {
    try {
        schema.validate();
    } catch (const parley::ContractDiagnostic& diagnostic) {
        return diagnostic.message();
    }
    return std::nullopt;
}

// The DTO of that name in a contract's JSON.
inline Json& typeNamed(Json& contract, const std::string& name) {
    for (auto& type : contract["types"])
        if (type["name"] == name) return type;
    throw std::out_of_range(name);
}

}  // namespace wharfside::testing
