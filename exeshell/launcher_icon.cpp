#include "exeshell/launcher_icon.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vialtrak::launcher {
namespace {

// The icon is drawn on a 64 × 64 canvas and scaled to the size asked for.
constexpr double kCanvas = 64;

void PaintIcon(QPainter& painter) {
  QPainterPath tile;
  tile.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  painter.fillPath(tile, QColor(28, 74, 128));
  painter.setClipPath(tile);
  // A straight into a curve and out again, as on the banner.
  QPainterPath road(QPointF(8, 56));
  road.cubicTo(30, 50, 28, 18, 56, 10);
  painter.strokePath(road, QPen(QColor(200, 190, 160), 15, Qt::SolidLine, Qt::FlatCap));
  painter.strokePath(road, QPen(QColor(70, 72, 78), 12, Qt::SolidLine, Qt::FlatCap));
  painter.strokePath(road, QPen(QColor(250, 250, 240), 2, Qt::DashLine, Qt::FlatCap));
  // A stake beside the curve: the point the calculator sets out.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(220, 40, 40));
  painter.drawEllipse(QPointF(45, 42), 4, 4);
}

}  // namespace

QImage LauncherIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / kCanvas, size / kCanvas);
  PaintIcon(painter);
  return image;
}

QIcon LauncherIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(LauncherIconImage(size)));
  return icon;
}

}  // namespace vialtrak::launcher
