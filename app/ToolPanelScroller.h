#pragma once

#include <QScrollArea>

// On a short screen or at a large display scale the window is lower than the tool panel: the panel scrolls
// instead of losing its last rows, and is never squeezed sideways. The scroll bar takes room only while it shows.
class ToolPanelScroller : public QScrollArea
{
public:
    ToolPanelScroller(QWidget *panel, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
