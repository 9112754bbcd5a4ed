// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "limit_texts.h"
#include "text/core_texts.h"

namespace {

namespace fs = std::filesystem;
using tsc::Listing;

// Held as three UTF-8 bytes because ReadTextFile returns UTF-8 lines, although the files
// themselves hold CP932.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The messages spelled out here rather than built with the program's own
// formatting, so that a wrong path or format shows.
std::string CreateMessage(const std::string& path) { return "ファイル " + path + " を作成できません"; }
std::string OpenMessage(const std::string& path) { return "ファイル " + path + " は開けません"; }

// One row for several suites. The input is raw file bytes; what expected holds depends on the
// suite, either normalised bytes or the text made by Joined. Both are std::string so that a row
// can carry a NUL by giving its length.
struct Case {
  const char* name;
  std::string input;
  std::string expected;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of
  // dumping the object's bytes.
  friend void PrintTo(const Case& testCase, std::ostream* os) { *os << testCase.name; }
};

// GoogleTest uses this as part of the test name, so names must be unique within a suite and hold
// only letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// ---------------------------------------------------------------------------
// File bytes

struct ListingCase {
  const char* name;
  Listing lines;
  std::string bytes;
  friend void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }
};

class ListingBytesTest : public ::testing::TestWithParam<ListingCase> {};

// The line end belongs to each line, the last included. That is why an empty listing gives zero
// bytes while a listing of one empty line gives two.
TEST_P(ListingBytesTest, IsCp932WithCrLfAfterEveryLine) {
  EXPECT_EQ(tsc::ListingBytes(GetParam().lines), GetParam().bytes);
}

