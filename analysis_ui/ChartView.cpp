// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/ChartView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace trailvane {

namespace {

// Zoom steps: each about a quarter larger than the last, with 100 % among them.
constexpr std::array<double, 17> Ladder{0.1,  0.125, 0.167, 0.25, 0.333, 0.5, 0.667, 0.8, 1.0,
                                        1.25, 1.5,   2.0,   3.0,  4.0,   6.0, 8.0,   16.0};

const QColor AreaColour(96, 96, 100);

}  // namespace

// The viewport background isn't filled by Qt because paintEvent covers the whole viewport itself.
// The strong focus policy lets the view take the keyboard by Tab as well as by click.
ChartView::ChartView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::CrossCursor);
}

void ChartView::SetScene(const NightScene& scene) {
    // Measured before m_scene is replaced, since ChartSize reads the scene held. A new scene with
    // a chart of the same size thus keeps the zoom, and while m_fit is off even another size does.
    const QSizeF before = ChartSize();
    m_scene = scene;
    if (ChartSize() != before && m_fit) {
        m_placement.Zoom = FitZoom();
        emit ZoomChanged(m_placement.Zoom);
    }
    UpdateScrollBars();
    viewport()->update();
}

QSizeF ChartView::ChartSize() const {
    return m_scene.Chart ? QSizeF(m_scene.Chart->size()) : QSizeF();
}

// The tighter side decides, and the result never enlarges the chart: 4000 by 3000 in an area of
// 1000 by 600 gives min(0.25, 0.2) = 0.2, while 500 by 400 there gives 1.0. A chart that would
// need less than MinZoom stays at MinZoom and has to be scrolled.
double ChartView::FitZoom() const {
    const QSizeF chart = ChartSize();
    if (chart.isEmpty()) {
        return 1.0;
    }
    // This is the viewport's size as if no scroll bar were shown, so the fit doesn't depend on
    // whether bars are visible at the moment.
    const QSize area = maximumViewportSize();
    return std::clamp(std::min(area.width() / chart.width(), area.height() / chart.height()),
                      MinZoom, 1.0);
}

