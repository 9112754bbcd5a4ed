// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's working state, shared by its setup, its solves and its result:
// the points with the data scaled to a top of 1, the models, the bounds, the
// parameter blocks and their starts.
#pragma once

#include "analysis/fit/fit_bounds.h"
#include "analysis/fit/background_models.h"
#include "analysis/fit/curve_sum_cost.h"
#include "analysis/fit/curve_term.h"
#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"
#include "analysis/fit/peak_models.h"
#include "analysis/fit/shaped_residuals.h"
#include "analysis/fit/start_values.h"

#include <ceres/manifold.h>
#include <ceres/problem.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tsc::analysis::fit::detail {

// A number as the fit's messages show it (six significant digits).
std::string Num(double v);

// The fitted points, the data scaled to a top of 1 (so heights are of order
// one whatever the curve's unit), and the terms of the model.
struct Setup {
  std::vector<double> temperaturesK;
  std::vector<double> data;    // as given
  std::vector<double> scaled;  // data / scale
  double scale = 1.0;
  const PeakModel* peakModel = nullptr;
  const BackgroundModel* backgroundModel = nullptr;
  std::unique_ptr<CurveTerm> peakTerm;
  std::unique_ptr<CurveTerm> backgroundTerm;
  int peakCount = 0;
  double tmLowK = 0.0, tmHighK = 0.0;
  // Held at given values: the peak's rank by Tm (−1 every peak), the index
  // in its block, the value in scaled units.
  struct Fixed {
    int peak;
    int index;
    double value;
  };
  std::vector<Fixed> fixed;
  ResidualShape shape;  // weights and loss
};

struct Parameters {
  std::vector<std::vector<double>> peaks;
  std::vector<double> background;
};

std::vector<double*> Blocks(Parameters& params);
// A peak block's Tm, for ordering blocks by it.
inline double TmOfBlock(const std::vector<double>& block) { return block[kTm]; }

struct Bound {
  int index;
  double low, high;
};

std::vector<Bound> PeakBounds(const Setup& setup);
std::vector<Bound> BackgroundBounds(const Setup& setup);

// Indices, per block, of the parameters held fixed in a solve.
using Held = std::vector<std::vector<int>>;

// One problem over the blocks of `params`, with their bounds; `held` parameters
// are kept constant, `memo` carries slopes across solves; a long curve's
// points are evaluated on up to `jobs` threads.
std::unique_ptr<ceres::Problem> BuildProblem(const Setup& setup, Parameters& params,
                                             double* modelValues, const Held* held = nullptr,
                                             CurveSumMemo* memo = nullptr, unsigned jobs = 1);

// The parameters that sit on one of their bounds, per block.
Held OnBounds(const Setup& setup, const Parameters& params);
// Sets the fixed parameters of the peaks (ranked by Tm) and returns them per
// block, as the solver is to hold them.
Held ApplyFixed(const Setup& setup, Parameters& params);
bool AnyHeld(const Held& held);
void ClampInside(const std::vector<Bound>& bounds, std::vector<double>& block);

// Blocks from start values in the curve's units, and a background start.
Parameters FirstStart(const Setup& setup, const std::vector<StartPeak>& starts);
// Another start around the first, from the seeded generator.
Parameters PerturbedStart(const Setup& setup, const Parameters& base, std::mt19937& random);
// The start the description gives block by block, in scaled units.
Parameters ExactStart(const Setup& setup, const FitDescription& description);

// The points, models, bounds, the number of peaks (the most the automatic
// count may reach), the fixed parameters and the residuals' shape; a
// Japanese refusal where the description cannot be fitted.
std::optional<std::string> Prepare(const FitDescription& description, Setup& setup);

// Parameters of setup.peakCount peaks and the background; of the blocks of `params`;
// of those the solver moves (all but the fixed ones).
int ParameterCount(const Setup& setup);
int ParametersOf(const Setup& setup, const Parameters& params);
int FreeParametersOf(const Setup& setup, const Parameters& params);

// One term's values at every point, in the curve's units.
std::vector<double> TermValues(const CurveTerm& term, const double* params, const Setup& setup);
// The model in scaled units at every point.
std::vector<double> ModelScaled(const Setup& setup, const Parameters& params);
// The variance of the data's noise in scaled units.
double NoiseVariance(const Setup& setup);

// The Bayesian information criterion of a fit of cost ½Σr² in scaled units.
double Bic(const Setup& setup, double cost, int parameters);
// The GLOCANIN figure of merit of a fit, in per cent.
double FomOf(const Setup& setup, const Parameters& params);
// A start's peaks in the curve's units, in order of Tm.
std::vector<PeakStartValues> StartValuesOf(const Setup& setup, const Parameters& start);

}  // namespace tsc::analysis::fit::detail
