/*
 * Turns embedded contract text into a schema; a ContractDiagnostic ends the process here, while
 * any other exception passes on to the caller.
 */
#include "parley/messaging/ContractModule.h"

#include <cstdio>
#include <cstdlib>

namespace wharfside::parley {

ContractSchema loadEmbeddedSchema(std::string_view text) {
    try {
        return ContractSchema::load(text);
    } catch (const ContractDiagnostic& diagnostic) {
        std::fprintf(stderr, "embedded contract schema does not load: %s\n", diagnostic.what());
        std::abort();
    }
}

}  // namespace wharfside::parley
