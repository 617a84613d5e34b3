/*
 * Gathers the processes of running applications by desktop entry and tells which processes an
 * application has and which one leads; with no process list, its own pid stands for both.
 */
#include "Applications.h"

#include <map>

namespace wharfside::platform {

Applications::~Applications() = default;

std::vector<int> applicationProcesses(const RunningApplication& application) {
    if (application.processes.empty()) return {application.pid};
    return application.processes;
}

int leadProcess(const RunningApplication& application) {
    return application.processes.empty() ? application.pid : application.processes.front();
}

void groupApplicationProcesses(std::vector<RunningApplication>& applications) {
    std::map<std::string, std::vector<int>> byEntry;
    for (const auto& application : applications)
        if (application.desktopId && !application.desktopId->empty())
            byEntry[*application.desktopId].push_back(application.pid);
    // A second pass, as a list is complete only once all are seen: pids 10 and 20 of one entry
    // both get {10, 20}, led by 10.
    for (auto& application : applications)
        if (application.desktopId && !application.desktopId->empty())
            application.processes = byEntry[*application.desktopId];
        else
            application.processes = {application.pid};
}

}  // namespace wharfside::platform
