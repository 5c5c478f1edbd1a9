/*
 * Routes Qt's log messages through one process-wide handler. It writes critical and fatal
 * messages, or every message when the environment variable is exactly "1", to the stream given at
 * install time, each prefixed with the tool's name.
 */
#include "cli/qt_messages.hpp"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include <QString>
#include <QtGlobal>

namespace pendolia::cli {

namespace {

std::ostream* target = nullptr;
bool everything = false;

void filter(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (!target)
        return;
    const bool concernsOperator = type == QtCriticalMsg || type == QtFatalMsg;
    if (!concernsOperator && !everything)
        return;
    *target << "pendolia-cli: " << message.toStdString() << std::endl;
}

} // namespace

void installQtMessageFilter(std::ostream& err)
{
    target = &err;
    const char* all = std::getenv("PENDOLIA_QT_MESSAGES");
    // Any other value, such as "yes", leaves only critical and fatal messages.
    everything = all && std::strcmp(all, "1") == 0;
    qInstallMessageHandler(filter);
}

} // namespace pendolia::cli
