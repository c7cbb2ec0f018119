// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TTrackBar.h"

#include <qdrawutil.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>

namespace trailvane {

namespace {

constexpr int TrackMaximum = 366;
constexpr int PageSize = 2;
constexpr int TickLength = 4;
constexpr int ChannelWidth = 6;

bool IsScrollKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

TTrackBar::TTrackBar(TickSide ticks, int lineSize, QWidget* parent)
    : QSlider(Qt::Vertical, parent), m_ticks(ticks) {
    setRange(0, TrackMaximum);
    setPageStep(PageSize);
    setSingleStep(lineSize);
    // Position 0 at the top, and the down keys move the thumb down.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setTickPosition(ticks == TickSide::Right ? QSlider::TicksRight : QSlider::TicksLeft);
    setTickInterval(TrackMaximum * 10);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this] {
        ++m_valueChanges;
        emit Change();
    });
}

void TTrackBar::SetSelStart(int value) {
    if (value != m_selStart) {
        m_selStart = value;
        update();
    }
}

void TTrackBar::SetSelEnd(int value) {
    if (value != m_selEnd) {
        m_selEnd = value;
        update();
    }
}

void TTrackBar::UserStep(const std::function<bool()>& step) {
    const int changesBefore = m_valueChanges;
    if (step() && m_valueChanges == changesBefore) {
        emit Change();
    }
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
    if (!IsScrollKey(event->key())) {
        QSlider::keyPressEvent(event);
        return;
    }
    UserStep([&] {
        QSlider::keyPressEvent(event);
        return event->isAccepted();
    });
}

void TTrackBar::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    if (IsScrollKey(event->key()) && !event->isAutoRepeat()) {
        emit Change();
    }
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
    QSlider::mousePressEvent(event);
    m_mouseAction = event->isAccepted();
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (m_mouseAction) {
        m_mouseAction = false;
        emit Change();
    }
}

void TTrackBar::wheelEvent(QWheelEvent* event) {
    UserStep([&] {
        QSlider::wheelEvent(event);
        return event->isAccepted();
    });
    if (event->isAccepted()) {
        emit Change();
    }
}

int TTrackBar::ValueToPixel(int value) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = groove.height() - handle.height();
    const int clamped = std::clamp(value, minimum(), maximum());
    return groove.top() + handle.height() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), clamped, span, false);
}

void TTrackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);

    // A plain channel: the style's groove would fill up to the thumb and look like a selection.
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int centre = groove.center().x();
    const QRect channel(centre - ChannelWidth / 2, ValueToPixel(minimum()) - ChannelWidth / 2,
                        ChannelWidth,
                        ValueToPixel(maximum()) - ValueToPixel(minimum()) + ChannelWidth);
    qDrawShadePanel(&painter, channel, palette(), true, 1, &palette().brush(QPalette::Base));

    const int bandTop = ValueToPixel(std::min(m_selStart, m_selEnd));
    const int bandBottom = ValueToPixel(std::max(m_selStart, m_selEnd));
    painter.fillRect(
        QRect(channel.left() + 1, bandTop - 1, channel.width() - 2, bandBottom - bandTop + 3),
        palette().color(QPalette::Highlight));

    // One tick at each end.
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int tickX =
        m_ticks == TickSide::Right ? handle.right() + 2 : handle.left() - 2 - TickLength;
    for (const int value : {minimum(), maximum()}) {
        const int y = ValueToPixel(value);
        painter.drawLine(tickX, y, tickX + TickLength, y);
    }

    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

}  // namespace trailvane
