// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace trailvane::bench {

// Runs the event loop until a window has been painted for the first time. The window paints itself
// and all its children in one pass, and the loop stops only once that pass is over. Returns false
// if no paint came within the safety limit (the run then reports an error instead of hanging).
inline bool WaitForFirstPaint(QWidget& window, int safetyLimitMs = 30000) {
    class Watcher final : public QObject {
    public:
        Watcher(QWidget& target, QEventLoop& loop) : m_target(target), m_loop(loop) {}
        bool Painted = false;

    protected:
        bool eventFilter(QObject* object, QEvent* event) override {
            if (object == &m_target && event->type() == QEvent::Paint && !Painted) {
                Painted = true;
                m_loop.quit();
            }
            return false;
        }

    private:
        QWidget& m_target;
        QEventLoop& m_loop;
    };

    QEventLoop loop;
    Watcher watcher(window, loop);
    window.installEventFilter(&watcher);
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
    safety.start(safetyLimitMs);
    if (!window.isVisible()) {
        window.show();
    }
    if (!watcher.Painted) {
        loop.exec();
    }
    window.removeEventFilter(&watcher);
    return watcher.Painted;
}

}  // namespace trailvane::bench