// A hex escape swallows all hex digits that follow it, so "\xCA" "A ]" must stay two literals or
// the A would join the escape. The euro sign has no CP932 code and comes out as a question mark.
INSTANTIATE_TEST_SUITE_P(
    ResultFile, ListingBytesTest,
    ::testing::Values(
        // After Clear: nothing at all.
        ListingCase{"EmptyListing", {}, ""},
        // Right after start-up the listing holds one empty line.
        ListingCase{"OneEmptyLine", {""}, "\r\n"},
        ListingCase{"EmptyLinesKept", {"%a", "", "", "1\t2"}, "%a\r\n\r\n\r\n1\t2\r\n"},
        ListingCase{"Japanese",
                    {std::string("%") + tsc::text::kTitleLine},
                    "%\x93\xFC\x97\xCD\x82\xB5\x82\xBD\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E\r\n"},
        ListingCase{"MicroAmpereUnit", {"1 [ \u03BCA ]"}, "1 [ \x83\xCA" "A ]\r\n"},
        ListingCase{"UnrepresentableCharacter", {"1\u20AC"}, "1?\r\n"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Line-break normalisation

const std::vector<Case> kNormalisationCases = {
    {"Empty", "", ""},
    {"NoBreak", "abc", "abc"},
    {"Lf", "a\nb\n", "a\r\nb\r\n"},
    {"Cr", "a\rb\r", "a\r\nb\r\n"},
    {"CrLf", "a\r\nb\r\n", "a\r\nb\r\n"},
    {"Mixed", "a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},
    {"LfCr", "\n\r", "\r\n\r\n"},
    {"CrCrLfLf", "\r\r\n\n", "\r\n\r\n\r\n"},
    {"LeadByteKeepsLf", "\x81\nz", "\x81\nz"},
    {"LeadByteKeepsCr", "\xE0\rz", "\xE0\rz"},
    {"LeadByteKeepsCrOfCrLf", "\x81\r\nz", "\x81\r\r\nz"},
    {"HighestLeadByte", "\xFC\n", "\xFC\n"},
    {"LowRangeEndIsLead", "\x9F\n", "\x9F\n"},
    {"ByteBelowLeadRange", "\x80\n", "\x80\r\n"},
    {"ByteBetweenLeadRanges", "\xA0\n", "\xA0\r\n"},
    {"HalfwidthKatakanaIsNoLead", "\xDF\n", "\xDF\r\n"},
    {"ByteAboveLeadRange", "\xFD\n", "\xFD\r\n"},
    {"TrailByteIsNeverLead", "\x81\x81\nz", "\x81\x81\r\nz"},
    {"Kanji", "\x93\xFC\n\x97\xCD", "\x93\xFC\r\n\x97\xCD"},
    {"LeadByteLast", "ab\x81", "ab\x81"},
    {"NulCutsText", std::string("ab\0cd\r\n", 7), "ab"},
    {"NulFirst", std::string("\0ab", 3), ""},
    {"NulAsTrailByte", std::string("\x81\0ab", 4), "\x81"},
    {"CrBeforeNul", std::string("a\r\0\n", 4), "a\r\n"},
};

// The table fixes the lead bytes as 0x81-0x9F and 0xE0-0xFC by testing both sides of the range
// ends. A byte after a lead byte is its trail byte, whatever it is: in "\x81\r\nz" the CR is kept
// as it is and just the LF becomes CR LF, giving "\x81\r\r\nz". A NUL ends the text even in trail
// position.
class NormaliseTest : public ::testing::TestWithParam<Case> {};

TEST_P(NormaliseTest, InOnePiece) {
  EXPECT_EQ(tsc::NormaliseLineBreaks(GetParam().input), GetParam().expected);
}

// A file is read in chunks; a CR or lead byte at a chunk's end must come out
// as if the text were in one piece.
TEST_P(NormaliseTest, SplitAnywhere) {
  const std::string& input = GetParam().input;
  // Both ends are included, so an empty first or second piece must change nothing. For
  // "a\r\nb\r\n" the split at 2 puts the CR last in one piece and its LF first in the next, and
  // they must still make a single break.
  for (std::size_t at = 0; at <= input.size(); ++at) {
    tsc::LineBreakNormaliser normaliser;
    normaliser.Feed(std::string_view(input).substr(0, at));
    normaliser.Feed(std::string_view(input).substr(at));
    EXPECT_EQ(normaliser.TakeText(), GetParam().expected) << "split at " << at;
  }
  // Here a boundary falls between all neighbouring bytes, so the pending CR or lead byte must be
  // carried over repeatedly. After a NUL, later calls must add nothing: "ab\0cd" still gives "ab".
  tsc::LineBreakNormaliser byteByByte;
  for (const char c : input) byteByByte.Feed(std::string_view(&c, 1));
  EXPECT_EQ(byteByByte.TakeText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ResultFile, NormaliseTest, ::testing::ValuesIn(kNormalisationCases),
                         CaseName);

// ---------------------------------------------------------------------------
// Files on disk

class FileTest : public ::testing::Test {
 protected:
  // Gives each test a folder of its own, so Entries can be compared with an exact set of names.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tsc-result-file-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs the writable buffer, and pattern holds
    // the real folder name afterwards. A failed ASSERT here keeps the test body from running.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Folders a test made read-only must be writable again to be removed.
    std::error_code ignored;
    // The iterator enters a folder when it is advanced, after the loop body has run, so
    // permissions are restored before the folder is opened. The error_code overloads keep clean-up
    // from throwing.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      // is_directory and chmod both follow symbolic links, so links are left out to avoid changing
      // the mode of a folder they point to.
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        ::chmod(entry.path().c_str(), 0700);
      }
    }
    ::chmod(dir_.c_str(), 0700);
    fs::remove_all(dir_, ignored);
  }

  // The text is joined unchanged, including a trailing slash as in "new-folder/", because error
  // messages are compared with it character by character.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // ASSERT_TRUE needs a void function, and its failure leaves just Put: the calling test is marked
  // failed but runs on.
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
  }
  // A file that cannot be opened also reads as an empty string, so a test expecting empty contents
  // needs Entries as well to show that the file exists.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A set, because directory order is unspecified. Comparing the full set also reveals a temporary
  // file left behind.
  static std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // lstat describes a link itself rather than its target. The check is an EXPECT because ASSERT
  // cannot be used in a function returning a value; on failure the zeroed struct gives mode 0.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
  }

  std::string dir_;
};

