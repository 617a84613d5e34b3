/*
 * Installs one process-wide Qt message handler that copies each message into the log, under a
 * category taken from Qt's own and at a level chosen from the message type. Messages sent before
 * the call still go to the handler that was in place.
 */
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstring>

#include "platform/Log.h"
#include "platform/LogConsole.h"

namespace wharfside::platform {

void routeToolkitMessagesToLog() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // Qt's logging categories ("qt.qpa.xcb") become the log's categories; plain qWarning()s
        // share one.
        const char* category =
            context.category && std::strcmp(context.category, "default") != 0 ? context.category : "toolkit";
        // Built for each message, since the category can differ from one to the next.
        const Log log("org.qt-project", category);
        const std::string text = message.toStdString();
        switch (type) {
            case QtDebugMsg:
                log.debug(text);
                break;
            case QtInfoMsg:
                log.info(text);
                break;
            case QtWarningMsg:
                // Warnings go one step lower than their name, as notices; critical messages become
                // errors.
                log.notice(text);
                break;
            case QtCriticalMsg:
                log.error(text);
                break;
            case QtFatalMsg:
                // Qt ends the program when the handler returns.
                log.fault(text);
                break;
        }
    });
}

}  // namespace wharfside::platform
