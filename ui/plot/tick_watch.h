// SPDX-License-Identifier: GPL-3.0-or-later
// A check for tests: watches the value axes of every chart under a widget
// for a dynamic tick step that, with the range in force, asks for far more
// ticks than a reader can use. The charting library builds every tick of
// such a request, so on a hit the watch records it and defuses the axis, to
// keep a test that finds the fault from hanging in the library's own code.
#pragma once

#include <QObject>

class QWidget;

namespace tsc::ui::plot {

class TickWatch : public QObject {
 public:
  static constexpr double kMostTicks = 100;

  // Watches the axes there are now.
  explicit TickWatch(QWidget* root);

  // The most ticks an axis was asked for.
  double most() const { return most_; }

 private:
  double most_ = 0;
};

}  // namespace tsc::ui::plot
