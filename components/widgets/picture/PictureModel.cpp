/*
 * Holds one picture's layers, vector objects and selection, and counts content changes in a
 * revision number. Stored database bytes and a pre-encoded PNG are reused only while that number
 * still matches. Every change to layers or objects goes through contentChanged, which raises the
 * revision and emits changed. Selection and background changes go through appearanceChanged, which
 * only emits. Objects live in two parallel lists, handles and objects, kept at the same index.
 * Merging paints the layers over white into one layer at (0, 0).
 */
#include "components/widgets/picture/PictureModel.h"

#include "platform/PictureCodec.h"

#include <QPainter>
#include <QUndoStack>

#include <stdexcept>

PictureModel::PictureModel(QObject *parent)
    : QObject(parent)
    , m_undoStack(new QUndoStack(this))
{
    // QUndoStack drops the oldest steps once this count is passed.
    m_undoStack->setUndoLimit(UndoLimit);
}

PictureModel::~PictureModel() = default;

void PictureModel::contentChanged()
{
    // Raising the revision makes stored bytes and an encoded PNG tagged with an older revision
    // stop applying.
    ++m_revision;
    emit changed();
}

void PictureModel::appearanceChanged()
{
    emit changed();
}

void PictureModel::setBackground(const QColor &color)
{
    if (m_background == color)
        return;
    m_background = color;
    appearanceChanged();
}

const PictureLayer &PictureModel::layer(int index) const
{
    checkLayer(index);
    return m_layers.at(index);
}

void PictureModel::setCurrentLayer(int index)
{
    // -1 is accepted and means no current layer; with 3 layers, -1 to 2 pass and 3 throws.
    if (index < -1 || index >= layerCount())
        throw std::out_of_range("layer index out of range");
    m_currentLayer = index;
}

void PictureModel::setImage(const QImage &image)
{
    // m_nextHandle is not reset, so a handle used before this picture was set is never issued
    // again.
    m_layers = {PictureLayer{image, QPoint(), QSize()}};
    m_currentLayer = 0;
    m_objectHandles.clear();
    m_objects.clear();
    m_selectedObjects.clear();
    m_selection = QPainterPath();
    m_undecodable = false;
    contentChanged();
}

int PictureModel::addLayer(const QImage &image, const QPoint &pos)
{
    m_layers.append(PictureLayer{image, pos, QSize()});
    m_currentLayer = layerCount() - 1;
    m_undecodable = false;
    contentChanged();
    return m_currentLayer;
}

void PictureModel::setLayerImage(int index, const QImage &image)
{
    checkLayer(index);
    m_layers[index].image = image;
    contentChanged();
}

void PictureModel::paintLayer(int index, const std::function<QRect(QImage &)> &paint)
{
    checkLayer(index);
    PictureLayer &layer = m_layers[index];
    // The rectangle is in the layer's own pixels, before its position or stretch is applied.
    const QRect changedPixels = paint(layer.image);
    if (changedPixels.isEmpty())
        return;
    // The revision is raised here rather than through contentChanged, so that the narrower
    // areaChanged can be emitted instead of changed.
    ++m_revision;
    // Only a layer shown at its own size maps its pixels one to one onto the picture. For a layer
    // at (100, 50), a change at (0, 0, 10, 10) becomes areaChanged(100, 50, 10, 10); a stretched
    // layer repaints whole.
    if (layer.size.isEmpty() || layer.size == layer.image.size())
        emit areaChanged(changedPixels.translated(layer.pos));
    else
        emit changed();
}

void PictureModel::setLayerPos(int index, const QPoint &pos)
{
    checkLayer(index);
    if (m_layers.at(index).pos == pos)
        return;
    m_layers[index].pos = pos;
    contentChanged();
}

void PictureModel::setLayerSize(int index, const QSize &size)
{
    checkLayer(index);
    PictureLayer &layer = m_layers[index];
    // The bitmap's own size is stored as an empty size, so "natural size" has one form and the
    // equality check works: a 200×100 image given 200×100 keeps QSize().
    const QSize shown = size == layer.image.size() ? QSize() : size;
    if (layer.size == shown)
        return;
    layer.size = shown;
    contentChanged();
}

void PictureModel::resizeLayerCanvas(int index, const QSize &size, const QColor &fill)
{
    checkLayer(index);
    PictureLayer &layer = m_layers[index];
    // A null image has no format to keep, so RGB32 is used; the second check catches an image
    // whose format is invalid.
    const QImage::Format format = layer.image.isNull() ? QImage::Format_RGB32 : layer.image.format();
    QImage resized(size, format == QImage::Format_Invalid ? QImage::Format_RGB32 : format);
    resized.fill(fill);
    if (!layer.image.isNull()) {
        QPainter painter(&resized);
        // Source mode copies the old pixels, alpha included, instead of blending them over the
        // fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, layer.image);
    }
    layer.image = resized;
    layer.size = QSize();
    contentChanged();
}