// ---------------------------------------------------------------------------
// Reading

class ReadTextFileTest : public FileTest, public ::testing::WithParamInterface<Case> {};

// The expected lines are joined with "|" to keep the table readable.
std::string Joined(const Listing& lines) {
  // The count separates no lines ("0:") from one empty line ("1:"), which would look alike when
  // joined.
  std::string out = std::to_string(lines.size()) + ":";
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "|" : "") + lines[i];
  return out;
}

TEST_P(ReadTextFileTest, GivesLines) {
  const std::string path = Path("in.txt");
  Put(path, GetParam().input);
  EXPECT_EQ(Joined(tsc::ReadTextFile(path)), GetParam().expected);
}

// A break ends a line and does not open another, so "a\nb\n" and "a\nb" both give two lines.
// "\n\n\r\r\n" holds the breaks LF, LF, CR and CR LF, hence four empty lines. Text with a NUL
// inside is given with its length, as the literal would otherwise be cut there.
INSTANTIATE_TEST_SUITE_P(
    ResultFile, ReadTextFileTest,
    ::testing::Values(
        Case{"EmptyFile", "", "0:"},
        Case{"OnlyCrLf", "\r\n", "1:"},
        Case{"Unterminated", "abc", "1:abc"},
        Case{"CrLf", "a\r\nb\r\n", "2:a|b"},
        Case{"LfOnly", "a\nb\n", "2:a|b"},
        Case{"CrOnly", "a\rb\r", "2:a|b"},
        Case{"LastLineUnterminated", "a\nb", "2:a|b"},
        Case{"EmptyLines", "\n\n\r\r\n", "4:|||"},
        Case{"Japanese", "%\x93\xFC\x97\xCD\r\n1 [ \x83\xCA" "A ]", "2:%入力|1 [ μA ]"},
        Case{"StopsAtNul", std::string("ab\r\ncd\0ef\r\ngh", 13), "2:ab|cd"},
        Case{"BadByteReplaced", "a\x80z\n", "1:a" + kReplacement + "z"},
        // The LF after a lead byte is its trail byte, not a line break; it
        // stays in its line as a replacement character.
        Case{"LeadByteHidesLf", "a\x81\nz\n", "1:a" + kReplacement + kReplacement + "z"}),
    CaseName);

TEST_F(FileTest, ReadOfMissingFileOrFolderNamesThePath) {
  // On Linux a folder can be opened read-only and fails when read, yet it must give the same open
  // error as a missing file. The empty path must be reported too, with nothing between the spaces
  // of the message.
  for (const std::string& path : {Path("missing.txt"), Path("no-folder/x.txt"), dir_, std::string()}) {
    try {
      tsc::ReadTextFile(path);
      // ADD_FAILURE does not leave the test, so the remaining paths are still tried.
      ADD_FAILURE() << "no exception for " << path;
    } catch (const tsc::EFOpenError& error) {
      EXPECT_EQ(error.Message(), OpenMessage(path));
    }
  }
}

TEST_F(FileTest, ReadOfUnreadableFileFails) {
  // Permission bits do not stop root, so the expected failure could not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  const std::string path = Path("secret.txt");
  Put(path, "x");
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  try {
    tsc::ReadTextFile(path);
    ADD_FAILURE() << "no exception";
  } catch (const tsc::EFOpenError& error) {
    EXPECT_EQ(error.Message(), OpenMessage(path));
  }
}

