// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/peak_models.h"
#include "analysis/fit/fit_settings.h"
#include "analysis/fit/background_models.h"
#include "analysis/files/saved_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace {

using tsc::analysis::ReadSavedAnalysis;
using tsc::analysis::SavedAnalysis;
using tsc::analysis::SavedAnalysisJson;
using tsc::analysis::SavedAnalysisRefusal;
using tsc::analysis::SavedPeak;
using tsc::analysis::SavedResults;
using tsc::analysis::StartPeaksWithin;
namespace fit = tsc::analysis::fit;

// Checks the round trip of a saved analysis through JSON: what opens and with which values, what
// is refused and why, and which start peaks survive on the curve that was opened. Tests that
// expect a document to open go through Read, which unwraps the variant from ReadSavedAnalysis;
// tests that expect a refusal take the variant apart themselves. SavedAnalysisJson supplies the
// text wherever a value is written and read back, while hand-written JSON covers older, odd and
// damaged input. Each test builds its own data, so their order does not matter.
SavedAnalysis Read(const std::string& json) {
  const auto read = ReadSavedAnalysis(json);
  const auto* saved = std::get_if<SavedAnalysis>(&read);
  if (!saved) {
    // A fatal ASSERT needs a void function, so the refusal is recorded as a non-fatal failure,
    // with its enum value as a number and the whole document.
    ADD_FAILURE() << "refused (" << static_cast<int>(std::get<SavedAnalysisRefusal>(read))
                  << "): " << json;
    // The caller goes on with a default analysis, so its own expectations may fail too; the
    // refusal recorded above is the cause to look at first.
    return {};
  }
  return *saved;
}

// A file as the window wrote it before the format moved here (integral
// numbers without a decimal point, a null for an absent value).
TEST(SavedAnalysis, FileWrittenByTheFormerWriterOpens) {
  const SavedAnalysis saved = Read(R"({
    "automaticPeaks": false,
    "background": "linear",
    "curve": {
        "name": "Refglow001.csv",
        "path": "/data/Refglow001.csv",
        "sha256": "ab12"
    },
    "format": "tsc-analysis",
    "heatingRate": "1,5",
    "invertSign": true,
    "logIntensity": true,
    "order": "otor",
    "peakColours": [3, 0],
    "peakCount": 2,
    "rangeHighK": "",
    "rangeLowK": "350",
    "rateUnit": "K/s",
    "results": {
        "fomPercent": 1.25,
        "peaks": [{"area": 12, "energyEv": 1.1, "energySigmaEv": null, "frequencyPerS": 1e12,
                   "frequencySigmaPerS": null, "im": 3, "imSigma": 0.5, "modelParameter": 0.1,
                   "modelParameterSigma": null, "order": 1, "orderSigma": null, "share": 1,
                   "tmK": 432.5, "tmSigmaK": 0.25}],
        "r2": 0.999,
        "reducedChi2": 2e-3,
        "status": "fit Ω µ"
    },
    "riseHighK": "400",
    "riseLowK": "380",
    "startPeaksK": [432.5, 500],
    "version": 1
}
)");
  EXPECT_EQ(saved.curveName, "Refglow001.csv");
  EXPECT_EQ(saved.curvePath, "/data/Refglow001.csv");
  EXPECT_EQ(saved.curveSha256, "ab12");
  // This document names its curve by path and hash and embeds no points, so the temperatures stay
  // empty and it still opens.
  EXPECT_TRUE(saved.temperaturesK.empty());
  // The rate is kept as text, decimal comma included; it is not parsed into a number here.
  EXPECT_EQ(saved.heatingRate, "1,5");
  EXPECT_TRUE(saved.rateInKPerS);
  EXPECT_EQ(saved.rangeLowK, "350");
  EXPECT_EQ(saved.rangeHighK, "");
  EXPECT_EQ(saved.riseLowK, "380");
  EXPECT_EQ(saved.riseHighK, "400");
  EXPECT_EQ(saved.order, fit::PeakOrder::kOtor);
  EXPECT_EQ(saved.background, fit::BackgroundKind::kLinear);
  EXPECT_TRUE(saved.invertSign);
  EXPECT_TRUE(saved.logIntensity);
  EXPECT_EQ(saved.peakCount, 2);
  EXPECT_FALSE(saved.automaticPeaks);
  // The integral 500 in the array must read as the double 500.0, just like 432.5 beside it.
  EXPECT_EQ(saved.startPeaksK, (std::vector<double>{432.5, 500}));
  EXPECT_EQ(saved.peakColours, (std::vector<int>{3, 0}));
  // Fatal, because the lines below dereference the optional.
  ASSERT_TRUE(saved.results);
  EXPECT_EQ(saved.results->status, "fit Ω µ");
  EXPECT_EQ(saved.results->fomPercent, 1.25);
  // Exact equality holds as long as the parser rounds 2e-3 to the same double as the compiler
  // does.
  EXPECT_EQ(saved.results->reducedChi2, 2e-3);
  ASSERT_EQ(saved.results->peaks.size(), 1u);
  EXPECT_EQ(saved.results->peaks[0].tmK, 432.5);
  EXPECT_EQ(saved.results->peaks[0].area, 12.0);
  // A null here means absent, not 0, unlike a null inside startPeaksK, which reads as 0.
  EXPECT_FALSE(saved.results->peaks[0].energySigmaEv);
  EXPECT_EQ(saved.results->peaks[0].frequencyPerS, 1e12);
}

