#include "components/widgets/TcxDBTreeList.h"

#include "components/db/DBTreeModel.h"
#include "components/db/EDatabaseError.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniQuery.h"

#include <QHeaderView>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

#include <utility>

// The indicator column: a cell beside each row in the colours of a button, the focused node's with a bar.
class TcxDBTreeList::Indicator : public QWidget
{
public:
    explicit Indicator(TcxDBTreeList *tree)
        : QWidget(tree)
        , m_tree(tree)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &colours = palette();
        // Below the last row the column shows the tree's own background, as the rows beside it do.
        painter.fillRect(rect(), colours.color(QPalette::Base));
        const QColor face = colours.color(QPalette::Button);
        const QColor rule = colours.color(QPalette::Mid);
        const int top = m_tree->viewport()->y() - y();
        if (top > 0) {
            painter.fillRect(0, 0, width(), top, face);
            painter.fillRect(0, top - 1, width(), 1, rule);
        }
        // One cell per row in view, ruled off below and on the right.
        const int column = qMax(m_tree->FirstVisibleColumn(), 0);
        const int x = m_tree->columnViewportPosition(column) + 1;
        for (QModelIndex index = m_tree->indexAt(QPoint(x, 0)); index.isValid(); index = m_tree->indexBelow(index)) {
            const QRect row = m_tree->visualRect(index);
            if (row.top() >= m_tree->viewport()->height())
                break;
            const QRect cell(0, top + row.top(), width(), row.height());
            painter.fillRect(cell.adjusted(0, 0, -1, -1), face);
            painter.fillRect(cell.left(), cell.bottom(), cell.width(), 1, rule);
            painter.fillRect(cell.right(), cell.top(), 1, cell.height(), rule);
        }

        const QRect mark = m_tree->IndicatorMarkRect().translated(-pos());
        if (!mark.isEmpty())
            painter.fillRect(mark, colours.color(QPalette::ButtonText));
    }

private:
    TcxDBTreeList *m_tree;
};

TcxDBTreeList::TcxDBTreeList(QWidget *parent)
    : QTreeView(parent)
    , m_model(new DBTreeModel(this))
    , m_indicator(new Indicator(this))
{
    viewport()->installEventFilter(this);
    setModel(m_model);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A second click on the focused node, or F2, opens the editor (see edit()).
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    header()->setStretchLastSection(true);

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &TcxDBTreeList::onModelAboutToReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TcxDBTreeList::onModelReset);
    connect(m_model, &DBTreeModel::editValueChanged, this, [this] { emit EditValueChanged(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TcxDBTreeList::onSelectionChanged);
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!m_restoring)
            m_collapsed.insert(m_model->keyOfRow(m_model->rowOfIndex(index)));
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!m_restoring)
            m_collapsed.remove(m_model->keyOfRow(m_model->rowOfIndex(index)));
    });
}

TcxDBTreeList::~TcxDBTreeList() = default;

void TcxDBTreeList::setDataSource(TDataSource *source)
{
    if (TUniQuery *old = DataSet())
        disconnect(old, nullptr, this, nullptr);
    m_dataSource = source;
    TUniQuery *query = source ? source->DataSet() : nullptr;
    m_model->setDataSet(query);
    if (query)
        connect(query, &TUniQuery::currentRowChanged, this, &TcxDBTreeList::onDataSetCurrentRowChanged);
    syncCurrent(false);
}

TUniQuery *TcxDBTreeList::DataSet() const
{
    return m_model->dataSet();
}

QString TcxDBTreeList::KeyField() const
{
    return m_model->keyFieldName();
}

void TcxDBTreeList::setKeyField(const QString &name)
{
    m_model->setKeyFieldName(name);
}

QString TcxDBTreeList::ParentField() const
{
    return m_model->parentFieldName();
}

void TcxDBTreeList::setParentField(const QString &name)
{
    m_model->setParentFieldName(name);
}

QVariant TcxDBTreeList::RootValue() const
{
    return m_model->rootValue();
}

void TcxDBTreeList::setRootValue(const QVariant &value)
{
    m_model->setRootValue(value);
}

void TcxDBTreeList::setVisibleFields(const QStringList &names)
{
    m_visibleFields = names;
    applyColumns();
}

void TcxDBTreeList::applyColumns()
{
    const TUniQuery *query = DataSet();
    const QStringList fields = query ? query->FieldNames() : QStringList();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const bool shown = m_visibleFields.isEmpty() || m_visibleFields.contains(fields.value(c), Qt::CaseInsensitive);
        setColumnHidden(c, !shown);
    }
    // The branches and indentation go with the first shown column, not with a hidden key column.
    setTreePosition(qMax(FirstVisibleColumn(), 0));
}

