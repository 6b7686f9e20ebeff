#include "app/ToolPanelScroller.h"

#include <QScrollBar>

ToolPanelScroller::ToolPanelScroller(QWidget *panel, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("scrCaptureTool"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setWidgetResizable(true);
    setWidget(panel);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
}

QSize ToolPanelScroller::sizeHint() const
{
    QSize size = widget()->sizeHint();
    if (verticalScrollBar()->maximum() > 0)
        size.rwidth() += verticalScrollBar()->sizeHint().width();
    return size;
}

QSize ToolPanelScroller::minimumSizeHint() const
{
    return QSize(sizeHint().width(), 0);
}
