/*
 * Builds a ribbon out of stacked rows: a quick access bar, placed above the tabs or below the
 * groups, a row holding the application button and the tab captions, and a stacked panel with one
 * RibbonTab per caption. Each tab holds RibbonGroups, and each group holds RibbonButtons. The
 * panel's current index is the current tab, and the tab row reads captions and the current index
 * straight from the ribbon. A minimised ribbon hides the panel until a tab click pops it up, and a
 * button's command then folds it again through commandRan. The application button opens or closes
 * an optional BackstageView, and while that view shows the panel is hidden.
 */
#include "components/widgets/ribbon/Ribbon.h"

#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/ribbon/RibbonPalette.h"
#include "texts/LibraryTextIds.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

namespace {

// This is the space around a button's content: above and below a large button's icon and text, and
// left and right of a small button's content.
constexpr int ButtonPadding = 4;
constexpr int GroupMargin = 3;
// After three rows of small items, a new column of small items begins.
constexpr int SmallRowsPerColumn = 3;
constexpr int TabPadding = 14;

QString withoutMnemonic(QString text)
{
    // "&&" stands for one "&"; a lone "&" marks the mnemonic.
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    // For example "A && &B" becomes "A \x1 &B", then "A \x1 B" once lone ampersands go, then "A &
    // B".
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// Room for the little arrow of a button that opens a menu.
constexpr int ArrowWidth = 9;

void drawArrow(QPainter &p, const QPointF &center, const QColor &color)
{
    QPainterPath arrow;
    // The path is a small downward triangle, 6 pixels wide and 3 high, centred on center.
    arrow.moveTo(center + QPointF(-3, -1.5));
    arrow.lineTo(center + QPointF(3, -1.5));
    arrow.lineTo(center + QPointF(0, 1.5));
    arrow.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(arrow);
    p.restore();
}

int textWidth(const QFontMetrics &fm, const QString &text)
{
    return fm.horizontalAdvance(text);
}

// Height of the row of a large button, which every group of a ribbon shares.
int largeButtonHeight(const QFontMetrics &fm)
{
    // The height adds padding, the icon, a 3-pixel gap, two text lines and padding again; e.g.
    // with a 16-pixel font height it is LargeIconSize + 43.
    return ButtonPadding + RibbonButton::LargeIconSize + 3 + 2 * fm.height() + ButtonPadding;
}

int smallRowHeight(const QFontMetrics &fm)
{
    // A small row is as tall as the taller of the small icon and one text line, plus 6.
    return qMax(RibbonButton::SmallIconSize + 6, fm.height() + 6);
}

int groupTitleHeight(const QFontMetrics &fm)
{
    return fm.height() + 4;
}

// The application button: a coloured tab at the left end of the tab row.
class ApplicationButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // The width is computed the same way as RibbonTabRow::tabRect, so the button matches the
        // size of the tab captions beside it.
        return {fm.horizontalAdvance(text()) + 2 * TabPadding, fm.height() + 10};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const RibbonPalette colors(palette());
        QColor fill = colors.applicationButton();
        // Pressed or checked, which means the backstage is showing, darkens the fill; hover
        // lightens it.
        if (isDown() || isChecked())
            fill = fill.darker(115);
        else if (underMouse())
            fill = fill.lighter(112);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, fill.lighter(115));
        gradient.setColorAt(1, fill);
        QPainterPath shape;
        // Half-pixel offsets put the 1-pixel outline on pixel centres. The top sits 2 pixels down
        // with rounded corners of radius 3, while the bottom corners stay square.
        const QRectF r = QRectF(rect()).adjusted(0.5, 2.5, -0.5, 0.5);
        shape.moveTo(r.bottomLeft());
        shape.lineTo(r.left(), r.top() + 3);
        shape.quadTo(r.topLeft(), QPointF(r.left() + 3, r.top()));
        shape.lineTo(r.right() - 3, r.top());
        shape.quadTo(r.topRight(), QPointF(r.right(), r.top() + 3));
        shape.lineTo(r.bottomRight());
        shape.closeSubpath();
        p.setPen(QPen(fill.darker(125), 1));
        p.setBrush(gradient);
        p.drawPath(shape);
        p.setPen(colors.applicationButtonText());
        // The text moves down by the same 2 pixels as the shape so it stays centred in it.
        p.drawText(rect().adjusted(0, 2, 0, 0), Qt::AlignCenter, text());
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------

RibbonButton::RibbonButton(QAction *action, Kind kind, QWidget *parent)
    : QToolButton(parent)
    , m_kind(kind)
{
    setDefaultAction(action);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(kind == Kind::Large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    const int icon = kind == Kind::Large ? LargeIconSize : SmallIconSize;
    setIconSize(QSize(icon, icon));
    // When the action has a menu, any press opens the menu instead of running the action.
    if (action->menu())
        setPopupMode(QToolButton::InstantPopup);
    setAttribute(Qt::WA_Hover);
    // A minimised ribbon that showed its groups for one command folds them away again.
    connect(this, &QToolButton::triggered, this, [this] {
        // The lambda walks up the parents to the nearest Ribbon and stops at the first one, so
        // buttons inside groups, tabs, the panel or the quick bar all reach it.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *ribbon = qobject_cast<Ribbon *>(w)) {
                ribbon->commandRan();
                break;
            }
        }
    });
}