int TcxDBTreeList::FirstVisibleColumn() const
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

bool TcxDBTreeList::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TcxDBTreeList::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TcxDBTreeList::setNodesDraggable(bool on)
{
    m_model->setDragEnabled(on);
    setDragEnabled(on);
    setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

bool TcxDBTreeList::HasFocusedNode() const
{
    return FocusedRow() >= 0;
}

int TcxDBTreeList::FocusedRow() const
{
    const TUniQuery *query = DataSet();
    if (!query || !query->Active())
        return -1;
    const int row = query->RecNo() - 1;
    return m_model->indexOfRow(row).isValid() ? row : -1;
}

QList<int> TcxDBTreeList::SelectedRows() const
{
    QList<int> rows;
    for (const QString &key : m_selectionOrder) {
        const int row = m_model->rowOfKey(key);
        if (row >= 0)
            rows.append(row);
    }
    return rows;
}

QList<int> TcxDBTreeList::DescendantRows(int row) const
{
    return m_model->descendantRows(row);
}

QRect TcxDBTreeList::IndicatorMarkRect() const
{
    const QModelIndex focused = m_model->indexOfRow(FocusedRow(), qMax(FirstVisibleColumn(), 0));
    if (!focused.isValid())
        return QRect();
    const QRect row = visualRect(focused);
    if (row.isEmpty() || row.bottom() < 0 || row.top() >= viewport()->height())
        return QRect();
    // An upright bar in the middle of the cell: a triangle there, beside the node's text, would read as the
    // arrow of a node that can be opened.
    const int height = qMax(row.height() - 6, 3);
    const QPoint cellCentre(m_indicator->x() + (IndicatorWidth - 1) / 2, viewport()->y() + row.center().y());
    return QRect(cellCentre.x() - 1, cellCentre.y() - height / 2, 3, height);
}

void TcxDBTreeList::updateGeometries()
{
    QTreeView::updateGeometries();
    // The base class gives the viewport the whole width again; the indicator column takes its share back and
    // the header, when shown, starts beside it.
    const QMargins margins = viewportMargins();
    if (margins.left() != IndicatorWidth)
        setViewportMargins(IndicatorWidth, margins.top(), margins.right(), margins.bottom());
    const QRect area = viewport()->geometry();
    if (!header()->isHidden())
        header()->setGeometry(area.left(), area.top() - margins.top(), area.width(), margins.top());
    m_indicator->setGeometry(area.left() - IndicatorWidth, area.top() - margins.top(), IndicatorWidth,
                             area.height() + margins.top());
    m_indicator->update();
}

bool TcxDBTreeList::eventFilter(QObject *watched, QEvent *event)
{
    // Whatever repaints the rows (scrolling, expanding, a new focused node) repaints their cells too.
    if (watched == viewport() && event->type() == QEvent::Paint)
        m_indicator->update();
    return QTreeView::eventFilter(watched, event);
}

void TcxDBTreeList::FullExpand()
{
    // After a load every node is expanded already (restoreExpansion), and QTreeView::expandAll() would lay
    // the whole tree out once more, which costs as much as the load itself in a deep catalogue. Only the
    // nodes still collapsed are expanded, all under one pending layout.
    m_collapsed.clear();
    m_restoring = true;
    bool scheduled = false;
    const int rows = DataSet() && DataSet()->Active() ? DataSet()->RecordCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (!m_model->rowHasChildren(row))
            continue;
        const QModelIndex index = m_model->indexOfRow(row, 0);
        if (isExpanded(index))
            continue;
        if (!scheduled) {
            scheduleDelayedItemsLayout();
            scheduled = true;
        }
        expand(index);
    }
    m_restoring = false;
}

void TcxDBTreeList::ShowEditor()
{
    const QModelIndex index = m_model->indexOfRow(FocusedRow(), FirstVisibleColumn());
    if (!index.isValid())
        return;
    setFocus();
    scrollTo(index);
    edit(index);
}

void TcxDBTreeList::PostEditor()
{
    if (!IsEditing())
        return;
    if (QWidget *editor = indexWidget(m_model->indexOfRow(FocusedRow(), FirstVisibleColumn()))) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TcxDBTreeList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    TUniQuery *query = DataSet();
    const int row = m_model->rowOfIndex(current);
    if (m_syncing || !query || row < 0 || row == query->RecNo() - 1)
        return;
    try {
        query->setRecNo(row + 1);
    } catch (const std::exception &e) {
        // Leaving a row posts its edit; when that fails the row stays focused, and the tree goes back to it
        // once this change of its own has finished.
        showErrorBox(e);
        QTimer::singleShot(0, this, [this] { syncCurrent(false); });
    }
}

