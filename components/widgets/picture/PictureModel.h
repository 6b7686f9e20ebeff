#pragma once

#include "components/widgets/picture/PictureLayer.h"
#include "components/widgets/picture/VectorObject.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QUndoStack;

// Everything an undo step has to bring back: layers, objects and the selection. Bitmaps are shared, so a
// state costs little until one side changes its pixels.
struct PictureState
{
    QList<PictureLayer> layers;
    int currentLayer = -1;
    QList<int> objectHandles;
    QList<VectorObject> objects;
    QPainterPath selection;
};

// Whether two states show the same picture: the same layers (positions, sizes, pixels) and objects.
bool samePictureContent(const PictureState &a, const PictureState &b);

// The picture of one picture tab: layers at positions, vector objects over them and a selection, in
// picture (bitmap) coordinates. The view shows it; the tools change it only through these functions, so
// that every change of content is counted and a picture that nobody changed since it was read from or
// written to the database is known as such and keeps its stored bytes.
//
// A picture whose stored bytes cannot be decoded holds no layer but keeps the bytes, so that it is written
// back exactly as it was.
class PictureModel : public QObject
{
    Q_OBJECT

public:
    explicit PictureModel(QObject *parent = nullptr);
    ~PictureModel() override;

    // No layer and no stored bytes: a picture tab nothing has been put into yet.
    bool isEmpty() const { return m_layers.isEmpty() && !m_undecodable; }
    // Stored bytes that could not be decoded; the picture shows a placeholder until something replaces it.
    bool isUndecodable() const { return m_undecodable; }

    // Colour of the area around the picture on screen. What no layer covers turns white when the layers
    // are merged, whatever this colour: a black band would spoil a black-and-white page.
    QColor background() const { return m_background; }
    void setBackground(const QColor &color);

    // Layers, bottom first. The functions that take a layer index raise std::out_of_range for an index
    // that names no layer.
    int layerCount() const { return int(m_layers.size()); }
    const PictureLayer &layer(int index) const;
    const QList<PictureLayer> &layers() const { return m_layers; }
    // The layer the tools work on; -1 without layers.
    int currentLayer() const { return m_currentLayer; }
    void setCurrentLayer(int index);
    // The picture becomes this one bitmap as its only layer; objects and the selection go.
    void setImage(const QImage &image);
    // Adds a layer on top and makes it the current one; its index.
    int addLayer(const QImage &image, const QPoint &pos = QPoint());
    void setLayerImage(int index, const QImage &image);
    // Lets `paint` change the layer's bitmap in place and return the part it changed, in the layer's own
    // pixels; only that part is repainted. The bitmap is detached first, so no copy held elsewhere (an
    // undo step) sees the change.
    void paintLayer(int index, const std::function<QRect(QImage &)> &paint);
    void setLayerPos(int index, const QPoint &pos);
    void setLayerSize(int index, const QSize &size);
    // Gives the layer's bitmap a new size, anchored at its top-left corner: what it held stays, cut where
    // the new size is smaller, and new area takes `fill`.
    void resizeLayerCanvas(int index, const QSize &size, const QColor &fill);
    // The area the layers cover together.
    QRect layersRect() const;

    // Vector objects, bottom first, each known by a handle that stays valid until the object goes.
    int objectCount() const { return int(m_objects.size()); }
    QList<int> objectHandles() const { return m_objectHandles; }
    bool hasObject(int handle) const { return m_objectHandles.contains(handle); }
    // The object of `handle`; raises std::out_of_range for a handle that is gone.
    const VectorObject &object(int handle) const;
    int addObject(const VectorObject &object);
    void replaceObject(int handle, const VectorObject &object);
    void removeObject(int handle);
    void removeAllObjects();

    QList<int> selectedObjects() const { return m_selectedObjects; }
    void selectObject(int handle);
    void unselectAllObjects();

    // The selected area, in picture coordinates; empty when nothing is selected.
    bool hasSelection() const { return !m_selection.isEmpty(); }
    QPainterPath selection() const { return m_selection; }
    void setSelection(const QPainterPath &area);
    void setSelection(const QRect &area);
    void deselect();

    // The layers merged into one and the objects drawn in, as on screen, without changing the picture.
    // `withObjects` off leaves the objects out. A null image for an empty or undecodable picture.
    QImage flattened(bool withObjects = true) const;
    // Flattens the picture itself: objects unselected and drawn in (antialiased), the selection dropped,
    // all layers merged over white into one layer at (0, 0), the objects removed. A picture that
    // is already one plain layer is left as it is, and so counts as unchanged.
    void mergeAll();
    // Merges the layers into one over white at (0, 0) and keeps the objects as movable objects, moved along
    // with the pixels they lie on.
    void mergeLayers();

    PictureState state() const;
    void restoreState(const PictureState &state);

    // Undo steps of this picture (the tools push them), 20 at most.
    QUndoStack *undoStack() const { return m_undoStack; }
    static constexpr int UndoLimit = 20;

    // The scale of the screen the picture was captured on: how many of its pixels stood for one pixel of
    // the windows there. 1 for any other picture. A stored picture brings the scale it was saved with.
    qreal displayScale() const { return m_displayScale; }
    void setDisplayScale(qreal scale) { m_displayScale = scale; }

    // Counts changes of content (layers and objects, not the selection).
    quint64 revision() const { return m_revision; }
    // A picture read from the database: `image` decoded from `bytes`.
    void setStoredPicture(const QImage &image, const QByteArray &bytes);
    // A picture read from the database whose bytes cannot be decoded.
    void setUndecodablePicture(const QByteArray &bytes);
    // Whether the picture still stands for the bytes read from or written to the database: nothing has
    // changed since, or the picture is one whose bytes cannot be decoded, which has nothing else to write.
    // Those bytes may be empty (a stored picture without data).
    bool hasStoredBytes() const;
    // The bytes that stand for the picture in the database while hasStoredBytes(); empty otherwise.
    QByteArray storedBytes() const;
    // `bytes` were written to the database for the picture as it was at `revision`; ignored when it has
    // changed since.
    void markStored(const QByteArray &bytes, quint64 revision);
    // `png` encodes the flattened picture as it was at `revision`, made ahead of a save (several pictures
    // are encoded at once); ignored when the picture has changed since.
    void setEncodedPng(const QByteArray &png, quint64 revision);
    // That encoding while the picture has not changed since; empty otherwise.
    QByteArray encodedPng() const { return m_encodedRevision == m_revision ? m_encodedPng : QByteArray(); }

signals:
    // Something that shows has changed: content, selection or object selection.
    void changed();
    // Only the pixels of `area` (picture coordinates) have changed, and nothing else.
    void areaChanged(const QRect &area);

private:
    void contentChanged();
    void appearanceChanged();
    // One layer at (0, 0), at its own size, without transparency: merging it changes nothing.
    bool isPlainLayer() const;
    // Raises std::out_of_range for an index that names no layer.
    void checkLayer(int index) const;
    int objectIndex(int handle) const;

    QList<PictureLayer> m_layers;
    int m_currentLayer = -1;
    QList<int> m_objectHandles;
    QList<VectorObject> m_objects;
    int m_nextHandle = 0;
    QList<int> m_selectedObjects;
    QPainterPath m_selection;
    QColor m_background = Qt::black;
    qreal m_displayScale = 1.0;

    bool m_undecodable = false;
    QByteArray m_storedBytes;
    quint64 m_storedRevision = 0;
    bool m_hasStored = false;
    quint64 m_revision = 0;
    QByteArray m_encodedPng;
    quint64 m_encodedRevision = ~quint64(0);

    QUndoStack *m_undoStack;
};
