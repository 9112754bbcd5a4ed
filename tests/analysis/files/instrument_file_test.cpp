// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument readers against what R Luminescence reads from the same
// files (the *.records.csv and TL*.csv beside them), corrupt files made by
// small edits of good ones, and the merge of repeated temperatures.
#include "analysis/files/instruments/instrument_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/files/curve_file.h"
#include "analysis/files/instruments/riso_bin.h"
#include "analysis/files/instruments/xml_common.h"
#include "analysis/files/repeated_temperatures.h"
#include "core/units.h"
#include "text/utf8.h"

namespace {

namespace fs = std::filesystem;
using tsc::analysis::MergeRepeatedTemperatures;
using tsc::analysis::files::CurveOfRecord;
using tsc::analysis::files::InstrumentFile;
using tsc::analysis::files::InstrumentFileError;
using tsc::analysis::files::InstrumentFormat;
using tsc::analysis::files::InstrumentReadOptions;
using tsc::analysis::files::InstrumentRecord;
using tsc::analysis::files::ParseInstrumentBytes;
using tsc::analysis::files::ReadInstrumentFile;

// TSC_TEST_DATA_DIR comes in as a macro, so the fixtures are found whatever directory the test
// runs from. The name a test passes below is relative to this folder.
const fs::path kData = fs::path(TSC_TEST_DATA_DIR) / "luminescence";

// A file of this process alone, so that test runs in parallel do not meet.
fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("tsc_instrument_" + std::to_string(::getpid()) + "_" + name);
}

// Reads in binary mode, because the tests write at fixed byte offsets and compare sizes. A file
// that cannot be opened gives an empty string and no error here, so a missing fixture shows up
// later, as a parse error or a text that is not found.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A CSV as R's write.csv writes it: quoted strings, no commas inside them.
std::vector<std::vector<std::string>> Csv(const fs::path& path) {
  // The first row returned is the header, so a file with n data lines gives n + 1 rows; callers
  // subtract that one.
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream cellsIn(line);
    std::string cell;
    // Splitting on ',' drops an empty last cell: "a,b," gives two cells, not three. A row is
    // therefore as long as the header only when its last column is filled.
    while (std::getline(cellsIn, cell, ',')) {
      // Only the opening quote is looked at; the last character is taken to be its partner.
      // Unquoted cells such as numbers pass through unchanged.
      if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
    }
    rows.push_back(cells);
  }
  return rows;
}

// The 32-bit floats of the file against R's printing of them (15 digits).
void ExpectNear(const std::optional<double>& value, const std::string& expected,
                const std::string& what) {
  // An ASSERT inside a helper returns from the helper only. The dereference below is skipped for
  // an empty value, and the calling test goes on to the next field.
  ASSERT_TRUE(value.has_value()) << what;
  const double e = std::stod(expected);
  // The tolerance is relative above 1 and absolute below it: 450 may differ by 4.5e-4, while 0.01
  // may still differ by 1e-6. Without the floor of 1, an expected 0 would leave no tolerance at
  // all.
  EXPECT_NEAR(*value, e, 1e-6 * std::max(1.0, std::abs(e))) << what;
}

// The parameter is the name of a data file; the expected values are found by appending
// ".records.csv" to that same name.
class BinAgainstLuminescence : public testing::TestWithParam<const char*> {};

// Walks the CSV rows and the parsed records in step: row r, counted after the header, belongs to
// records[r - 1]. A running byte offset is kept alongside, which at the end has to account for the
// whole file.
TEST_P(BinAgainstLuminescence, EveryRecordAndField) {
  const fs::path path = kData / GetParam();
  const InstrumentFile file = ReadInstrumentFile(path.string());
  const auto rows = Csv(path.string() + ".records.csv");
  ASSERT_GT(rows.size(), 1u);
  const std::vector<std::string>& head = rows[0];
  // Looks a column up by its header text, so the order of the columns in the CSV does not matter.
  const auto column = [&](const std::string& name) {
    const auto it = std::find(head.begin(), head.end(), name);
    EXPECT_NE(it, head.end()) << name;
    return static_cast<std::size_t>(it - head.begin());
  };
  // This has to stop the test on a mismatch, since the loop below indexes the records by row
  // number.
  ASSERT_EQ(file.records.size(), rows.size() - 1);
  // The expected name follows the version in the first data row: 4 gives BIN, 5 gives BINX.
  EXPECT_EQ(file.formatName, std::stoi(rows[1][column("VERSION")]) >= 5 ? "BINX" : "BIN");
  std::size_t offset = 0;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const InstrumentRecord& record = file.records[r - 1];
    const std::string where = std::string(GetParam()) + " record " + row[column("record")];
    EXPECT_EQ(record.number, std::stoul(row[column("record")])) << where;
    EXPECT_EQ(record.version, std::stoi(row[column("VERSION")])) << where;
    EXPECT_EQ(record.type, row[column("LTYPE")]) << where;
    EXPECT_EQ(record.position, std::stoi(row[column("POSITION")])) << where;
    EXPECT_EQ(record.run, std::stoi(row[column("RUN")])) << where;
    EXPECT_EQ(record.set, std::stoi(row[column("SET")])) << where;
    EXPECT_EQ(record.sample, row[column("SAMPLE")]) << where;
    EXPECT_EQ(record.dataType, row[column("DTYPE")]) << where;
    ExpectNear(record.lowC, row[column("LOW")], where + " LOW");
    ExpectNear(record.highC, row[column("HIGH")], where + " HIGH");
    ExpectNear(record.heatingRateKPerS, row[column("RATE")], where + " RATE");
    ExpectNear(record.anTempC, row[column("AN_TEMP")], where + " AN_TEMP");
    EXPECT_EQ(record.tolDelay, std::stoi(row[column("TOLDELAY")])) << where;
    EXPECT_EQ(record.tolOn, std::stoi(row[column("TOLON")])) << where;
    EXPECT_EQ(record.tolOff, std::stoi(row[column("TOLOFF")])) << where;
    ExpectNear(record.irradiationTimeS, row[column("IRR_TIME")], where + " IRR_TIME");
    const std::size_t points = std::stoul(row[column("NPOINTS")]);
    EXPECT_EQ(record.points, points) << where;
    // Stops here on a wrong length, because front() and back() below need the channels to be
    // there.
    ASSERT_EQ(record.counts.size(), points) << where;
    EXPECT_EQ(record.counts.front(), std::stod(row[column("first")])) << where;
    EXPECT_EQ(record.counts.back(), std::stod(row[column("last")])) << where;
    // Compared without a tolerance: whole-number counts and their sums are exact in a double as
    // long as they stay below 2^53.
    EXPECT_EQ(std::accumulate(record.counts.begin(), record.counts.end(), 0.0),
              std::stod(row[column("sum")]))
        << where;
    // Records follow each other: the header's size plus four bytes a channel.
    EXPECT_EQ(record.byteOffset, offset) << where;
    // A v8 record of 250 channels adds 507 + 1000 = 1507, a v3 record 272 + 1000 = 1272. The sum
    // is built from the CSV's channel count, so it checks byteOffset independently of the record
    // lengths stored in the file.
    offset += *tsc::analysis::files::RisoHeaderBytes(record.version) + 4 * points;
    if (record.type == "TL") {
      // Channel ends: the first a step above LOW, the last at HIGH.
      ASSERT_EQ(record.temperaturesC.size(), points) << where;
      // For example, LOW 0 and HIGH 500 over 250 channels put the first channel at 2 °C, not at 0.
      EXPECT_DOUBLE_EQ(record.temperaturesC.front(),
                       *record.lowC + (*record.highC - *record.lowC) / static_cast<double>(points))
          << where;
      EXPECT_DOUBLE_EQ(record.temperaturesC.back(), *record.highC) << where;
      // CurveOfRecord takes the record's number, which starts at 1, not its index in the vector.
      const auto curve = CurveOfRecord(file, record.number);
      EXPECT_EQ(curve.curve.temperaturesK.size(), points) << where;
      // A plain ramp rises at every channel, so the merge step has nothing to join or drop. A
      // nonzero count here would mean that the temperature axis repeats or turns back.
      EXPECT_EQ(curve.mergedPoints + curve.droppedPoints, 0u) << where;
      EXPECT_DOUBLE_EQ(curve.curve.temperaturesK.back(), *record.highC + tsc::kZeroCelsiusK);
      ASSERT_TRUE(curve.curve.heatingRateKPerMin.has_value()) << where;
      // Records keep the rate in K/s and curves in K/min, hence the factor 60.
      EXPECT_DOUBLE_EQ(*curve.curve.heatingRateKPerMin, *record.heatingRateKPerS * 60) << where;
    } else {
      // Only TL records get a temperature axis; for the other types it must stay empty and not be
      // filled from LOW and HIGH.
      EXPECT_TRUE(record.temperaturesC.empty()) << where;
    }
  }
  // The record sizes add up to the file size exactly, so no bytes before, between or after the
  // records went unread.
  EXPECT_EQ(offset, fs::file_size(path));
}