QRect PictureModel::layersRect() const
{
    // A null QRect united with another gives the other, so no layers yields a null rect.
    QRect area;
    for (const PictureLayer &layer : m_layers)
        area = area.united(layer.rect());
    return area;
}

int PictureModel::objectIndex(int handle) const
{
    // The index into both parallel lists, or -1 for a handle that is gone.
    return int(m_objectHandles.indexOf(handle));
}

const VectorObject &PictureModel::object(int handle) const
{
    const int index = objectIndex(handle);
    if (index < 0)
        throw std::out_of_range("no such vector object");
    return m_objects.at(index);
}

int PictureModel::addObject(const VectorObject &object)
{
    // Handles only grow; restoreState moves the counter past every restored handle.
    const int handle = m_nextHandle++;
    m_objectHandles.append(handle);
    m_objects.append(object);
    contentChanged();
    return handle;
}

void PictureModel::replaceObject(int handle, const VectorObject &object)
{
    const int index = objectIndex(handle);
    if (index < 0)
        throw std::out_of_range("no such vector object");
    // An identical object changes nothing, so the revision and stored bytes stay.
    if (m_objects.at(index) == object)
        return;
    m_objects[index] = object;
    contentChanged();
}

void PictureModel::removeObject(int handle)
{
    const int index = objectIndex(handle);
    // An unknown handle is ignored here, while object() throws for it.
    if (index < 0)
        return;
    m_objectHandles.removeAt(index);
    m_objects.removeAt(index);
    // Keeps the selected handles free of removed objects.
    m_selectedObjects.removeAll(handle);
    contentChanged();
}

void PictureModel::removeAllObjects()
{
    if (m_objects.isEmpty())
        return;
    m_objectHandles.clear();
    m_objects.clear();
    m_selectedObjects.clear();
    contentChanged();
}

void PictureModel::selectObject(int handle)
{
    // Selecting changes appearance only and never the revision.
    if (!hasObject(handle) || m_selectedObjects.contains(handle))
        return;
    m_selectedObjects.append(handle);
    appearanceChanged();
}

void PictureModel::unselectAllObjects()
{
    if (m_selectedObjects.isEmpty())
        return;
    m_selectedObjects.clear();
    appearanceChanged();
}

void PictureModel::setSelection(const QPainterPath &area)
{
    m_selection = area;
    appearanceChanged();
}

void PictureModel::setSelection(const QRect &area)
{
    QPainterPath path;
    // An empty rectangle gives an empty path, meaning no selection.
    if (!area.isEmpty())
        path.addRect(area);
    setSelection(path);
}

void PictureModel::deselect()
{
    if (m_selection.isEmpty())
        return;
    m_selection = QPainterPath();
    appearanceChanged();
}

bool PictureModel::isPlainLayer() const
{
    if (m_layers.size() != 1)
        return false;
    const PictureLayer &only = m_layers.first();
    // Merging would turn transparent pixels white, so a layer with alpha does not count as plain.
    return only.pos.isNull() && only.size.isEmpty() && !only.image.hasAlphaChannel();
}

void PictureModel::checkLayer(int index) const
{
    if (index < 0 || index >= layerCount())
        throw std::out_of_range("layer index out of range");
}

QImage PictureModel::flattened(bool withObjects) const
{
    if (m_layers.isEmpty())
        return QImage();
    // Returns the layer's bitmap itself, with no merge.
    if (isPlainLayer() && (m_objects.isEmpty() || !withObjects))
        return m_layers.first().image;

    // The result spans the union of all layers, shifted so its corner lands at (0, 0). Layers at
    // (-10, 0) 100×50 and (0, 0) 80×80 give a 100×80 image drawn with an offset of (10, 0).
    const QRect area = layersRect();
    QImage merged(area.size(), QImage::Format_RGB32);
    // Parts no layer covers end up white.
    merged.fill(Qt::white);
    QPainter painter(&merged);
    painter.translate(-area.topLeft());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PictureLayer &layer : m_layers) {
        if (layer.image.isNull())
            continue;
        // A layer at its own size is drawn unscaled; a stretched one is drawn into its rectangle
        // with smooth scaling.
        if (layer.size.isEmpty() || layer.size == layer.image.size())
            painter.drawImage(layer.pos, layer.image);
        else
            painter.drawImage(layer.rect(), layer.image);
    }
    // The objects go over the merged layers, where the screen shows them, not into one layer, where a
    // layer smaller than the picture would cut them off.
    if (withObjects) {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        for (const VectorObject &object : m_objects)
            object.paint(painter);
    }
    return merged;
}