// A plain read-only open of a pipe blocks until a writer appears. The read must instead see end of
// file at once and give no lines; if it waited, this test would hang.
TEST_F(FileTest, ReadOfPipeWithoutWriterDoesNotWait) {
  const std::string path = Path("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_TRUE(tsc::ReadTextFile(path).empty());
}

// Reading stops once the text is past the size limit; what follows a NUL
// does not count.
TEST_F(FileTest, ReadEnforcesSizeLimit) {
  const std::string path = Path("big.txt");
  const std::string atLimit = tsc::testing::TextOfSizeLimit();
  // The NUL and the 1000 bytes after it would exceed the limit if they were counted, so this
  // passes just because the text ends at the NUL.
  Put(path, atLimit + '\0' + std::string(1000, 'b'));
  // Each line takes its characters plus two bytes for CR LF, so the division gives the number of
  // lines.
  EXPECT_EQ(tsc::ReadTextFile(path).size(), atLimit.size() / (tsc::testing::SizeTestLineChars() + 2));

  // A single byte past the limit, without a NUL before it, must be refused.
  Put(path, atLimit + "a");
  try {
    tsc::ReadTextFile(path);
    ADD_FAILURE() << "no exception";
  } catch (const tsc::EInvalidOperation& error) {
    EXPECT_EQ(error.Message(), "文字列の大きさが メモ の制限を越えました");
  }
}

// A huge file whose text ends at an early NUL is fine: reading stops there.
TEST_F(FileTest, ReadOfHugeFileWithEarlyNul) {
  const std::string path = Path("sparse.bin");
  Put(path, "abc\r\n");
  // Extends the file to 4 GiB without writing data. The first zero, at offset 5, is the NUL that
  // ends the text.
  ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 32), 0);  // a hole of zeros
  EXPECT_EQ(Joined(tsc::ReadTextFile(path)), "1:abc");
}

class ReadChunkBoundaryTest : public FileTest, public ::testing::WithParamInterface<Case> {};

// The input is put right after kReadChunkBytes - 1 bytes of short lines of
// "a" (the last one unterminated), so its first byte ends the first read and
// the rest starts the second.
TEST_P(ReadChunkBoundaryTest, ReadsAsInOnePiece) {
  constexpr std::size_t kLine = 62;  // + CR LF: 64 bytes
  // Whole lines and lastPad together make exactly kReadChunkBytes - 1 bytes. If the chunk size is
  // a multiple of 64, for example, lastPad is 63 bytes long.
  const std::size_t padLines = (tsc::kReadChunkBytes - 1) / (kLine + 2);
  const std::string lastPad((tsc::kReadChunkBytes - 1) % (kLine + 2), 'a');
  const std::string path = Path("chunks.txt");
  Put(path, tsc::testing::LinesOf(padLines, kLine) + lastPad + GetParam().input);
  Listing lines = tsc::ReadTextFile(path);
  // Ensures that a line is left after the erase below, since lines[0] is then used without a
  // further check.
  ASSERT_GT(lines.size(), padLines);
  for (std::size_t i = 0; i < padLines; ++i) ASSERT_EQ(lines[i], std::string(kLine, 'a')) << i;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(padLines));
  ASSERT_EQ(lines[0].substr(0, lastPad.size()), lastPad);
  // Shortens the padding to a fixed word, so the expected texts do not depend on the chunk size.
  // The assertion above guarantees that the line is long enough for this substr.
  lines[0] = "pad" + lines[0].substr(lastPad.size());
  EXPECT_EQ(Joined(lines), GetParam().expected);
}

// In "\x81\r\nb" the CR is taken as the trail byte, so the pair gives two replacement characters
// and the LF alone breaks the line. In the NUL row the lone lead byte gives one replacement and
// "xyz" is dropped.
INSTANTIATE_TEST_SUITE_P(
    ResultFile, ReadChunkBoundaryTest,
    ::testing::Values(Case{"CrLfSplit", "\r\nb", "2:pad|b"},
                      Case{"CrThenCr", "\r\rb", "3:pad||b"},
                      Case{"CrAtEndOfFile", "\r", "1:pad"},
                      Case{"KanjiSplit", "\x93\xFC" "b", "1:pad入b"},
                      Case{"LeadByteThenLf", "\x81\nb", "1:pad" + kReplacement + kReplacement + "b"},
                      Case{"LeadByteThenCrLf", "\x81\r\nb", "2:pad" + kReplacement + kReplacement + "|b"},
                      Case{"LeadByteThenNul", std::string("\x82\0xyz", 5), "1:pad" + kReplacement}),
    CaseName);

