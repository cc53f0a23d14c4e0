#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it when
// the fixture ends. Tests that need real files (stores, content) put them here.

#include <filesystem>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
