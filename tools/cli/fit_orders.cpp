// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/fit_orders.h"

namespace tsc::cli {
namespace {

using analysis::PeakOrder;

constexpr OrderRow kOrders[] = {
    {"1", PeakOrder::kFirst, "b"},
    {"2", PeakOrder::kSecond, "b"},
    {"g", PeakOrder::kGeneral, "b"},
    {"otor", PeakOrder::kOtor, "R"},
    {"mixed", PeakOrder::kMixedOrder, "α"},
    {"gauss", PeakOrder::kGaussianDepths, "σE [eV]"},
    {"expdist", PeakOrder::kExponentialDepths, "σE [eV]"},
};

}  // namespace

const OrderRow& OrderOf(PeakOrder order) {
  for (const OrderRow& row : kOrders) {
    if (row.order == order) return row;
  }
  return kOrders[2];
}

PeakOrder OrderNamed(const std::string& name) {
  for (const OrderRow& row : kOrders) {
    if (name == row.name) return row.order;
  }
  return PeakOrder::kGeneral;
}

std::vector<std::string> OrderNames() {
  std::vector<std::string> names;
  for (const OrderRow& row : kOrders) names.push_back(row.name);
  return names;
}

}  // namespace tsc::cli
