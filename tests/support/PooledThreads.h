#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wharfside::testing {

// The threads of Qt's pools this process has now, from the kernel's list of its threads.
inline std::vector<std::filesystem::path> pooledThreads() {
    std::vector<std::filesystem::path> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "Thread (pooled)") threads.push_back(task.path());
    }
    return threads;
}

inline int pooledThreadCount() {
    return int(pooledThreads().size());
}

// How often those threads have woken so far.
inline long pooledWakeUps() {
    long wakes = 0;
    for (const auto& thread : pooledThreads()) {
        std::ifstream status(thread / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) wakes += std::stol(line.substr(24));
    }
    return wakes;
}

inline bool waitForPooledThreads(int count) {
    QElapsedTimer waited;
    waited.start();
    while (pooledThreadCount() != count && waited.elapsed() < 10000) QCoreApplication::processEvents();
    return pooledThreadCount() == count;
}

}  // namespace wharfside::testing
