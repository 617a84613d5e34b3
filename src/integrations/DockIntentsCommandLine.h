#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wharfside {

// The windows of a command started with "--dialog" (from the desktop's launcher): a chooser of
// docks and a message with the answer.
class IntentsDialogs {
  public:
    virtual ~IntentsDialogs() = default;
    // The index of the chosen name; nothing when the user cancelled.
    virtual std::optional<int> chooseDock(const QString& title, const QStringList& names) = 0;
    virtual void showAnswer(const QString& title, const QString& text, bool failed) = 0;
};

// The same windows drawn with Qt Widgets.
class WidgetIntentsDialogs final : public IntentsDialogs {
  public:
    std::optional<int> chooseDock(const QString& title, const QStringList& names) override;
    void showAnswer(const QString& title, const QString& text, bool failed) override;
};

// For the commands without "--dialog", which answer on the terminal: never asked.
class NoIntentsDialogs final : public IntentsDialogs {
  public:
    std::optional<int> chooseDock(const QString&, const QStringList&) override { return std::nullopt; }
    void showAnswer(const QString&, const QString&, bool) override {}
};

// Whether the arguments (the program's name first) are one of the scripting commands.
bool isIntentsCommand(const std::vector<std::string>& arguments);

// Runs a scripting command against the running copy on `bus` and prints its answer on `out`
// (errors on `err`); gives the exit status. `dialogs` serves "--dialog".
int runIntentsCommand(const std::vector<std::string>& arguments, QDBusConnection bus, std::ostream& out,
                      std::ostream& err, IntentsDialogs& dialogs);

}  // namespace wharfside
