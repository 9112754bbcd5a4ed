// SPDX-License-Identifier: GPL-3.0-or-later
// One additive term of a fitted curve (a peak or the background) over the
// curve's temperatures, with its parameters in one block. TermOf turns a small
// templated functor into a term whose slopes come from ceres::Jet, one jet per
// term: each term depends on its own block only, so the Jacobian of the sum
// needs jets of a term's few parameters, not of all of them.
#pragma once

#include <ceres/jet.h>

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

namespace tsc::analysis::fit {

// What a curve's slopes need once per parameter set: the curve itself,
// unless its type prepares more (peak_shape.h).
template <typename Curve>
const Curve& SlopePlanOf(const Curve& curve) {
  return curve;
}

// A point's value and slopes from a prepared curve of jets; a curve type
// may overload it with slopes written out by hand (peak_shape.h).
template <typename Curve>
void ValueAndSlopes(const Curve& curve, double tempK, double* value, double* slopes) {
  const auto jet = curve(tempK);
  *value = jet.a;
  for (int j = 0; j < static_cast<int>(jet.v.size()); ++j) slopes[j] = jet.v[j];
}

// Values and slopes (rows of `stride`) of `count` points; a curve type may
// overload it to work out several points side by side (peak_shape.h).
template <typename Curve>
void ValuesAndSlopes(const Curve& curve, const double* tempK, std::size_t count, double* values,
                     double* slopes, int stride) {
  for (std::size_t i = 0; i < count; ++i) {
    ValueAndSlopes(curve, tempK[i], &values[i], slopes + i * static_cast<std::size_t>(stride));
  }
}

// Values of `count` points; a curve type may overload it (peak_shape.h).
template <typename Curve>
void Values(const Curve& curve, const double* tempK, std::size_t count, double* values) {
  for (std::size_t i = 0; i < count; ++i) values[i] = curve(tempK[i]);
}

class CurveTerm {
 public:
  virtual ~CurveTerm() = default;
  virtual int ParameterCount() const = 0;
  // What one value costs in the fit's work count, in general-order peak
  // values (a quadrature over depths costs more than a hundred).
  virtual double ValueCost() const { return 1.0; }
  // values[i] = term at temperaturesK[i]; slopes (row-major, points ×
  // parameters) when not null. False when a value is not finite.
  virtual bool Evaluate(const double* parameters, const std::vector<double>& temperaturesK,
                        double* values, double* slopes) const = 0;
};

// A functor's kValueCost, when it has one; else 1.
template <typename Functor, typename = void>
struct ValueCostOf {
  static constexpr double value = 1.0;
};
template <typename Functor>
struct ValueCostOf<Functor, std::void_t<decltype(Functor::kValueCost)>> {
  static constexpr double value = Functor::kValueCost;
};

// Functor: static constexpr int kParameters; template <typename T>
// Prepare(const T* parameters) const, returning a callable T(double tempK)
// that holds what does not change from point to point.
template <typename Functor>
class TermOf final : public CurveTerm {
 public:
  static constexpr int kP = Functor::kParameters;
  explicit TermOf(Functor functor) : functor_(functor) {}
  int ParameterCount() const override { return kP; }
  double ValueCost() const override { return ValueCostOf<Functor>::value; }

  bool Evaluate(const double* parameters, const std::vector<double>& temperaturesK,
                double* values, double* slopes) const override {
    const std::size_t n = temperaturesK.size();
    const auto finite = [](const double* from, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(from[i])) return false;
      }
      return true;
    };
    if (slopes == nullptr) {
      Values(functor_.Prepare(parameters), temperaturesK.data(), n, values);
      return finite(values, n);
    }
    using Jet = ceres::Jet<double, kP>;
    Jet p[kP];
    for (int j = 0; j < kP; ++j) p[j] = Jet(parameters[j], j);
    const auto curve = functor_.Prepare(static_cast<const Jet*>(p));
    ValuesAndSlopes(SlopePlanOf(curve), temperaturesK.data(), n, values, slopes, kP);
    return finite(values, n) && finite(slopes, n * kP);
  }

 private:
  const Functor functor_;
};

}  // namespace tsc::analysis::fit
