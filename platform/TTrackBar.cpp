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

// QSlider's inverted controls turn Left and Right round along with Up and Down; here the arrows
// keep to the thumb's way on the screen with position 0 at the top.
Qt::Key VerticalKey(int key) {
    switch (key) {
        case Qt::Key_Left:
            return Qt::Key_Up;
        case Qt::Key_Right:
            return Qt::Key_Down;
        default:
            return static_cast<Qt::Key>(key);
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

bool TTrackBar::SetPosition(int position) {
    const int changesBefore = m_valueChanges;
    setValue(position);
    return m_valueChanges != changesBefore;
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
    QKeyEvent step(event->type(), VerticalKey(event->key()), event->modifiers(), event->text(),
                   event->isAutoRepeat(), static_cast<quint16>(event->count()));
    UserStep([&] {
        QSlider::keyPressEvent(&step);
        event->setAccepted(step.isAccepted());
        return step.isAccepted();
    });
    m_keyAction = m_keyAction || event->isAccepted();
}

void TTrackBar::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // Only the end of a key action this slider took: a page key's press may have switched the
    // notebook's page and handed the focus over to this slider before the key came up.
    if (IsScrollKey(event->key()) && !event->isAutoRepeat() && m_keyAction) {
        m_keyAction = false;
        emit Change();
    }
}

void TTrackBar::focusOutEvent(QFocusEvent* event) {
    QSlider::focusOutEvent(event);
    // A key that comes up after the focus went (to a box the step opened) ends no action here.
    m_keyAction = false;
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
