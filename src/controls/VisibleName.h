#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace wharfside {

// A name from outside (a file's, a folder's, an application's) as every list and title writes it:
// each control character (a line break, a tab, an escape) as a visible escape ("\n", "\t", "\x1b"),
// so that a name of several lines reads as one and shows all of itself, and cannot draw a line of its
// own; every other character as it is.
std::string visibleName(std::string_view name);
QString visibleName(const QString& name);

}  // namespace wharfside
