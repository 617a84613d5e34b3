#pragma once

#include <string>

class QWidget;

namespace wharfside {

struct DockContext;

// What a widget says of a folder or file whose disk does not answer: the line of its tooltip.
std::string pathNotAnsweringLine(const std::string& name);
// The same as an alert that holds nothing (the docks and their menus answer while it is up);
// nothing where the dock has no alerts.
void presentPathNotAnswering(DockContext* context, const std::string& name, bool folder);
// `sentence` as a warning on `parent`'s window that holds nothing: the window and every dock answer
// while it is up.
void showNotAnsweringWarning(QWidget* parent, const std::string& title, const std::string& sentence);

}  // namespace wharfside
