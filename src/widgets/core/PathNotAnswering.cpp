/*
 * Tells the user that the disk of a file or folder has stopped answering, as a line of text, a
 * dock alert or a warning box, without waiting for a reply.
 */
#include "widgets/core/PathNotAnswering.h"

#include <QMessageBox>

#include "dock/context/DockContext.h"
#include "dock/views/DockAlerts.h"
#include "platform/Log.h"
#include "platform/VisibleName.h"

namespace wharfside {

std::string pathNotAnsweringLine(const std::string& name) {
    return "'" + visibleName(name) +
           "' does not answer: its disk, such as a network share or removable media, "
           "stopped responding.";
}

// The notice is logged before the check for alerts, so it is written even where the dock can show
// none. The log gets the name as given, the alert the one from visibleName().
void presentPathNotAnswering(DockContext* context, const std::string& name, bool folder) {
    static const platform::Log log("com.wharfside", "Widgets");
    log.notice("'" + name + "' does not answer");
    if (!context || !context->services.alerts) return;
    context->services.alerts->present(
        {folder ? "Folder Not Responding" : "Item Not Responding",
         "'" + visibleName(name) +
             "' is on a disk that does not answer, such as a network share or "
             "removable media that stopped responding. Try again once it is back.",
         {"OK"},
         DockAlert::Style::warning},
        [](int) {});
}

}  // namespace wharfside

namespace wharfside {

void showNotAnsweringWarning(QWidget* parent, const std::string& title, const std::string& sentence) {
    auto* warning = new QMessageBox(QMessageBox::Warning, QString::fromStdString(title),
                                    QString::fromStdString(sentence), QMessageBox::Ok, parent);
    warning->setObjectName("pathsNotAnswering");
    warning->setAttribute(Qt::WA_DeleteOnClose);
    // Unlike exec(), open() returns at once, so the box has to live on the heap and deletes itself
    // when closed.
    warning->open();
}

}  // namespace wharfside
