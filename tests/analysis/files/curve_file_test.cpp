// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/curve_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/calculate.h"
#include "core/default_parameters.h"
#include "core/result_file.h"
#include "core/units.h"
#include "text/cp932.h"

namespace {

namespace fs = std::filesystem;
using tsc::analysis::CurveFileError;
using tsc::analysis::CurveReadCancelled;
using tsc::analysis::CurveReadOptions;
using tsc::analysis::MeasuredCurve;
using tsc::analysis::ParseCurve;
using tsc::analysis::ReadCurveFile;
using tsc::analysis::TemperatureScale;

// Left at their defaults, the options take temperatures as kelvin; most cases below rely on that.
const CurveReadOptions kKelvin{};
// Under this scale 273.15 is added to each temperature, so 26.85 is read as 300 K.
const CurveReadOptions kCelsius{TemperatureScale::kCelsius};

// Five good points to put around a bad line, so that only the bad line can
// be the cause.
const std::string kGood = "301 1\n302 2\n303 3\n304 2\n305 1\n";

// ---------------------------------------------------------------------------
// Refusals: the message spelled out, and the line it names.

struct RefusalCase {
  // Also used as the suffix of the generated test's name, so it must be unique in its suite and
  // hold only characters GoogleTest accepts there.
  const char* name;
  // Raw bytes in whatever encoding the case needs. Cases with a zero byte inside give the string's
  // length, because a string built from a plain literal would end at the first zero.
  std::string bytes;
  CurveReadOptions options;
  // The complete text without a path, since ParseCurve is given none; ReadCurveFile puts the path
  // in front.
  std::string message;
  // Counted from 1, with header, comment and blank lines included. 0 means that the fault belongs
  // to the input as a whole, such as too few points or an encoding that cannot be read.
  std::size_t line;
  // GoogleTest finds this through the argument's type and prints the name where it would otherwise
  // dump the whole struct.
  friend void PrintTo(const RefusalCase& testCase, std::ostream* os) { *os << testCase.name; }
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Only CurveFileError is caught, so an exception of another type reaches GoogleTest and fails the
// case. The message is compared whole because it is what the user reads.
TEST_P(RefusalTest, NamesTheLineInJapanese) {
  const RefusalCase& testCase = GetParam();
  try {
    ParseCurve(testCase.bytes, testCase.options);
    FAIL() << "accepted";
  } catch (const CurveFileError& error) {
    EXPECT_EQ(error.Message(), testCase.message);
    EXPECT_EQ(error.line(), testCase.line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, RefusalTest,
    ::testing::Values(
        RefusalCase{"Word", "T,I\n300,1\n301,abc\n" + kGood, kKelvin,
                    "3 行目: 'abc' は数値ではありません", 3},
        RefusalCase{"UnitGluedToNumber", kGood + "306K 1\n", kKelvin,
                    "6 行目: '306K' は数値ではありません", 6},
        RefusalCase{"EmptyCell", "300,\n301,1\n", kKelvin, "1 行目: '' は数値ではありません", 1},
        RefusalCase{"HexNumber", kGood + "0x140 1\n", kKelvin,
                    "6 行目: '0x140' は数値ではありません", 6},
        RefusalCase{"DecimalCommaOutsideResultFile", "T;I\n300;1,5\n", kKelvin,
                    "2 行目: '1,5' は数値ではありません", 2},
        RefusalCase{"TextAfterTheData", kGood + "end 0\n", kKelvin,
                    "6 行目: 'end' は数値ではありません", 6},
        RefusalCase{"NaN", kGood + "306 nan\n", kKelvin,
                    "6 行目: 'nan' は有限の数ではありません（NaN、無限大、倍精度を超える数は読めません）",
                    6},
        RefusalCase{"CalculatorInfinity", kGood + "306 -INF\n", kKelvin,
                    "6 行目: '-INF' は有限の数ではありません（NaN、無限大、倍精度を超える数は読めません）",
                    6},
        RefusalCase{"BeyondDouble", "300 1e400\n" + kGood, kKelvin,
                    "1 行目: '1e400' は有限の数ではありません（NaN、無限大、倍精度を超える数は読めません）",
                    1},
        RefusalCase{"ThreeColumns", "T,I\n300,1,2\n", kKelvin,
                    "2 行目: 列が 3 個あります（温度と信号の 2 列にして下さい）", 2},
        RefusalCase{"OneColumn", kGood + "306\n", kKelvin,
                    "6 行目: 列が 1 個あります（温度と信号の 2 列にして下さい）", 6},
        RefusalCase{"NegativeKelvin", kGood + "-5 1\n", kKelvin,
                    "6 行目: 温度 '-5' は 0 K 以下です", 6},
        RefusalCase{"ZeroKelvin", "0 1\n" + kGood, kKelvin, "1 行目: 温度 '0' は 0 K 以下です", 1},
        RefusalCase{"BelowAbsoluteZeroInCelsius", kGood + "-273.15 1\n", kCelsius,
                    "6 行目: 温度 '-273.15' は 0 K 以下です", 6},
        RefusalCase{"RepeatedTemperature", "# curve\n" + kGood + "303 9\n", kKelvin,
                    "7 行目: 温度 '303' は 4 行目と同じです", 7},
        RefusalCase{"RepeatedOutOfOrder", "310 1\n306 2\n310.0 3\n" + kGood, kKelvin,
                    "3 行目: 温度 '310' は 1 行目と同じです", 3},
        RefusalCase{"FourPoints", "T,I\n300,1\n301,2\n302,1\n303,0\n", kKelvin,
                    "データの点が 4 個しかありません（5 個以上必要です）", 0},
        RefusalCase{"Empty", "", kKelvin, "データの点が 0 個しかありません（5 個以上必要です）", 0},
        RefusalCase{"HeaderAndCommentsOnly", "# a\nT,I\n\n% b\n", kKelvin,
                    "データの点が 0 個しかありません（5 個以上必要です）", 0},
        RefusalCase{"TooLarge", std::string(tsc::analysis::kMaxCurveFileBytes + 1, '\n'), kKelvin,
                    "ファイルが大きすぎます（16777216 バイトまで読めます）", 0},
        RefusalCase{"CelsiusResultFile", "%入力したパラメータ\n" + kGood, kCelsius,
                    "計算結果のファイルの温度はケルビンです。摂氏としては読めません", 1},
        // A cell in code page 932 is quoted in UTF-8; control bytes become "?".
        RefusalCase{"Cp932Cell", kGood + "306 \x93\x78\n", kKelvin,
                    "6 行目: '度' は数値ではありません", 6},
        RefusalCase{"ControlByte", kGood + std::string("306 1\0002\n", 8), kKelvin,
                    "6 行目: '1?2' は数値ではありません", 6},
        // A header's rate the calculator never writes: 0, or one that is 0 in K/s.
        RefusalCase{"HeaderRateZero",
                    "%入力したパラメータ\n%　・昇温率 β = 0 [ K/min ]\n" + kGood, kKelvin,
                    "2 行目: ヘッダーの昇温率 '0' は使えません（K/s にしても 0 にならない正の数でなければなりません）",
                    2},
        RefusalCase{"HeaderRateZeroInKPerS",
                    "%入力したパラメータ\n%　・昇温率 β = 5e-324 [ K/min ]\n" + kGood, kKelvin,
                    "2 行目: ヘッダーの昇温率 '5e-324' は使えません（K/s にしても 0 にならない正の数でなければなりません）",
                    2},
        RefusalCase{"HeaderRateWord",
                    "%入力したパラメータ\n%　・昇温率 β = x [ K/min ]\n" + kGood, kKelvin,
                    "2 行目: ヘッダーの昇温率 'x' は使えません（K/s にしても 0 にならない正の数でなければなりません）",
                    2},
        // UTF-16: read with its byte-order mark, named without one.
        RefusalCase{"Utf16WithoutMark", std::string("3\0" "0\0" "1\0" " \0" "1\0" "\n\0", 12),
                    kKelvin,
                    "UTF-16 で保存されたファイルのようです（BOM なしは読めません。UTF-8 か Shift_JIS、または BOM 付きの UTF-16 で保存して下さい）",
                    0},
        RefusalCase{"Utf16BigEndianWithoutMark", std::string("\0" "3\0" "0\0" "1\0" " ", 8),
                    kKelvin,
                    "UTF-16 で保存されたファイルのようです（BOM なしは読めません。UTF-8 か Shift_JIS、または BOM 付きの UTF-16 で保存して下さい）",
                    0},
        RefusalCase{"Utf16OddByteCount", std::string("\xFF\xFE" "3\0" "0", 5), kKelvin,
                    "UTF-16 の印（BOM）で始まりますが、UTF-16 として読めません（UTF-8 か Shift_JIS で保存して下さい）",
                    0},
        RefusalCase{"Utf16LoneSurrogate", std::string("\xFF\xFE" "3\0" "\x00\xDC", 6), kKelvin,
                    "UTF-16 の印（BOM）で始まりますが、UTF-16 として読めません（UTF-8 か Shift_JIS で保存して下さい）",
                    0},
        RefusalCase{"LongCellCut", kGood + "306 " + std::string(100, 'x') + "\n", kKelvin,
                    "6 行目: '" + std::string(40, 'x') + "…' は数値ではありません", 6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Accepted forms: the points as the analysis receives them.

// `utf8` (BMP characters only) as UTF-16 with its byte-order mark.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  // The mark is U+FEFF written in the order of the units that follow, so its first byte tells a
  // reader which order that is.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // The input must be well-formed UTF-8: the lead byte alone decides the length, and the bytes
  // after it are read without a check.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t c = lead;
    std::size_t length = 1;
    if (lead >= 0xE0) {
      // The lead gives the top 4 bits and each following byte 6 more. 温 is E6 B8 A9: 6000, 0E00
      // and 29 in hexadecimal combine to U+6E29.
      c = (lead & 0x0F) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6 |
          (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
      length = 3;
    } else if (lead >= 0xC0) {
      // Two bytes carry 5 and 6 bits: β is CE B2, and 380 with 32 in hexadecimal gives U+03B2.
      c = (lead & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      length = 2;
    }
    // One 16-bit unit is enough for each character because nothing beyond the BMP is passed in, so
    // no surrogate pairs are built.
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
    i += length;
  }
  return out;
}

// One input that must be accepted, with the points it has to give. The expected temperatures are
// in kelvin whatever scale the bytes are written in.
struct FormCase {
  const char* name;
  std::string bytes;
  CurveReadOptions options;
  std::vector<double> temperaturesK;
  std::vector<double> signal;
  friend void PrintTo(const FormCase& testCase, std::ostream* os) { *os << testCase.name; }
};

class FormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormTest, GivesThePoints) {
  const FormCase& testCase = GetParam();
  const MeasuredCurve curve = ParseCurve(testCase.bytes, testCase.options);
  // Vectors of doubles are compared exactly, so a number has to be read as the same double the
  // compiler makes of the literal. The Celsius case therefore writes its expected values as sums
  // with 273.15, which round as the reader's own addition does.
  EXPECT_EQ(curve.temperaturesK, testCase.temperaturesK);
  EXPECT_EQ(curve.signal, testCase.signal);
  EXPECT_FALSE(curve.fromResultFile);
  // 0 stands for points that were already in rising order.
  EXPECT_EQ(curve.firstOutOfOrderLine, 0u);
}

// Five points, the fewest the reader accepts, shared by most forms below so that a difference can
// come only from how the text is written.
const std::vector<double> kT = {300, 301, 302, 303, 304};
const std::vector<double> kI = {1, 2.5, 4, 2.5, -0.5};

// Between them the forms vary the separator, the line break, the quoting, the encoding and the
// spelling of numbers. A lone CR ends a line just as LF and CRLF do, comments and blank lines may
// stand between points, and the header may use another separator than the data. An underflow such
// as 1e-400 is accepted as 0, although the refusals above turn down an overflow such as 1e400.
INSTANTIATE_TEST_SUITE_P(
    Reader, FormTest,
    ::testing::Values(
        FormCase{"CommaCsvWithHeader", "T,I\n300,1\n301,2.5\n302,4\n303,2.5\n304,-0.5\n", kKelvin,
                 kT, kI},
        FormCase{"SemicolonCrLf", "T [K];I [A]\r\n300;1\r\n301;2.5\r\n302;4\r\n303;2.5\r\n304;-0.5\r\n",
                 kKelvin, kT, kI},
        FormCase{"TabsQuotedHeaderNoFinalBreak",
                 "\"T\"\t\"I\"\n\"300\"\t1\n301\t 2.5 \n302\t4\n303\t2.5\n304\t-0.5", kKelvin, kT, kI},
        FormCase{"BlanksCommentsLoneCr",
                 "# sample 7\r  300   1\r\r% note\r301\t2.5\r302 4\r  # more\r303 2.5\r304 -0.5\r",
                 kKelvin, kT, kI},
        FormCase{"Utf16LittleEndianWithMark", Utf16("T,I\n300,1\n301,2.5\n302,4\n303,2.5\n304,-0.5\n", false),
                 kKelvin, kT, kI},
        FormCase{"Utf16BigEndianWithMarkCrLf",
                 Utf16("温度,信号\r\n300,1\r\n301,2.5\r\n302,4\r\n303,2.5\r\n304,-0.5\r\n", true),
                 kKelvin, kT, kI},
        FormCase{"BlankHeaderThenCommaData", "T I\n300,1\n301,2.5\n302,4\n303,2.5\n304,-0.5\n",
                 kKelvin, kT, kI},
        FormCase{"ByteOrderMarkAndNumberForms",
                 "\xEF\xBB\xBFT,I\n3e2,1.\n+301,25e-1\n302.0,+4\n303,.25E1\n304,-5E-1\n", kKelvin,
                 kT, kI},
        FormCase{"Celsius", "26.85 1\n27.85 2.5\n28.85 4\n29.85 2.5\n30.85 -0.5\n", kCelsius,
                 {26.85 + 273.15, 27.85 + 273.15, 28.85 + 273.15, 29.85 + 273.15, 30.85 + 273.15},
                 kI},
        // Below the smallest double the value is zero, as the calculator
        // stores such a number.
        FormCase{"UnderflowIsZero", "300 1e-400\n301 2.5\n302 4\n303 2.5\n304 -0.5\n", kKelvin, kT,
                 {0, 2.5, 4, 2.5, -0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

// A header that names the temperature's unit is read as it says, whatever
// the read was asked, and the note says so; one that names none leaves the
// choice to the option.
TEST(Reader, HeaderUnitDecidesTheTemperatures) {
  using Unit = MeasuredCurve::HeaderUnit;
  // These temperatures are valid under both scales, so neither reading is refused and the first
  // point alone tells which was used: 300 K from Celsius, 26.85 K from kelvin.
  const std::string data = "26.85,1\n27.85,2.5\n28.85,4\n29.85,2.5\n30.85,-0.5\n";
  const struct {
    const char* header;
    CurveReadOptions options;
    Unit unit;
    double firstK;
    // Expected for every header that names Celsius, even when Celsius was asked for, and for a
    // kelvin header that overrides the Celsius option. A kelvin header on a kelvin read changes
    // nothing and gives no note.
    bool note;
  } cases[] = {
      {"Temperature (°C),I", kKelvin, Unit::kCelsius, 300.0, true},
      {"T [C],I", kKelvin, Unit::kCelsius, 300.0, true},
      {"T/degC,I", kKelvin, Unit::kCelsius, 300.0, true},
      {"T (deg C),I", kKelvin, Unit::kCelsius, 300.0, true},
      {"温度 ℃,I", kKelvin, Unit::kCelsius, 300.0, true},
      {"Celsius,I", kKelvin, Unit::kCelsius, 300.0, true},
      {"T (°C),I", kCelsius, Unit::kCelsius, 300.0, true},
      {"T [K],I", kKelvin, Unit::kKelvin, 26.85, false},
      {"T [K],I", kCelsius, Unit::kKelvin, 26.85, true},
      {"T/K,I", kCelsius, Unit::kKelvin, 26.85, true},
      {"T,I", kKelvin, Unit::kNone, 26.85, false},
      {"T,I", kCelsius, Unit::kNone, 300.0, false},
      // A "C" that is no unit: the intensity's column, a word.
      {"T,Counts (C)", kKelvin, Unit::kNone, 26.85, false},
      {"Temp,I", kCelsius, Unit::kNone, 300.0, false},
  };
  for (const auto& c : cases) {
    // The same header appears under both options, so the trace adds the option to tell the two
    // rows apart.
    SCOPED_TRACE(std::string(c.header) + (c.options.scale == TemperatureScale::kCelsius ? " --celsius" : ""));
    const MeasuredCurve curve = ParseCurve(std::string(c.header) + "\n" + data, c.options);
    EXPECT_EQ(curve.headerTemperatureUnit, c.unit);
    // The tolerance takes up the rounding of the addition of 273.15.
    EXPECT_NEAR(curve.temperaturesK.front(), c.firstK, 1e-9);
    EXPECT_EQ(!TemperatureUnitNote(curve, c.options).empty(), c.note);
  }
}

// The calculator's result file is in kelvin: a line of it that reads like a
// header naming °C changes nothing (a fuzz input found it taken as one).
TEST(Reader, ResultFileStaysInKelvinWhateverAHeaderLineSays) {
  // The first line is what marks a result file. If the second were obeyed as a header, 300 would
  // turn into 573.15 and the comparison with kT would fail.
  const MeasuredCurve curve = ParseCurve(
      "%入力したパラメータ\n温度℃ I\n300 1\n301 2.5\n302 4\n303 2.5\n304 -0.5\n", kKelvin);
  EXPECT_TRUE(curve.fromResultFile);
  EXPECT_EQ(curve.headerTemperatureUnit, MeasuredCurve::HeaderUnit::kNone);
  EXPECT_EQ(curve.temperaturesK, kT);
  EXPECT_TRUE(TemperatureUnitNote(curve, kKelvin).empty());
}

TEST(Reader, SortsPointsOutOfOrderKeepingEachSignalWithItsTemperature) {
  const MeasuredCurve curve = ParseCurve("T,I\n300,1\n302,4\n301,2.5\n304,-0.5\n303,2.5\n");
  EXPECT_EQ(curve.temperaturesK, kT);
  EXPECT_EQ(curve.signal, kI);
  EXPECT_EQ(curve.firstOutOfOrderLine, 4u);
}

// In time order (an instrument's export), the points stay as listed, repeats
// and reversals too, for the merge to make them rising; the other checks
// hold all the same.
TEST(Reader, TimeOrderKeepsRepeatsAndReversalsAsListed) {
  CurveReadOptions timeOrder;
  timeOrder.timeOrder = true;
  // 300 is repeated with a different signal and then followed by a step back to 299.5, so
  // dropping, merging or sorting points would each show in the vectors below.
  const std::string bytes = "T,I\n300,1\n300,3\n299.5,7\n301,2\n302,4\n303,2\n";
  const MeasuredCurve curve = ParseCurve(bytes, timeOrder);
  EXPECT_EQ(curve.temperaturesK, (std::vector<double>{300, 300, 299.5, 301, 302, 303}));
  EXPECT_EQ(curve.signal, (std::vector<double>{1, 3, 7, 2, 4, 2}));
  // A step back is expected in time order, so none is reported although 299.5 follows 300.
  EXPECT_EQ(curve.firstOutOfOrderLine, 0u);
  // The same bytes without the option are refused for the repeated 300, which shows that the
  // option alone lets them through.
  EXPECT_THROW(ParseCurve(bytes), CurveFileError);
  // kGood supplies enough points, so the refusal comes from the cell abc and not from the number
  // of points.
  EXPECT_THROW(ParseCurve("T,I\n300,1\n300,abc\n" + kGood, timeOrder), CurveFileError);
}

// ---------------------------------------------------------------------------
// The calculator's result file, as Save writes it and as tsc-cli prints it.

tsc::RunOutput CalculatorRun(const char* unitName, const char* beta, char separator) {
  // The default texts are copied first and single fields replaced afterwards. The two step widths,
  // fields 7 and 8, come from constants of their own.
  tsc::FieldTexts fields;
  for (std::size_t i = 0; i < tsc::kDefaultParameterTexts.size(); ++i) {
    fields[i] = tsc::kDefaultParameterTexts[i];
  }
  // Field 5 is the heating rate in K/min, which the tests below expect to read back from the
  // file's header.
  fields[5] = beta;
  fields[7] = tsc::kDefaultIntegStepText;
  fields[8] = tsc::kDefaultTempStepText;
  // Under a decimal comma every field is typed with one.
  for (auto& field : fields) std::replace(field.begin(), field.end(), '.', separator);
  tsc::CurrentUnit unit;
  // The factor and the caption are taken from the same row of the unit table. A name that matches
  // no row leaves the unit at its default.
  for (const auto& row : tsc::UnitTable()) {
    if (std::string(row.cliName) == unitName) unit = {row.factor, row.caption};
  }
  // The run needs a host to report to; this one drops the reports, and a caller looks at the
  // output instead.
  struct QuietHost : tsc::RunHost {
    void ShowWarning(const std::string&) override {}
    void ReportExpOverflow() override {}
  } host;
  tsc::RunState state;
  tsc::RunOutput out;
  tsc::Calculate(state, unit, fields, separator, host, out);
  return out;
}

// Compares the points read back with those the run itself recorded as pairs of temperature and
// current.
void ExpectCalculatorPoints(const MeasuredCurve& curve, const tsc::RunOutput& out) {
  // An ASSERT leaves only this helper, not the calling test, but it keeps the loop from indexing
  // past the shorter vector.
  ASSERT_EQ(curve.temperaturesK.size(), out.points.size());
  for (std::size_t i = 0; i < out.points.size(); ++i) {
    // The listing writes 15 significant digits.
    EXPECT_NEAR(curve.temperaturesK[i], out.points[i].first, 1e-14 * out.points[i].first);
    // The tolerance is relative because currents span many powers of ten. Rounding to 15 digits is
    // off by at most 5 parts in 10^15, half of what is allowed. The absolute value keeps the
    // tolerance from going negative, and a current of exactly 0 must match exactly.
    EXPECT_NEAR(curve.signal[i], out.points[i].second, 1e-14 * std::abs(out.points[i].second));
  }
}

struct ResultFileCase {
  const char* name;
  const char* unit;
  // The rate as typed into the field, so it must already use the case's separator: 1,5 goes with a
  // comma.
  const char* beta;
  char separator;
  // The number that text stands for, written independently of the run, so the reader is not
  // checked against its own parsing.
  double rateKPerMin;
  friend void PrintTo(const ResultFileCase& testCase, std::ostream* os) { *os << testCase.name; }
};

class ResultFileTest : public ::testing::TestWithParam<ResultFileCase> {};

TEST_P(ResultFileTest, SavedFileGivesPointsRateAndUnit) {
  const ResultFileCase& testCase = GetParam();
  const tsc::RunOutput out = CalculatorRun(testCase.unit, testCase.beta, testCase.separator);
  // A run that was refused has no points to compare, so the test stops here before writing a file.
  ASSERT_TRUE(out.completed);
  // Named after the case, so cases that run at the same time do not overwrite each other's file.
  const fs::path path =
      fs::path(::testing::TempDir()) / (std::string(testCase.name) + "_result.txt");
  tsc::WriteResultFile(path.string(), out.listings.data);

  const MeasuredCurve curve = ReadCurveFile(path.string());
  EXPECT_TRUE(curve.fromResultFile);
  // The check has to stop the test, since the next line dereferences the optional.
  ASSERT_TRUE(curve.heatingRateKPerMin.has_value());
  // Exact equality holds because the rate is read from the header's text and not worked out from
  // the points.
  EXPECT_EQ(*curve.heatingRateKPerMin, testCase.rateKPerMin);
  // Two divisions by 60 may differ in the last bits, so this comparison allows a few units in the
  // last place.
  EXPECT_DOUBLE_EQ(*curve.HeatingRateKPerS(), testCase.rateKPerMin / 60);
  ASSERT_TRUE(curve.currentUnit.has_value());
  // Both names are C strings; EXPECT_EQ would compare the pointers and not the characters.
  EXPECT_STREQ(curve.currentUnit->cliName, testCase.unit);
  ExpectCalculatorPoints(curve, out);
  fs::remove(path);
}

TEST_P(ResultFileTest, Utf8ListingWithLineFeedsReadsAlike) {
  const ResultFileCase& testCase = GetParam();
  const tsc::RunOutput out = CalculatorRun(testCase.unit, testCase.beta, testCase.separator);
  std::string utf8;
  // The lines are joined in memory, so neither the file writer nor the encoding and line breaks it
  // chooses take part.
  for (const auto& line : out.listings.data) utf8 += line + "\n";
  const MeasuredCurve curve = ParseCurve(utf8);
  // An optional compared with a plain number is unequal when empty, so no separate check for a
  // value is needed.
  EXPECT_EQ(curve.heatingRateKPerMin, testCase.rateKPerMin);
  ASSERT_TRUE(curve.currentUnit.has_value());
  EXPECT_STREQ(curve.currentUnit->cliName, testCase.unit);
  ExpectCalculatorPoints(curve, out);
}

// The rates include one below 1 and one with a decimal comma. In the comma case the points are
// written with commas too, so the reader has to work out the separator from the file.
INSTANTIATE_TEST_SUITE_P(Reader, ResultFileTest,
                         ::testing::Values(ResultFileCase{"Amperes", "A", "2", '.', 2},
                                           ResultFileCase{"MicroAmperes", "uA", "0.5", '.', 0.5},
                                           // Saved under a locale with a decimal comma.
                                           ResultFileCase{"DecimalComma", "pA", "1,5", ',', 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rate stands in an ordinary comment of a table that lacks the result file's first line. It
// must be passed over, and the missing rate and unit are empty optionals, not 0 or a default unit.
TEST(Reader, PlainTableHasNoRateOrUnit) {
  const MeasuredCurve curve = ParseCurve("# β = 2 K/min\n" + kGood);
  EXPECT_FALSE(curve.fromResultFile);
  EXPECT_FALSE(curve.heatingRateKPerMin.has_value());
  EXPECT_FALSE(curve.currentUnit.has_value());
}

// ---------------------------------------------------------------------------
// Files

TEST(Reader, EveryShippedReferenceCurveReads) {
  // The folder comes from a macro that the build has to define, so the test does not depend on the
  // directory it is started from.
  const fs::path folder = fs::path(TSC_EXAMPLES_DIR) / "glocanin";
  std::size_t files = 0;
  // Directory entries come in no fixed order, so each check concerns one file by itself.
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".csv") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const MeasuredCurve curve = ReadCurveFile(entry.path().string());
    EXPECT_GE(curve.temperaturesK.size(), 200u);
    EXPECT_EQ(curve.temperaturesK.size(), curve.signal.size());
    EXPECT_TRUE(std::is_sorted(curve.temperaturesK.begin(), curve.temperaturesK.end()));
    // Only Refglow003.csv has a point out of order; for the other curves a value other than 0
    // would mean that good data had been rearranged.
    EXPECT_EQ(curve.firstOutOfOrderLine,
              entry.path().filename() == "Refglow003.csv" ? 55u : 0u);
  }
  // Without this count the test would pass on an empty folder, since the loop would check nothing.
  // It must change when a curve is added or removed.
  EXPECT_EQ(files, 8u);
}

TEST(Reader, ReferenceCurveOutOfOrderIsSorted) {
  // Lines 54 and 55 of Refglow003.csv hold 383.65 K then 382.85 K.
  const MeasuredCurve curve =
      ReadCurveFile((fs::path(TSC_EXAMPLES_DIR) / "glocanin" / "Refglow003.csv").string());
  // Stops the test before the fixed indices below could run past the end.
  ASSERT_EQ(curve.temperaturesK.size(), 256u);
  EXPECT_EQ(curve.temperaturesK[51], 382.45);
  EXPECT_EQ(curve.temperaturesK[52], 382.85);
  EXPECT_EQ(curve.signal[52], 134);
  EXPECT_EQ(curve.temperaturesK[53], 383.65);
  EXPECT_EQ(curve.signal[53], 130);
  EXPECT_EQ(curve.temperaturesK[54], 383.75);
}

// A file that cannot be opened raises EFOpenError, while one that opens but holds a bad line
// raises CurveFileError. Both carry the path in the message, and the second still gives the line
// by itself.
TEST(Reader, FileErrorsNameThePath) {
  const fs::path missing = fs::path(::testing::TempDir()) / "no_such_curve.csv";
  try {
    ReadCurveFile(missing.string());
    FAIL() << "read a missing file";
  } catch (const tsc::EFOpenError& error) {
    EXPECT_EQ(error.Message(), "ファイル " + missing.string() + " は開けません（ファイルがありません）");
  }
  try {
    // The path is passed and expected back exactly as TempDir returns it, with any slash at its
    // end.
    ReadCurveFile(::testing::TempDir());
    FAIL() << "read a folder";
  } catch (const tsc::EFOpenError& error) {
    EXPECT_EQ(error.Message(), "ファイル " + ::testing::TempDir() + " は開けません（フォルダです）");
  }

  const fs::path bad = fs::path(::testing::TempDir()) / "bad_curve.csv";
  std::ofstream(bad) << kGood << "306 x\n";
  try {
    ReadCurveFile(bad.string());
    FAIL() << "accepted";
  } catch (const CurveFileError& error) {
    // The path is put in front of the message ParseCurve gives, and the line number inside the
    // text stays the same.
    EXPECT_EQ(error.Message(), bad.string() + ": 6 行目: 'x' は数値ではありません");
    EXPECT_EQ(error.line(), 6u);
  }
  fs::remove(bad);
}

// Only a regular file is read: a FIFO without a writer once blocked the
// reader for ever, and a device may never end.
TEST(Reader, PipesAndDevicesAreRefused) {
  const fs::path fifo = fs::path(::testing::TempDir()) / "curve_fifo";
  // mkfifo fails when the name exists, so a FIFO left by an interrupted run is removed first.
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The two devices fail in different ways if read: /dev/null ends at once and would look like an
  // empty file, while /dev/zero never ends.
  for (const std::string& path : {fifo.string(), std::string("/dev/null"), std::string("/dev/zero")}) {
    try {
      ReadCurveFile(path);
      // Unlike FAIL, this does not return, so the remaining paths are still tried.
      ADD_FAILURE() << "read " << path;
    } catch (const tsc::EFOpenError& error) {
      EXPECT_EQ(error.Message(),
                path + " は通常のファイルではないため読めません（パイプや装置からは読めません）");
    }
  }
  fs::remove(fifo);
}

TEST(Reader, FileJustOverTheLimitIsRefusedWithoutParsing) {
  const fs::path big = fs::path(::testing::TempDir()) / "big_curve.txt";
  {
    // The stream lives in a block of its own, so that it is flushed and closed before the file is
    // read.
    std::ofstream out(big, std::ios::binary);
    const std::string block(1 << 20, '\n');
    // 16 blocks of 1048576 bytes make exactly the limit of 16777216, and the single byte after the
    // loop takes the file over it.
    for (int i = 0; i < 16; ++i) out << block;
    out << '\n';
  }
  try {
    ReadCurveFile(big.string());
    FAIL() << "accepted";
  } catch (const CurveFileError& error) {
    // The file holds nothing but line breaks, so parsing it would end in the message about 0
    // points. The message about size shows that the length was looked at first.
    EXPECT_EQ(error.Message(),
              big.string() + ": ファイルが大きすぎます（16777216 バイトまで読めます）");
  }
  fs::remove(big);
}

// A read another thread gave up ends with CurveReadCancelled, not with what
// the rest of the input would have said: a refusal 10 000 lines on is never
// reached, so the flag is looked at while the lines are parsed.
TEST(Reader, CancelFlagStopsTheRead) {
  std::string longBad = kGood;
  for (int i = 0; i < 10000; ++i) longBad += std::to_string(306 + i) + " 1\n";
  longBad += "x y\n";
  const fs::path file = fs::path(::testing::TempDir()) / "cancelled_curve.csv";
  std::ofstream(file) << longBad;
  const struct {
    const char* name;
    // Wrapping each read in a function lets one loop check text and file alike with the same
    // options.
    std::function<MeasuredCurve(const CurveReadOptions&)> read;
  } cases[] = {
      {"short text", [](const CurveReadOptions& o) { return ParseCurve(kGood, o); }},
      {"refusal far on", [&](const CurveReadOptions& o) { return ParseCurve(longBad, o); }},
      {"file", [&](const CurveReadOptions& o) { return ReadCurveFile(file.string(), o); }},
  };
  // The flag is set before any read starts, so the outcome does not depend on the timing of a
  // second thread.
  std::atomic<bool> cancel{true};
  CurveReadOptions options;
  // The options hold a pointer to the flag and not its value, so clearing the flag later reaches
  // the same options. The flag must outlive every read that uses them.
  options.cancel = &cancel;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case has only five lines, so the flag must be noticed in a short input too, not
    // just after some thousands of lines.
    EXPECT_THROW(c.read(options), CurveReadCancelled);
  }
  // A flag left clear changes nothing.
  cancel = false;
  const MeasuredCurve plain = ParseCurve(kGood);
  const MeasuredCurve flagged = ParseCurve(kGood, options);
  EXPECT_EQ(flagged.temperaturesK, plain.temperaturesK);
  EXPECT_EQ(flagged.signal, plain.signal);
  // With the flag clear, the file is read on to its bad line, and the refusal that was cut off
  // above now appears.
  EXPECT_THROW(ReadCurveFile(file.string(), options), CurveFileError);
  fs::remove(file);
}

}  // namespace
