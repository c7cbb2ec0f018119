// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>
#include <functional>

namespace trailvane {

enum class TickSide { Left, Right };

// A vertical slider with position 0 at the top, ticks at its two ends and a selection band.
// Change is raised for every scroll step the user makes, once more when that action ends, and at
// once whenever the program sets a different position.
class TTrackBar : public QSlider {
    Q_OBJECT

public:
    TTrackBar(TickSide ticks, int lineSize, QWidget* parent = nullptr);

    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    int Max() const { return maximum(); }

    int SelStart() const { return m_selStart; }
    int SelEnd() const { return m_selEnd; }
    void SetSelStart(int value);
    void SetSelEnd(int value);

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Runs a user step; a step that moved nothing still raises Change.
    void UserStep(const std::function<bool()>& step);
    int ValueToPixel(int value) const;

    const TickSide m_ticks;
    int m_selStart = 0;
    int m_selEnd = 0;
    int m_valueChanges = 0;
    bool m_mouseAction = false;
};

}  // namespace trailvane
