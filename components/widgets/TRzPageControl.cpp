#include "components/widgets/TRzPageControl.h"

#include "components/widgets/TRzTabSheet.h"

#include <QAbstractButton>
#include <QEvent>
#include <QTabBar>

TRzPageControl::TRzPageControl(QWidget *parent)
    : QTabWidget(parent)
{
    tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::currentChanged, this, [this] {
        updateCloseButton();
        emit OnChange();
    });
    connect(this, &QTabWidget::tabCloseRequested, this, [this] { emit OnClose(); });
    connect(tabBar(), &QTabBar::tabMoved, this, [this] { m_tabsMoved = true; });
}

bool TRzPageControl::TabReorder() const
{
    return isMovable();
}

void TRzPageControl::setTabReorder(bool on)
{
    setMovable(on);
}

void TRzPageControl::setShowCloseButtonOnActiveTab(bool on)
{
    m_closeOnActive = on;
    setTabsClosable(on);
    updateCloseButton();
}

void TRzPageControl::updateCloseButton()
{
    if (!m_closeOnActive)
        return;
    QTabBar *bar = tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget *button = bar->tabButton(i, side))
                button->setVisible(i == bar->currentIndex());
        }
    }
}

TRzTabSheet *TRzPageControl::Pages(int index) const
{
    return qobject_cast<TRzTabSheet *>(widget(index));
}

TRzTabSheet *TRzPageControl::ActivePage() const
{
    return qobject_cast<TRzTabSheet *>(currentWidget());
}

void TRzPageControl::setActivePage(TRzTabSheet *page)
{
    setCurrentWidget(page);
}

TRzTabSheet *TRzPageControl::AddPage(const QString &caption)
{
    auto *page = new TRzTabSheet(this);
    addTab(page, caption);
    updateCloseButton();
    return page;
}

bool TRzPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabBar()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_tabsMoved = false;
            break;
        case QEvent::MouseButtonRelease:
            if (m_tabsMoved) {
                m_tabsMoved = false;
                // After the bar has finished its own release handling, so the tabs stand in their new order.
                QMetaObject::invokeMethod(this, [this] {
                    updateCloseButton();
                    emit OnEndDrag();
                }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
