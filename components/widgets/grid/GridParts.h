#pragma once

// The parts a DataGrid is built from. Only the grid itself uses them.

#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

class DataGrid;
class GridColumn;
class GridModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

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

// The column headers with a filter button on each filterable one, and the filter row below them.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(DataGrid *grid);

    bool filterRowVisible() const { return m_filterRow; }
    void setFilterRowVisible(bool on);
    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    int captionHeight() const;

    void editFilterCell(int logical);
    // Applies an open filter cell editor; true when one was open.
    bool applyFilterEditor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect filterButtonRect(int logical) const;
    QRect filterCellRect(int logical) const;
    GridColumn *columnAt(int logical) const;
    void showValueList(int logical);
    void closeFilterEditor(bool apply);
    void placeFilterEditor();

    DataGrid *m_grid;
    bool m_filterRow = false;
    QString m_hint;
    QPointer<QLineEdit> m_editor;
    int m_editorColumn = -1;
    bool m_swallowRelease = false;
};

// The row indicator: the focused row gets an arrow, or an editing mark while its changes are not posted.
class GridIndicator : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridIndicator(DataGrid *grid);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    DataGrid *m_grid;
};

// Draws every kind of cell and makes the in-place editors.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GridDelegate(DataGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Parts of a cell, in view coordinates.
    static QRect spinUpRect(const QRect &cell);
    static QRect spinDownRect(const QRect &cell);
    static QRect popupButtonRect(const QRect &cell);
    static QRect buttonRect(const QRect &cell, int button, int count);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    GridColumn *columnOf(const QModelIndex &index) const;
    DataGrid *m_grid;
};

// The footer under the rows.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(DataGrid *grid);

    QString text(const GridColumn *column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
};

// Under the footer while a filter is set: a button that drops it, a box that switches it off and on, and
// the filter in words.
class GridFilterBox : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterBox(DataGrid *grid);

    void refresh();
    QString text() const;

private:
    DataGrid *m_grid;
    QToolButton *m_clear;
    QCheckBox *m_enabled;
    QLabel *m_text;
};

// The window a pop-up column opens: it borrows the column's widget and gives it back when it closes.
class GridPopup : public QWidget
{
    Q_OBJECT

public:
    explicit GridPopup(QWidget *parent);
    ~GridPopup() override;

    void open(QWidget *content, const QRect &below, const QSize &size, bool sizeable);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void giveBack();

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_owner;
    int m_ownerIndex = -1;
    QWidget *m_grip;
};

// The number format of a footer: the first run of 0 and # in `format` takes the number.
QString formatFooterCount(const QString &format, int count);
