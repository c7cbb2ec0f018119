// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include "analysis_ui/NightPainter.h"

namespace trailvane {

// The analysis chart in a scrolling area: zooms with Ctrl+wheel about the pointer (and through
// ZoomIn, ZoomOut, FitToWindow), keeps every line one screen pixel wide at any zoom, and reports
// clicks in chart pixels. Nothing is drawn over the chart at screen size: the legend is beside it.
class ChartView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 16.0;

    explicit ChartView(QWidget* parent = nullptr);

    // The scene to draw; its pointers must stay valid until the next call.
    void SetScene(const NightScene& scene);
    const NightScene& Scene() const { return m_scene; }

    double Zoom() const { return m_placement.Zoom; }
    bool FitsWindow() const { return m_fit; }
    const ChartPlacement& Placement() const { return m_placement; }

    // One step of the zoom ladder about the area's middle; FitToWindow shows the whole chart and
    // follows the area's size until the next zoom.
    void ZoomIn();
    void ZoomOut();
    void FitToWindow();
    // Zooms so that the chart point under the device point stays there.
    void SetZoom(double zoom, QPointF anchor);
    // Scrolls so that the chart point is in view, in the middle when it was out of view.
    void EnsureVisible(ChartPoint pixel);

    // The viewport as a picture, as it is drawn.
    QImage Grab();

signals:
    void ChartClicked(QPointF device, ChartPoint pixel);
    void ZoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF ChartSize() const;
    void UpdateScrollBars();
    void UpdateOffset();
    double FitZoom() const;
    // The chart as shown at the current zoom: smoothing a large scanned chart down at every
    // repaint would hold the event loop for a tenth of a second each time.
    const QImage& ShownChart();

    NightScene m_scene;
    QImage m_shownChart;
    qint64 m_shownKey = 0;  // the chart's QImage::cacheKey it was made from
    double m_shownZoom = 0.0;
    ChartPlacement m_placement;
    bool m_fit = true;
};

}  // namespace trailvane
