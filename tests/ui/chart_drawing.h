// SPDX-License-Identifier: GPL-3.0-or-later
// What a chart view actually paints: its axis label and title items as laid
// out, and lines found in its pixels.
#pragma once

#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QtGlobal>

namespace tsc::ui::testing {

struct DrawnText {
  QString text;
  QRectF rect;  // in view pixels
  qreal rotation;
};

// Every visible, non-blank text item of the chart's scene, its white space
// simplified.
inline QList<DrawnText> DrawnTexts(QChartView* view) {
  QList<DrawnText> texts;
  for (QGraphicsItem* item : view->scene()->items()) {
    auto* text = dynamic_cast<QGraphicsTextItem*>(item);
    if (text == nullptr || !text->isVisible()) continue;
    const QString plain = text->toPlainText().simplified();
    if (plain.isEmpty()) continue;
    texts.append({plain, view->mapFromScene(text->sceneBoundingRect()).boundingRect(),
                  text->rotation()});
  }
  return texts;
}

// Label texts standing left of the plot area (the current axis) or below it
// (the temperature axis); titles are told apart by their text.
inline QList<DrawnText> AxisLabels(QChartView* view, Qt::Orientation orientation) {
  const QRectF plot = view->chart()->plotArea();
  QList<DrawnText> labels;
  for (const DrawnText& text : DrawnTexts(view)) {
    bool isTitle = false;
    for (QAbstractAxis* axis : view->chart()->axes())
      isTitle |=
          !axis->titleText().simplified().isEmpty() && text.text == axis->titleText().simplified();
    if (isTitle) continue;
    const QPointF point = text.rect.center();
    const bool left = text.rect.right() <= plot.left() + 1 && point.y() >= plot.top() - 8 &&
                      point.y() <= plot.bottom() + 8;
    const bool below = text.rect.top() >= plot.bottom() - 1 &&
                       text.rect.bottom() <= plot.bottom() + 30 && point.x() >= plot.left() - 30 &&
                       point.x() <= plot.right() + 30;
    if (orientation == Qt::Vertical ? left : below) labels.append(text);
  }
  return labels;
}

// Pixels inside `rect` at least as dark as the label colour black allows.
inline int DarkPixels(const QImage& image, const QRect& rect) {
  int dark = 0;
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) dark += qGray(image.pixel(x, y)) < 64;
  return dark;
}

// Rows inside `area` (its border left out) that hold a horizontal line: most
// of the row is clearly darker than the rows two above and two below, which
// a smooth gradient never is.
inline QList<int> HorizontalLineRows(const QImage& image, const QRect& area) {
  QList<int> rows;
  const QRect rect = area.adjusted(3, 3, -3, -3).intersected(image.rect().adjusted(0, 2, 0, -2));
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    int darker = 0;
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const int g = qGray(image.pixel(x, y));
      darker += g + 8 < qGray(image.pixel(x, y - 2)) && g + 8 < qGray(image.pixel(x, y + 2));
    }
    if (darker * 2 > rect.width()) rows.append(y);
  }
  return rows;
}

}  // namespace tsc::ui::testing