// Written and read again: the same, to the last bit of every number.
TEST(SavedAnalysis, RoundTripKeepsEveryValue) {
  SavedAnalysis run;
  run.curveName = "run Å 1";
  // Five strictly ascending values, since a shorter or unordered embedded curve is refused. 1.0 /
  // 3.0 + 301.0 and 302.000000000001 lose bits if too few digits are written.
  run.temperaturesK = {300.0, 300.1, 1.0 / 3.0 + 301.0, 302.000000000001, 1e300};
  // The edges of double: negative zero, the smallest subnormal (5e-324) and the largest finite
  // value. There are five entries, to match the temperatures.
  run.signal = {-0.0, 5e-324, 0.1, std::numeric_limits<double>::max(), -1e-300};
  run.heatingRateKPerMin = 0.3;
  run.heatingRate = "0.3";
  // A line break and quotes must be escaped in the JSON and come back unchanged.
  run.rangeLowK = "abc\n\"x\"";
  run.order = fit::PeakOrder::kExponentialDepths;
  run.background = fit::BackgroundKind::kExponential;
  // Zero is a present count and must not come back as an absent one; the second variant below
  // covers the absent case.
  run.peakCount = 0;
  run.automaticPeaks = true;
  run.startPeaksK = {300.1, 301.5};
  // 2147483647 is the largest 32-bit int, so a reader that limits the range one too low would lose
  // it.
  run.peakColours = {7, -1, 2147483647};
  run.constants = "classic";
  run.weighting = fit::Weighting::kPoisson;
  run.loss = fit::LossKind::kHuber;
  run.starts = 7;
  run.monteCarloReplicas = 200;
  run.areaMm2 = "12,5";
  run.fixedParameters = {{"E", 2, 1.0 / 3.0}, {"b", 0, 1.0}};
  SavedPeak peak;
  peak.tmK = 301.25;
  peak.frequencyPerS = 1.2345678901234567e-17;
  // The sum is 0.30000000000000004, which takes 17 significant digits to read back exactly.
  peak.modelParameterSigma = 0.1 + 0.2;
  // The nullopt must come back empty, and the default peak covers fields that were never set.
  run.results = SavedResults{"status é", 0.5, std::nullopt, 1e-5, {peak, SavedPeak{}}};

  // The second variant refers to its curve by path and hash instead of embedding points, and drops
  // the optional parts, so the absent side of those fields is written and read as well.
  SavedAnalysis file = run;
  file.curvePath = "/tmp/Kurve-ä.csv";
  file.curveSha256 = "00ff";
  file.temperaturesK.clear();
  file.signal.clear();
  file.heatingRateKPerMin.reset();
  file.results.reset();
  file.peakCount.reset();
  file.constants.clear();
  file.fixedParameters.clear();
  file.areaMm2.clear();

  for (const SavedAnalysis& saved : {run, file}) {
    const SavedAnalysis again = Read(SavedAnalysisJson(saved));
    EXPECT_EQ(again, saved) << SavedAnalysisJson(saved);
    // Bit for bit, which == does not see for -0.0.
    ASSERT_EQ(again.signal.size(), saved.signal.size());
    // The sizes were just asserted equal, so the index is valid in both; for the variant without
    // points the loop does not run.
    for (std::size_t i = 0; i < saved.signal.size(); ++i)
      EXPECT_EQ(std::signbit(again.signal[i]), std::signbit(saved.signal[i]));
  }
}

