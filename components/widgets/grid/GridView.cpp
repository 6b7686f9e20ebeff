/*
 * A table view that keeps the keyboard and clicks off columns that take no focus, and passes
 * current-cell and selection changes on to the owning DataGrid. It tracks the open cell editor
 * through setOpenEditor and closeEditor, so commitOpenEditor can flush it before the grid moves
 * on. Keys outside editing get grid meanings: Enter presses a button column's default button, Esc
 * cancels the row's unposted changes, and Alt+Down opens a pop-up column. Resizing refits the
 * columns, and an empty model paints a no-data text.
 */
#include "components/widgets/grid/GridView.h"

#include "components/db/TUniQuery.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "texts/LibraryTextIds.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

GridView::GridView(DataGrid *grid)
    : QTableView(grid)
    , m_grid(grid)
{
}

bool GridView::focusable(int column) const
{
    // A column the model does not know counts as unfocusable.
    const GridColumn *c = m_grid->model()->column(column);
    return c && c->isVisible() && c->isFocusable();
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // Left and right step over columns that take no focus, as far as there is one that does.
    const QModelIndex start = currentIndex();
    // The guard caps the walk at one step per column, so a row with no focusable column cannot
    // loop forever. With visual columns A, B (no focus), C: Right from A gets B from the base,
    // then moves on to C.
    for (int guard = 0; next.isValid() && !focusable(next.column()) && guard < model()->columnCount(); ++guard) {
        QModelIndex further = next;
        if (cursorAction == MoveLeft || cursorAction == MovePrevious || cursorAction == MoveHome) {
            const int v = horizontalHeader()->visualIndex(next.column());
            further = v > 0 ? next.sibling(next.row(), horizontalHeader()->logicalIndex(v - 1)) : QModelIndex();
        } else if (cursorAction == MoveRight || cursorAction == MoveNext || cursorAction == MoveEnd) {
            const int v = horizontalHeader()->visualIndex(next.column());
            further = v + 1 < model()->columnCount()
                          ? next.sibling(next.row(), horizontalHeader()->logicalIndex(v + 1))
                          : QModelIndex();
        } else {
            // Vertical moves try the new row's cell in the starting column.
            further = start.isValid() ? next.sibling(next.row(), start.column()) : QModelIndex();
        }
        if (!further.isValid())
            return start.isValid() && start.row() == next.row() ? start : next.sibling(next.row(), start.column());
        next = further;
    }
    return next;
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A click on a column that takes no focus focuses its row, the focused column stays.
    if (current.isValid() && !focusable(current.column())) {
        // Prefers the previous column when it takes focus, otherwise the first focusable one in
        // visual order.
        int column = previous.isValid() && focusable(previous.column()) ? previous.column() : -1;
        for (int v = 0; column < 0 && v < model()->columnCount(); ++v) {
            if (focusable(horizontalHeader()->logicalIndex(v)))
                column = horizontalHeader()->logicalIndex(v);
        }
        if (column >= 0) {
            // This re-enters currentChanged with a focusable index, which then notifies the base
            // and the grid; returning here keeps the unfocusable index from reaching them.
            selectionModel()->setCurrentIndex(current.sibling(current.row(), column), QItemSelectionModel::NoUpdate);
            return;
        }
    }
    // The base commits an open editor into the row it belongs to, before the query moves on.
    QTableView::currentChanged(current, previous);
    m_grid->onViewCurrentChanged(current, previous);
}

void GridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // While the grid is syncing or reordering, selection changes reach the view but raise no grid
    // signal.
    if (!m_grid->m_syncing && !m_grid->m_reordering)
        emit m_grid->selectionChanged();
}

bool GridView::commitOpenEditor()
{
    QWidget *editor = m_editor;
    if (!editor)
        return true;
    commitData(editor);
    // Committing can close or replace the editor; then there is nothing left to close here.
    if (m_editor != editor)
        return true;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    // False only when an editor is still registered and visible after the close.
    return m_editor.isNull() || !m_editor->isVisible();
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Cleared before the base runs, so commitOpenEditor sees the closure.
    if (editor == m_editor)
        m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const GridColumn *column = m_grid->model()->column(current.column());
    if (state() != EditingState && current.isValid() && column) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && column->kind() == GridColumn::Kind::Buttons && !column->buttons().isEmpty()) {
            // Enter on a button column presses its default button instead of starting an edit.
            m_grid->userButton(current, column->defaultButton());
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            // The second Esc: the editor is gone, and the row's unposted changes go too.
            TUniQuery *query = m_grid->DataSet();
            // Outside Edit or Insert, Esc goes on to the base view.
            if (query && (query->State() == DataSetState::Edit || query->State() == DataSetState::Insert)) {
                query->Cancel();
                return;
            }
        }
        if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)
            && column->kind() == GridColumn::Kind::Popup) {
            m_grid->showPopup(const_cast<GridColumn *>(column));
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    m_grid->fitColumns();
}

void GridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() == 0) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        // The text is centred in a band two default rows tall at the top of the viewport.
        const int height = verticalHeader()->defaultSectionSize();
        painter.drawText(QRect(0, 0, viewport()->width(), height * 2), Qt::AlignCenter,
                         TextRegistry::instance().text(LibraryText::GridNoDataInfoText));
    }
}
