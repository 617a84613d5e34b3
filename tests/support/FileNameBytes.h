#pragma once

#include <string>
#include <vector>

namespace wharfside::testing {

// File names as a Linux file system holds them: any bytes but "/" and NUL. Each must come back
// byte for byte from every place that takes or gives a path, never as the name a text decoder or
// an address parser makes of it.
struct FileNameBytes {
    const char* what;
    std::string name;
};
inline const std::vector<FileNameBytes>& fileNamesOfAnyBytes() {
    static const std::vector<FileNameBytes> names = {
        {"a byte that is no UTF-8", "odd\xff.txt"},
        {"two bytes that are no UTF-8", "bad\xfe\xff.txt"},
        {"a lone continuation byte", "lone\x80.txt"},
        {"a per cent sign", "100%.txt"},
        {"a hash", "a#b.txt"},
        {"a question mark", "what?.txt"},
        {"a newline", "two\nlines.txt"},
        {"a leading space", " leading.txt"},
    };
    return names;
}

}  // namespace wharfside::testing
