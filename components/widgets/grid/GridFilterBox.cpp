#include "components/widgets/grid/GridFilterBox.h"

#include "components/widgets/TcxImageList.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

// A line of text that takes the width it is given and ends in an ellipsis where it does not fit, so that a
// long text never widens what holds it.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

GridFilterBox::GridFilterBox(DataGrid *grid)
    : QWidget(grid)
    , m_grid(grid)
    , m_clear(new QToolButton(this))
    , m_enabled(new QCheckBox(this))
    , m_text(new ElidedLabel(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // From the icon theme, which follows the skin: the style's own picture is grey on grey in a dark one.
    m_clear->setIcon(TcxImageList(16, TcxImageList::GlyphCount).icon(TcxImageList::ClearFilter));
    m_clear->setAutoRaise(true);
    m_clear->setObjectName(QStringLiteral("gridFilterClear"));
    m_enabled->setObjectName(QStringLiteral("gridFilterEnabled"));
    m_text->setObjectName(QStringLiteral("gridFilterText"));
    m_text->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(m_clear);
    layout->addWidget(m_enabled);
    layout->addWidget(m_text, 1);
    connect(m_clear, &QToolButton::clicked, grid, [grid] { grid->model()->clearFilter(); });
    connect(m_enabled, &QCheckBox::toggled, grid, [grid](bool on) { grid->model()->setFilterEnabled(on); });
}

void GridFilterBox::refresh()
{
    const QSignalBlocker quiet(m_enabled);
    m_enabled->setChecked(m_grid->model()->filterEnabled());
    m_text->setText(m_grid->model()->filterDescription());
    m_text->setEnabled(m_grid->model()->filterEnabled());
}

QString GridFilterBox::text() const
{
    return m_text->text();
}
