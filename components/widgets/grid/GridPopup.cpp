/*
 * Lends a widget to a frameless pop-up window placed under a given rectangle and returns it to its
 * former parent when the window hides or is destroyed. open records the widget's parent and its
 * slot in that parent's layout, moves the widget into its own layout above an optional size grip,
 * and shows the window. giveBack undoes this and runs from both hideEvent and the destructor.
 */
#include "components/widgets/grid/GridPopup.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>

#include <algorithm>

GridPopup::GridPopup(QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_grip(new QWidget(this))
{
    setObjectName(QStringLiteral("gridPopup"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *panel = new QHBoxLayout(m_grip);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addStretch(1);
    panel->addWidget(new QSizeGrip(m_grip), 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addWidget(m_grip);
}

GridPopup::~GridPopup()
{
    giveBack();
}

void GridPopup::open(QWidget *content, const QRect &below, const QSize &size, bool sizeable)
{
    if (!content)
        return;
    // Hiding first runs hideEvent, so a widget lent by an earlier open goes back before the new
    // one is taken.
    if (isVisible())
        hide();
    m_content = content;
    m_owner = content->parentWidget();
    // Keeps the slot so giveBack can put the widget back in the same place; -1 when the parent has
    // no layout.
    m_ownerIndex = m_owner && m_owner->layout() ? m_owner->layout()->indexOf(content) : -1;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    content->setParent(this);
    layout->insertWidget(0, content, 1);
    content->show();
    m_grip->setVisible(sizeable);
    resize(size);

    QPoint at = below.bottomLeft();
    if (const QScreen *screen = QGuiApplication::screenAt(below.center())) {
        const QRect area = screen->availableGeometry();
        if (at.x() + width() > area.right())
            at.setX(std::max(area.left(), area.right() - width()));
        // Flips above when it does not fit below: with below.top() 700, height 200 and the screen
        // bottom at 768, y becomes 500.
        if (at.y() + height() > area.bottom())
            at.setY(std::max(area.top(), below.top() - height()));
    }
    move(at);
    show();
}

void GridPopup::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    giveBack();
}

void GridPopup::giveBack()
{
    QWidget *content = m_content;
    // Clearing first makes a second call, such as the destructor after a hide, do nothing.
    m_content = nullptr;
    if (!content)
        return;
    // The parent is gone, so the widget stays a hidden child of the pop-up and is deleted with it.
    if (!m_owner) {
        content->hide();
        return;
    }
    content->setParent(m_owner);
    if (auto *box = qobject_cast<QBoxLayout *>(m_owner->layout()))
        box->insertWidget(std::max(m_ownerIndex, 0), content, 1);
    else if (m_owner->layout())
        m_owner->layout()->addWidget(content);
    content->show();
}