// ---------------------------------------------------------------------------
// Writing

TEST_F(FileTest, WritesListingBytesExactly) {
  const std::string path = Path("result.txt");
  // All rows use the same path, so the first creates an empty file and the later ones replace what
  // the row before wrote.
  const std::vector<std::pair<Listing, std::string>> cases = {
      {{}, ""},
      {{""}, "\r\n"},
      {{"%\u03BC", "", "300\t1E-12"}, "%\x83\xCA\r\n\r\n300\t1E-12\r\n"},
  };
  for (const auto& [lines, bytes] : cases) {
    tsc::WriteResultFile(path, lines);
    EXPECT_EQ(Get(path), bytes);
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"result.txt"});
  }
}

TEST_F(FileTest, WriteReplacesLongerFile) {
  const std::string path = Path("result.txt");
  // The old file is far longer than the three new bytes, so any remaining tail would show.
  Put(path, std::string(10000, 'x'));
  tsc::WriteResultFile(path, {"a"});
  EXPECT_EQ(Get(path), "a\r\n");
}

TEST_F(FileTest, WrittenFileReadsBackAsSameLines) {
  const std::string path = Path("result.txt");
  // The last empty line survives because it is written as its own CR LF. The round trip holds for
  // characters CP932 can represent; a euro sign would come back as a question mark.
  const Listing lines = {std::string("%") + tsc::text::kTitleLine,
                         std::string("%") + tsc::text::kLabelBeta + " 1",
                         "",
                         std::string("%") + tsc::text::kColumnHeader + " [ \u03BCA ]",
                         "300\t1.5E-12",
                         ""};
  tsc::WriteResultFile(path, lines);
  EXPECT_EQ(tsc::ReadTextFile(path), lines);
}

TEST_F(FileTest, NewFileGetsModeFromUmask) {
  // The umask belongs to the whole process, so it is put back right after the write. A new file
  // gets 0666 without the bits of 027, which is 0640.
  const mode_t old = ::umask(027);
  tsc::WriteResultFile(Path("result.txt"), {"a"});
  ::umask(old);
  EXPECT_EQ(Mode(Path("result.txt")) & 07777, 0640u);
}

TEST_F(FileTest, ReplacedFileKeepsItsMode) {
  const std::string path = Path("result.txt");
  Put(path, "old");
  // 0604 differs from the usual 0644, so a replacement created with default permissions would be
  // noticed.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  tsc::WriteResultFile(path, {"a"});
  EXPECT_EQ(Mode(path) & 07777, 0604u);
}

TEST_F(FileTest, WriteThroughSymlinkKeepsTheLink) {
  fs::create_directory(Path("sub"));
  Put(Path("sub/real.txt"), "old");
  // A relative link target is resolved from the link's folder, not from the current one, so the
  // write must end up in sub/real.txt.
  fs::create_symlink("sub/real.txt", Path("link.txt"));
  tsc::WriteResultFile(Path("link.txt"), {"new"});

  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(fs::read_symlink(Path("link.txt")), "sub/real.txt");
  EXPECT_EQ(Get(Path("sub/real.txt")), "new\r\n");
  // Both folders are checked, as a temporary file could be left beside the link or beside its
  // target.
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"link.txt", "sub"}));
  EXPECT_EQ(Entries(Path("sub")), std::set<std::string>{"real.txt"});
}

TEST_F(FileTest, WriteThroughDanglingSymlinkCreatesItsTarget) {
  // The target does not exist yet, so it must be created under its own name while the link stays a
  // link.
  fs::create_symlink("made.txt", Path("link.txt"));
  tsc::WriteResultFile(Path("link.txt"), {"new"});
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(Get(Path("made.txt")), "new\r\n");
}

