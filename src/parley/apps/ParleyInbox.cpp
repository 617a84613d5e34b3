/*
 * Opens a socket named after the process, announces it through DNS-SD records and hands on the
 * URLs that arrive there. The constructor opens the inbox before it publishes, so a record names a
 * socket that already exists. Each arriving URL is filtered by scheme, then ParleyApplications
 * tries to prove its sender, and the handler gets the outcome.
 */
#include "parley/apps/ParleyInbox.h"

#include <unistd.h>

#include <algorithm>

namespace wharfside::parley {

namespace {

// A DNS-SD instance name has at most 63 bytes, and a text item 255.
constexpr std::size_t kMaximumNameBytes = 63;
constexpr std::size_t kMaximumTextItemBytes = 255;

}  // namespace

ParleyInbox::ParleyInbox(ParleyApplications& applications, std::string bundleID,
                         std::vector<std::string> schemes, Handler handler, Refused refused)
    : applications_(applications),
      schemes_(std::move(schemes)),
      handler_(std::move(handler)),
      refused_(std::move(refused)) {
    const auto& folder = applications_.collaborators().inboxFolder;
    // The callback uses handler_ and refused_, which are declared before inbox_ and so are
    // destroyed after it.
    inbox_ = std::make_unique<platform::MessageInbox>(
        folder / (std::to_string(::getpid()) + ".sock"),
        [this](platform::InboxDelivery delivery) { deliver(delivery); });
    records_ = presence(bundleID, static_cast<int>(::getpid()), inbox_->path(), schemes_);
    applications_.collaborators().directory.publish(records_);
}

ParleyInbox::~ParleyInbox() {
    applications_.collaborators().directory.withdraw();
}

std::vector<platform::ServiceRecord> ParleyInbox::presence(const std::string& bundleID, int pid,
                                                           const std::filesystem::path& inbox,
                                                           const std::vector<std::string>& schemes) {
    const std::map<std::string, std::string> text{
        {"id", bundleID}, {"pid", std::to_string(pid)}, {"inbox", inbox.string()}};
    // The 1 counts the "=" between key and value, so "inbox" leaves 249 bytes for the path. One
    // item too long yields no record for either role.
    for (const auto& [key, value] : text)
        if (key.size() + 1 + value.size() > kMaximumTextItemBytes) return {};
    // Unique among this computer's applications; readable in a list.
    const std::string suffix = " (" + std::to_string(pid) + ")";
    // Only the identifier is cut, so the pid stays whole: for pid 4321 the suffix takes 7 bytes
    // and leaves 56.
    const std::string name = bundleID.substr(0, kMaximumNameBytes - suffix.size()) + suffix;
    std::vector<platform::ServiceRecord> records;
    const std::pair<std::string_view, std::string_view> roles[] = {{kProviderScheme, kProviderServiceType},
                                                                   {kConsumerScheme, kConsumerServiceType}};
    for (const auto& [scheme, type] : roles)
        if (std::find(schemes.begin(), schemes.end(), scheme) != schemes.end())
            records.push_back({std::string(type), name, text});
    return records;
}

void ParleyInbox::deliver(const platform::InboxDelivery& delivery) {
    const auto colon = delivery.url.find(':');
    // The scheme must match exactly, letter case included; otherwise neither callback runs.
    if (colon == std::string::npos ||
        std::find(schemes_.begin(), schemes_.end(), delivery.url.substr(0, colon)) == schemes_.end())
        return;
    auto message = applications_.receive(delivery.url, &delivery);
    // A sender is refused only where its program wrote the URL: one that ran another program since,
    // or shared its connection, is no one to tell why.
    if (!message && delivery.sender && delivery.senderImage && refused_) refused_(*delivery.sender);
    // Also runs when the proof failed, with an empty message, so the handler must check for a
    // sender.
    if (handler_) handler_(delivery.url, std::move(message));
}

}  // namespace wharfside::parley