QStringList RibbonButton::captionLines() const
{
    // Mnemonic ampersands are stripped. The caption comes from the default action if there is one,
    // otherwise from the button's own text.
    const QString caption = withoutMnemonic(defaultAction() ? defaultAction()->text() : text());
    if (m_kind == Kind::Small || caption.isEmpty())
        return {caption};
    // A large caption breaks at its first blank into two lines, with the rest trimmed; e.g. "Paste
    // Special Items" gives "Paste" and "Special Items". A single word stays on one line.
    const qsizetype blank = caption.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {caption};
    return {caption.left(blank), caption.mid(blank + 1).trimmed()};
}

QSize RibbonButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const QStringList lines = captionLines();
    // A menu on either the button or its action adds the drop-down arrow.
    const bool arrow = menu() || (defaultAction() && defaultAction()->menu());
    if (m_kind == Kind::Large) {
        int width = LargeIconSize;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool last = i == lines.size() - 1;
            // On a two-line caption the arrow follows the second line, so only that line gets
            // ArrowWidth. A one-line caption puts the arrow on the empty second row, which adds no
            // width.
            width = qMax(width, textWidth(fm, lines[i]) + (last && arrow && lines.size() > 1 ? ArrowWidth : 0));
        }
        // Two extra pixels are added for the frame. The height is always the shared large row, so
        // large buttons line up across groups.
        return {width + 2 * ButtonPadding + 2, largeButtonHeight(fm)};
    }
    const bool hasIcon = defaultAction() && !defaultAction()->icon().isNull();
    const QString caption = lines.value(0);
    int width = ButtonPadding;
    if (hasIcon)
        width += SmallIconSize + (caption.isEmpty() ? 0 : 4);
    width += textWidth(fm, caption) + ButtonPadding + (arrow ? ArrowWidth : 0);
    return {width, smallRowHeight(fm)};
}

void RibbonButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    // The button repaints on entering and leaving so the hot frame follows the pointer.
    update();
}

void RibbonButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    update();
}

void RibbonButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const RibbonPalette colors(palette());
    const bool enabled = isEnabled();
    // A button whose menu is open draws as pressed for as long as the menu shows.
    const bool down = isDown() || (menu() && menu()->isVisible());
    // Qt may still count the pointer as over the button after it left while a menu or a window that the
    // button's command opened held the pointer: the button is hot only where the pointer really is.
    const bool hot = enabled && underMouse() && rect().contains(mapFromGlobal(QCursor::pos()));
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (enabled && (down || isChecked() || hot)) {
        p.setRenderHint(QPainter::Antialiasing);
        // The fill strength ranks pressed over checked over hot: 0.45, 0.32 and 0.18.
        const qreal strength = down ? 0.45 : isChecked() ? 0.32 : 0.18;
        p.setPen(QPen(colors.hotBorder(), 1));
        p.setBrush(colors.hotFill(strength));
        p.drawRoundedRect(frame, 3, 3);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    const QIcon::Mode mode = !enabled ? QIcon::Disabled : hot ? QIcon::Active : QIcon::Normal;
    const QColor textColor = enabled ? colors.buttonText() : colors.disabledText();
    const QFontMetrics fm(font());
    const QStringList lines = captionLines();
    const bool arrow = menu() || (defaultAction() && defaultAction()->menu());
    p.setPen(textColor);

    if (m_kind == Kind::Large) {
        // The icon is centred across the top below the padding. The first caption line starts 3
        // pixels below the icon, the same gap that largeButtonHeight counts.
        const QRect iconRect((width() - LargeIconSize) / 2, ButtonPadding, LargeIconSize, LargeIconSize);
        icon().paint(&p, iconRect, Qt::AlignCenter, mode);
        int y = iconRect.bottom() + 4;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool last = i == lines.size() - 1;
            const int extra = last && arrow && lines.size() > 1 ? ArrowWidth : 0;
            const int w = textWidth(fm, lines[i]) + extra;
            // Each line is centred together with any arrow after it: the text fills w - extra, and
            // the arrow sits in the last ArrowWidth.
            const int x = (width() - w) / 2;
            p.drawText(QRect(x, y, w - extra, fm.height()), Qt::AlignCenter, lines[i]);
            if (extra)
                drawArrow(p, QPointF(x + w - ArrowWidth / 2.0, y + fm.height() / 2.0 + 0.5), textColor);
            y += fm.height();
        }
        // A one-line caption gets its arrow centred on the row of the missing second line.
        if (arrow && lines.size() == 1)
            drawArrow(p, QPointF(width() / 2.0, y + fm.height() / 2.0), textColor);
        return;
    }

    int x = ButtonPadding;
    if (!icon().isNull()) {
        const QRect iconRect(x, (height() - SmallIconSize) / 2, SmallIconSize, SmallIconSize);
        icon().paint(&p, iconRect, Qt::AlignCenter, mode);
        x += SmallIconSize + 4;
    }
    const QString caption = lines.value(0);
    // The text stops short of the arrow's slot at the right edge.
    const int right = width() - ButtonPadding - (arrow ? ArrowWidth : 0);
    p.drawText(QRect(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter, caption);
    if (arrow)
        drawArrow(p, QPointF(width() - ButtonPadding - ArrowWidth / 2.0, height() / 2.0), textColor);
}

