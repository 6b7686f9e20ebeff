#pragma once

#include <QPointer>
#include <QTableView>

class DataGrid;

// The rows: a table view that keeps its keyboard off columns without focusing and says when the grid has
// nothing to show.
class GridView : public QTableView
{
    Q_OBJECT

public:
    explicit GridView(DataGrid *grid);

    // Writes the open cell editor's value into the model and closes it; true when no editor is left open.
    bool commitOpenEditor();
    void setOpenEditor(QWidget *editor) { m_editor = editor; }
    bool editing() const { return state() == EditingState; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool focusable(int column) const;
    DataGrid *m_grid;
    // The cell editor while it is open; a closed one waits for deletion and is no longer the view's.
    QPointer<QWidget> m_editor;
};
