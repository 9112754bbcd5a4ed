// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a large Risø BINX file: time and peak memory, with every record's
// channels kept and with headers only (the record list). Not a test: the
// figures depend on the machine.
//   instrument_read_bench write OUT.binx MB SOURCE.binx   repeats SOURCE's records to MB megabytes
//   instrument_read_bench read FILE.binx [headers]        reads it, prints records, seconds, peak RSS
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "analysis/files/instruments/instrument_file.h"

int main(int argc, char** argv) {
  namespace files = tsc::analysis::files;
  if (argc >= 5 && std::string(argv[1]) == "write") {
    std::ifstream in(argv[4], std::ios::binary);
    const std::string one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (one.empty()) return 1;
    const std::size_t target = std::stoul(argv[3]) * 1000000;
    std::ofstream out(argv[2], std::ios::binary);
    std::size_t written = 0;
    while (written + one.size() <= target) {
      out << one;
      written += one.size();
    }
    std::printf("%zu bytes\n", written);
    return out ? 0 : 1;
  }
  if (argc >= 3 && std::string(argv[1]) == "read") {
    files::InstrumentReadOptions options;
    if (argc >= 4 && std::string(argv[3]) == "headers") {
      options.keepChannels = [](const files::InstrumentRecord&) { return false; };
    }
    try {
      const auto start = std::chrono::steady_clock::now();
      const files::InstrumentFile file = files::ReadInstrumentFile(argv[2], options);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::size_t channels = 0;
      for (const auto& record : file.records) channels += record.points;
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("%zu records, %zu channels, %.3f s, peak RSS %ld MiB\n", file.records.size(),
                  channels, seconds, usage.ru_maxrss / 1024);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: see the comment at the top of instrument_read_bench.cpp\n");
  return 2;
}
