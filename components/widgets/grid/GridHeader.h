#pragma once

#include <QHeaderView>
#include <QPointer>
#include <QString>

class DataGrid;
class GridColumn;
class QLineEdit;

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