void TcxDBTreeList::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // QTreeView asks the style for one branch indicator per level of the row, seen or not: a row 5,000
    // levels down makes 5,000 style calls for the few levels that fit in the viewport. Rows whose branch
    // area fits are drawn by QTreeView itself; for the others only the levels inside the viewport are drawn,
    // with the same options QTreeView gives them.
    const int indent = indentation();
    const bool reverse = isRightToLeft();
    const QRect area = viewport()->rect();
    if (indent <= 0 || alternatingRowColors()
        || (rect.left() + indent > area.left() && rect.right() - indent < area.right())) {
        QTreeView::drawBranches(painter, rect, index);
        return;
    }

    const QModelIndex item = index.siblingAtColumn(0);
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    QStyle::State extraFlags = QStyle::State_None;
    if (isEnabled())
        extraFlags |= QStyle::State_Enabled;
    if (hasFocus())
        extraFlags |= QStyle::State_Active;
    if (selectionModel()->isSelected(item))
        extraFlags |= QStyle::State_Selected;

    const int levels = rect.width() / indent;
    // Slot 0 is the row's own indicator, next to its text; each further slot is one level out.
    const auto slotRect = [&](int slot) {
        return QRect(reverse ? rect.left() + slot * indent : rect.right() + 1 - (slot + 1) * indent, rect.top(),
                     indent, rect.height());
    };
    bool hoverRow = false;
    bool hoverBranch = false;
    if (m_hovering) {
        const QModelIndex hovered = indexAt(m_hoverPos);
        if (hovered.isValid() && hovered.row() == item.row() && hovered.parent() == item.parent()) {
            hoverRow = selectionBehavior() == QAbstractItemView::SelectRows && opt.showDecorationSelected;
            hoverBranch = slotRect(0).contains(m_hoverPos);
        }
    }

    const QPoint oldOrigin = painter->brushOrigin();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        painter->setBrushOrigin(QPoint(0, verticalOffset()));
    QModelIndex current = item;
    for (int slot = 0; slot < levels && current.isValid(); ++slot) {
        opt.rect = slotRect(slot);
        if (reverse ? opt.rect.left() > area.right() : opt.rect.right() < area.left())
            break; // this level and every one further out lie outside the viewport
        const QModelIndex parent = current.parent();
        if (opt.rect.intersects(area)) {
            opt.state = extraFlags;
            if (model()->rowCount(parent) - 1 > current.row())
                opt.state |= QStyle::State_Sibling;
            if (slot == 0) {
                opt.state |= QStyle::State_Item;
                if (model()->hasChildren(item))
                    opt.state |= QStyle::State_Children;
                if (isExpanded(item))
                    opt.state |= QStyle::State_Open;
            }
            opt.state.setFlag(QStyle::State_MouseOver, hoverRow || hoverBranch);
            style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
        }
        current = parent;
    }
    painter->setBrushOrigin(oldOrigin);
}

bool TcxDBTreeList::viewportEvent(QEvent *event)
{
    // Where the mouse is, for the branches drawn above.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hoverPos = static_cast<QHoverEvent *>(event)->position().toPoint();
        m_hovering = true;
        break;
    case QEvent::HoverLeave:
        m_hovering = false;
        break;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

void TcxDBTreeList::mousePressEvent(QMouseEvent *event)
{
    // A press on a node's expand arrow, left of its text, opens or shuts it and selects nothing.
    const QPoint pos = event->position().toPoint();
    const QModelIndex pressed = indexAt(pos);
    const int row = pressed.isValid() && pos.x() >= visualRect(pressed).left() ? m_model->rowOfIndex(pressed) : -1;
    const bool plain = event->button() == Qt::LeftButton
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    m_plainPressRow = plain ? row : -1;
    const QList<int> selected = SelectedRows();
    m_pressMayRename = plain && row >= 0 && row == FocusedRow() && selected == QList<int>{row};
    QTreeView::mousePressEvent(event);
}

void TcxDBTreeList::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = std::exchange(m_plainPressRow, -1);
    QTreeView::mouseReleaseEvent(event);
    m_pressMayRename = false;
    // Qt keeps a selection that the press landed in, for dragging it; a click that did not drag picks the
    // node alone.
    const int row = m_model->rowOfIndex(indexAt(event->position().toPoint()));
    if (pressed < 0 || row != pressed || event->button() != Qt::LeftButton || SelectedRows() == QList<int>{row})
        return;
    const QModelIndex index = m_model->indexOfRow(row, qMax(FirstVisibleColumn(), 0));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TcxDBTreeList::startDrag(Qt::DropActions supportedActions)
{
    m_plainPressRow = -1;
    m_pressMayRename = false;
    QTreeView::startDrag(supportedActions);
}

bool TcxDBTreeList::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Qt opens the editor on a click on any selected node; only the focused node alone is renamed so.
    if (trigger == SelectedClicked && !m_pressMayRename)
        return false;
    return QTreeView::edit(index, trigger, event);
}

