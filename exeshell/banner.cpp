/*
 * Draws the launcher's banner: a sky with a survey grid, a road along a curved centre line with
 * station marks, and the title text. paintEvent scales a fixed 470 × 228 canvas to the widget and
 * then paints four layers in order, each over the last. Every coordinate, width and font size
 * below is in canvas units, so all of them scale with the widget.
 */
#include "exeshell/banner.hpp"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace vialtrak::launcher {
namespace {

// The banner is drawn on a 470 × 228 canvas and scaled to the widget.
constexpr double kCanvasWidth = 470;
// Width and height are scaled separately, so a widget of another shape stretches the drawing.
constexpr double kCanvasHeight = 228;

// A centre line in plan: a straight, a transition into a curve, a
// transition out and another straight, as a surveyor would sketch it.
QPainterPath CentreLine() {
  // The path starts at x = -10 and ends at x = 480, both past the canvas edges, so the road runs
  // off both sides with no visible end.
  QPainterPath line(QPointF(-10, 205));
  line.lineTo(120, 170);
  line.cubicTo(175, 155, 215, 150, 255, 128);
  line.cubicTo(300, 103, 320, 80, 375, 68);
  line.lineTo(480, 45);
  return line;
}

// Grid lines fall every 30 units: x = 0 to 450 and y = 0 to 210, since the next steps (480, 240)
// pass the canvas.
void PaintGround(QPainter& painter) {
  QLinearGradient sky(0, 0, 0, kCanvasHeight);
  sky.setColorAt(0.0, QColor(28, 74, 128));
  sky.setColorAt(0.55, QColor(70, 130, 170));
  sky.setColorAt(1.0, QColor(120, 160, 110));
  painter.fillRect(QRectF(0, 0, kCanvasWidth, kCanvasHeight), sky);
  // A faint survey grid.
  painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
  for (int x = 0; x <= kCanvasWidth; x += 30) painter.drawLine(x, 0, x, kCanvasHeight);
  for (int y = 0; y <= kCanvasHeight; y += 30) painter.drawLine(0, y, kCanvasWidth, y);
}

// The 34-wide verge is filled first and the 26-wide carriageway over it, leaving a 4-unit strip of
// verge on each side; reversing the order would hide the verge.
void PaintRoad(QPainter& painter, const QPainterPath& centre) {
  QPainterPathStroker verge;
  verge.setWidth(34);
  verge.setCapStyle(Qt::FlatCap);
  painter.fillPath(verge.createStroke(centre), QColor(200, 190, 160));
  QPainterPathStroker carriageway;
  carriageway.setWidth(26);
  carriageway.setCapStyle(Qt::FlatCap);
  painter.fillPath(carriageway.createStroke(centre), QColor(70, 72, 78));
  QPen centre_pen(QColor(250, 250, 240), 1.5, Qt::DashLine);
  painter.strokePath(centre, centre_pen);
}

// Station ticks across the road at eight even steps, with a stake at each.
void PaintStations(QPainter& painter, const QPainterPath& centre) {
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  // t = station / 9 puts eight marks at ninths of the line's length, none at either end; labels
  // run "K0+100" for station 1 to "K0+800" for station 8, padded to three digits.
  for (int station = 1; station <= 8; ++station) {
    const double t = station / 9.0;
    const QPointF at = centre.pointAtPercent(t);
    const double angle = centre.angleAtPercent(t);
    // save and restore keep each mark's translation and rotation from carrying into the next.
    painter.save();
    painter.translate(at);
    // Rotating by the negated angle turns the local x axis along the line, so the tick along local
    // y crosses the road at right angles.
    painter.rotate(-angle);
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    // The tick spans ±17, the verge's full width of 34; the stake at 19 sits just outside it.
    painter.drawLine(QPointF(0, -17), QPointF(0, 17));
    painter.setBrush(QColor(220, 40, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(0, 19), 2.2, 2.2);
    painter.setPen(QColor(255, 255, 255, 220));
    painter.drawText(QPointF(3, 30), QStringLiteral("K0+%1").arg(station * 100, 3, 10, QChar('0')));
    painter.restore();
  }
}

void PaintTitle(QPainter& painter) {
  QFont title = painter.font();
  title.setPixelSize(34);
  title.setBold(true);
  painter.setFont(title);
  // The translucent black copy drawn first, 2 units down and right, shows as a shadow under the
  // white title.
  painter.setPen(QColor(0, 0, 0, 90));
  painter.drawText(QPointF(22, 52), QStringLiteral("澄垣线控"));
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(QPointF(20, 50), QStringLiteral("澄垣线控"));

  QFont subtitle = painter.font();
  subtitle.setPixelSize(15);
  subtitle.setBold(false);
  painter.setFont(subtitle);
  painter.setPen(QColor(230, 240, 250));
  painter.drawText(QPointF(22, 76), QStringLiteral("道路桥梁施工放样计算"));

  QFont version = painter.font();
  version.setPixelSize(12);
  painter.setFont(version);
  painter.setPen(QColor(255, 255, 255, 200));
  // The rectangle is inset 12 from the right and 8 from the bottom, so the text sits in the lower
  // right corner with a margin.
  painter.drawText(QRectF(0, 0, kCanvasWidth - 12, kCanvasHeight - 8), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Karvex V1.1"));
}

}  // namespace

Banner::Banner(QWidget* parent) : QWidget(parent) {}

void Banner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawing after this scale keeps all painting code in canvas units whatever the widget's size.
  painter.scale(width() / kCanvasWidth, height() / kCanvasHeight);
  PaintGround(painter);
  const QPainterPath centre = CentreLine();
  PaintRoad(painter, centre);
  PaintStations(painter, centre);
  PaintTitle(painter);
}

}  // namespace vialtrak::launcher
