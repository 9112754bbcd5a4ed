// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/common_options.h"

#include "analysis/common/parallel_for.h"
#include "analysis/files/curve_file.h"

#include <iostream>

namespace tsc::cli {

analysis::PhysicalConstants CommonOptions::Constants() const {
  // The option's check admits only the names ConstantsNamed knows.
  return analysis::ConstantsNamed(constants).value_or(analysis::kCodata2018);
}

unsigned CommonOptions::Jobs() const { return jobs == 0 ? analysis::DefaultJobs() : jobs; }

analysis::MeasuredCurve CommonOptions::ReadCurve(const std::string& path) const {
  analysis::CurveReadOptions read;
  read.scale = celsius ? analysis::TemperatureScale::kCelsius : analysis::TemperatureScale::kKelvin;
  analysis::MeasuredCurve curve = analysis::ReadCurveFile(path, read);
  // The header's unit decided the temperatures: the user is told, as the
  // window tells its user.
  if (const std::string note = analysis::TemperatureUnitNote(curve, read); !note.empty())
    std::cerr << path << ": " << note << '\n';
  return curve;
}

void AddOutputOptions(CLI::App& command, CommonOptions& options) {
  command.add_flag("--json", options.json, "Print one JSON object instead of the table");
  command
      .add_option("--constants", options.constants,
                  "codata2018: k = 8.617333262e-5 eV/K, q = 1.602176634e-19 C (CODATA 2018);\n"
                  "classic: the calculator's own, k = 1.3804e-23 J/K, 1.602e-19 J/eV and C")
      ->type_name("NAME")
      ->check(CLI::IsMember({analysis::kCodata2018.name, analysis::kClassicConstants.name}))
      ->capture_default_str();
}

void AddCurveOptions(CLI::App& command, CommonOptions& options) {
  command.add_flag("--celsius", options.celsius,
                   "Temperatures in the files (and any --range) are in degrees Celsius; a file whose "
                   "header names its unit (T (C), T [K]) is read as it says, with a note");
  command
      .add_option("--jobs", options.jobs,
                  "Threads for independent work (default: the cores); the output is the same\n"
                  "for any number")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u));
  AddOutputOptions(command, options);
}

}  // namespace tsc::cli
