#include "FolderServiceDirectory.h"

#include <unistd.h>

#include <atomic>
#include <sstream>

#include "platform/AtomicFile.h"

namespace wharfside::platform {

namespace {

std::atomic<int> directories{0};

bool isOneLine(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

FolderServiceDirectory::FolderServiceDirectory(std::filesystem::path folder) : folder_(std::move(folder)) {}

FolderServiceDirectory::~FolderServiceDirectory() {
    withdraw();
}

void FolderServiceDirectory::publish(std::vector<ServiceRecord> records) {
    withdraw();
    std::lock_guard guard(lock_);
    const std::string prefix = std::to_string(::getpid()) + "-" + std::to_string(++directories) + "-";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        // A type, a name, then key=value: one line each.
        std::string text = record.type + "\n" + record.name + "\n";
        bool fits = isOneLine(record.type) && isOneLine(record.name);
        for (const auto& [key, value] : record.text) {
            fits = fits && isOneLine(key) && isOneLine(value) && key.find('=') == std::string::npos;
            text += key + "=" + value + "\n";
        }
        if (!fits) continue;
        const auto file = folder_ / (prefix + std::to_string(i) + kExtension);
        writeFileAtomically(file, text);
        written_.push_back(file);
    }
}

void FolderServiceDirectory::withdraw() {
    std::lock_guard guard(lock_);
    std::error_code ignored;
    for (const auto& file : written_) std::filesystem::remove(file, ignored);
    written_.clear();
}

std::vector<ServiceRecord> FolderServiceDirectory::records(const std::string& type) const {
    std::vector<ServiceRecord> found;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder_, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != kExtension) continue;
        const auto text = readWholeFile(it->path());
        if (!text) continue;
        std::istringstream lines(*text);
        ServiceRecord record;
        if (!std::getline(lines, record.type) || record.type != type || !std::getline(lines, record.name))
            continue;
        std::string line;
        while (std::getline(lines, line))
            if (const auto equals = line.find('='); equals != std::string::npos)
                record.text.emplace(line.substr(0, equals), line.substr(equals + 1));
        found.push_back(std::move(record));
    }
    return found;
}

}  // namespace wharfside::platform