TEST_F(FileTest, WriteWithNameOnlyUsesCurrentFolder) {
  // The current folder is shared by the whole process, so it is restored before the checks and
  // before TearDown removes dir_.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  tsc::WriteResultFile("plain.txt", {"a"});
  fs::current_path(before);
  EXPECT_EQ(Get(Path("plain.txt")), "a\r\n");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"plain.txt"});
}

// The temporary name is longer than the target's; a name of the longest
// allowed length must still be writable.
TEST_F(FileTest, WriteWithLongestFileName) {
  // 255 bytes is the usual limit for one name on Linux, so adding a suffix to this name would make
  // it too long.
  const std::string path = Path(std::string(255, 'n'));
  tsc::WriteResultFile(path, {"a"});
  EXPECT_EQ(Get(path), "a\r\n");
  EXPECT_EQ(Entries(dir_).size(), 1u);
}

TEST_F(FileTest, WriteThatCannotCreateNamesThePath) {
  Put(Path("file.txt"), "keep");
  fs::create_symlink("loop-b", Path("loop-a"));
  fs::create_symlink("loop-a", Path("loop-b"));
  // In order: a missing folder, a folder itself, a file used as a folder, a name ending in a
  // slash, an empty path, and two links that point at each other. Each must give the create error
  // with the path exactly as passed.
  const std::vector<std::string> paths = {
      Path("no-folder/result.txt"), dir_, Path("file.txt/result.txt"),
      Path("new-folder/"),          "",   Path("loop-a"),
  };
  for (const auto& path : paths) {
    try {
      tsc::WriteResultFile(path, {"a"});
      ADD_FAILURE() << "no exception for " << path;
    } catch (const tsc::EFCreateError& error) {
      EXPECT_EQ(error.Message(), CreateMessage(path));
    }
  }
  EXPECT_EQ(Get(Path("file.txt")), "keep");
  // No attempt may leave anything behind, neither a temporary file nor "new-folder".
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"file.txt", "loop-a", "loop-b"}));
}

TEST_F(FileTest, WriteToReadOnlyFileFailsAndKeepsIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::string path = Path("result.txt");
  Put(path, "keep");
  // Renaming over a file needs write permission on the folder, not on the file, so a replacing
  // write would succeed unless the file's own permission is respected.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  try {
    tsc::WriteResultFile(path, {"a"});
    ADD_FAILURE() << "no exception";
  } catch (const tsc::EFCreateError& error) {
    EXPECT_EQ(error.Message(), CreateMessage(path));
  }
  EXPECT_EQ(Get(path), "keep");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"result.txt"});
}

TEST_F(FileTest, WriteIntoReadOnlyFolderFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may create files in any folder";
  // Without write permission on the folder no entry can be added, and there is no existing file to
  // write to directly. TearDown restores the mode.
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  const std::string path = Path("result.txt");
  try {
    tsc::WriteResultFile(path, {"a"});
    ADD_FAILURE() << "no exception";
  } catch (const tsc::EFCreateError& error) {
    EXPECT_EQ(error.Message(), CreateMessage(path));
  }
}

// No temporary file can be made next to it, but the file itself may be
// rewritten: the write goes to it directly.
TEST_F(FileTest, WriteToWritableFileInReadOnlyFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may create files in any folder";
  const std::string path = Path("result.txt");
  // Longer than the new text, so the direct write must also cut off the old tail.
  Put(path, std::string(100, 'x'));
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  tsc::WriteResultFile(path, {"a"});
  EXPECT_EQ(Get(path), "a\r\n");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"result.txt"});
}

TEST_F(FileTest, WriteToFullDeviceIsWriteError) {
  // Opening /dev/full succeeds and writing to it fails for lack of space, which is why a write
  // error is expected rather than a create error.
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    tsc::WriteResultFile("/dev/full", {"a"});
    ADD_FAILURE() << "no exception";
  } catch (const tsc::EWriteError& error) {
    EXPECT_EQ(error.Message(), "ストリームへの書き込みエラー");
  }
  // The device must still be a device, not a regular file renamed over it.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A pipe is written, not replaced by a file; without a reader it fails
