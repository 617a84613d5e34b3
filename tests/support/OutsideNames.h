#pragma once

namespace wharfside::testing {

// Names from outside (a bundle, a share package, the assistant, another program's window) and the one
// line each place that draws them shows: line breaks, controls and direction marks as visible escapes,
// so none can break the line or turn the text around it.
struct OutsideName {
    const char* name;
    const char* shown;
};
inline constexpr OutsideName kOutsideNames[] = {
    {"Asst\u202eFDP.exe\n2", "Asst\\u202eFDP.exe\\n2"},
    {"photo\u2067gpj\u2069.sh", "photo\\u2067gpj\\u2069.sh"},
    {"tab\tand\rreturn\x1b[31m", "tab\\tand\\rreturn\\x1b[31m"},
    {"line\u2028next", "line\\u2028next"},
    {"back\\slash", "back\\\\slash"},
    {"Caf\u00e9 \u65e5\u672c", "Caf\u00e9 \u65e5\u672c"},
};

}  // namespace wharfside::testing
