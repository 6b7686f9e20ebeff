/*
 * Shows a panel that covers its parent for a ribbon's application button. A fixed-width column on
 * the left holds command buttons, then the tab buttons, then a closing stretch. A stacked widget
 * on the right shows one page per tab. A tab's index is the same in the button group, the stack
 * and m_tabButtons, because each one comes from the stack's addWidget. An event filter on the
 * parent keeps the view the parent's size, and visibilityChanged reports each show and hide.
 */
#include "components/widgets/ribbon/BackstageView.h"

#include "components/widgets/ribbon/RibbonPalette.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An entry of the column: a command or a tab, drawn flat, a tab in the selection colour while it is current.
class ColumnButton : public QToolButton
{
public:
    explicit ColumnButton(QWidget *parent)
        : QToolButton(parent)
    {
        setAutoRaise(true);
        setFocusPolicy(Qt::TabFocus);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(16, 16));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // The width is the text plus 16 for the icon plus 36 for the padding and the gap beside
        // the icon; the height is at least 30 pixels.
        return {fm.horizontalAdvance(text()) + 16 + 36, qMax(fm.height() + 14, 30)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const RibbonPalette colors(palette());
        const QRect r = rect().adjusted(2, 1, -2, -1);
        QColor text = colors.buttonText();
        // A checked tab wins over the pressed and hover states, and its text switches to the
        // colour that goes with the selection fill.
        if (isChecked()) {
            p.fillRect(r, colors.applicationButton());
            text = colors.applicationButtonText();
        } else if (isDown()) {
            p.fillRect(r, colors.hotFill(0.45));
        } else if (underMouse() || hasFocus()) {
            p.fillRect(r, colors.hotFill(0.2));
        }
        int x = r.left() + 10;
        if (!icon().isNull()) {
            icon().paint(&p, QRect(x, (height() - 16) / 2, 16, 16), Qt::AlignCenter,
                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
            x += 16 + 8;
        }
        p.setPen(isEnabled() ? text : colors.disabledText());
        p.drawText(QRect(x, 0, r.right() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, this->text());
    }
};

} // namespace

BackstageView::BackstageView(QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_pages(new QStackedWidget(this))
    , m_tabs(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("backstageView"));
    setAutoFillBackground(false);
    // The view stays hidden until popup. Filtering the parent's events lets it follow the parent's
    // size, and the parent must not be null because it is dereferenced here.
    hide();
    parent->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_column->setObjectName(QStringLiteral("backstageColumn"));
    m_column->setFixedWidth(180);
    m_columnLayout->setContentsMargins(0, 8, 0, 8);
    m_columnLayout->setSpacing(2);
    // The stretch always stays last: commands are inserted at m_commandCount and tabs just before
    // the stretch, so both stay above it.
    m_columnLayout->addStretch(1);
    layout->addWidget(m_column);
    m_pages->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    layout->addWidget(m_pages, 1);

    m_tabs->setExclusive(true);
    connect(m_tabs, &QButtonGroup::idClicked, this, &BackstageView::setCurrentTab);
}

QAbstractButton *BackstageView::addButton(QAction *action)
{
    auto *button = new ColumnButton(m_column);
    button->setText(action->text());
    button->setIcon(action->icon());
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    // The button follows the action's later changes to its text, icon and enabled state.
    connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setIcon(action->icon());
        button->setEnabled(action->isEnabled());
    });
    // The view steps aside first, so that what the command shows is not hidden behind it.
    connect(button, &QAbstractButton::clicked, this, [this, action] {
        closeUp();
        action->trigger();
    });
    // Commands are inserted at the front, counting up, so a command added after some tabs still
    // lands above the tab spacing and the tabs.
    m_columnLayout->insertWidget(m_commandCount++, button);
    return button;
}

int BackstageView::addTab(const QString &caption, QWidget *page)
{
    auto *button = new ColumnButton(m_column);
    button->setText(caption);
    button->setCheckable(true);
    const int index = m_pages->addWidget(page);
    // The stack index also serves as the button's id, so idClicked hands setCurrentTab the
    // matching page.
    m_tabs->addButton(button, index);
    m_tabButtons.append(button);
    // Tabs follow the commands, after a little space.
    if (index == 0)
        m_columnLayout->insertSpacing(m_columnLayout->count() - 1, 10);
    m_columnLayout->insertWidget(m_columnLayout->count() - 1, button);
    if (index == 0)
        setCurrentTab(0);
    return index;
}

int BackstageView::tabCount() const
{
    return m_pages->count();
}

int BackstageView::currentTab() const
{
    return m_pages->currentIndex();
}

void BackstageView::setCurrentTab(int index)
{
    // Ids out of range are ignored. Checking the button in the exclusive group unchecks the tab
    // that was checked before.
    if (index < 0 || index >= m_pages->count())
        return;
    m_pages->setCurrentIndex(index);
    m_tabButtons[index]->setChecked(true);
}

QWidget *BackstageView::page(int index) const
{
    return m_pages->widget(index);
}

QAbstractButton *BackstageView::tabButton(int index) const
{
    // value gives nullptr for an index out of range, including -1 when there are no tabs.
    return m_tabButtons.value(index);
}

void BackstageView::popup()
{
    // The view covers the whole parent and comes to the front. Focus goes to the current tab's
    // button, or to the view itself when there are no tabs.
    setGeometry(parentWidget()->rect());
    raise();
    show();
    if (QAbstractButton *current = tabButton(currentTab()))
        current->setFocus();
    else
        setFocus();
}

void BackstageView::closeUp()
{
    hide();
}

bool BackstageView::eventFilter(QObject *watched, QEvent *event)
{
    // The view keeps matching the parent while the parent is resized, and the event is still
    // passed on.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BackstageView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeUp();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BackstageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const RibbonPalette colors(palette());
    p.fillRect(rect(), colors.backstagePage());
    const QRect column = m_column->geometry();
    // The column is a child of the view, so its geometry is already in the view's coordinates; its
    // right edge gets the border line.
    p.fillRect(column, colors.backstageColumn());
    p.setPen(colors.panelBorder());
    p.drawLine(column.right(), column.top(), column.right(), column.bottom());
}

void BackstageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Ribbon listens for this signal to keep its application button checked and to hide its panel
    // while the view shows.
    emit visibilityChanged(true);
}

void BackstageView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}