void TcxDBTreeList::onDataSetCurrentRowChanged()
{
    syncCurrent(false);
    emit FocusedNodeChanged();
}

void TcxDBTreeList::syncCurrent(bool keepSelection)
{
    if (!selectionModel())
        return;
    const TUniQuery *query = DataSet();
    const int row = query && query->Active() ? query->RecNo() - 1 : -1;
    const QModelIndex target = m_model->indexOfRow(row, qMax(FirstVisibleColumn(), 0));
    const QModelIndex current = currentIndex();
    m_syncing = true;
    if (!target.isValid()) {
        if (current.isValid())
            selectionModel()->clearCurrentIndex();
    } else if (!current.isValid() || m_model->rowOfIndex(current) != row) {
        const QItemSelectionModel::SelectionFlags command =
            keepSelection ? QItemSelectionModel::NoUpdate
                          : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(target, command);
        scrollTo(target);
    }
    m_syncing = false;
}

void TcxDBTreeList::onModelAboutToReset()
{
    m_currentKeyBeforeReset = m_model->keyOfRow(m_model->rowOfIndex(currentIndex()));
}

void TcxDBTreeList::onModelReset()
{
    applyColumns();
    m_restoring = true;
    restoreExpansion();

    // The nodes that were selected and still exist stay selected, in their order.
    QStringList kept;
    QItemSelection selection;
    for (const QString &key : std::as_const(m_selectionOrder)) {
        const int row = m_model->rowOfKey(key);
        if (row < 0)
            continue;
        kept.append(key);
        const QModelIndex index = m_model->indexOfRow(row, 0);
        selection.select(index, index);
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const bool selectionChanged = kept != m_selectionOrder;
    m_selectionOrder = kept;
    m_selectedSet = QSet<QString>(kept.begin(), kept.end());
    m_restoring = false;

    const TUniQuery *query = DataSet();
    const int row = query && query->Active() ? query->RecNo() - 1 : -1;
    const QString currentKey = m_model->keyOfRow(row);
    syncCurrent(!currentKey.isEmpty() && currentKey == m_currentKeyBeforeReset);
    if (selectionChanged)
        emit SelectionChanged();
}

void TcxDBTreeList::restoreExpansion()
{
    // While a layout is pending, expanding only marks the node; the one layout that follows does the work.
    // Expanding all at once here would lay a large catalogue out twice on every load.
    scheduleDelayedItemsLayout();
    QSet<QString> still;
    const int rows = DataSet() && DataSet()->Active() ? DataSet()->RecordCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (!m_model->rowHasChildren(row))
            continue;
        const QString key = m_model->keyOfRow(row);
        if (m_collapsed.contains(key))
            still.insert(key);
        else
            expand(m_model->indexOfRow(row, 0));
    }
    m_collapsed = still;
}

void TcxDBTreeList::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (m_restoring)
        return;
    // Whole ranges at a time: selecting every node of a large catalogue stays linear.
    QSet<QString> removed;
    for (const QItemSelectionRange &range : deselected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const QModelIndex index = m_model->index(r, 0, range.parent());
            if (selectionModel()->isSelected(index))
                continue;
            const QString key = m_model->keyOfRow(m_model->rowOfIndex(index));
            if (m_selectedSet.remove(key))
                removed.insert(key);
        }
    }
    if (!removed.isEmpty())
        m_selectionOrder.removeIf([&removed](const QString &key) { return removed.contains(key); });
    bool added = false;
    for (const QItemSelectionRange &range : selected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const QString key = m_model->keyOfRow(m_model->rowOfIndex(m_model->index(r, 0, range.parent())));
            if (m_selectedSet.contains(key))
                continue;
            m_selectedSet.insert(key);
            m_selectionOrder.append(key);
            added = true;
        }
    }
    if (added || !removed.isEmpty())
        emit SelectionChanged();
}