// Each name becomes a test of its own, so one bad file does not hide the others. The TL_SAR set
// has one file for each version from 3 to 8.
INSTANTIATE_TEST_SUITE_P(SharedFiles, BinAgainstLuminescence,
                         testing::Values("BINfile_V8.binx", "TL_SAR_v03.bin", "TL_SAR_v04.bin",
                                         "TL_SAR_v05.binx", "TL_SAR_v06.binx", "TL_SAR_v07.binx",
                                         "TL_SAR_v08.binx", "SAR_mixed_v04.bin",
                                         "SAR_mixed_v08.binx"));

// A file larger than the reader's block (1 MiB) is walked across block
// ends: the 28 records of TL_SAR_v08 repeated 100 times (4 MB).
TEST(InstrumentFile, BinLargerThanOneBlock) {
  // One copy is 28 × 1507 = 42196 bytes. Since 1 MiB is not a multiple of 1507, the first block
  // end falls inside a record: 695 records take 1047365 bytes, which leaves it 1211 bytes into
  // record 696, among the counts.
  const std::string one = Bytes(kData / "TL_SAR_v08.binx");
  std::string many;
  for (int i = 0; i < 100; ++i) many += one;
  const fs::path path = TempPath("many.binx");
  // The stream is a temporary, closed at the end of this statement, so the data is on its way to
  // the file system before the read below opens it.
  std::ofstream(path, std::ios::binary) << many;
  const InstrumentFile file = ReadInstrumentFile(path.string());
  const InstrumentFile reference = ReadInstrumentFile((kData / "TL_SAR_v08.binx").string());
  ASSERT_EQ(file.records.size(), 2800u);
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    // The copies are identical, so record i must equal record i % 28 of the single file. The
    // numbers, in contrast, run on from 1 to 2800 and do not restart with each copy.
    ASSERT_EQ(file.records[i].counts, reference.records[i % 28].counts) << i;
    ASSERT_EQ(file.records[i].number, i + 1);
  }
  // Headers only: the channels are counted, not kept.
  InstrumentReadOptions headers;
  // The predicate is asked with the record's header fields and decides whether its counts are
  // stored. Here only record 2 keeps them.
  headers.keepChannels = [](const InstrumentRecord& r) { return r.number == 2; };
  const InstrumentFile listed = ReadInstrumentFile(path.string(), headers);
  ASSERT_EQ(listed.records.size(), 2800u);
  // The number of points comes from the header, so it is known even where the counts were left
  // out.
  EXPECT_EQ(listed.records[0].points, 250u);
  EXPECT_TRUE(listed.records[0].counts.empty());
  EXPECT_EQ(listed.records[1].counts, reference.records[1].counts);
  EXPECT_NO_THROW(CurveOfRecord(listed, 2));
  try {
    CurveOfRecord(listed, 1);
    // Reached only when the call above did not throw. The same pattern is used in the other tests
    // that expect an error, because the text of the message is checked as well as its type.
    ADD_FAILURE() << "record without its channels";
  } catch (const InstrumentFileError& error) {
    EXPECT_NE(error.Message().find("レコード 1 には計数が読み込まれていません"), std::string::npos)
        << error.Message();
  }
  fs::remove(path);
}

// The glow curves of the XSYG example against Luminescence's TL1 and TL2.
TEST(InstrumentFile, XsygGlowCurvesAsLuminescence) {
  const InstrumentFile file = ReadInstrumentFile((kData / "XSYG_file.xsyg").string());
  EXPECT_EQ(file.formatName, "XSYG");
  ASSERT_EQ(file.records.size(), 4u);
  const std::vector<std::string> types{"TL", "OSL", "irradiation", "TL"};
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(file.records[i].type, types[i]) << i;
  // An irradiation step is still listed, so that record numbers match the file's own order;
  // isCurve is what tells it from a measurement.
  EXPECT_FALSE(file.records[2].isCurve);
  EXPECT_EQ(file.records[1].points, 999u);
  struct Case {
    std::size_t record;
    const char* csv;
    double rateKPerS;  // the programme's first ramp: (260 − 25)/47 and (160 − 25)/27
  };
  // Record numbers 1 and 4 are the two TL records of the four; the OSL and irradiation records
  // between them count too. The second rate is 135/27 = 5.
  for (const Case& c : {Case{1, "XSYG_file.TL1.csv", 235.0 / 47}, Case{4, "XSYG_file.TL2.csv", 5.0}}) {
    const auto rows = Csv(kData / c.csv);
    const InstrumentRecord& record = file.records[c.record - 1];
    ASSERT_EQ(record.counts.size(), rows.size() - 1) << c.csv;
    ASSERT_EQ(record.temperaturesC.size(), rows.size() - 1) << c.csv;
    // Collects the largest temperature difference over the curve, so a shifted axis gives one
    // failure with its size and not one for every row.
    double worst = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      // The first CSV column is the temperature and the second the count; counts are compared
      // exactly, temperatures through the tolerance below.
      EXPECT_EQ(record.counts[i - 1], std::stod(rows[i][1])) << c.csv << " row " << i;
      worst = std::max(worst, std::abs(record.temperaturesC[i - 1] - std::stod(rows[i][0])));
    }
    // R prints 15 significant digits: 1e-12 °C is below its last digit.
    EXPECT_LT(worst, 1e-12) << c.csv;
    ASSERT_TRUE(record.heatingRateKPerS.has_value());
    EXPECT_DOUBLE_EQ(*record.heatingRateKPerS, c.rateKPerS) << c.csv;
  }
}

