// The emblem's drawing, laid out on a 16 x 16 grid and scaled to the size asked for.
#include "app/qt/qt_emblem.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include "app/qt/qt_main_window.h"

namespace velthorn {

QImage EmblemImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 16.0, size / 16.0);
  painter.setPen(QPen(QColor(128, 0, 0), 1));
  QRadialGradient fill(QPointF(6, 5), 9);
  fill.setColorAt(0, QColor(255, 110, 110));
  fill.setColorAt(1, QColor(200, 0, 0));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(1, 1, 14, 14));
  painter.end();
  return image;
}

QIcon EmblemIcon() { return QIcon(QPixmap::fromImage(EmblemImage(16))); }

}  // namespace velthorn
