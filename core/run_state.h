// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator's numeric state and the unit in which currents are reported.
#pragma once

#include <string>

namespace tsc {

// Nineteen doubles, in this order; every member 0 until Calculate writes it.
struct RunState {
  double ActivationEnergyJ = 0;  // J
  double ActivationEnergy = 0;   // eV, as read
  double EscapeFrequency = 0;    // Hz
  double TrapDensity = 0;        // cm-2
  double StartTemp = 0;          // K
  double EndTemp = 0;            // K
  double HeatingRate = 0;        // K/min
  double ElectrodeArea = 0;      // mm2
  double Current = 0;            // A, then the chosen unit
  double IntegTemp = 0;          // K, integration variable
  double TempStep = 0;           // K
  double IntegStep = 0;          // K
  double ElectronCharge = 0;     // C
  double Boltzmann = 0;          // J/K
  double Temperature = 0;        // K
  double IntegSum = 0;           // K
  double Integral = 0;           // K
  double PeakCurrent = 0;        // chosen unit
  double PeakTemp = 0;           // K
};

struct CurrentUnit {
  double UnitFactor = 1.0;
  std::string UnitText = "[ A ]";
};

}  // namespace tsc
