// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder for a test's files, removed afterwards, and small helpers
// to put and get whole files.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

namespace tsc::testing {

// Gives each test its own uniquely named directory under the system's temporary path, kept in
// dir_; a derived fixture that overrides SetUp or TearDown has to call these too, or the folder is
// not made or not removed.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tsc-file-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // A test may have left the folder without write permission, which would stop an ordinary user
    // from deleting its entries, so the mode is restored first.
    std::error_code ignored;
    ::chmod(dir_.c_str(), 0700);
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so the check below also catches a write that fails only then.
    out.close();
    ASSERT_TRUE(out.good()) << path;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The marker keeps a missing file distinct from an empty one.
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string dir_;
};

}  // namespace tsc::testing