void ChartView::UpdateScrollBars() {
    const QSizeF shown = ChartSize() * m_placement.Zoom;
    const QSize area = viewport()->size();
    // Rounding up keeps the last partial pixel within reach: a shown width of 1000.4 in an area of
    // 800 gives a range of 0 to 201.
    horizontalScrollBar()->setRange(
        0, std::max(0, static_cast<int>(std::ceil(shown.width())) - area.width()));
    verticalScrollBar()->setRange(
        0, std::max(0, static_cast<int>(std::ceil(shown.height())) - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    // Needed even when no bar's value moved, because the centring of a small chart depends on the
    // zoom and the area alone.
    UpdateOffset();
}

void ChartView::UpdateOffset() {
    // A chart smaller than the area sits in its middle.
    const QSizeF shown = ChartSize() * m_placement.Zoom;
    const QSize area = viewport()->size();
    // A negative offset moves the chart inwards: 300 shown in 801 gives -floor(250.5) = -250, so
    // the chart starts at device pixel 250. Flooring keeps that margin whole. Each side is decided
    // by itself, so a chart can be centred across and scrolled down.
    const auto offset = [](double shownSide, int areaSide, int scrolled) {
        return shownSide < areaSide ? -std::floor((areaSide - shownSide) / 2.0)
                                    : static_cast<double>(scrolled);
    };
    m_placement.Offset = {offset(shown.width(), area.width(), horizontalScrollBar()->value()),
                          offset(shown.height(), area.height(), verticalScrollBar()->value())};
}

void ChartView::SetZoom(double zoom, QPointF anchor) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Must be read before the zoom changes, while the placement still describes what is under the
    // anchor.
    const ChartPoint fixed = m_placement.ToChart(anchor);
    m_placement.Zoom = zoom;
    // The new ranges have to be in place before the bars are moved below, since setValue clamps to
    // the range. For the same reason the anchor can't be held where the chart's edge is reached.
    UpdateScrollBars();
    // Scroll so that the fixed chart point is under the anchor again.
    const QPointF moved = m_placement.ToDevice(fixed) - anchor;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    static_cast<int>(std::lround(moved.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  static_cast<int>(std::lround(moved.y())));
    UpdateOffset();
    viewport()->update();
    emit ZoomChanged(zoom);
}

void ChartView::ZoomIn() {
    m_fit = false;
    // A step is worth taking only when it changes the zoom visibly.
    const auto next = std::upper_bound(Ladder.begin(), Ladder.end(), m_placement.Zoom * 1.02);
    SetZoom(next != Ladder.end() ? *next : MaxZoom, QRectF(viewport()->rect()).center());
}

void ChartView::ZoomOut() {
    m_fit = false;
    // Finds the first step not below the reduced zoom, and the one before it is taken: from 1.0
    // the bound is about 0.98, which finds 1.0 and so gives 0.8.
    const auto next = std::lower_bound(Ladder.begin(), Ladder.end(), m_placement.Zoom / 1.02);
    SetZoom(next != Ladder.begin() ? *(next - 1) : MinZoom, QRectF(viewport()->rect()).center());
}

void ChartView::FitToWindow() {
    // SetZoom leaves this flag alone, so callers set it: while it is on, a resize or a chart of
    // another size fits the zoom anew.
    m_fit = true;
    SetZoom(FitZoom(), QRectF(viewport()->rect()).center());
}

void ChartView::EnsureVisible(ChartPoint pixel) {
    const QPointF device = m_placement.ToDevice(pixel);
    // A point within 10 pixels of the viewport's edge counts as out of view.
    if (viewport()->rect().adjusted(10, 10, -10, -10).contains(device.toPoint())) {
        return;
    }
    const QPointF middle = QRectF(viewport()->rect()).center();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    static_cast<int>(std::lround(device.x() - middle.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  static_cast<int>(std::lround(device.y() - middle.y())));
}

QImage ChartView::Grab() {
    return viewport()->grab().toImage();
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), AreaColour);
    // At full size or larger PaintNight draws the chart itself; only a reduced chart goes through
    // the stored copy.
    if (m_scene.Chart == nullptr || m_scene.Chart->isNull() || m_placement.Zoom >= 1.0) {
        PaintNight(painter, m_scene, m_placement);
        return;
    }
    // Over the chart made once for this zoom, the scene is drawn as it would be over the chart.
    const QSizeF shown = ChartSize() * m_placement.Zoom;
    // The stored picture has whole-pixel sides, but it is drawn into the exact fractional
    // rectangle, so it stays aligned with the marks painted over it.
    painter.drawImage(QRectF(-m_placement.Offset, shown), ShownChart());
    // Only the copy loses its chart pointer; m_scene must keep it for ChartSize and the next
    // repaint.
    NightScene overlay = m_scene;
    overlay.Chart = nullptr;
    PaintNight(painter, overlay, m_placement);
}

const QImage& ChartView::ShownChart() {
    const QImage& chart = *m_scene.Chart;
    // The key changes with the image's contents, so a chart altered in place is scaled again too.
    // The caller must have checked that there is a chart.
    if (m_shownChart.isNull() || m_shownKey != chart.cacheKey() ||
        m_shownZoom != m_placement.Zoom) {
        const QSizeF shown = ChartSize() * m_placement.Zoom;
        m_shownChart = chart.scaled(static_cast<int>(std::ceil(shown.width())),
                                    static_cast<int>(std::ceil(shown.height())),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_shownKey = chart.cacheKey();
        m_shownZoom = m_placement.Zoom;
    }
    return m_shownChart;
}

void ChartView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_fit) {
        m_placement.Zoom = FitZoom();
        emit ZoomChanged(m_placement.Zoom);
    }
    UpdateScrollBars();
}

void ChartView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int steps = event->angleDelta().y();
    // A purely sideways wheel movement ends here, before the fit is given up.
    if (steps == 0) {
        return;
    }
    m_fit = false;
    // A wheel notch is 120 units, so it zooms by 1.25 and a half notch of 60 by about 1.118. The
    // result may lie between the ladder's steps.
    SetZoom(m_placement.Zoom * std::pow(1.25, steps / 120.0), event->position());
    event->accept();
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The event names a device pixel; its centre is half a pixel further.
    const QPointF centre = event->position() + QPointF(0.5, 0.5);
    emit ChartClicked(centre, m_placement.ToChart(centre));
}

// Qt calls this when a bar's value changes. The distances are ignored because the offset is worked
// out again from the bars' values.
void ChartView::scrollContentsBy(int, int) {
    UpdateOffset();
    viewport()->update();
}

}  // namespace trailvane
