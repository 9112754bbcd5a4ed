// SPDX-License-Identifier: GPL-3.0-or-later
// Save into a folder that may not be written while the file itself may: the
// file is rewritten in place, keeps its old content when the write cannot
// complete, and writers in several processes follow one another.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/result_file.h"
#include "temp_folder.h"

namespace {

using tsc::Listing;

constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNobodyGid = 65534;
constexpr int kSkipExit = 77;

// `count` numbered lines naming their writer.
Listing Lines(const std::string& writer, int count) {
  Listing lines;
  for (int i = 0; i < count; ++i) lines.push_back(writer + " line " + std::to_string(i));
  return lines;
}

// Runs `body` in a child process; its failures are reported there and its
// exit code tells the parent. `body` returns false to ask for a skip.
// Returns false when the child asked for a skip.
bool InChild(const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    bool run = false;
    try {
      run = body();
    } catch (const std::exception& error) {
      ADD_FAILURE() << "exception: " << error.what();
      run = true;
    }
    std::fflush(nullptr);
    ::_exit(!run ? kSkipExit : ::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "child ended by signal";
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipExit) return false;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "child found a failure (above)";
  return true;
}

// Root may create files in any folder; as another user the folder's
// read-only mode holds.
void BecomeUnprivileged() {
  if (::geteuid() != 0) return;
  ASSERT_EQ(::setgroups(0, nullptr), 0);
  ASSERT_EQ(::setgid(kNobodyGid), 0);
  ASSERT_EQ(::setuid(kNobodyUid), 0);
}

// The writers run unprivileged in a folder they may not write, so Save has
// to rewrite the file in place.
class InPlaceWriteTest : public tsc::testing::TempFolderTest {
 protected:
  // Puts the file, open to every writer, and closes the folder to them.
  void PutTarget(const std::string& bytes) {
    ::chmod(dir_.c_str(), 0700);
    Put(Target(), bytes);
    ASSERT_EQ(::chmod(Target().c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);
  }
  std::string Target() const { return Path("result.txt"); }
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
  }
};

// ---------------------------------------------------------------------------
// Failing writes

int gWriteCalls = 0;

ssize_t HalfThenDiskFull(int fd, const void* data, std::size_t size) {
  if (gWriteCalls++ == 0) return ::write(fd, data, size / 2);
  errno = ENOSPC;
  return -1;
}
ssize_t FailsAtOnce(int, const void*, std::size_t) {
  errno = EIO;
  return -1;
}
ssize_t WritesNothing(int, const void*, std::size_t) { return 0; }

struct FailureCase {
  const char* name;
  tsc::WriteFunction write;
  std::size_t oldLines;
  int newLines;
  friend void PrintTo(const FailureCase& testCase, std::ostream* os) { *os << testCase.name; }
};

class InPlaceFailureTest : public InPlaceWriteTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InPlaceFailureTest, KeepsOldFile) {
  const FailureCase& testCase = GetParam();
  const std::string old = tsc::ListingBytes(Lines("old", static_cast<int>(testCase.oldLines)));
  PutTarget(old);
  const ino_t inode = Inode(Target());
  InChild([&] {
    BecomeUnprivileged();
    gWriteCalls = 0;
    EXPECT_THROW(tsc::WriteResultFile(Target(), Lines("new", testCase.newLines), testCase.write),
                 tsc::EWriteError);
    return true;
  });
  EXPECT_EQ(Get(Target()), old);
  EXPECT_EQ(Inode(Target()), inode);
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"result.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    ResultFile, InPlaceFailureTest,
    ::testing::Values(FailureCase{"DiskFullHalfwayLongerText", &HalfThenDiskFull, 100, 400},
                      FailureCase{"DiskFullHalfwayShorterText", &HalfThenDiskFull, 400, 100},
                      FailureCase{"FailsAtOnce", &FailsAtOnce, 100, 400},
                      FailureCase{"WritesNothing", &WritesNothing, 100, 400},
                      FailureCase{"EmptyOldFile", &HalfThenDiskFull, 0, 400}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Completed writes

TEST_F(InPlaceWriteTest, RewritesSameFileToExactLength) {
  for (const int oldLines : {0, 10, 1000}) {
    PutTarget(tsc::ListingBytes(Lines("old", oldLines)));
    const ino_t inode = Inode(Target());
    const Listing lines = Lines("new", 100);
    InChild([&] {
      BecomeUnprivileged();
      tsc::WriteResultFile(Target(), lines);
      return true;
    });
    EXPECT_EQ(Get(Target()), tsc::ListingBytes(lines)) << oldLines << " old lines";
    EXPECT_EQ(Inode(Target()), inode);
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"result.txt"});
  }
}

