#include "components/widgets/grid/CardView.h"

#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "texts/TextFormat.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

CardView::CardView(QWidget *parent)
    : QWidget(parent)
    , m_toolBar(new QToolBar(this))
    , m_positionBar(new QToolBar(this))
    , m_prior(new QAction(this))
    , m_next(new QAction(this))
    , m_positionCaption(new QLabel(m_positionBar))
    , m_position(new QLineEdit(m_positionBar))
    , m_layout(new QVBoxLayout(this))
{
    for (QToolBar *bar : {m_toolBar, m_positionBar}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    m_toolBar->addAction(m_prior);
    m_toolBar->addAction(m_next);
    m_positionAnchor = m_toolBar->addSeparator();
    m_positionBar->addWidget(m_positionCaption);
    m_positionCaption->setContentsMargins(4, 0, 4, 0);
    m_position->setReadOnly(true);
    m_position->setFixedWidth(204);
    m_position->setFocusPolicy(Qt::NoFocus);
    m_positionBar->addWidget(m_position);
    // The position is read whole however narrow the card: the commands give way to it, into the tool
    // bar's overflow menu. Where there is room, an empty bar carries the band on to the right.
    m_positionBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *filler = new QToolBar(this);
    filler->setMovable(false);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    bars->addWidget(m_toolBar);
    bars->addWidget(m_positionBar);
    bars->addWidget(filler, 1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addLayout(bars);

    connect(m_prior, &QAction::triggered, this, &CardView::prior);
    connect(m_next, &QAction::triggered, this, &CardView::next);
    refresh();
}

void CardView::setGrid(DataGrid *grid)
{
    if (m_grid) {
        disconnect(m_grid, nullptr, this, nullptr);
        disconnect(m_grid->model(), nullptr, this, nullptr);
    }
    m_grid = grid;
    if (m_grid) {
        connect(m_grid, &DataGrid::focusedRowChanged, this, &CardView::refresh);
        GridModel *model = m_grid->model();
        connect(model, &GridModel::modelReset, this, &CardView::refresh);
        connect(model, &GridModel::rowsInserted, this, &CardView::refresh);
        connect(model, &GridModel::rowsRemoved, this, &CardView::refresh);
        connect(model, &GridModel::displayOrderChanged, this, &CardView::refresh);
    }
    refresh();
}

void CardView::addCommand(QAction *action)
{
    m_toolBar->insertAction(m_positionAnchor, action);
}

void CardView::setPositionCaption(const QString &caption)
{
    m_positionCaption->setText(caption);
}

void CardView::setPositionFormat(const QString &format)
{
    m_format = format;
    refresh();
}

int CardView::count() const
{
    return m_grid ? m_grid->model()->displayedCount() : 0;
}

int CardView::position() const
{
    return m_grid ? m_grid->focusedDisplayRow() + 1 : 0;
}

void CardView::setContent(QWidget *content)
{
    if (m_content)
        m_layout->removeWidget(m_content);
    m_content = content;
    if (m_content)
        m_layout->addWidget(m_content, 1);
}

void CardView::prior()
{
    if (m_grid && position() > 1)
        m_grid->setFocusedDisplayRow(position() - 2);
}

void CardView::next()
{
    if (m_grid && position() >= 1 && position() < count())
        m_grid->setFocusedDisplayRow(position());
}

void CardView::refresh()
{
    const QString text = formatLibraryText(m_format, {count(), position()});
    m_position->setText(text);
    // 204 pixels as designed; wider where a large count would not fit.
    QStyleOptionFrame frame;
    frame.initFrom(m_position);
    const int needed = m_position->style()
                           ->sizeFromContents(QStyle::CT_LineEdit, &frame,
                                              QSize(m_position->fontMetrics().horizontalAdvance(text) + 8,
                                                    m_position->fontMetrics().height()),
                                              m_position)
                           .width();
    m_position->setFixedWidth(std::max(204, needed));
    emit positionChanged(position(), count());
}