// The heater has not moved in TL1's first channels: equal temperatures
// merge (their counts' mean), temperatures that go back are dropped, and
// nothing else changes.
TEST(InstrumentFile, XsygCurveMergesRepeatedTemperatures) {
  const InstrumentFile file = ReadInstrumentFile((kData / "XSYG_file.xsyg").string());
  const auto result = CurveOfRecord(file, 1);
  const auto& t = result.curve.temperaturesK;
  const auto& s = result.curve.signal;
  // 27.0804882049561 °C twice (counts 6 and 6), then 27.0801877975464 and
  // 27.0798873901367, below it, dropped.
  ASSERT_GE(t.size(), 3u);
  EXPECT_NEAR(t[0], 27.0804882049561 + tsc::kZeroCelsiusK, 1e-9);
  EXPECT_EQ(s[0], 6);
  EXPECT_GE(result.mergedPoints, 1u);
  EXPECT_GE(result.droppedPoints, 2u);
  // Every one of the record's 569 points is either kept, merged into a kept one or dropped, so the
  // three numbers must add up.
  EXPECT_EQ(t.size() + result.mergedPoints + result.droppedPoints, 569u);
  // A strict rise is the rule the merge has to establish: neither equal neighbours nor a step back
  // may be left in the curve.
  for (std::size_t i = 1; i < t.size(); ++i) ASSERT_LT(t[i - 1], t[i]) << i;
  // Every kept temperature is one of the record's, with a signal between the
  // smallest and largest count at that temperature.
  const InstrumentRecord& record = file.records[0];
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Starting from the empty range makes this loop check two things. If no point of the record
    // has the temperature t[i], low stays at infinity and the first assertion below fails.
    double low = INFINITY, high = -INFINITY;
    for (std::size_t k = 0; k < record.counts.size(); ++k) {
      // Exact equality is intended. It holds as long as a kept temperature is the record's own
      // value plus the offset to kelvin; averaging the temperatures of a group would break it.
      if (record.temperaturesC[k] + tsc::kZeroCelsiusK == t[i]) {
        low = std::min(low, record.counts[k]);
        high = std::max(high, record.counts[k]);
      }
    }
    ASSERT_LE(low, s[i]) << i;
    ASSERT_GE(high, s[i]) << i;
  }
  ASSERT_TRUE(result.curve.heatingRateKPerMin.has_value());
  // The record's 235/47 = 5 K/s becomes 300 K/min.
  EXPECT_DOUBLE_EQ(*result.curve.heatingRateKPerMin, 300.0);
}

// Both files hold the same two curves, one as plain numbers and one as base64, so a single set of
// expected values serves for both.
TEST(InstrumentFile, XlumTextAndBase64ReadAlike) {
  for (const char* name : {"xlum_example.xlum", "xlum_examplebase64.xlum"}) {
    const InstrumentFile file = ReadInstrumentFile((kData / name).string());
    EXPECT_EQ(file.formatName, "XLUM") << name;
    ASSERT_EQ(file.records.size(), 2u) << name;
    EXPECT_EQ(file.records[0].type, "TL");
    EXPECT_EQ(file.records[1].type, "GSL");
    EXPECT_EQ(file.records[0].position, 1);
    EXPECT_EQ(file.records[0].sample, "LUM-21321");
    EXPECT_EQ(file.records[1].counts.size(), 10u);
    EXPECT_DOUBLE_EQ(file.records[1].counts[0], 0.9);
    const auto result = CurveOfRecord(file, 1);
    const std::vector<double> counts{100, 210, 320, 450, 560, 700, 800, 900, 850, 650};
    EXPECT_EQ(result.curve.signal, counts) << name;
    ASSERT_EQ(result.curve.temperaturesK.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
      // The record stores °C and the curve kelvin, so a value given as 293 K goes through a
      // subtraction and an addition. The tolerance covers the rounding of that round trip.
      EXPECT_NEAR(result.curve.temperaturesK[i], 293.0 + 10.0 * static_cast<double>(i), 1e-12);
    }
    // These files hold no planned heating, and the rate is left empty; it is not estimated from
    // the measured temperatures.
    EXPECT_FALSE(result.curve.heatingRateKPerMin.has_value());
  }
}

// A planned heating besides the measured thermocouple: the curve stays the
// measured one, the rate comes from the plan (293 → 693 K in 80 s).
TEST(InstrumentFile, XlumRateFromPlannedHeating) {
  // The plan holds 293 K for 10 s and then rises by 400 K in 80 s, which is 5 K/s. Taking the
  // whole 90 s would give about 4.4, so the flat part must not count towards the ramp.
  const std::string planned =
      "<curve component=\"thermocouple\" startDate=\"2021-02-14T22:57:12.0Z\" "
      "curveType=\"predefined\" duration=\"90\" offset=\"0\" xValues=\"0\" yValues=\"0\" "
      "tValues=\"0 10 90\" xLabel=\"NA\" yLabel=\"NA\" tLabel=\"time\" vLabel=\"temperature\" "
      "xUnit=\"\" yUnit=\"\" vUnit=\"K\" tUnit=\"s\">293 293 693</curve>\n";
  std::string bytes = Bytes(kData / "xlum_example.xlum");
  // Inserted ahead of the measured thermocouple curve, so a reader that simply took the first
  // thermocouple of the record would pick up the plan.
  bytes.insert(bytes.find("<curve component=\"thermocouple\""), planned);
  const InstrumentFile file = ParseInstrumentBytes(bytes, "planned.xlum", InstrumentFormat::kXlum);
  ASSERT_TRUE(file.records[0].heatingRateKPerS.has_value());
  EXPECT_DOUBLE_EQ(*file.records[0].heatingRateKPerS, 5.0);
  const auto result = CurveOfRecord(file, 1);
  ASSERT_EQ(result.curve.temperaturesK.size(), 10u);
  // The last measured point is 383 K; 693 K here would mean that the planned curve had been used
  // as the axis.
  EXPECT_NEAR(result.curve.temperaturesK[9], 383.0, 1e-12);
  EXPECT_DOUBLE_EQ(*result.curve.heatingRateKPerMin, 300.0);

  // Thermocouple times other than the signal's: the temperature is
  // interpolated at the signal's times 1..10 s (held before 0.5 s and
  // after 14 s).
  const std::string times = "tValues=\"1 2 3 4 5 6 7 8 9 10\" xLabel=\"NA\" yLabel=\"NA\" "
                            "tLabel=\"time\" vLabel=\"temperature\"";
  std::string other = bytes;
  // The search text runs on to the temperature label, so that it finds the thermocouple's times
  // and not the signal's. Only its first 30 characters are replaced, which is exactly the tValues
  // attribute with its closing quote.
  other.replace(other.find(times), 30, "tValues=\"0.5 2 3.5 5 6.5 8 9.5 11 12.5 14\"");
  const InstrumentFile shifted = ParseInstrumentBytes(other, "other.xlum", InstrumentFormat::kXlum);
  // The heater points now lie 1.5 s apart and 10 K apart, starting from 293 K at 0.5 s. The
  // seventh, at 9.5 s, is 353 K, and a signal time between two points takes its share of the 10 K.
  const auto& shiftedT = shifted.records[0].temperaturesC;
  ASSERT_EQ(shiftedT.size(), 10u);
  EXPECT_NEAR(shiftedT[0] + tsc::kZeroCelsiusK, 293.0 + 10.0 / 3, 1e-9);   // 1 s: a third from 0.5 to 2 s
  EXPECT_NEAR(shiftedT[1] + tsc::kZeroCelsiusK, 303.0, 1e-9);              // 2 s: a point of its own
  EXPECT_NEAR(shiftedT[9] + tsc::kZeroCelsiusK, 353.0 + 10.0 / 3, 1e-9);  // 10 s: between 9.5 and 11 s
}

