#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parley/apps/ParleyApplications.h"

namespace wharfside::parley {

// This application's inbox, and its presence that tells the others where it is: one DNS-SD record
// per role scheme it declares ("_parley-provider._tcp", "_parley-consumer._tcp"), port 0, with the
// text "id" (its bundle identifier), "pid" and "inbox". What another application writes in is
// handed on with its proved sender, or with none; URLs of any scheme it does not declare are dropped.
// Main thread.
class ParleyInbox {
  public:
    using Handler =
        std::function<void(const std::string& url, std::optional<AuthenticatedAppMessage> message)>;
    // Told of a message of a declared scheme whose sender the kernel named and whose program wrote it
    // but that could not be proved, before the message goes to the handler without a sender.
    using Refused = std::function<void(const platform::ProcessHandle& sender)>;

    // Opens "<pid>.sock" in the inbox folder and publishes. Throws std::system_error when the inbox
    // cannot open; a directory that cannot publish leaves the application unfound, not broken.
    ParleyInbox(ParleyApplications& applications, std::string bundleID, std::vector<std::string> schemes,
                Handler handler, Refused refused = nullptr);
    // Withdraws the records, then closes the inbox.
    ~ParleyInbox();

    const std::filesystem::path& path() const { return inbox_->path(); }
    const std::vector<platform::ServiceRecord>& records() const { return records_; }

    // The records of an application at an inbox: none for a role it does not declare, or for an
    // identifier the text of a record cannot hold.
    static std::vector<platform::ServiceRecord> presence(const std::string& bundleID, int pid,
                                                         const std::filesystem::path& inbox,
                                                         const std::vector<std::string>& schemes);

  private:
    void deliver(const platform::InboxDelivery& delivery);

    ParleyApplications& applications_;
    std::vector<std::string> schemes_;
    Handler handler_;
    Refused refused_;
    std::unique_ptr<platform::MessageInbox> inbox_;
    std::vector<platform::ServiceRecord> records_;
};

}  // namespace wharfside::parley
