#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>

// A picture view whose only mouse interaction is a selection rectangle: drag with the left button to
// select, press the right button to drop the selection. The zoom is fixed by the program (the fitting
// zoom by default, kept while the view is resized); the learner does not zoom.
class SelectionImageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit SelectionImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    bool isEmpty() const { return m_image.isNull(); }

    // The zoom at which the whole picture fits into the view (1.0 = one picture pixel per screen pixel).
    double idealZoom() const;
    double zoom() const { return m_zoom; }
    // Zooms to fit and keeps fitting when the view's size changes.
    void fitToView();
    bool isFitting() const { return m_fitting; }

    // The selection in picture pixels; empty when there is none.
    bool hasSelection() const { return !m_selection.isEmpty(); }
    QRect selection() const { return m_selection; }
    void setSelection(const QRect &rect);
    void clearSelection();
    // The selected area, or the whole picture when nothing is selected.
    QImage selectedImage() const;

    // Viewport pixel → picture pixel and back, at the current zoom and scroll position.
    QPointF viewportToImage(const QPointF &point) const;
    QPointF imageToViewport(const QPointF &point) const;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPointF origin() const;
    QRect rectFromDrag(const QPointF &from, const QPointF &to) const;
    QPointF clampToImage(const QPointF &point) const;
    void applyZoom(double zoom);
    void updateScrollBars();
    const QPixmap &scaledPixmap();

    QImage m_image;
    QPixmap m_scaled;
    double m_scaledZoom = 0.0;
    double m_zoom = 1.0;
    bool m_fitting = true;
    QRect m_selection;
    bool m_dragging = false;
    QPointF m_dragStart;
};