// ---------------------------------------------------------------------------------------------------------

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_columns(new QHBoxLayout(this))
{
    const QFontMetrics fm(font());
    // The bottom margin leaves room for the title band below the columns.
    m_columns->setContentsMargins(GroupMargin, GroupMargin, GroupMargin + 2, groupTitleHeight(fm));
    m_columns->setSpacing(2);
    m_columns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

RibbonButton *RibbonGroup::addLargeAction(QAction *action)
{
    auto *button = new RibbonButton(action, RibbonButton::Kind::Large, this);
    // A large button closes the open small column, so later small items start a new column after
    // it.
    m_column = nullptr;
    m_columns->addWidget(button, 0, Qt::AlignTop);
    return button;
}

RibbonButton *RibbonGroup::addSmallAction(QAction *action)
{
    auto *button = new RibbonButton(action, RibbonButton::Kind::Small, this);
    addToColumn(button);
    return button;
}

void RibbonGroup::addSmallWidget(QWidget *widget)
{
    widget->setParent(this);
    // A widget is made at least one small row high so it lines up with the small buttons in the
    // same column.
    widget->setFixedHeight(qMax(widget->sizeHint().height(), smallRowHeight(QFontMetrics(font()))));
    addToColumn(widget);
}

void RibbonGroup::addToColumn(QWidget *widget)
{
    // A new column starts when none is open or the open one is full; e.g. five small actions in a
    // row give columns of three and two.
    if (!m_column || m_columnItems == SmallRowsPerColumn) {
        m_column = new QVBoxLayout;
        m_column->setSpacing(1);
        m_column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        m_columns->addLayout(m_column);
        m_columnItems = 0;
    }
    m_column->addWidget(widget, 0, Qt::AlignLeft);
    ++m_columnItems;
}

void RibbonGroup::addSeparator()
{
    auto *line = new QWidget(this);
    line->setFixedWidth(5);
    line->setObjectName(QStringLiteral("ribbonSeparator"));
    // A separator ends the open column the same way a large button does; its groove is drawn by
    // paintEvent, found by the object name.
    m_column = nullptr;
    m_columns->addWidget(line);
}

QSize RibbonGroup::sizeHint() const
{
    const QFontMetrics fm(font());
    QSize size = QWidget::sizeHint();
    // The title must fit too.
    size.setWidth(qMax(size.width(), fm.horizontalAdvance(m_title) + 2 * GroupMargin + 12));
    // The height ignores the content: every group is margin plus large row plus title, so groups
    // line up across tabs.
    size.setHeight(GroupMargin + largeButtonHeight(fm) + groupTitleHeight(fm));
    return size;
}

void RibbonGroup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const RibbonPalette colors(palette());
    const QFontMetrics fm(font());
    const int titleHeight = groupTitleHeight(fm);
    // The title band runs along the bottom and stops 2 pixels short of the right edge, where the
    // groove is drawn.
    const QRect titleRect(0, height() - titleHeight, width() - 2, titleHeight);
    p.fillRect(titleRect.adjusted(1, 0, 0, -1), colors.groupTitleBand());
    p.setPen(colors.groupTitleText());
    p.drawText(titleRect, Qt::AlignCenter, m_title);
    // The groove between this group and the next.
    p.setPen(colors.groupSeparatorDark());
    p.drawLine(width() - 2, 2, width() - 2, height() - 3);
    p.setPen(colors.groupSeparatorLight());
    p.drawLine(width() - 1, 2, width() - 1, height() - 3);
    // Separator widgets are found by their object name, and each gets the same two-tone groove
    // down its centre.
    for (QObject *child : children()) {
        auto *line = qobject_cast<QWidget *>(child);
        if (!line || line->objectName() != QLatin1String("ribbonSeparator"))
            continue;
        const int x = line->geometry().center().x();
        p.setPen(colors.groupSeparatorDark());
        p.drawLine(x, line->y() + 2, x, line->geometry().bottom() - 2);
        p.setPen(colors.groupSeparatorLight());
        p.drawLine(x + 1, line->y() + 2, x + 1, line->geometry().bottom() - 2);
    }
}

// ---------------------------------------------------------------------------------------------------------

