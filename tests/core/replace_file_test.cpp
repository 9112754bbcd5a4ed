// SPDX-License-Identifier: GPL-3.0-or-later
// The writer every output file goes through: bytes as given (tsc-cli's CSV
// and JSON are UTF-8 with LF, not the result file's code page 932 and
// CR LF), and the old file kept whole when the write fails. Save's own
// cases (modes, links, read-only folders, the in-place fallback) are in
// result_file_test.cpp, which reaches the same code.
#include "core/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/interrupt_cleanup.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) / "replace_file_test";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(ReplaceFileTest, WritesTheBytesAsGiven) {
  const fs::path path = folder_ / "parts.csv";
  const std::string bytes = std::string("T_K,μA\n1,2\n\0end", 17);
  tsc::ReplaceFile(path.string(), bytes, &::write);
  EXPECT_EQ(Contents(path), bytes);
  tsc::ReplaceFile(path.string(), "short\n", &::write);
  EXPECT_EQ(Contents(path), "short\n");
}

ssize_t FailAfterFourBytes(int fd, const void* data, std::size_t size) {
  if (size > 4) {
    [[maybe_unused]] const ssize_t done = ::write(fd, data, 4);
    errno = EFBIG;
    return -1;
  }
  return ::write(fd, data, size);
}

// A write that is interrupted by the signal itself: the temporary file
// exists and is not yet renamed.
int gSignal = 0;
ssize_t RaiseThenWrite(int fd, const void* data, std::size_t size) {
  std::raise(gSignal);
  return ::write(fd, data, size);
}

// A signal between the temporary file and its rename ends the program as
// it would have, without leaving the hidden ".NAME.XXXXXX" behind; the old
// file stays whole. Each in a child process, which the signal ends.
TEST_F(ReplaceFileTest, SignalBeforeTheRenameLeavesNoTemporaryFile) {
  const fs::path path = folder_ / "parts.csv";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    { std::ofstream(path) << "old\n"; }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      tsc::RemoveTemporaryFilesOnInterrupt();
      gSignal = signal;
      try {
        tsc::ReplaceFile(path.string(), "new\n", &RaiseThenWrite);
      } catch (...) {
      }
      ::_exit(0);  // not reached: the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"parts.csv"}) << signal;
    EXPECT_EQ(Contents(path), "old\n") << signal;
  }
}

TEST_F(ReplaceFileTest, FailedWriteKeepsTheOldFileWhole) {
  const fs::path path = folder_ / "parts.csv";
  std::ofstream(path, std::ios::binary) << "old content, longer than four bytes\n";
  EXPECT_THROW(tsc::ReplaceFile(path.string(), "new content\n", &FailAfterFourBytes),
               tsc::EWriteError);
  EXPECT_EQ(Contents(path), "old content, longer than four bytes\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

struct SameCase {
  const char* name;
  const char* other;  // a name for "data.csv" in the test's folder, or another file
  bool same;
};

class IsSameFileTest : public ReplaceFileTest, public ::testing::WithParamInterface<SameCase> {};

TEST_P(IsSameFileTest, ByIdentityNotBySpelling) {
  const fs::path data = folder_ / "data.csv";
  std::ofstream(data) << "1,2\n";
  std::ofstream(folder_ / "copy.csv") << "1,2\n";
  fs::create_symlink("data.csv", folder_ / "link.csv");
  fs::create_hard_link(data, folder_ / "hard.csv");
  const std::string other = (folder_ / GetParam().other).string();
  EXPECT_EQ(tsc::IsSameFile(other, data.string()), GetParam().same);
  EXPECT_EQ(tsc::IsSameFile(data.string(), other), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Names, IsSameFileTest,
                         ::testing::Values(SameCase{"SameName", "data.csv", true},
                                           SameCase{"DotInPath", "./data.csv", true},
                                           SameCase{"SymbolicLink", "link.csv", true},
                                           SameCase{"HardLink", "hard.csv", true},
                                           SameCase{"CopyWithSameContent", "copy.csv", false},
                                           SameCase{"Missing", "missing.csv", false}),
                         [](const ::testing::TestParamInfo<SameCase>& info) {
                           return info.param.name;
                         });

}  // namespace