// One input with its expected result. In each case the kept, merged and dropped points add up to
// the length of the input.
struct MergeCase {
  const char* name;
  std::vector<double> temperatures, signal;
  std::vector<double> expectedTemperatures, expectedSignal;
  std::size_t merged, dropped;
};

TEST(InstrumentFile, MergeRepeatedTemperaturesTable) {
  const double nan = std::nan("");
  // The plateau of three has signals 3, 4 and 8 at one temperature, which give their mean 5 and
  // two merged points. In the drop inside a group, 1.5 lies below the 2 already reached, so it
  // goes together with its signal of 100; the later 2 still joins the group, giving (2 + 4)/2 = 3.
  // A NaN temperature counts as dropped, even as the first point.
  const std::vector<MergeCase> cases{
      {"rising", {1, 2, 3}, {5, 6, 7}, {1, 2, 3}, {5, 6, 7}, 0, 0},
      {"the header's example", {27.08, 27.08, 27.07, 27.09, 27.11}, {6, 4, 5, 3, 2},
       {27.08, 27.09, 27.11}, {5, 3, 2}, 1, 1},
      {"a plateau of three", {1, 2, 2, 2, 3}, {1, 3, 4, 8, 1}, {1, 2, 3}, {1, 5, 1}, 2, 0},
      {"a drop inside a group", {1, 2, 1.5, 2, 3}, {1, 2, 100, 4, 1}, {1, 2, 3}, {1, 3, 1}, 1, 1},
      {"falling only", {3, 2, 1}, {1, 1, 1}, {3}, {1}, 0, 2},
      {"NaN first and inside", {nan, 1, nan, 2}, {9, 1, 9, 2}, {1, 2}, {1, 2}, 0, 2},
      {"empty", {}, {}, {}, {}, 0, 0},
  };
  for (const MergeCase& c : cases) {
    const auto merged = MergeRepeatedTemperatures(c.temperatures, c.signal);
    // Whole vectors are compared exactly; this works for the NaN case because no NaN may remain in
    // the result, and one that did would compare unequal.
    EXPECT_EQ(merged.temperatures, c.expectedTemperatures) << c.name;
    EXPECT_EQ(merged.signal, c.expectedSignal) << c.name;
    EXPECT_EQ(merged.mergedPoints, c.merged) << c.name;
    EXPECT_EQ(merged.droppedPoints, c.dropped) << c.name;
  }
}

// Little-endian writes into a file's bytes.
void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  // The low byte goes first: 1000 is 0x03E8 and is written as E8 03. The index is not checked, so
  // the caller must keep both bytes inside the string.
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  // Shifts by 0, 8, 16 and 24 bits, and the cast keeps the lowest byte each time. The bytes are
  // the same whatever the byte order of the machine running the test.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}
void PutF32(std::string& bytes, std::size_t at, float value) {
  std::uint32_t bits;
  // Copies the bit pattern and not the value, so NaN and infinity can be written too, which the
  // tests of LOW, HIGH and AN_TEMP need.
  std::memcpy(&bits, &value, sizeof bits);
  Put32(bytes, at, bits);
}

// The TL_SAR_v08 file: 28 records of 507 + 4·250 = 1507 bytes; v8 fields
// at 15 + the table's offset.
constexpr std::size_t kV8Record = 1507;
// Fields in the first 15 bytes are addressed without this base: the version at 0, LENGTH at 2,
// NPOINTS at 10 and the record type at 14.
constexpr std::size_t kV8Base = 15;

// Files merged from sequences of two versions: each record is read by its
// own version byte, as R Luminescence's read_BIN2R does.
TEST(InstrumentFile, TwoVersionsInOneFile) {
  const std::string v3 = Bytes(kData / "TL_SAR_v03.bin");
  const std::string v8 = Bytes(kData / "TL_SAR_v08.binx");
  const InstrumentFile file =
      ParseInstrumentBytes(v3 + v8, "merged.binx", InstrumentFormat::kRisoBin);
  const InstrumentFile first = ParseInstrumentBytes(v3, "v3", InstrumentFormat::kRisoBin);
  const InstrumentFile second = ParseInstrumentBytes(v8, "v8", InstrumentFormat::kRisoBin);
  ASSERT_EQ(file.records.size(), 56u);
  // The v8 half decides the name, although the file starts with v3 records.
  EXPECT_EQ(file.formatName, "BINX");
  for (std::size_t i = 0; i < 56; ++i) {
    const InstrumentRecord& expected = i < 28 ? first.records[i] : second.records[i - 28];
    EXPECT_EQ(file.records[i].version, i < 28 ? 3 : 8) << i;
    EXPECT_EQ(file.records[i].counts, expected.counts) << i;
    EXPECT_EQ(file.records[i].temperaturesC, expected.temperaturesC) << i;
    // Offsets count from the start of the joined file, so the v8 records are shifted by the full
    // length of the v3 part, 28 × 1272 = 35616 bytes.
    EXPECT_EQ(file.records[i].byteOffset, expected.byteOffset + (i < 28 ? 0 : v3.size())) << i;
  }
}