RibbonTab::RibbonTab(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void RibbonTab::setCaption(const QString &caption)
{
    // No signal is sent when the caption is unchanged. Ribbon relays out the tab row on
    // captionChanged.
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged();
}

RibbonGroup *RibbonTab::addGroup(const QString &title)
{
    auto *group = new RibbonGroup(title, this);
    // Groups go in before the trailing stretch, so they keep the order they were added in and pack
    // to the left.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

// ---------------------------------------------------------------------------------------------------------

// The captions of the tabs, the active one joined to the panel of groups below it.
class RibbonTabRow : public QWidget
{
public:
    explicit RibbonTabRow(Ribbon *ribbon)
        : QWidget(ribbon)
        , m_ribbon(ribbon)
    {
        setMouseTracking(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    int indexAt(const QPoint &pos) const
    {
        // This is a linear search over tabRect. It returns -1 where there is no caption, including
        // the 2-pixel gaps between captions.
        for (int i = 0; i < m_ribbon->count(); ++i) {
            if (tabRect(i).contains(pos))
                return i;
        }
        return -1;
    }

    QRect tabRect(int index) const
    {
        const QFontMetrics fm(font());
        // Captions are laid out from x = 2 with 2-pixel gaps, each as wide as its text plus
        // TabPadding on both sides; e.g. with TabPadding 14, texts 30 and 40 wide give x 2..59 and
        // 62..129.
        int x = 2;
        for (int i = 0; i < m_ribbon->count(); ++i) {
            const int w = fm.horizontalAdvance(m_ribbon->tab(i)->caption()) + 2 * TabPadding;
            if (i == index)
                return QRect(x, 2, w, height() - 2);
            x += w + 2;
        }
        // An index out of range gives an invalid rect, which callers test with isValid.
        return {};
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        const int count = m_ribbon->count();
        const QRect last = count ? tabRect(count - 1) : QRect();
        // The width ends 2 pixels past the last caption, and with no tabs it is zero.
        return {last.isValid() ? last.right() + 2 : 0, fm.height() + 10};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const RibbonPalette colors(palette());
        // The current caption is drawn open only while the panel shows: not while the ribbon is
        // minimised and not popped up, and not while the backstage covers the panel.
        const bool panelShown = m_ribbon->m_panel->isVisibleTo(m_ribbon);
        for (int i = 0; i < m_ribbon->count(); ++i) {
            const QRect r = tabRect(i);
            const bool current = i == m_ribbon->currentIndex() && panelShown;
            const bool hot = i == m_hover;
            if (current || hot) {
                p.setRenderHint(QPainter::Antialiasing);
                // The current tab's shape reaches one pixel lower than a hot tab's, so it meets
                // the panel below.
                const QRectF f = QRectF(r).adjusted(0.5, 0.5, -0.5, current ? 1.0 : -0.5);
                QPainterPath shape;
                shape.moveTo(f.bottomLeft());
                shape.lineTo(f.left(), f.top() + 3);
                shape.quadTo(f.topLeft(), QPointF(f.left() + 3, f.top()));
                shape.lineTo(f.right() - 3, f.top());
                shape.quadTo(f.topRight(), QPointF(f.right(), f.top() + 3));
                shape.lineTo(f.bottomRight());
                if (current) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(colors.panelTop());
                    p.drawPath(shape);
                    p.setPen(QPen(colors.panelBorder(), 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(shape);
                } else {
                    p.setPen(QPen(colors.hotBorder(), 1));
                    p.setBrush(colors.hotFill(0.12));
                    p.drawPath(shape);
                }
                p.setRenderHint(QPainter::Antialiasing, false);
            }
            p.setPen(current ? colors.buttonText() : colors.tabText());
            p.drawText(r.adjusted(0, 1, 0, 0), Qt::AlignCenter, m_ribbon->tab(i)->caption());
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        const int index = indexAt(event->position().toPoint());
        if (index >= 0)
            m_ribbon->tabClicked(index);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // A left double click on a caption selects that tab and toggles minimising.
        const int index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0)
            m_ribbon->tabDoubleClicked(index);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int hover = indexAt(event->position().toPoint());
        // Mouse tracking reports moves even with no button held, and the row repaints only when
        // the caption under the pointer changes.
        if (hover != m_hover) {
            m_hover = hover;
            update();
        }
    }

    void leaveEvent(QEvent *) override
    {
        // The hot caption is cleared when the pointer leaves the row.
        m_hover = -1;
        update();
    }

private:
    Ribbon *m_ribbon;
    // This is the index of the caption under the pointer, or -1 when there is none.
    int m_hover = -1;
};

// ---------------------------------------------------------------------------------------------------------

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_quickBar(new QWidget(this))
    , m_quickLayout(new QHBoxLayout(m_quickBar))
    , m_quickMenuButton(new QToolButton(m_quickBar))
    , m_tabRowHost(new QWidget(this))
    , m_appButton(new ApplicationButton(m_tabRowHost))
    , m_tabRow(new RibbonTabRow(this))
    , m_panel(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("ribbon"));
    // A fixed vertical policy makes the ribbon's height follow the height of its rows rather than
    // the room it is given.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_quickBar->setObjectName(QStringLiteral("quickAccessBar"));
    // Each row keeps its height; a ribbon given more room than it asks for leaves it below the rows.
    m_quickBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tabRowHost->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_quickLayout->setContentsMargins(4, 2, 4, 2);
    m_quickLayout->setSpacing(1);
    m_quickMenuButton->setObjectName(QStringLiteral("quickAccessCustomize"));
    m_quickMenuButton->setAutoRaise(true);
    m_quickMenuButton->setFocusPolicy(Qt::NoFocus);
    m_quickMenuButton->setArrowType(Qt::DownArrow);
    m_quickMenuButton->setPopupMode(QToolButton::InstantPopup);
    // The customise menu is parented to the button, so it lives as long as the button.
    m_quickMenuButton->setMenu(createCustomizeMenu(m_quickMenuButton));
    m_quickMenuButton->setToolTip(TextRegistry::instance().text(LibraryText::RibbonCustomizeQuickAccessToolbar));
    m_quickLayout->addWidget(m_quickMenuButton);
    // Quick access items are inserted before the menu button, and the stretch after it keeps them
    // all packed to the left.
    m_quickLayout->addStretch(1);

    auto *tabRowLayout = new QHBoxLayout(m_tabRowHost);
    tabRowLayout->setContentsMargins(4, 0, 4, 0);
    tabRowLayout->setSpacing(4);
    m_appButton->setObjectName(QStringLiteral("applicationButton"));
    m_appButton->setFocusPolicy(Qt::NoFocus);
    m_appButton->setCheckable(true);
    m_appButton->setAttribute(Qt::WA_Hover);
    // A click toggles the checkable button first. toggleBackstage then shows or hides the
    // backstage, and the view's visibilityChanged sets the check to match.
    connect(m_appButton, &QToolButton::clicked, this, &Ribbon::toggleBackstage);
    tabRowLayout->addWidget(m_appButton, 0, Qt::AlignBottom);
    // The tab row is constructed with the ribbon as parent, then moved into the host row beside
    // the application button.
    m_tabRow->setParent(m_tabRowHost);
    tabRowLayout->addWidget(m_tabRow, 0, Qt::AlignBottom);
    tabRowLayout->addStretch(1);

    m_panel->setObjectName(QStringLiteral("ribbonPanel"));
    m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_panel->setContentsMargins(0, 0, 0, 1);
    // The panel's height depends on the font, and changeEvent computes it again when the font
    // changes.
    updatePanelHeight();

    // Called before the other rows are added, the bar lands at index 0 either way, since indexOf
    // gives -1 for a panel not yet in the layout.
    placeQuickBar();
    m_layout->addWidget(m_tabRowHost);
    m_layout->addWidget(m_panel);
    m_layout->addStretch(1);
}

Ribbon::~Ribbon() = default;

QString Ribbon::applicationButtonText() const
{
    return m_appButton->text();
}

void Ribbon::setApplicationButtonText(const QString &text)
{
    m_appButton->setText(text);
    // The button's width follows its text, so the layout must ask for its size again.
    m_appButton->updateGeometry();
}

void Ribbon::setBackstageView(BackstageView *view)
{
    // Every connection from the old view to this ribbon is dropped before the new view is taken;
    // the view is not deleted here.
    if (m_backstage)
        disconnect(m_backstage, nullptr, this, nullptr);
    m_backstage = view;
    if (view) {
        connect(view, &BackstageView::visibilityChanged, this, [this](bool visible) {
            // The application button's check and the panel's visibility follow the backstage,
            // whichever way it was opened or closed.
            m_appButton->setChecked(visible);
            updatePanelVisibility();
        });
    }
}

RibbonTab *Ribbon::addTab(const QString &caption)
{
    // Each tab is a page of the panel, so tab indices are stack indices.
    auto *tab = new RibbonTab(caption, m_panel);
    m_panel->addWidget(tab);
    connect(tab, &RibbonTab::captionChanged, this, [this] {
        // A changed caption changes the row's width and where the line under the tabs is broken.
        m_tabRow->updateGeometry();
        m_tabRow->update();
        update();
    });
    m_tabRow->updateGeometry();
    m_tabRow->update();
    return tab;
}

int Ribbon::count() const
{
    return m_panel->count();
}

RibbonTab *Ribbon::tab(int index) const
{
    // This gives nullptr for an index out of range.
    return qobject_cast<RibbonTab *>(m_panel->widget(index));
}

int Ribbon::currentIndex() const
{
    return m_panel->currentIndex();
}

void Ribbon::setCurrentIndex(int index)
{
    // Invalid or unchanged indices are ignored, so currentChanged fires only on a real change.
    if (index < 0 || index >= count() || index == currentIndex())
        return;
    m_panel->setCurrentIndex(index);
    m_tabRow->update();
    update();
    emit currentChanged(index);
}

QRect Ribbon::tabRect(int index) const
{
    const QRect r = m_tabRow->tabRect(index);
    // The rect is mapped from tab-row coordinates to the ribbon's, and an invalid rect stays
    // invalid.
    return r.isValid() ? QRect(m_tabRow->mapTo(this, r.topLeft()), r.size()) : QRect();
}

RibbonButton *Ribbon::addQuickAccessAction(QAction *action)
{
    auto *button = new RibbonButton(action, RibbonButton::Kind::Small, m_quickBar);
    // A quick access button also folds a popped-up panel. The triggered hookup in RibbonButton
    // reaches commandRan too, and the second call finds m_poppedUp already false.
    connect(button, &QToolButton::clicked, this, &Ribbon::commandRan);
    // Buttons go in before the customise button, so they keep the order they were added in.
    m_quickLayout->insertWidget(m_quickLayout->indexOf(m_quickMenuButton), button);
    return button;
}

void Ribbon::addQuickAccessWidget(QWidget *widget)
{
    widget->setParent(m_quickBar);
    m_quickLayout->insertWidget(m_quickLayout->indexOf(m_quickMenuButton), widget);
}

void Ribbon::setQuickAccessBelow(bool below)
{
    if (below == m_quickBelow)
        return;
    m_quickBelow = below;
    placeQuickBar();
    update();
}

void Ribbon::placeQuickBar()
{
    // The bar is removed and inserted again, so the same call moves it in either direction.
    m_layout->removeWidget(m_quickBar);
    // Above the tab row, or right under the groups (before the closing stretch).
    m_layout->insertWidget(m_quickBelow ? m_layout->indexOf(m_panel) + 1 : 0, m_quickBar);
}

void Ribbon::setMinimized(bool minimized)
{
    if (minimized == m_minimized)
        return;
    m_minimized = minimized;
    // Any pop-up is dropped when minimising changes, so the panel then either shows fully or
    // hides.
    m_poppedUp = false;
    updatePanelVisibility();
}

QMenu *Ribbon::createCustomizeMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const TextRegistry &texts = TextRegistry::instance();
    menu->setTitle(texts.text(LibraryText::RibbonCustomizeQuickAccessToolbar));
    QAction *place = menu->addAction(QString());
    connect(place, &QAction::triggered, this, [this] { setQuickAccessBelow(!m_quickBelow); });
    menu->addSeparator();
    QAction *minimize = menu->addAction(texts.text(LibraryText::RibbonMinimize));
    minimize->setCheckable(true);
    // The check's toggled signal passes the new state straight to setMinimized.
    connect(minimize, &QAction::toggled, this, &Ribbon::setMinimized);
    // The texts follow the ribbon's state each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, place, minimize] {
        place->setText(TextRegistry::instance().text(m_quickBelow ? LibraryText::RibbonShowQuickAccessToolbarAbove
                                                                  : LibraryText::RibbonShowQuickAccessToolbarBelow));
        // Signals are blocked so that bringing the check in line with the state does not call
        // setMinimized again.
        const QSignalBlocker block(minimize);
        minimize->setChecked(m_minimized);
    });
    return menu;
}

void Ribbon::tabClicked(int index)
{
    // A tab click closes the backstage first; hiding it also updates the panel through
    // visibilityChanged.
    if (m_backstage && m_backstage->isVisible())
        m_backstage->closeUp();
    if (m_minimized)
        m_poppedUp = !(m_poppedUp && index == currentIndex());
    setCurrentIndex(index);
    updatePanelVisibility();
}

void Ribbon::tabDoubleClicked(int index)
{
    // The first click of a double click has already run tabClicked. This selects the tab and flips
    // the minimised state, which also clears any pop-up.
    setCurrentIndex(index);
    setMinimized(!m_minimized);
}

void Ribbon::toggleBackstage()
{
    if (!m_backstage) {
        // Without a backstage there is nothing to open, so the check that the click toggled is
        // undone.
        m_appButton->setChecked(false);
        return;
    }
    if (m_backstage->isVisible())
        m_backstage->closeUp();
    else
        m_backstage->popup();
}

void Ribbon::commandRan()
{
    // Only a popped-up panel folds; a ribbon that is not minimised stays as it is.
    if (m_poppedUp) {
        m_poppedUp = false;
        updatePanelVisibility();
    }
}

void Ribbon::updatePanelVisibility()
{
    const bool backstageShown = m_backstage && m_backstage->isVisible();
    // The panel shows when no backstage covers it and the ribbon is either not minimised or popped
    // up.
    m_panel->setVisible(!backstageShown && (!m_minimized || m_poppedUp));
    m_tabRow->update();
    // The ribbon's fixed height changes with the panel, so the enclosing layout must ask for it
    // again.
    updateGeometry();
    update();
}

void Ribbon::updatePanelHeight()
{
    // Every tab shows a row of large buttons under which the group titles stand, also a tab without groups.
    const QFontMetrics fm(font());
    // The height is the tab's 2+2 layout margins, plus the group height from
    // RibbonGroup::sizeHint, plus the panel's 1-pixel bottom margin, so every tab gets the same
    // height, an empty tab included.
    m_panel->setMinimumHeight(4 + GroupMargin + largeButtonHeight(fm) + groupTitleHeight(fm) + 1);
}

void Ribbon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const RibbonPalette colors(palette());
    p.fillRect(rect(), colors.tabRowBackground());
    if (m_quickBar->isVisibleTo(this))
        p.fillRect(m_quickBar->geometry(), colors.quickBarBackground());
    // This is the bottom pixel row of the tab row host, where the line under the tabs runs.
    const int lineY = m_tabRowHost->geometry().bottom();
    if (m_panel->isVisibleTo(this)) {
        const QRect panel = m_panel->geometry();
        QLinearGradient gradient(0, panel.top(), 0, panel.bottom());
        gradient.setColorAt(0, colors.panelTop());
        gradient.setColorAt(1, colors.panelBottom());
        p.fillRect(panel, gradient);
        p.setPen(colors.panelBorder());
        p.drawLine(panel.left(), panel.bottom(), panel.right(), panel.bottom());
        // The line under the tabs, broken where the active tab opens into the panel.
        const QRect active = tabRect(currentIndex());
        if (active.isValid()) {
            p.drawLine(0, lineY, active.left(), lineY);
            p.drawLine(active.right(), lineY, width(), lineY);
        } else {
            p.drawLine(0, lineY, width(), lineY);
        }
    } else {
        // With the panel hidden no caption is drawn open, so the line runs unbroken.
        p.setPen(colors.panelBorder());
        p.drawLine(0, lineY, width(), lineY);
    }
}

void Ribbon::wheelEvent(QWheelEvent *event)
{
    // Over a ribbon the wheel neither changes the tab nor scrolls anything behind it.
    event->accept();
}

void Ribbon::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createCustomizeMenu(this);
    // A fresh menu is built each time and deleted when it closes, so menus do not pile up.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void Ribbon::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Sizes derived from font metrics are computed again after a font or style change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updatePanelHeight();
        m_tabRow->updateGeometry();
        updateGeometry();
    }
}
