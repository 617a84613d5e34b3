// A path and its file address are the same bytes, whatever the name holds.
#include <gtest/gtest.h>

#include <QMimeData>

#include "../support/FileNameBytes.h"
#include "TestSupport.h"
#include "platform/FileURLs.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

TEST(FileURLs, EveryNameComesBackByteForByteThroughTheAddressTheUriListAndTheToolkitsDrag) {
    for (const auto& [what, name] : fileNamesOfAnyBytes()) {
        const fs::path path = fs::path("/home/user/dir with space") / name;
        const std::string text = platform::fileURLText(path);
        // The cast matters where char is signed: the byte 0xE9 would be negative there and would
        // pass as less than 0x80.
        for (const char c : text) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << what << ": " << text;
        // Each of these characters would cut the address short or split a list that holds one
        // address per line.
        EXPECT_EQ(text.find_first_of(" #?\n"), std::string::npos) << what << ": " << text;

        EXPECT_EQ(platform::localFilePath(platform::fileURL(path)), path) << what;
        EXPECT_EQ(platform::localFilePath(text), path) << what;
        EXPECT_EQ(platform::fileURL(path).toEncoded().toStdString(), text) << what;

        // What another program's drop brings: the list's bytes, read by the toolkit.
        QMimeData outside;
        // Lines of a URI list end in a carriage return and a line feed, which must not become part
        // of the path.
        outside.setData("text/uri-list", QByteArray::fromStdString(text + "\r\n"));
        ASSERT_EQ(outside.urls().size(), 1) << what;
        EXPECT_EQ(platform::localFilePath(outside.urls().front()), path) << what;

        // What the program's own drag offers another program.
        QMimeData own;
        own.setUrls({platform::fileURL(path)});
        EXPECT_EQ(own.data("text/uri-list").trimmed().toStdString(), text) << what;
    }
}

TEST(FileURLs, AddressesOfAnotherKindOrWithANulGiveNoPath) {
    // Decoded, %00 is a zero byte, at which C calls would end the path and open /etc/hostname
    // instead, so the whole address is refused.
    const char* cases[] = {"https://example.com/a", "file:///etc/hostname%00.png", "mailto:a@b.c"};
    for (const char* url : cases) EXPECT_FALSE(platform::localFilePath(std::string(url))) << url;
    // The single byte E9 is not valid UTF-8 and must neither be replaced nor turned into C3 A9;
    // the two addresses name different files.
    EXPECT_EQ(platform::localFilePath(std::string("file:///tmp/caf%E9.txt")), fs::path("/tmp/caf\xe9.txt"));
    EXPECT_EQ(platform::localFilePath(std::string("file:///tmp/caf%C3%A9.txt")),
              fs::path("/tmp/caf\xc3\xa9.txt"));
}

}  // namespace
}  // namespace wharfside::testing