TEST(InstrumentFile, PlateauAxisInThreeParts) {
  std::string bytes = Bytes(kData / "TL_SAR_v08.binx");
  // 100 channels 0 → 200 °C, 50 at 200 °C, 100 channels 200 → 450 °C.
  // R Luminescence (0.9.21, read_BIN2R of the same edit written by its
  // write_R2BIN) places channels 1, 2, 100, 101, 151, 250 at 2, 4, 200, 200,
  // 202.5 and 450 °C.
  Put16(bytes, kV8Base + 339, 100);
  // The three 16-bit fields TOLDELAY, TOLON and TOLOFF lie side by side at 339, 341 and 343. They
  // split the channels into rise, hold and second rise, and must add up to NPOINTS: 100 + 50 + 100
  // = 250.
  Put16(bytes, kV8Base + 341, 50);
  Put16(bytes, kV8Base + 343, 100);
  // AN_TEMP, the temperature at which the hold takes place. It ends the first ramp and starts the
  // second.
  PutF32(bytes, kV8Base + 331, 200.0f);
  // The second record's plateau does not add up to its 250 channels.
  Put16(bytes, kV8Record + kV8Base + 339, 100);
  Put16(bytes, kV8Record + kV8Base + 341, 51);
  Put16(bytes, kV8Record + kV8Base + 343, 100);
  // Parsing succeeds even though the second record contradicts itself. The error is raised only
  // when its curve is asked for, so the rest of the file stays usable.
  const InstrumentFile file = ParseInstrumentBytes(bytes, "plateau.binx", InstrumentFormat::kRisoBin);
  const auto& t = file.records[0].temperaturesC;
  ASSERT_EQ(t.size(), 250u);
  EXPECT_DOUBLE_EQ(t[0], 2.0);
  EXPECT_DOUBLE_EQ(t[1], 4.0);
  EXPECT_DOUBLE_EQ(t[99], 200.0);
  for (std::size_t i = 100; i < 150; ++i) EXPECT_EQ(t[i], 200.0) << i;
  // The second ramp has its own step: 450 − 200 = 250 °C over 100 channels is 2.5, against 2 in
  // the first ramp.
  EXPECT_DOUBLE_EQ(t[150], 202.5);
  EXPECT_DOUBLE_EQ(t[249], 450.0);
  const auto curve = CurveOfRecord(file, 1);
  // Channel 100 already stands at 200 °C and the fifty held channels repeat it, so 51 points
  // become one: 50 merged, 200 left. This needs the end of the first ramp to equal AN_TEMP to the
  // last bit.
  EXPECT_EQ(curve.mergedPoints, 50u);
  EXPECT_EQ(curve.droppedPoints, 0u);
  EXPECT_EQ(curve.curve.temperaturesK.size(), 200u);
  try {
    CurveOfRecord(file, 2);
    ADD_FAILURE() << "plateau of 251 channels";
  } catch (const InstrumentFileError& error) {
    EXPECT_NE(error.Message().find("plateau.binx: レコード 2: TOLDELAY 100 + TOLON 51 + TOLOFF 100 "
                                   "がチャンネル数 250 と合いません"),
              std::string::npos)
        << error.Message();
  }
}

// A v8 record of RECTYPE 128 holds regions of interest: listed, no curve,
// and its NPOINTS does not size what it holds.
TEST(InstrumentFile, RegionOfInterestRecord) {
  std::string bytes = Bytes(kData / "TL_SAR_v08.binx");
  bytes[kV8Record + 14] = static_cast<char>(128);
  // In an ordinary record this NPOINTS would be refused, as 4000000 bytes cannot fit into LENGTH
  // 1507. LENGTH is left alone, since the walk still needs it to reach the next record.
  Put32(bytes, kV8Record + 10, 1000000);
  const InstrumentFile file = ParseInstrumentBytes(bytes, "roi.binx", InstrumentFormat::kRisoBin);
  ASSERT_EQ(file.records.size(), 28u);
  EXPECT_EQ(file.records[1].type, "ROI");
  EXPECT_FALSE(file.records[1].isCurve);
  EXPECT_TRUE(file.records[1].counts.empty());
  // The record after the region of interest is read normally, which shows that the walk stepped
  // over it by LENGTH.
  EXPECT_EQ(file.records[2].type, "TL");
  try {
    CurveOfRecord(file, 2);
    ADD_FAILURE() << "a region of interest as a curve";
  } catch (const InstrumentFileError& error) {
    EXPECT_NE(error.Message().find("roi.binx: レコード 2 は関心領域（ROI）のレコードで、曲線ではありません"),
              std::string::npos)
        << error.Message();
  }
}

TEST(InstrumentFile, RecordsThatAreNoGlowCurve) {
  const InstrumentFile file = ReadInstrumentFile((kData / "SAR_mixed_v08.binx").string());
  const std::string path = (kData / "SAR_mixed_v08.binx").string();
  struct Case {
    std::size_t record;
    std::string message;
  };
  // Record 3 exists but is of another type. Numbers start at 1, so 0 and 61 are the nearest values
  // outside the file's 60 records.
  for (const Case& c : {Case{3, "レコード 3 は OSL のレコードで、TL のグロー曲線ではありません"},
                        Case{0, "レコード 0 はありません（このファイルのレコードは 1〜60 です）"},
                        Case{61, "レコード 61 はありません"}}) {
    try {
      CurveOfRecord(file, c.record);
      ADD_FAILURE() << c.record;
    } catch (const InstrumentFileError& error) {
      // rfind with position 0 can match only at the start, so this tests that the message begins
      // with the path that was read.
      EXPECT_EQ(error.Message().rfind(path + ": ", 0), 0u) << error.Message();
      EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
    }
  }
}

