// Test helper: a temporary folder that stands in for the registry, data and
// runtime folders while it lives, so tests never touch the real ones.
//
//   qvn::host::TestFolders folders;  // sets QVN_REGISTRY_DIR, QVN_DATA_DIR, QVN_RUNTIME_DIR
//   std::string log_folder = folders.Path("logs");
#pragma once

#include <errno.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qvn::host {

class TestFolders {
  public:
    TestFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvn-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error(
                "mkdtemp", pattern, std::error_code(errno, std::generic_category()));
        }
        root_ = pattern;
        for (const char* name : {"registry", "data", "runtime"}) {
            std::filesystem::create_directory(root_ / name);
        }
        setenv("QVN_REGISTRY_DIR", Path("registry").c_str(), 1);
        setenv("QVN_DATA_DIR", Path("data").c_str(), 1);
        setenv("QVN_RUNTIME_DIR", Path("runtime").c_str(), 1);
    }

    ~TestFolders() {
        unsetenv("QVN_REGISTRY_DIR");
        unsetenv("QVN_DATA_DIR");
        unsetenv("QVN_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    // A path inside the temporary folder (not created).
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

  private:
    std::filesystem::path root_;
};

}  // namespace qvn::host
