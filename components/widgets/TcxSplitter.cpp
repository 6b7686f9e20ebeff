#include "components/widgets/TcxSplitter.h"

#include <algorithm>

TcxSplitter::TcxSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, &TcxSplitter::followHandle);
}

int TcxSplitter::firstPaneSize() const
{
    if (m_firstSize >= 0 || count() == 0)
        return std::max(m_firstSize, 0);
    const QSize wanted = widget(0)->sizeHint();
    return orientation() == Qt::Vertical ? wanted.height() : wanted.width();
}

void TcxSplitter::setFirstPaneSize(int size)
{
    m_firstSize = size;
    layOut();
}

int TcxSplitter::room() const
{
    const QRect area = contentsRect();
    return (orientation() == Qt::Vertical ? area.height() : area.width()) - handleWidth();
}

void TcxSplitter::layOut()
{
    if (count() < 2)
        return;
    // Only the controlled pane folds away.
    setCollapsible(0, false);
    // Before the splitter is shown it has no size of its own to share, only proportions.
    if (!isVisible() || room() <= 0)
        return;
    const int total = room();
    const int first = m_state == SplitterState::Closed ? total : std::clamp(firstPaneSize(), 0, total);
    m_moving = true;
    setSizes({first, total - first});
    m_moving = false;
}

void TcxSplitter::OpenSplitter()
{
    if (m_state == SplitterState::Opened)
        return;
    m_state = SplitterState::Opened;
    layOut();
    emit AfterOpen();
}

void TcxSplitter::CloseSplitter()
{
    if (m_state == SplitterState::Closed)
        return;
    m_state = SplitterState::Closed;
    layOut();
    emit AfterClose();
}

void TcxSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    // The first pane keeps its size, or gets it now that the splitter has one (shown for the first time);
    // the controlled pane takes the rest.
    layOut();
}

void TcxSplitter::showEvent(QShowEvent *event)
{
    QSplitter::showEvent(event);
    layOut();
}

void TcxSplitter::followHandle()
{
    if (m_moving || count() < 2)
        return;
    const QList<int> all = sizes();
    if (all.at(1) == 0) {
        if (m_state == SplitterState::Opened) {
            m_state = SplitterState::Closed;
            emit AfterClose();
        }
        return;
    }
    m_firstSize = all.at(0);
    if (m_state == SplitterState::Closed) {
        m_state = SplitterState::Opened;
        emit AfterOpen();
    }
    emit FirstPaneDragged(m_firstSize);
}