// A TL record that gives no glow curve says why: too few channels by their
// count (not as if merging had taken the points), a LOW or HIGH that is no
// number, a plateau without its AN_TEMP, before the plateau's sum is blamed.
TEST(InstrumentFile, TlRecordsThatGiveNoCurve) {
  const std::string sar = Bytes(kData / "TL_SAR_v08.binx");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::uint32_t channels;
    // May be empty, for the cases where cutting the record is the whole change; it is tested
    // before it is called.
    std::function<void(std::string&)> edit;
    std::string message;
  };
  const auto noPlateau = [](std::string& b) { Put16(b, kV8Base + 343, 0); };  // TOLOFF 0
  // The case of one temperature sets HIGH to 0, equal to LOW, so all 250 channels are at 0 °C and
  // merge into a single point. Its message therefore speaks of merging, while the records with 0
  // and 3 channels are refused for their channel count alone.
  for (const Case& c : {
           Case{"no channels", 0, nullptr,
                "short.binx: レコード 1: チャンネルが 0 個しかありません（5 点以上必要です）"},
           Case{"three channels", 3, nullptr,
                "short.binx: レコード 1: チャンネルが 3 個しかありません（5 点以上必要です）"},
           Case{"one temperature", 250, [](std::string& b) { PutF32(b, kV8Base + 319, 0.0f); },
                "short.binx: レコード 1: 同じ温度の点をまとめ、温度の戻った点を除くと 1 点しか残りません（5 点以上必要です）"},
           Case{"LOW not a number", 250,
                [&](std::string& b) { noPlateau(b); PutF32(b, kV8Base + 315, nan); },
                "short.binx: レコード 1: LOW か HIGH が有限の数でないため、チャンネルの温度が決まりません"},
           Case{"HIGH infinite", 250,
                [&](std::string& b) { noPlateau(b); PutF32(b, kV8Base + 319, inf); },
                "short.binx: レコード 1: LOW か HIGH が有限の数でないため、チャンネルの温度が決まりません"},
           Case{"plateau without AN_TEMP", 250,
                [&](std::string& b) {
                  // The three parts add up to the record's 250 channels, so the only thing wrong
                  // is the missing AN_TEMP, and the message has to name that.
                  Put16(b, kV8Base + 339, 100);
                  Put16(b, kV8Base + 341, 50);
                  Put16(b, kV8Base + 343, 100);
                  PutF32(b, kV8Base + 331, nan);
                },
                "short.binx: レコード 1: 温度を保つ段（TOLDELAY 100、TOLON 50、TOLOFF 100）があるのに AN_TEMP が有限の数ではありません"},
       }) {
    // Record 1 cut to its first channels, then record 2 whole.
    std::string bytes = sar.substr(0, 507 + 4 * c.channels) + sar.substr(kV8Record, kV8Record);
    // LENGTH and NPOINTS are rewritten to fit the cut: three channels give 507 + 12 = 519 bytes.
    // Otherwise the parser would refuse the file and CurveOfRecord would never be reached.
    Put32(bytes, 2, 507 + 4 * c.channels);
    Put32(bytes, 10, c.channels);
    // Applied after the cut. The edited fields end before byte 507, so they exist even in a record
    // without channels.
    if (c.edit) c.edit(bytes);
    const InstrumentFile file = ParseInstrumentBytes(bytes, "short.binx", InstrumentFormat::kRisoBin);
    ASSERT_EQ(file.records.size(), 2u) << c.name;
    EXPECT_EQ(file.records[0].points, c.channels) << c.name;
    try {
      CurveOfRecord(file, 1);
      ADD_FAILURE() << c.name;
    } catch (const InstrumentFileError& error) {
      // The full message is compared here, not a fragment, so that a wrong reason cannot pass by
      // containing similar words.
      EXPECT_EQ(error.Message(), c.message) << c.name;
    }
    // The whole record behind the faulty one still gives its curve, so a failure stays with the
    // record it belongs to.
    EXPECT_EQ(CurveOfRecord(file, 2).curve.temperaturesK.size(), 250u) << c.name;
  }
}

// The content is given as a function, so each file is built only when its case runs.
struct CorruptCase {
  const char* name;
  InstrumentFormat format;
  std::function<std::string()> bytes;
  const char* message;  // a fragment of the expected message
};

// Changes a copy in memory; the data file on disk stays as it is for the other tests.
std::string Edited(const char* file, const std::function<void(std::string&)>& edit) {
  std::string bytes = Bytes(kData / file);
  edit(bytes);
  return bytes;
}

// Replaces the first occurrence only, which decides the record and curve number the expected
// message must give.
std::string Replaced(const char* file, const std::string& from, const std::string& to) {
  return Edited(file, [&](std::string& b) {
    const std::size_t at = b.find(from);
    // A search text that is absent throws, so a case cannot go on with unedited bytes. The
    // exception is not an InstrumentFileError, so the table's handler does not take it for the
    // expected refusal.
    if (at == std::string::npos) throw std::runtime_error(from);
    b.replace(at, from.size(), to);
  });
}

