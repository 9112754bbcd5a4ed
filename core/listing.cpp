// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listing.h"

#include "core/number_text.h"
#include "text/core_texts.h"

namespace tsc {

// Builds the listing's texts and keeps each line twice, as shown and as saved. Each add appends
// one entry to both lists, so an index means the same line in both while changes go through these
// methods.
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

std::vector<std::string> HeaderLines(const RunState& state, const std::string& unitText, char sep) {
  const auto param = [&](const char* label, double value, const char* unit) {
    return std::string(label) + " " + NumberText(value, sep) + " " + unit;
  };
  // No "%" here: AddCommentLine adds it, and leaves the two empty entries blank in the data too.
  return {
      text::kTitleLine,
      param(text::kLabelEt, state.ActivationEnergy, "[ eV ]"),
      param(text::kLabelNu, state.EscapeFrequency, "[ Hz ]"),
      param(text::kLabelNt, state.TrapDensity, "[ cm-2 ]"),
      param(text::kLabelTo, state.StartTemp, "[ K ]"),
      param(text::kLabelTe, state.EndTemp, "[ K ]"),
      param(text::kLabelBeta, state.HeatingRate, "[ K/min ]"),
      param(text::kLabelS, state.ElectrodeArea, "[ mm2 ]"),
      std::string(text::kLabelPrecision) + " " + NumberText(state.IntegStep, sep),
      "",
      "",
      std::string(text::kColumnHeader) + unitText,
  };
}

// The gap is a fixed eight spaces, not padding, so the second column shifts with the length of the
// temperature's text.
std::string DataLine(double temperature, double current, char sep) {
  return " " + NumberText(temperature, sep) + "        " + NumberText(current, sep);
}

// Reads the peak from the state, so the peak members must be final before this is called.
std::vector<std::string> FooterLines(const RunState& state, const std::string& unitText, char sep) {
  return {
      "",
      std::string(text::kLabelPeakTemp) + " " + NumberText(state.PeakTemp, sep) + " [ K ]",
      std::string(text::kLabelPeakCurrent) + " " + NumberText(state.PeakCurrent, sep) + " " +
          unitText,
  };
}

}  // namespace tsc