// Another process that locks the file, waits a moment and writes
// "holder": a reader or writer that honours the lock comes after it.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int locked[2];
    EXPECT_EQ(::pipe(locked), 0);
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(path.c_str(), O_WRONLY);
      const bool ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
      [[maybe_unused]] const ssize_t told = ::write(locked[1], ok ? "y" : "n", 1);
      ::usleep(300 * 1000);
      const bool wrote = ok &&
                         ::write(fd, kText.data(), kText.size()) == static_cast<ssize_t>(kText.size()) &&
                         ::ftruncate(fd, static_cast<off_t>(kText.size())) == 0;
      ::_exit(wrote ? 0 : 1);
    }
    char answer = 'n';
    EXPECT_EQ(::read(locked[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y') << "the holder could not lock the file";
    ::close(locked[0]);
    ::close(locked[1]);
  }
  ~LockHolder() {
    int status = 0;
    EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  static inline const std::string kText = "holder\r\n";

 private:
  pid_t pid_ = -1;
};

TEST_F(InPlaceWriteTest, SaveWaitsForWriterHoldingTheLock) {
  PutTarget("old\r\n");
  const Listing lines = Lines("saved", 3);
  {
    LockHolder holder(Target());
    InChild([&] {
      BecomeUnprivileged();
      tsc::WriteResultFile(Target(), lines);
      return true;
    });
  }
  EXPECT_EQ(Get(Target()), tsc::ListingBytes(lines));
}

// Open reads what a save in place has written, never half of it.
TEST_F(InPlaceWriteTest, OpenWaitsForWriterHoldingTheLock) {
  PutTarget("old\r\n");
  LockHolder holder(Target());
  EXPECT_EQ(tsc::ReadTextFile(Target()), Listing{"holder"});
}

// ---------------------------------------------------------------------------
// A full disk: a small file system of its own, filled up.

TEST_F(InPlaceWriteTest, FullDiskKeepsOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string old = tsc::ListingBytes(Lines("old", 500));
  const Listing longer = Lines("new and longer", 2000);
  const Listing shorter = Lines("new", 100);
  const bool ran = InChild([&] {
    // The mount lives in a namespace of this process only and goes with it.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tsc-test", dir_.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
      return false;
    }
    PutTarget(old);
    // Fill every free block.
    {
      std::FILE* filler = std::fopen(Path("filler").c_str(), "wb");
      EXPECT_NE(filler, nullptr);
      const std::string block(4096, 'f');
      while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
             std::fflush(filler) == 0) {
      }
      if (filler) std::fclose(filler);
    }
    BecomeUnprivileged();
    EXPECT_THROW(tsc::WriteResultFile(Target(), longer), tsc::EWriteError);
    EXPECT_EQ(Get(Target()), old);
    // A shorter text needs no new space.
    tsc::WriteResultFile(Target(), shorter);
    EXPECT_EQ(Get(Target()), tsc::ListingBytes(shorter));
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"filler", "result.txt"}));
    return true;
  });
  if (!ran) GTEST_SKIP() << "cannot mount a small tmpfs here";
}

// ---------------------------------------------------------------------------
// Writers in several processes at once

TEST_F(InPlaceWriteTest, SimultaneousWritersLeaveOneWholeListing) {
  constexpr int kWriters = 20;
  constexpr int kRounds = 10;
  // Lengths differ so that a mixture of two listings shows.
  std::vector<std::string> texts;
  std::vector<Listing> listings;
  for (int w = 0; w < kWriters; ++w) {
    listings.push_back(Lines("writer " + std::to_string(w), 50 + 150 * w));
    texts.push_back(tsc::ListingBytes(listings.back()));
  }
  for (int round = 0; round < kRounds; ++round) {
    PutTarget(tsc::ListingBytes(Lines("old", 3000)));
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::fflush(nullptr);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(start[1]);
        char go;
        // All start together once the parent closes the pipe.
        [[maybe_unused]] const ssize_t ignored = ::read(start[0], &go, 1);
        int code = 0;
        try {
          if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGid) != 0 ||
                                   ::setuid(kNobodyUid) != 0)) {
            code = 2;
          } else {
            tsc::WriteResultFile(Target(), listings[static_cast<std::size_t>(w)]);
          }
        } catch (const std::exception& error) {
          std::fprintf(stderr, "writer %d: %s\n", w, error.what());
          code = 1;
        }
        ::_exit(code);
      }
      ASSERT_GT(pid, 0);
      writers.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t pid : writers) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    const std::string result = Get(Target());
    int whole = -1;
    for (int w = 0; w < kWriters; ++w) {
      if (result == texts[static_cast<std::size_t>(w)]) whole = w;
    }
    EXPECT_GE(whole, 0) << "round " << round << ": " << result.size()
                        << " bytes, no single writer's listing";
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"result.txt"});
  }
}

}  // namespace
