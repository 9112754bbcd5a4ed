// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli's analysis subcommands end to end: the options parsed by CLI11,
// up to three curve files read, the method run and its report made. Every
// run ends in exit code 0, 1 or 2, never in an exception or a crash; a
// refusal prints nothing but a Japanese message; a --json result parses as
// JSON (so holds UTF-8 only). Standard error itself is caught for the run:
// each line on it, the program's or a library's (glog's English lines), must
// be Japanese.
//
// The input is split at NUL bytes. The first part is the command line, one
// argument a line, the subcommand first. Each further part (up to three) is
// a file: its name on the first line, its bytes after. An argument "@1",
// "@2" or "@3" stands for that file's name. The run happens in a folder of
// its own; a file name loses its "/", an argument its leading "/" and any
// "..", so that every file it reads or writes is there.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/common/parallel_for.h"
#include "analysis/fit/fit_curve.h"
#include "fuzz/run_folder.h"
#include "tools/cli/option_values.h"
#include "tools/cli/subcommands.h"

namespace {

using tsc::fuzz::EmptyFolder;
using tsc::fuzz::EnterRunFolder;
using tsc::fuzz::InFolder;
using tsc::fuzz::Require;

constexpr std::size_t kMaxFiles = 3;
constexpr std::size_t kMaxArguments = 256;
constexpr std::size_t kMaxNameBytes = 200;

// A file name of its own: no "/" at all.
std::string FileName(std::string_view text) {
  std::string name = InFolder(text);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

char gRunFolder[] = "/tmp/tsc_cli_fuzz.XXXXXX";

double NumberAfter(const std::vector<std::string>& args, const std::string& option, double value) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == option) value = std::strtod(args[i + 1].c_str(), nullptr);
  }
  return value;
}

// Runs that are accepted and take seconds by design are left out, so that
// every input stays within the fuzzer's time limit: a model of many traps
// over many temperatures below its bound (those above are refused at
// once), more than two fit starts, and more than ten Monte Carlo replicas.
bool TooSlowToFuzz(const std::vector<std::string>& args) {
  std::size_t traps = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--trap" || arg == "--dipole" || arg == "--eyring") ++traps;
    if (arg == "--starts") return true;
    // Monte Carlo errors refit the curve once per replica: ten are enough
    // to reach every path of the report.
    if (arg == "--uncertainty" && i + 1 < args.size() && args[i + 1] != "mc=10") return true;
    if (arg.starts_with("--uncertainty=") && arg != "--uncertainty=mc=10") return true;
  }
  if (args.empty() || args.front() != "model") return false;
  const double t0 = NumberAfter(args, "--t0", 200), te = NumberAfter(args, "--te", 400);
  const double interval = NumberAfter(args, "--interval", 1);
  if (!(interval > 0) || !(te >= t0)) return false;
  const double temperatures = std::min((te - t0) / interval + 1, 100000.0);
  const double work = static_cast<double>(traps == 0 ? 1 : traps) * (temperatures + 100);
  // The estimate of the temperatures may be one off; the model counts
  // traps * (temperatures + 100) against its bound of 2 000 000.
  return work > 300000 && work <= 2000000.0 + static_cast<double>(traps);
}

bool HasJapanese(std::string_view text) {
  // A character from U+3000 to U+9FFF: kana, kanji, Japanese punctuation.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    if (lead >= 0xE3 && lead <= 0xE9 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) return true;
  }
  return false;
}

// Every line of `text` that is not empty holds Japanese.
bool EveryLineJapanese(std::string_view text) {
  for (std::string_view line : tsc::cli::SplitAt(text, '\n')) {
    if (!line.empty() && !HasJapanese(line)) return false;
  }
  return true;
}

