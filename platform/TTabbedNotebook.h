// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace trailvane {

// Tabs in one row over a framed page area whose client starts 4 px right of and 24 px below the
// notebook's corner (QTabWidget places its pages elsewhere, and the charts must sit exactly there).
class TTabbedNotebook : public QWidget {
    Q_OBJECT

public:
    static constexpr int PageLeft = 4;
    static constexpr int PageTop = 24;

    explicit TTabbedNotebook(QWidget* parent = nullptr);

    // A new page; the first one added is shown.
    QWidget* AddPage(const QString& caption);
    QTabBar* TabBar() const { return m_tabs; }
    QWidget* Page(int index) const;
    int PageIndex() const;
    void SetPageIndex(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
};

}  // namespace trailvane