// Every model, background and loss the window offers comes back as it was
// (the absolute loss was once written as the last name listed, Cauchy).
TEST(SavedAnalysis, EveryChoiceOfTheTablesComesBack) {
  // One valid five-point curve serves all three loops. Each loop changes one field and leaves the
  // last value of the previous loop in place, which does not affect the field being compared.
  SavedAnalysis saved;
  saved.curveName = "run";
  saved.temperaturesK = {300.0, 301.0, 302.0, 303.0, 304.0};
  saved.signal = {1.0, 2.0, 3.0, 2.0, 1.0};
  // Looping over the table itself means a model added there is tested without touching this test.
  for (const fit::PeakModel& model : fit::PeakModels()) {
    saved.order = model.order;
    EXPECT_EQ(Read(SavedAnalysisJson(saved)).order, model.order) << model.savedName;
  }
  for (const fit::BackgroundModel& background : fit::BackgroundModels()) {
    saved.background = background.kind;
    EXPECT_EQ(Read(SavedAnalysisJson(saved)).background, background.kind) << background.savedName;
  }
  for (const fit::LossRow& loss : fit::Losses()) {
    saved.loss = loss.kind;
    EXPECT_EQ(Read(SavedAnalysisJson(saved)).loss, loss.kind) << loss.savedName;
  }
}

TEST(SavedAnalysis, RefusesWhatCannotBeOpened) {
  // Takes the two arrays as raw text rather than numbers, so a case can insert tokens such as NaN,
  // null or 1e999 that a vector of doubles could not carry into the JSON.
  const auto run = [](const std::string& t, const std::string& s) {
    return R"({"format": "tsc-analysis", "curve": {"temperaturesK": )" + t +
           R"(, "signal": )" + s + "}}";
  };
  // Each case pins the exact reason. Numbers that overflow a double, such as 1e999 or a 1 with 400
  // zeros, count as not JSON, even outside the curve. Four temperatures with four signals are too
  // short, while five with four are uneven. Temperatures must rise strictly, so 301, 301 is
  // refused; a null after 301 reads as 0 and so breaks the order.
  const struct {
    const char* name;
    std::string json;
    SavedAnalysisRefusal refusal;
  } cases[] = {
      {"empty", "", SavedAnalysisRefusal::kNotJson},
      {"cut short", R"({"format": "tsc-analysis")", SavedAnalysisRefusal::kNotJson},
      {"trailing bytes", run("[1,2,3,4,5]", "[1,2,3,4,5]") + "x", SavedAnalysisRefusal::kNotJson},
      {"comment", "// c\n" + run("[1,2,3,4,5]", "[1,2,3,4,5]"), SavedAnalysisRefusal::kNotJson},
      {"bad UTF-8", "{\"format\": \"tsc-analysis\", \"curve\": {\"name\": \"\xff\"}}",
       SavedAnalysisRefusal::kNotJson},
      {"NaN", run("[1,2,3,4,NaN]", "[1,2,3,4,5]"), SavedAnalysisRefusal::kNotJson},
      {"infinite temperature", run("[300,301,302,303,1e999]", "[1,2,3,2,1]"),
       SavedAnalysisRefusal::kNotJson},
      {"infinite signal", run("[300,301,302,303,304]", "[1,2,-1e999,2,1]"),
       SavedAnalysisRefusal::kNotJson},
      {"huge integer", run("[300,301,302,303,304]", "[1,2,1" + std::string(400, '0') + ",2,1]"),
       SavedAnalysisRefusal::kNotJson},
      {"infinite elsewhere", R"({"format": "tsc-analysis", "curve": {"path": "/a"},
        "results": {"r2": 1e400}})", SavedAnalysisRefusal::kNotJson},
      {"array", "[]", SavedAnalysisRefusal::kNotAnAnalysis},
      {"no format", R"({"curve": {"path": "/a"}})", SavedAnalysisRefusal::kNotAnAnalysis},
      {"other format", R"({"format": "tsc-analysis2", "curve": {"path": "/a"}})",
       SavedAnalysisRefusal::kNotAnAnalysis},
      {"format not a text", R"({"format": ["tsc-analysis"], "curve": {"path": "/a"}})",
       SavedAnalysisRefusal::kNotAnAnalysis},
      {"no curve", R"({"format": "tsc-analysis"})", SavedAnalysisRefusal::kCurveTooShort},
      {"four points", run("[300,301,302,303]", "[1,2,3,2]"), SavedAnalysisRefusal::kCurveTooShort},
      {"signal short", run("[300,301,302,303,304]", "[1,2,3,2]"),
       SavedAnalysisRefusal::kCurveUneven},
      {"signal not an array", run("[300,301,302,303,304]", "5"),
       SavedAnalysisRefusal::kCurveUneven},
      {"not ascending", run("[300,302,301,303,304]", "[1,2,3,2,1]"),
       SavedAnalysisRefusal::kCurveNotAscending},
      {"equal temperatures", run("[300,301,301,303,304]", "[1,2,3,2,1]"),
       SavedAnalysisRefusal::kCurveNotAscending},
      // A value that is not a number reads as 0, as it always did.
      {"null temperature", run("[300,301,null,303,304]", "[1,2,3,2,1]"),
       SavedAnalysisRefusal::kCurveNotAscending},
  };
  for (const auto& testCase : cases) {
    const auto read = ReadSavedAnalysis(testCase.json);
    const auto* refusal = std::get_if<SavedAnalysisRefusal>(&read);
    // Fatal because the pointer is dereferenced next; a case that opens therefore ends the test
    // before the later cases run.
    ASSERT_TRUE(refusal) << testCase.name;
    EXPECT_EQ(*refusal, testCase.refusal) << testCase.name;
  }
}

