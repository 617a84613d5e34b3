#pragma once

#include <QString>
#include <QUrl>
#include <string>

namespace wharfside::testing {

// A path as fixtures write it into the formats that hold paths, so that a checkout or a TMPDIR with
// blanks, quotes, "%", "#" or letters beyond ASCII reads back as the same path.

// A "file://" address with every reserved byte percent-encoded.
inline std::string fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

// A field of a mount table (/proc/self/mounts, fstab): blanks, tabs, line feeds and backslashes as
// octal escapes.
inline std::string mountTableField(const std::string& path) {
    std::string field;
    for (const char c : path) {
        switch (c) {
            case ' ':
                field += "\\040";
                break;
            case '\t':
                field += "\\011";
                break;
            case '\n':
                field += "\\012";
                break;
            case '\\':
                field += "\\134";
                break;
            default:
                field += c;
        }
    }
    return field;
}

// One argument of a desktop entry's Exec line, quoted as the specification says, with the escapes
// of a string value on top (a backslash in the argument is four in the file).
inline std::string execArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return value;
}

}  // namespace wharfside::testing