void PictureModel::mergeAll()
{
    // Selections go first, since the objects are about to be drawn into the pixels.
    unselectAllObjects();
    deselect();
    // Without layers (empty or undecodable) there is nothing to draw into, so the objects are just
    // removed.
    if (m_layers.isEmpty()) {
        removeAllObjects();
        return;
    }
    // Nothing to merge, and the revision stays, so stored bytes remain valid.
    if (isPlainLayer() && m_objects.isEmpty())
        return;
    const QImage merged = flattened(true);
    m_layers = {PictureLayer{merged, QPoint(), QSize()}};
    m_currentLayer = 0;
    m_objectHandles.clear();
    m_objects.clear();
    contentChanged();
}

void PictureModel::mergeLayers()
{
    if (m_layers.isEmpty() || isPlainLayer())
        return;
    // The origin is read before the layers are replaced, since layersRect depends on them. A union
    // starting at (-10, 5) moves the objects by (10, -5).
    const QPoint origin = layersRect().topLeft();
    const QImage merged = flattened(false);
    m_layers = {PictureLayer{merged, QPoint(), QSize()}};
    m_currentLayer = 0;
    // The merged picture starts at (0, 0): objects and the selection move with it, each staying over what
    // it lay on.
    if (!origin.isNull()) {
        for (VectorObject &object : m_objects)
            object = object.translated(-origin);
        m_selection.translate(-origin);
    }
    contentChanged();
}

bool samePictureContent(const PictureState &a, const PictureState &b)
{
    // The current layer, handles and selection are not compared.
    return a.layers == b.layers && a.objects == b.objects;
}

PictureState PictureModel::state() const
{
    return PictureState{m_layers, m_currentLayer, m_objectHandles, m_objects, m_selection};
}

void PictureModel::restoreState(const PictureState &state)
{
    m_layers = state.layers;
    m_currentLayer = state.currentLayer;
    m_objectHandles = state.objectHandles;
    m_objects = state.objects;
    // The counter never goes down, so a later addObject cannot reuse a restored handle.
    for (int handle : m_objectHandles)
        m_nextHandle = qMax(m_nextHandle, handle + 1);
    // Object selection is not part of a state and is dropped.
    m_selectedObjects.clear();
    m_selection = state.selection;
    // An empty restored state leaves the undecodable flag as it was.
    if (!m_layers.isEmpty())
        m_undecodable = false;
    // Even restoring the state the picture was read in raises the revision, so stored bytes stop
    // applying.
    contentChanged();
}

void PictureModel::setStoredPicture(const QImage &image, const QByteArray &bytes)
{
    setImage(image);
    // The scale is read from the stored bytes.
    m_displayScale = PictureCodec::displayScale(bytes);
    m_storedBytes = bytes;
    // setImage has already raised the revision; recording it afterwards ties the bytes to the
    // current content.
    m_storedRevision = m_revision;
    m_hasStored = true;
}

void PictureModel::setUndecodablePicture(const QByteArray &bytes)
{
    m_layers.clear();
    m_currentLayer = -1;
    m_objectHandles.clear();
    m_objects.clear();
    m_selectedObjects.clear();
    m_selection = QPainterPath();
    m_undecodable = true;
    // The revision is raised before it is recorded, so the stored revision matches the current
    // one.
    contentChanged();
    m_storedBytes = bytes;
    m_storedRevision = m_revision;
    m_hasStored = true;
}

bool PictureModel::hasStoredBytes() const
{
    // An undecodable picture keeps its bytes whatever the revision does, since it has no pixels to
    // encode.
    return m_hasStored && (m_storedRevision == m_revision || m_undecodable);
}

QByteArray PictureModel::storedBytes() const
{
    return hasStoredBytes() ? m_storedBytes : QByteArray();
}

void PictureModel::markStored(const QByteArray &bytes, quint64 revision)
{
    // A save that encoded an older revision may finish after a later change; ignoring it keeps the
    // newer content counted as unsaved.
    if (revision != m_revision)
        return;
    m_storedBytes = bytes;
    m_storedRevision = revision;
    m_hasStored = true;
}

void PictureModel::setEncodedPng(const QByteArray &png, quint64 revision)
{
    // encodedPng compares m_encodedRevision again, and its start value of ~0 matches no revision
    // reached in practice.
    if (revision != m_revision)
        return;
    m_encodedPng = png;
    m_encodedRevision = revision;
}
