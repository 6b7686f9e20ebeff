#pragma once

#include <QSplitter>

// A splitter between two panes whose second pane, the controlled one, can be folded away and opened
// again, by the program or by the user dragging the handle. The size the pane had is kept while it is
// folded and given back when it opens.
class TcxSplitter : public QSplitter
{
    Q_OBJECT

public:
    enum class SplitterState { Opened, Closed };

    explicit TcxSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    SplitterState State() const { return m_state; }
    void OpenSplitter();
    void CloseSplitter();

    // The size the controlled pane opens with when it has not been open yet.
    void setOpenSize(int size) { m_openSize = size; }

signals:
    void AfterOpen();
    void AfterClose();

private:
    int controlledSize() const;
    void setControlledSize(int size);
    void followHandle();

    SplitterState m_state = SplitterState::Opened;
    int m_openSize = 300;
    bool m_moving = false;
};