// A list of `count` copies of `item`, comma-separated, in brackets.
std::string List(std::size_t count, const std::string& item) {
  std::string list = "[";
  // The comma goes before each item but the first: three copies of "1" give [1,1,1], and a count
  // of 0 gives [].
  for (std::size_t i = 0; i < count; ++i) list += (i ? "," : "") + item;
  return list + "]";
}

// Nesting and lengths that no analysis has are refused while parsing, before
// the document is built (64 MiB of "[" took 5 GB to be refused as not JSON);
// the most a real one holds still opens.
TEST(SavedAnalysis, RefusesNestingAndLengthsNoAnalysisHas) {
  // An unfinished object: each case appends one more key and the closing brace. The path lets the
  // document open without embedded points, so a case meant to open is not refused for a short
  // curve.
  const std::string head = R"({"format": "tsc-analysis", "curve": {"path": "/a"}, )";
  const std::string peak = R"({"tmK": 400, "im": 1})";
  std::string ascending = "[";
  // Gives 300 to 5299 in steps of 1; the values have to rise, or the 5000-point case would be
  // refused for its order instead of opening.
  for (int i = 0; i < 5000; ++i) ascending += (i ? "," : "") + std::to_string(300 + i);
  ascending += "]";
  const std::string points = List(5000, "1");
  struct Case {
    const char* name;
    std::string json;
    bool refused;
  };
  // The cases sit on both sides of the limits. For nesting, the root object plus eight arrays
  // makes nine levels and is refused, while root, results, peaks, one peak and the array in tmK
  // make five and open. For lengths, 1000 result peaks open and 1001 do not. The last case has
  // 16777216 / 4 + 1 = 4194305 signal points.
  const std::vector<Case> cases = {
      {"16 MiB of [", std::string(16u << 20, '['), true},
      {"deep inside a key", head + R"("x": )" + std::string(20, '[') + std::string(20, ']') + "}",
       true},
      {"nine levels", head + R"("x": [[[[[[[[]]]]]]]]})", true},
      {"a result peak at the deepest real level",
       head + R"("results": {"peaks": [{"tmK": [1]}]}})", false},
      {"1001 result peaks", head + R"("results": {"peaks": )" + List(1001, peak) + "}}", true},
      {"1000 result peaks", head + R"("results": {"peaks": )" + List(1000, peak) + "}}", false},
      {"1001 start peaks", head + R"("startPeaksK": )" + List(1001, "300") + "}", true},
      {"1001 colours", head + R"("peakColours": )" + List(1001, "1") + "}", true},
      {"an object of 1001 keys", [&] {
         // Writes keys k0 to k1000, all distinct, to show that the limit counts the members of an
         // object as well as the elements of an array. The final braces close x and then the root.
         std::string object = head + R"("x": {)";
         for (int i = 0; i < 1001; ++i) object += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": 1";
         return object + "}}";
       }(), true},
      // A run's points are as many as a curve file holds, not bounded by 1000.
      {"5000 embedded points",
       R"({"format": "tsc-analysis", "curve": {"temperaturesK": )" + ascending +
           R"(, "signal": )" + points + "}}",
       false},
      {"5000 values elsewhere in the curve",
       R"({"format": "tsc-analysis", "curve": {"path": "/a", "other": )" + points + "}}", true},
      {"points beyond any curve file",
       R"({"format": "tsc-analysis", "curve": {"signal": )" + List((16u << 20) / 4 + 1, "0") +
           "}}",
       true},
  };
  for (const Case& testCase : cases) {
    const auto read = ReadSavedAnalysis(testCase.json);
    const auto* refusal = std::get_if<SavedAnalysisRefusal>(&read);
    if (testCase.refused) {
      ASSERT_TRUE(refusal) << testCase.name;
      // The reason matters as much as the refusal: the run of open brackets is also invalid JSON,
      // so kBeyondBounds shows that the bound was met first.
      EXPECT_EQ(*refusal, SavedAnalysisRefusal::kBeyondBounds) << testCase.name;
    } else {
      EXPECT_FALSE(refusal) << testCase.name << ": " << (refusal ? static_cast<int>(*refusal) : -1);
    }
  }
}