// instead of waiting for one.
TEST_F(FileTest, WriteToPipe) {
  const std::string path = Path("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_THROW(tsc::WriteResultFile(path, {"a"}), tsc::EFCreateError);

  // With O_NONBLOCK the reading end opens without waiting for a writer. It must stay open during
  // the write, which would otherwise fail as above.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The six bytes fit in the pipe's buffer, so the write can finish before this same thread reads
  // them.
  tsc::WriteResultFile(path, {"a", "b"});
  char buffer[16];
  const ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  // A read error returns -1, which would turn into a huge length if converted directly.
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "a\r\nb\r\n");
  EXPECT_EQ(Mode(path) & S_IFMT, static_cast<mode_t>(S_IFIFO));
}

// Stand-ins for the write step: a disk that fills up and other behaviour of
// write() the loop around it must handle.
int gWriteCalls = 0;

// The first call reports a short write and the next one fails, so part of the data is already out
// when the error comes. It relies on gWriteCalls being zero at the start of each write.
ssize_t HalfThenDiskFull(int fd, const void* data, std::size_t size) {
  if (gWriteCalls++ == 0) return ::write(fd, data, size / 2);
  errno = ENOSPC;
  return -1;
}
ssize_t FailsAtOnce(int, const void*, std::size_t) {
  errno = EIO;
  return -1;
}
// Zero is not an error code, so a loop that checks just for negative results would never end. The
// suite expects a write error.
ssize_t WritesNothing(int, const void*, std::size_t) { return 0; }
// Short writes must be continued from where they stopped. The 18 bytes of the listing below take
// three calls if offered whole: 7, 7 and 4.
ssize_t SevenBytesAtATime(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, std::min<std::size_t>(size, 7));
}
// EINTR means that nothing was written and the call should be repeated, not that the write failed.
ssize_t InterruptedOnce(int fd, const void* data, std::size_t size) {
  if (gWriteCalls++ == 0) {
    errno = EINTR;
    return -1;
  }
  return ::write(fd, data, size);
}

class FailingWriteTest : public FileTest, public ::testing::WithParamInterface<tsc::WriteFunction> {};

TEST_P(FailingWriteTest, KeepsOldFileAndLeavesNoTemporary) {
  gWriteCalls = 0;
  const std::string path = Path("result.txt");
  Put(path, "old content\r\n");
  try {
    // The listing is 1008 bytes long, so the half write puts real data on disk before the failure.
    tsc::WriteResultFile(path, {std::string(1000, 'n'), "more"}, GetParam());
    ADD_FAILURE() << "no exception";
  } catch (const tsc::EWriteError& error) {
    EXPECT_EQ(error.Message(), "ストリームへの書き込みエラー");
  }
  // The old text must be complete, which would not hold if the new bytes went straight into the
  // file.
  EXPECT_EQ(Get(path), "old content\r\n");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"result.txt"});
}

TEST_P(FailingWriteTest, NewFileIsNotCreated) {
  gWriteCalls = 0;
  EXPECT_THROW(tsc::WriteResultFile(Path("result.txt"), {"a"}, GetParam()), tsc::EWriteError);
  // With no earlier file, a failed write must leave neither the result nor a partial temporary
  // file.
  EXPECT_TRUE(Entries(dir_).empty());
}

INSTANTIATE_TEST_SUITE_P(ResultFile, FailingWriteTest,
                         ::testing::Values(&HalfThenDiskFull, &FailsAtOnce, &WritesNothing));

TEST_F(FileTest, PartialAndInterruptedWritesComplete) {
  const std::string path = Path("result.txt");
  const Listing lines = {"%\u03BC", "", "300\t1E-12"};
  for (const auto write : {&SevenBytesAtATime, &InterruptedOnce}) {
    // Reset for each round, because InterruptedOnce interrupts just the call that finds the
    // counter at zero.
    gWriteCalls = 0;
    tsc::WriteResultFile(path, lines, write);
    EXPECT_EQ(Get(path), tsc::ListingBytes(lines));
  }
}

}  // namespace
