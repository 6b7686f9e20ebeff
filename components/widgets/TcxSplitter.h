#pragma once

#include <QSplitter>

// A splitter between two panes whose second pane, the controlled one, can be folded away and opened
// again, by the program or by the user dragging the handle.
//
// While the controlled pane is open the first pane keeps its size, also when the splitter grows or shrinks:
// the size the user last dragged it to, or the one set, or else its own preferred size. So the pane opens
// the same way however large the splitter is and whenever it is opened: opened before the splitter has
// its size (a window not yet shown, or minimised), it takes its layout once the splitter has one.
class TcxSplitter : public QSplitter
{
    Q_OBJECT

public:
    enum class SplitterState { Opened, Closed };

    explicit TcxSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    SplitterState State() const { return m_state; }
    void OpenSplitter();
    void CloseSplitter();

    // The size the first pane keeps while the controlled pane is open; -1 (the default) for its
    // preferred size.
    int firstPaneSize() const;
    void setFirstPaneSize(int size);

signals:
    void AfterOpen();
    void AfterClose();
    // The user dragged the handle, leaving the first pane `size` large and the controlled pane open.
    void FirstPaneDragged(int size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int room() const;
    void layOut();
    void followHandle();

    SplitterState m_state = SplitterState::Opened;
    int m_firstSize = -1;
    bool m_moving = false;
};