// Values of the wrong kind read as the window always read them.
TEST(SavedAnalysis, OddValuesReadAsBefore) {
  // temperaturesK is a number instead of an array, yet the document opens because the curve has a
  // path.
  const std::string head =
      R"({"format": "tsc-analysis", "curve": {"path": "/a", "temperaturesK": 1}, )";
  const SavedAnalysis odd = Read(head + R"("order": "fifth", "background": 2, "peakCount": 2.5,
      "heatingRate": 1.5, "rateUnit": "K/h", "invertSign": "true", "logIntensity": 1,
      "startPeaksK": [300, "310", null], "peakColours": [1.5, 4e9, -2, "3", 6.0],
      "results": null})");
  // An unknown order name falls back to the general order, and a background that is not text falls
  // back to none; neither makes the document unreadable.
  EXPECT_EQ(odd.order, fit::PeakOrder::kGeneral);
  EXPECT_EQ(odd.background, fit::BackgroundKind::kNone);
  // 2.5 is not a whole number, so the count is absent rather than rounded.
  EXPECT_FALSE(odd.peakCount);
  EXPECT_EQ(odd.heatingRate, "");
  EXPECT_FALSE(odd.rateInKPerS);
  // Neither the text "true" nor the number 1 counts as a boolean; both flags read as false.
  EXPECT_FALSE(odd.invertSign);
  EXPECT_FALSE(odd.logIntensity);
  // Elements of the wrong kind become 0 instead of being dropped, so the later ones keep their
  // positions; the text "310" is not parsed.
  EXPECT_EQ(odd.startPeaksK, (std::vector<double>{300, 0, 0}));
  // 1.5 is not whole, 4e9 does not fit an int and "3" is text, so all three become 0; 6.0 is whole
  // and reads as 6.
  EXPECT_EQ(odd.peakColours, (std::vector<int>{0, 0, -2, 0, 6}));
  ASSERT_TRUE(odd.results);  // a fit is asked for whenever the key is there
  EXPECT_EQ(*odd.results, SavedResults{});

  // Being whole and fitting an int is what counts, not the spelling: 3.0 is accepted and -1 passes
  // unclamped, but 2147483648, one above the largest int, is absent.
  const struct {
    const char* peakCount;
    std::optional<int> expected;
  } counts[] = {{"3", 3},         {"3.0", 3},          {"-1", -1}, {"2147483648", std::nullopt},
                {"1e10", std::nullopt}, {"true", std::nullopt}};
  for (const auto& count : counts)
    EXPECT_EQ(Read(head + R"("peakCount": )" + count.peakCount + "}").peakCount, count.expected)
        << count.peakCount;
  // Without the key the results stay empty, whereas the null above gave default results.
  EXPECT_FALSE(Read(head + R"("x": 0})").results);
}

TEST(SavedAnalysis, StartPeaksKeepToTheOpenedCurve) {
  const std::vector<double> curve = {300, 350, 400};
  SavedAnalysis saved;
  // 299.9 and 450 lie outside 300 to 400 and NaN lies in no range, so these three go. Both ends of
  // the curve are kept, and 320 stays after 400 because the saved order is not sorted.
  saved.startPeaksK = {299.9, 300, 450, std::nan(""), 400, 320};
  saved.peakColours = {9, 8};
  const auto kept = StartPeaksWithin(saved, curve);
  EXPECT_EQ(kept.temperaturesK, (std::vector<double>{300, 400, 320}));
  // The colour goes by the kept peak's index; past the saved ones, the index.
  EXPECT_EQ(kept.colours, (std::vector<int>{9, 8, 2}));
  // An empty curve has no range, so no start peak can lie within it.
  EXPECT_TRUE(StartPeaksWithin(saved, {}).temperaturesK.empty());

  // Identical peaks inside the range are not merged, so kMaxPeaks + 3 of them reach the limit and
  // the surplus three are cut.
  saved.startPeaksK.assign(fit::kMaxPeaks + 3, 350.0);
  EXPECT_EQ(StartPeaksWithin(saved, curve).temperaturesK.size(),
            static_cast<std::size_t>(fit::kMaxPeaks));
}

}  // namespace
