// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot/tick_watch.h"

#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <algorithm>

namespace tsc::ui::plot {

// Hooks one check to the range and tick interval changes of each value axis found under the root.
// The check divides range by interval, keeps the largest result in most_ and switches an axis
// above kMostTicks to fixed ticks.
TickWatch::TickWatch(QWidget* root) {
  for (QChartView* view : root->findChildren<QChartView*>())
    for (QAbstractAxis* axis : view->chart()->axes()) {
      auto* value = qobject_cast<QValueAxis*>(axis);
      if (!value) continue;
      const auto check = [this, value] {
        // Written as a negation so that a NaN interval is skipped along with zero and negative
        // ones.
        if (value->tickType() != QValueAxis::TicksDynamic || !(value->tickInterval() > 0)) return;
        const double ticks = (value->max() - value->min()) / value->tickInterval();
        most_ = std::max(most_, ticks);
        if (ticks > kMostTicks) value->setTickType(QValueAxis::TicksFixed);
      };
      connect(value, &QValueAxis::minChanged, this, check);
      connect(value, &QValueAxis::maxChanged, this, check);
      connect(value, &QValueAxis::tickIntervalChanged, this, check);
    }
}

}  // namespace tsc::ui::plot
