#pragma once

#include <map>
#include <string>
#include <vector>

namespace wharfside::platform {

// One DNS-SD service as published or found: its type ("_parley-provider._tcp"), its instance name
// and its text record by key.
struct ServiceRecord {
    std::string type;
    std::string name;
    std::map<std::string, std::string> text;

    friend bool operator==(const ServiceRecord&, const ServiceRecord&) = default;
};

// Services that the applications of this computer announce to each other, and only to each other:
// on this desktop DNS-SD through the Avahi daemon on the loopback interface alone
// (linux/AvahiServiceDirectory); in tests a folder of record files (sim/FolderServiceDirectory).
// A record proves nothing about who published it; its readers check what it names.
class ServiceDirectory {
  public:
    virtual ~ServiceDirectory();

    // Starts finding the records of a type; `records` knows only the types asked for here. Any
    // thread.
    virtual void browse(const std::string& type) = 0;
    // Announces these records for this process, in place of what it announced before, until they
    // are withdrawn or the directory ends. Main thread.
    virtual void publish(std::vector<ServiceRecord> records) = 0;
    virtual void withdraw() = 0;
    // The records of a type found now, this process's own among them. Any thread.
    virtual std::vector<ServiceRecord> records(const std::string& type) const = 0;
};

}  // namespace wharfside::platform
