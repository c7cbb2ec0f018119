// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TImage.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "model/Raster.h"

namespace trailvane {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::LoadFromFile(const QString& fileName) {
    m_chart.Load(fileName);
    StartPicture();
}

void TImage::EnsurePicture() {
    if (!m_hasPicture) {
        QImage blank(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
        blank.fill(Qt::white);
        SetPicture(std::move(blank));
    }
}

void TImage::SetPicture(QImage picture) {
    m_chart.Set(std::move(picture));
    StartPicture();
}

void TImage::StartPicture() {
    m_hasPicture = true;
    m_penColor = Qt::black;
    m_penPosition = {};
    update();
}

void TImage::SetPenColor(const QColor& color) {
    EnsurePicture();
    m_penColor = color;
}

void TImage::MoveTo(int x, int y) {
    EnsurePicture();
    m_penPosition = {x, y};
}

void TImage::LineTo(int x, int y) {
    EnsurePicture();
    PlotLine(m_penPosition, {x, y});
    m_penPosition = {x, y};
    update();
}

void TImage::PlotLine(QPoint from, QPoint to) {
    QImage& picture = m_chart.Picture();
    if (picture.isNull()) {
        return;
    }
    trailvane::PlotLine({picture.bits(), picture.bytesPerLine(), picture.width(), picture.height()},
                        from.x(), from.y(), to.x(), to.y(), m_penColor.rgb());
}

void TImage::paintEvent(QPaintEvent*) {
    if (m_hasPicture) {
        QPainter painter(this);
        painter.drawImage(0, 0, m_chart.Picture());
    }
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    // A stray right or middle double-click must not store a point.
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked();
    }
}

void TImage::mouseMoveEvent(QMouseEvent*) {
    emit PointerMoved();
}

void TImage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // While another page shows, its own pictures may need the memory.
    m_chart.ReleaseSpare();
}

}  // namespace trailvane