TEST(InstrumentFile, CorruptFilesTable) {
  using F = InstrumentFormat;
  // Record numbers in the messages count from 1 and byte offsets from 0. The v8 file has 28 × 1507
  // = 42196 bytes, from which the "remaining bytes" follow. NPOINTS is a signed 32-bit field at
  // byte 10 in v8, so 0xFFFFFFFF reads as -1; in v3 it is an unsigned 16-bit field at byte 6, so
  // 65535 stays 65535 and asks for 262140 bytes.
  const std::vector<CorruptCase> cases{
      {"empty", F::kRisoBin, [] { return std::string(); }, "ファイルが空です"},
      {"cut in the second record's counts", F::kRisoBin,
       [] { return Bytes(kData / "TL_SAR_v08.binx").substr(0, kV8Record + 1000); },
       "レコード 2（1507 バイト目）: レコードの長さ LENGTH 1507 バイトがファイルの残り 1000 バイトを超えています"},
      {"cut in the second record's header", F::kRisoBin,
       [] { return Bytes(kData / "TL_SAR_v08.binx").substr(0, kV8Record + 100); },
       "レコード 2（1507 バイト目）: ヘッダーが途中で切れています（507 バイト必要ですが、残りは 100 バイトです）"},
      {"LENGTH 0", F::kRisoBin,
       [] { return Edited("TL_SAR_v08.binx", [](std::string& b) { Put32(b, 2, 0); }); },
       "レコード 1（0 バイト目）: レコードの長さ LENGTH 0 がヘッダーの 507 バイトより短いです"},
      {"LENGTH past the end", F::kRisoBin,
       [] {
         // The last record starts at 27 × 1507 = 40689 and has 1507 bytes left. The value is the
         // largest signed 32-bit number, which makes adding it to the offset in 32 bits overflow.
         return Edited("TL_SAR_v08.binx", [](std::string& b) { Put32(b, 27 * kV8Record + 2, 0x7FFFFFFF); });
       },
       "レコード 28（40689 バイト目）: レコードの長さ LENGTH 2147483647 バイトがファイルの残り 1507 バイトを超えています"},
      {"NPOINTS one more than fits", F::kRisoBin,
       [] { return Edited("TL_SAR_v08.binx", [](std::string& b) { Put32(b, 10, 251); }); },
       "チャンネル数 NPOINTS 251（1004 バイト）がレコードの長さ LENGTH 1507 バイトからヘッダーを除いた 1000 バイトに収まりません"},
      {"10^9 channels announced", F::kRisoBin,
       [] { return Edited("TL_SAR_v08.binx", [](std::string& b) { Put32(b, 10, 1000000000); }); },
       "NPOINTS 1000000000（4000000000 バイト）"},
      {"10^9 channels and LENGTH to match", F::kRisoBin,
       [] {
         // Here the two fields agree with each other: 507 + 4 × 10^9 = 4000000507. Comparing them
         // finds nothing wrong, so only the size of the file can refuse the record. The value also
         // exceeds a signed 32-bit integer and must be read as unsigned.
         return Edited("TL_SAR_v08.binx", [](std::string& b) {
           Put32(b, 10, 1000000000);
           Put32(b, 2, 4000000507u);
         });
       },
       "LENGTH 4000000507 バイトがファイルの残り 42196 バイトを超えています"},
      {"negative NPOINTS", F::kRisoBin,
       [] { return Edited("TL_SAR_v08.binx", [](std::string& b) { Put32(b, 10, 0xFFFFFFFFu); }); },
       "チャンネル数 NPOINTS -1 は負です"},
      {"version 9 in the third record", F::kRisoBin,
       [] { return Edited("TL_SAR_v08.binx", [](std::string& b) { b[2 * kV8Record] = 9; }); },
       "レコード 3（3014 バイト目）: バージョン 9 は読めません（3〜8 を読めます）"},
      {"version 0 at the start", F::kRisoBin,
       [] { return Edited("TL_SAR_v08.binx", [](std::string& b) { b[0] = 0; }); },
       "レコード 1（0 バイト目）: バージョン 0 は読めません"},
      {"v3 records, then a v8 record cut short", F::kRisoBin,
       [] { return Bytes(kData / "TL_SAR_v03.bin") + Bytes(kData / "TL_SAR_v08.binx").substr(0, 1000); },
       "レコード 29（35616 バイト目）: レコードの長さ LENGTH 1507 バイトがファイルの残り 1000 バイトを超えています"},
      {"a LENGTH that lands in the counts", F::kRisoBin,
       [] {
         // Record 1 says 240 channels and 1467 bytes; the walk lands on its
         // 241st count (5: a version byte) and reads the next count (1000)
         // into LENGTH.
         return Edited("TL_SAR_v08.binx", [](std::string& b) {
           // 507 + 4 × 240 = 1467, so record 1 is consistent in itself and the walk moves on to
           // byte 1467.
           Put32(b, 2, 1467);
           Put32(b, 10, 240);
           Put32(b, 1467, 5);
           // LENGTH of the supposed record lies at 1469, two bytes into the previous count. It
           // takes that count's two zero bytes and then E8 03, which makes 0x03E80000 = 1000 ×
           // 65536 = 65536000.
           Put32(b, 1471, 1000);
         });
       },
       "レコード 2（1467 バイト目）: レコードの長さ LENGTH 65536000 バイトがファイルの残り 40729 バイトを超えています"},
      {"v3 LENGTH below its header", F::kRisoBin,
       [] { return Edited("TL_SAR_v03.bin", [](std::string& b) { Put16(b, 1272 + 2, 100); }); },
       "レコード 2（1272 バイト目）: レコードの長さ LENGTH 100 がヘッダーの 272 バイトより短いです"},
      {"v3 NPOINTS 65535", F::kRisoBin,
       [] { return Edited("TL_SAR_v03.bin", [](std::string& b) { Put16(b, 6, 65535); }); },
       "NPOINTS 65535（262140 バイト）がレコードの長さ LENGTH 1272"},
      {"broken XML: the XSYG cut short", F::kXsyg,
       [] { return Bytes(kData / "XSYG_file.xsyg").substr(0, 5000); },
       "XML として読めません（4999 バイト目: 要素が閉じないままファイルが終わっています）"},
      {"broken XML: a tag", F::kXlum,
       [] { return Replaced("xlum_example.xlum", "<record recordType", "<record <recordType"); },
       "XML として読めません（"},
      {"not XSYG: another root", F::kXsyg,
       [] { return std::string("<?xml version=\"1.0\"?><xlum></xlum>"); },
       "最上位の要素 <Sample> がありません"},
      {"XSYG TL without the heater", F::kXsyg,
       [] { return Replaced("XSYG_file.xsyg", "curveType=\"measured\" stimulator=\"heating element\"",
                            "curveType=\"measured\" stimulator=\"lamp\""); },
       "レコード 1（<Record>）: ヒーターの測定温度（curveType=\"measured\" stimulator=\"heating element\"）の曲線がありません"},
      {"XSYG TL without counts", F::kXsyg,
       [] { return Replaced("XSYG_file.xsyg", "detector=\"UVVIS\"", "stimulator=\"none\""); },
       "レコード 1（<Record>）: 光電子増倍管の計数"},
      {"XSYG count that is no number", F::kXsyg,
       [] { return Replaced("XSYG_file.xsyg", "0.3,5;", "0.3,five;"); },
       "レコード 1（1 番目の <Curve>）: 'five' は有限の数ではありません"},
      {"XSYG pair without a comma", F::kXsyg,
       [] { return Replaced("XSYG_file.xsyg", "0.3,5;", "0.3 5;"); },
       "レコード 1（1 番目の <Curve>）: '0.3 5' は「時間,値」の組ではありません"},
      {"XSYG heater times going back", F::kXsyg,
       [] { return Replaced("XSYG_file.xsyg", "0.4,27.0798873901367", "0.1,27.0798873901367"); },
       "レコード 1（3 番目の <Curve>）: 時間 0.1 s が前の点の 0.2 s より後ではありません"},
      {"XLUM bad base64", F::kXlum,
       [] { return Replaced("xlum_examplebase64.xlum", "MTAwIDIx", "MTAw*DIx"); },
       "レコード 1（2 番目の <curve>）: 値が数の並びでも base64 でもありません（5 文字目: '*'）"},
      {"XLUM base64 of a lone character", F::kXlum,
       [] { return Replaced("xlum_examplebase64.xlum", "MjkzIDMwMyAzMTMgMzIzIDMzMyAzNDMgMzUzIDM2MyAzNzMgMzgz",
                            "MjalPGFqAhIjAYXtWzIaGWHxIcZjITSeIxGcCZH6VtDoGtYqHzwrV"); },
       "レコード 1（1 番目の <curve>）: 値が数の並びでも base64 でもありません"},
      {"XLUM one value less than times", F::kXlum,
       [] { return Replaced("xlum_example.xlum", "900 850 650", "900 850"); },
       "レコード 1（2 番目の <curve>）: 値が 9 個ありますが、時間 tValues は 10 個です"},
      {"XLUM curve without tValues", F::kXlum,
       [] { return Replaced("xlum_example.xlum", " tValues=", " uValues="); },
       "レコード 1（1 番目の <curve>）: 属性 tValues がありません"},
      {"XLUM temperature in an unknown unit", F::kXlum,
       [] { return Replaced("xlum_example.xlum", "vUnit=\"K\"", "vUnit=\"F\""); },
       "温度の単位 'F' は読めません"},
      {"XLUM: the package's invalid file", F::kXlum,
       [] { return Bytes(kData / "xlum_invalid.xlum"); },
       "レコード 1（<record>）: <curve> がありません"},
      {"XLUM without a sample", F::kXlum,
       [] { return std::string("<xlum lang=\"en\"></xlum>"); },
       "<xlum> の中に <sample> がありません"},
  };
  for (const CorruptCase& c : cases) {
    const std::string name = std::string(c.name) + ".file";
    try {
      // The bytes are built and parsed inside the try block. A case that parses without an error
      // is reported with the number of records it gave.
      const InstrumentFile file = ParseInstrumentBytes(c.bytes(), name, c.format);
      ADD_FAILURE() << c.name << ": read " << file.records.size() << " records";
    } catch (const InstrumentFileError& error) {
      const std::string message = error.Message();
      // The messages join Japanese text with pieces taken from the damaged file, and the result
      // must still be valid UTF-8.
      EXPECT_TRUE(tsc::text::IsUtf8(message)) << c.name;
      EXPECT_EQ(message.rfind(name + ": ", 0), 0u) << c.name << ": " << message;
      // The table holds fragments, so the expected text may stand anywhere behind the file name.
      EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
  }
}

TEST(InstrumentFile, FormatsByContentThenName) {
  // Detection is given only the first 512 bytes, less than one v3 record of 1272, so it has to
  // manage without a complete record.
  const std::string bin = Bytes(kData / "TL_SAR_v03.bin").substr(0, 512);
  const std::string xsyg = Bytes(kData / "XSYG_file.xsyg").substr(0, 512);
  const std::string xlum = Bytes(kData / "xlum_example.xlum").substr(0, 512);
  using tsc::analysis::files::DetectInstrumentFormat;
  EXPECT_EQ(DetectInstrumentFormat("a.dat", bin), InstrumentFormat::kRisoBin);
  EXPECT_EQ(DetectInstrumentFormat("a.bin", xsyg), InstrumentFormat::kXsyg);  // content wins
  EXPECT_EQ(DetectInstrumentFormat("a", xlum), InstrumentFormat::kXlum);
  // The content says nothing here, so the extension decides. It is matched without regard to case,
  // and the dot in the directory name is not taken for the start of an extension.
  EXPECT_EQ(DetectInstrumentFormat("dir.x/A.BINX", "garbage"), InstrumentFormat::kRisoBin);
  EXPECT_EQ(DetectInstrumentFormat("a.csv", "300,1\n301,2\n"), std::nullopt);
  // Being XML is not enough: neither the extension .xml nor a foreign root element selects one of
  // the formats.
  EXPECT_EQ(DetectInstrumentFormat("a.xml", "<svg></svg>"), std::nullopt);
  EXPECT_FALSE(tsc::analysis::files::IsInstrumentFile("curve.csv", "T,I\n300,1\n"));
}

TEST(InstrumentFile, WhatIsNoInstrumentFile) {
  const fs::path csv = TempPath("curve.csv");
  std::ofstream(csv) << "300,1\n301,2\n";
  const fs::path empty = TempPath("empty.bin");
  // The call to flush makes this an expression. Without it, the line would declare a stream
  // variable named empty and create no file.
  std::ofstream(empty).flush();
  const fs::path fifo = TempPath("fifo.bin");
  // Opening a FIFO for reading normally blocks until something opens it for writing, which nothing
  // does here. A reader that did not refuse it would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path path;
    bool openError;       // EFOpenError rather than a refusal of the content
    std::string message;  // a fragment
  };
  const std::vector<Case> cases{
      {TempPath("missing.binx"), true, "missing.binx"},
      {fs::temp_directory_path(), true, fs::temp_directory_path().string()},
      {fifo, true, "fifo.bin: 通常のファイルではありません"},
      {csv, false, "curve.csv: Risø BIN/BINX、lexsyg XSYG、XLUM のどの形式のファイルでもありません"},
      {empty, false, "empty.bin: ファイルが空です"},
  };
  for (const Case& c : cases) {
    try {
      ReadInstrumentFile(c.path.string());
      ADD_FAILURE() << c.path;
    } catch (const tsc::EFOpenError& error) {
      // Each handler checks that the case expected its kind of error, so a file that cannot be
      // opened and one with the wrong content are not mixed up.
      EXPECT_TRUE(c.openError) << c.path << ": " << error.Message();
      EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
    } catch (const InstrumentFileError& error) {
      EXPECT_FALSE(c.openError) << c.path << ": " << error.Message();
      EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
    }
  }
  fs::remove(csv);
  fs::remove(empty);
  fs::remove(fifo);
}

