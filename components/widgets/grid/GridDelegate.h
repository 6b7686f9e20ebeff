/*
 * Declares the delegate tied to one DataGrid: the QStyledItemDelegate overrides for painting,
 * editing and event handling, and static helpers that give, for a cell rectangle, where its spin
 * arrows, drop-down button and push buttons lie, so drawing and hit testing share one geometry.
 */
#pragma once

#include <QStyledItemDelegate>

class DataGrid;
class GridColumn;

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
    // `button` is zero-based out of `count`; a count of zero or less gives a null rect.
    static QRect buttonRect(const QRect &cell, int button, int count);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    GridColumn *columnOf(const QModelIndex &index) const;
    // Not owned: the grid is the delegate's parent.
    DataGrid *m_grid;
};
