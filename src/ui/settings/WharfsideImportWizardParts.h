#pragma once

#include <QString>
#include <string>

class QFrame;
class QWidget;

// What the import wizard's steps draw alike.
namespace wharfside::importwizard {

// A plain horizontal line in the palette's mid colour.
QFrame* divider(QWidget* parent);
QString text(const std::string& value);

}  // namespace wharfside::importwizard
