// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TTabbedNotebook.h"

#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <algorithm>

namespace trailvane {

namespace {

constexpr int TabsLeft = 2;
constexpr int TabsHeight = 22;
constexpr int FrameTop = TabsHeight - 1;

}  // namespace

TTabbedNotebook::TTabbedNotebook(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this)) {
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::StrongFocus);
    // Pages in the window's colour, as on a dialog, not in the lighter frame colour.
    m_pages->setAutoFillBackground(true);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

QWidget* TTabbedNotebook::AddPage(const QString& caption) {
    auto* page = new QWidget(m_pages);
    m_pages->addWidget(page);
    m_tabs->addTab(caption);
    m_tabs->resize(m_tabs->sizeHint().width(), TabsHeight);
    return page;
}

QWidget* TTabbedNotebook::Page(int index) const {
    return m_pages->widget(index);
}

int TTabbedNotebook::PageIndex() const {
    return m_tabs->currentIndex();
}

void TTabbedNotebook::SetPageIndex(int index) {
    m_tabs->setCurrentIndex(index);
}

void TTabbedNotebook::resizeEvent(QResizeEvent*) {
    m_tabs->setGeometry(TabsLeft, 0, m_tabs->sizeHint().width(), TabsHeight);
    m_pages->setGeometry(PageLeft, PageTop, std::max(width() - 2 * PageLeft, 0),
                         std::max(height() - PageTop - PageLeft, 0));
}

void TTabbedNotebook::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, FrameTop, width(), height() - FrameTop);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = m_tabs->size();
    frame.tabBarRect = m_tabs->geometry();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace trailvane
