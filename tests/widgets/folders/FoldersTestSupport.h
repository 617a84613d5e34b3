#pragma once

#include <filesystem>
#include <string>

#include "../../platform/ServiceTestSupport.h"

namespace wharfside::testing {

// A small folder of files and folders made for one test, removed with it.
class FolderFixture {
  public:
    std::filesystem::path root() const { return folder_.path(); }
    std::filesystem::path file(const std::string& relative, const std::string& text = "text") const {
        writeText(root() / relative, text);
        return root() / relative;
    }
    std::filesystem::path folder(const std::string& relative) const {
        std::filesystem::create_directories(root() / relative);
        return root() / relative;
    }

  private:
    TempFolder folder_;
};

}  // namespace wharfside::testing
