// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "picture/ChartPicture.h"

namespace trailvane {

// Shows a picture unscaled at its top-left corner and draws on it with a pen that belongs to the
// picture: a new picture starts with a black pen at (0, 0).
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    // Replaces the picture with a BMP file; on failure throws PictureError and keeps the old one.
    // A file shorter than its headers declare is refused as damaged.
    void LoadFromFile(const QString& fileName);

    bool HasPicture() const { return m_hasPicture; }
    const QImage& Picture() const { return m_chart.Picture(); }

    // Drawing on an image without a picture first gives it a white one of the image's size.
    void SetPenColor(const QColor& color);
    QColor PenColor() const { return m_penColor; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

signals:
    // A double-click of the left button; the other buttons raise nothing.
    void DoubleClicked();
    void PointerMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A hidden image lets go of its spare picture.
    void hideEvent(QHideEvent* event) override;

private:
    void EnsurePicture();
    // Every new picture, loaded or blank, starts with a black pen at (0, 0).
    void SetPicture(QImage picture);
    void StartPicture();
    void PlotLine(QPoint from, QPoint to);

    ChartPicture m_chart;
    bool m_hasPicture = false;
    QColor m_penColor = Qt::black;
    QPoint m_penPosition;
};

}  // namespace trailvane
