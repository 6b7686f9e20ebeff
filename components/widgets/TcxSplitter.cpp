#include "components/widgets/TcxSplitter.h"

#include <algorithm>

TcxSplitter::TcxSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, &TcxSplitter::followHandle);
}

int TcxSplitter::controlledSize() const
{
    const QList<int> all = sizes();
    return all.size() < 2 ? 0 : all.at(1);
}

void TcxSplitter::setControlledSize(int size)
{
    const QList<int> all = sizes();
    if (all.size() < 2)
        return;
    // Before the splitter is laid out its sizes are only proportions: the first pane then keeps at least
    // the room it asks for, so that opening does not squeeze it to nothing.
    const QSize wanted = widget(0)->sizeHint();
    const int room = orientation() == Qt::Vertical ? wanted.height() : wanted.width();
    const int first = std::max(all.at(0) + all.at(1) - size, size == 0 ? 1 : room);
    m_moving = true;
    setSizes({first, size});
    m_moving = false;
}

void TcxSplitter::OpenSplitter()
{
    if (m_state == SplitterState::Opened)
        return;
    setControlledSize(m_openSize);
    m_state = SplitterState::Opened;
    emit AfterOpen();
}

void TcxSplitter::CloseSplitter()
{
    if (m_state == SplitterState::Closed)
        return;
    const int size = controlledSize();
    if (size > 0)
        m_openSize = size;
    setControlledSize(0);
    m_state = SplitterState::Closed;
    emit AfterClose();
}

void TcxSplitter::followHandle()
{
    if (m_moving)
        return;
    const int size = controlledSize();
    if (size == 0 && m_state == SplitterState::Opened) {
        m_state = SplitterState::Closed;
        emit AfterClose();
    } else if (size > 0 && m_state == SplitterState::Closed) {
        m_openSize = size;
        m_state = SplitterState::Opened;
        emit AfterOpen();
    }
}