// What is written to file descriptor 2 between Start and Stop, into a
// memory file: a library writes there directly, past the run's texts.
class StderrCapture {
 public:
  void Start() {
    if (file_ < 0) file_ = memfd_create("tsc_cli_fuzz_stderr", 0);
    Require(file_ >= 0);
    Require(ftruncate(file_, 0) == 0 && lseek(file_, 0, SEEK_SET) == 0);
    std::fflush(stderr);
    saved_ = dup(2);
    Require(saved_ >= 0 && dup2(file_, 2) == 2);
  }
  std::string Stop() {
    std::fflush(stderr);
    Require(dup2(saved_, 2) == 2);
    close(saved_);
    std::string text;
    char buffer[4096];
    Require(lseek(file_, 0, SEEK_SET) == 0);
    for (ssize_t got; (got = read(file_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(got));
    return text;
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

StderrCapture gStderr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Fit times printed would differ from run to run, and so would the
  // inputs a fixed seed tries after them.
  tsc::analysis::fit::FitTimesRecorded() = false;
  // One thread, whatever --jobs says (the results do not depend on it):
  // libFuzzer's tracing of comparisons then sees one order.
  tsc::analysis::ProcessJobsLimit() = 1;
  EnterRunFolder(gRunFolder);
  const std::vector<std::string_view> parts =
      tsc::cli::SplitAt(std::string_view(reinterpret_cast<const char*>(data), size), '\0');
  if (parts.size() > 1 + kMaxFiles) return 0;

  EmptyFolder();
  std::vector<std::string> names;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    const std::size_t lineEnd = parts[k].find('\n');
    std::string name = FileName(parts[k].substr(0, std::min(lineEnd, kMaxNameBytes)));
    if (name.empty() || name == "." || name == "..") name = "f" + std::to_string(k);
    const std::string_view bytes =
        lineEnd == std::string_view::npos ? std::string_view() : parts[k].substr(lineEnd + 1);
    std::ofstream(name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    names.push_back(name);
  }

  std::vector<std::string> args;
  for (std::string_view line : tsc::cli::SplitAt(parts[0], '\n')) {
    std::string arg = InFolder(line);
    if (arg.size() == 2 && arg[0] == '@' && arg[1] >= '1' &&
        arg[1] < '1' + static_cast<int>(names.size())) {
      arg = names[static_cast<std::size_t>(arg[1] - '1')];
    }
    args.push_back(arg);
  }
  if (args.size() > kMaxArguments || TooSlowToFuzz(args)) return 0;
  // Only the subcommand path: without a subcommand tsc-cli is the calculator.
  if (!tsc::cli::IsSubcommand(args.front())) return 0;

  std::vector<const char*> argv = {"tsc-cli"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  gStderr.Start();
  const tsc::cli::SubcommandRun run =
      tsc::cli::RunSubcommandCaptured(static_cast<int>(argv.size()), argv.data());
  const std::string written = gStderr.Stop();
  if (!EveryLineJapanese(written)) {
    std::fprintf(stderr, "not Japanese on standard error:\n%s\n", written.c_str());
    std::abort();
  }

  // After "--" every argument is a file's name, "--json" too.
  bool json = false;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    json = json || arg == "--json";
  }
  // Help also comes from -h inside a cluster of short options ("-hx").
  const bool help = run.output.find("Usage: tsc-cli") != std::string::npos;
  if (std::getenv("TSC_FUZZ_SHOW")) {  // for reading what the corpus does
    std::fprintf(stderr, "exit %d\n%s%s\n", run.exitCode, run.errors.c_str(),
                 run.output.substr(0, 400).c_str());
  }
  Require(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 2);
  if (run.exitCode == 0) {
    Require(run.errors.empty());
    if (json && !help && !run.output.empty()) {
      // parse throws on anything that is not JSON, bytes that are not UTF-8 too.
      try {
        (void)nlohmann::json::parse(run.output);
      } catch (const nlohmann::json::exception&) {
        std::abort();
      }
    }
  } else {
    Require(run.output.empty());
    Require(HasJapanese(run.errors) && EveryLineJapanese(run.errors));
  }
  return 0;
}
