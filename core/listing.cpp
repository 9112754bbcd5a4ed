// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listing.h"

#include "core/number_text.h"
#include "text/core_texts.h"

namespace tsc {

// Formats the lines of a run's listings and keeps them in two parallel vectors, one to show and
// one to save. HeaderLines, DataLine and FooterLines only build text and store nothing.
// AddCommentLine and AddDataLine each append one entry to both vectors, so an index means the same
// line in either.
void Listings::Clear() {
  display.clear();
  data.clear();
}

void Listings::AddCommentLine(const std::string& line) {
  display.push_back(line);
  data.push_back(line.empty() ? line : "%" + line);
}

void Listings::AddDataLine(const std::string& line) {
  display.push_back(line);
  data.push_back(line);
}

std::vector<std::string> HeaderLines(const RunState& s, const std::string& unitText, char sep) {
  // The separator reaches only the number; label and unit are used as they stand.
  const auto param = [&](const char* label, double value, const char* unit) {
    return std::string(label) + " " + NumberText(value, sep) + " " + unit;
  };
  return {
      text::kTitleLine,
      param(text::kLabelEt, s.ActivationEnergy, "[ eV ]"),
      param(text::kLabelNu, s.EscapeFrequency, "[ Hz ]"),
      param(text::kLabelNt, s.TrapDensity, "[ cm-2 ]"),
      param(text::kLabelTo, s.StartTemp, "[ K ]"),
      param(text::kLabelTe, s.EndTemp, "[ K ]"),
      param(text::kLabelBeta, s.HeatingRate, "[ K/min ]"),
      param(text::kLabelS, s.ElectrodeArea, "[ mm2 ]"),
      std::string(text::kLabelPrecision) + " " + NumberText(s.IntegStep, sep),
      "",
      "",
      std::string(text::kColumnHeader) + unitText,
  };
}

std::string DataLine(double temperature, double current, char sep) {
  // The gap is a fixed eight spaces, not padding, so the second column shifts with the
  // temperature's length.
  return " " + NumberText(temperature, sep) + "        " + NumberText(current, sep);
}

std::vector<std::string> FooterLines(const RunState& s, const std::string& unitText, char sep) {
  return {
      "",
      std::string(text::kLabelPeakTemp) + " " + NumberText(s.PeakTemp, sep) + " [ K ]",
      std::string(text::kLabelPeakCurrent) + " " + NumberText(s.PeakCurrent, sep) + " " +
          unitText,
  };
}

}  // namespace tsc