TEST(InstrumentFile, ReadGivenUpWhenCancelled) {
  // Set before the reading starts, so the flag has to be looked at even for files small enough to
  // be read in one go.
  std::atomic<bool> cancel{true};
  InstrumentReadOptions options;
  // The options hold only a pointer, so the flag must live as long as any read that uses them.
  options.cancel = &cancel;
  for (const char* name : {"TL_SAR_v05.binx", "XSYG_file.xsyg", "xlum_example.xlum"}) {
    EXPECT_THROW(ReadInstrumentFile((kData / name).string(), options),
                 tsc::analysis::CurveReadCancelled)
        << name;
  }
  cancel = false;
  // The same options object is used again: the reader goes by the flag's present value and keeps
  // nothing from the cancelled reads.
  EXPECT_EQ(ReadInstrumentFile((kData / "TL_SAR_v05.binx").string(), options).records.size(), 28u);
}

TEST(InstrumentFile, Base64AndNumbers) {
  namespace xml = tsc::analysis::files::xml;
  struct Base64Case {
    const char* text;
    std::optional<std::string> decoded;
    std::size_t badAt;  // when refused
  };
  // badAt counts from 0 and points at the offending character, or at the end where the text stops
  // too early: "T" gives 1 and "TQ=" gives 3. Each character carries 6 bits, so two characters are
  // enough for one byte and a single one is not.
  for (const Base64Case& c : std::vector<Base64Case>{
           {"", std::string(), 0},
           {"TWFu", std::string("Man"), 0},
           {"TWE=", std::string("Ma"), 0},
           {"TQ==", std::string("M"), 0},
           {"TQ", std::string("M"), 0},  // padding left out
           {" TW\nFu\r\n", std::string("Man"), 0},
           {"MSAy", std::string("1 2"), 0},
           {"T", std::nullopt, 1},        // one character holds no byte
           {"TQ=", std::nullopt, 3},      // padding that does not end a group
           {"TQ==TQ==", std::nullopt, 4}, // data after padding
           {"=TQ=", std::nullopt, 0},
           {"TW*u", std::nullopt, 2},
           {"TWFu-_", std::nullopt, 4},   // the URL alphabet is not base64's
       }) {
    // Larger than the position expected in any case, so a refusal that leaves badAt unset shows up
    // in the comparison below.
    std::size_t badAt = 999;
    const auto decoded = xml::DecodeBase64(c.text, &badAt);
    EXPECT_EQ(decoded, c.decoded) << c.text;
    if (!c.decoded) EXPECT_EQ(badAt, c.badAt) << c.text;
  }
  struct NumberCase {
    const char* text;
    std::optional<double> value;
  };
  // The whole text has to be one finite decimal number. A trailing space, a decimal comma and
  // hexadecimal notation are refused, as are nan, inf and 1e999, which overflows a double; a
  // leading plus sign and a missing zero before the point are accepted.
  for (const NumberCase& c : std::vector<NumberCase>{
           {"27.0804882049561", 27.0804882049561}, {"-3", -3.0}, {"+5", 5.0}, {".5", 0.5},
           {"1e3", 1000.0}, {"2E-1", 0.2}, {"", std::nullopt}, {"-", std::nullopt},
           {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt},
           {"0x10", std::nullopt}, {"1,5", std::nullopt}, {"5 ", std::nullopt},
       }) {
    // Compares the optionals themselves, so a refusal where a value is expected fails just as a
    // wrong value does.
    EXPECT_EQ(xml::Number(c.text), c.value) << c.text;
  }
}

}  // namespace
