#include "editing/PictureCommand.h"

#include "editing/imageops/Compact.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUndoStack>

#include <cstring>

// One bitmap of an undo step. It starts as the bitmap itself, shared with the picture as long as the
// picture shows it. A bitmap that differs from the next one only in a part is kept as that part and the
// next one; any other is packed by a helper thread once nothing else holds it.
class PackedSnapshot : public std::enable_shared_from_this<PackedSnapshot>
{
public:
    explicit PackedSnapshot(const QImage &image)
        : m_image(image)
    {
    }

    QImage image() const
    {
        std::shared_ptr<PackedSnapshot> base;
        QRect area;
        ImageOps::PackedImage patch;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_image.isNull())
                return m_image;
            if (!m_base)
                return ImageOps::unpack(m_packed);
            base = m_base;
            area = m_area;
            patch = m_packed;
        }
        QImage image = base->image();
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.topLeft(), ImageOps::unpack(patch));
        return image;
    }

    // Keeps only what differs from `next`, when that is a small part of a bitmap of the same size.
    void keepDifferenceTo(const std::shared_ptr<PackedSnapshot> &next, const QImage &nextImage)
    {
        QMutexLocker lock(&m_mutex);
        if (m_image.isNull() || next.get() == this || m_image.size() != nextImage.size()
            || m_image.format() != nextImage.format())
            return;
        const QRect area = differingArea(m_image, nextImage);
        if (area.isEmpty() || qint64(area.width()) * area.height() * 2 > qint64(m_image.width()) * m_image.height())
            return;
        m_packed = ImageOps::pack(m_image.copy(area));
        m_base = next;
        m_area = area;
        m_image = QImage();
    }

    // Packs the bitmap in the background once the picture no longer shows it.
    void packWhenUnused()
    {
        {
            QMutexLocker lock(&m_mutex);
            if (m_image.isNull() || !m_image.isDetached() || m_packing)
                return;
            m_packing = true;
        }
        std::weak_ptr<PackedSnapshot> weak = shared_from_this();
        pool().start([weak] {
            const std::shared_ptr<PackedSnapshot> self = weak.lock();
            if (!self)
                return;
            QImage image;
            {
                QMutexLocker lock(&self->m_mutex);
                image = self->m_image;
            }
            ImageOps::PackedImage packed = ImageOps::pack(image);
            QMutexLocker lock(&self->m_mutex);
            self->m_packing = false;
            // Kept as a difference meanwhile: that is smaller still.
            if (self->m_image.isNull() || self->m_image.cacheKey() != image.cacheKey())
                return;
            self->m_packed = std::move(packed);
            self->m_image = QImage();
        });
    }

    // The snapshot of `image`: the one already made for the same pixels, or a new one.
    static std::shared_ptr<PackedSnapshot> of(const QImage &image)
    {
        static QMutex mutex;
        static QHash<qint64, std::weak_ptr<PackedSnapshot>> known;
        QMutexLocker lock(&mutex);
        if (std::shared_ptr<PackedSnapshot> existing = known.value(image.cacheKey()).lock())
            return existing;
        // Forget the snapshots that are gone, now and then.
        if (known.size() > 256) {
            for (auto it = known.begin(); it != known.end();)
                it = it->expired() ? known.erase(it) : std::next(it);
        }
        auto snapshot = std::make_shared<PackedSnapshot>(image);
        known.insert(image.cacheKey(), snapshot);
        return snapshot;
    }

    static QThreadPool &pool()
    {
        // Packing is never urgent: it gives way to the tools' own work.
        static QThreadPool threads;
        threads.setMaxThreadCount(2);
        threads.setThreadPriority(QThread::LowestPriority);
        return threads;
    }

private:
    // The smallest rectangle outside which the two bitmaps are equal.
    static QRect differingArea(const QImage &a, const QImage &b)
    {
        const int height = a.height();
        const int width = a.width();
        const size_t rowBytes = size_t(width) * size_t(a.depth()) / 8;
        int top = 0;
        while (top < height && std::memcmp(a.constScanLine(top), b.constScanLine(top), rowBytes) == 0)
            ++top;
        if (top == height)
            return QRect();
        int bottom = height - 1;
        while (bottom > top && std::memcmp(a.constScanLine(bottom), b.constScanLine(bottom), rowBytes) == 0)
            --bottom;
        if (a.depth() != 32)
            return QRect(0, top, width, bottom - top + 1);
        int left = width;
        int right = -1;
        for (int y = top; y <= bottom; ++y) {
            const auto *rowA = reinterpret_cast<const quint32 *>(a.constScanLine(y));
            const auto *rowB = reinterpret_cast<const quint32 *>(b.constScanLine(y));
            int x = 0;
            while (x < left && rowA[x] == rowB[x])
                ++x;
            left = std::min(left, x);
            x = width - 1;
            while (x > right && rowA[x] == rowB[x])
                --x;
            right = std::max(right, x);
        }
        return right < left ? QRect() : QRect(left, top, right - left + 1, bottom - top + 1);
    }

    mutable QMutex m_mutex;
    QImage m_image;
    ImageOps::PackedImage m_packed; // the whole bitmap, or the part that differs from the base
    std::shared_ptr<PackedSnapshot> m_base;
    QRect m_area;
    bool m_packing = false;
};

PackedPictureState::PackedPictureState(const PictureState &state)
    : m_shape(state)
{
    for (PictureLayer &layer : m_shape.layers) {
        m_images.append(layer.image.isNull() ? nullptr : PackedSnapshot::of(layer.image));
        layer.image = QImage();
    }
}

PictureState PackedPictureState::state() const
{
    PictureState state = m_shape;
    // Undo brings back pictures, not selections: a selection coming back would be applied at once by the
    // selection tool that runs.
    state.selection = QPainterPath();
    for (int i = 0; i < state.layers.size(); ++i) {
        if (m_images.at(i))
            state.layers[i].image = m_images.at(i)->image();
    }
    return state;
}

void PackedPictureState::keepDifferenceTo(const PictureState &next)
{
    if (next.layers.size() != m_images.size())
        return;
    for (int i = 0; i < m_images.size(); ++i) {
        const QImage &nextImage = next.layers.at(i).image;
        if (m_images.at(i) && !nextImage.isNull())
            m_images.at(i)->keepDifferenceTo(PackedSnapshot::of(nextImage), nextImage);
    }
}

void PackedPictureState::packWhenUnused() const
{
    for (const auto &image : m_images) {
        if (image)
            image->packWhenUnused();
    }
}

PictureCommand::PictureCommand(PictureModel *picture, const PictureState &before, const QString &text)
    : QUndoCommand(text)
    , m_picture(picture)
    , m_before(before)
{
    if (picture)
        m_before.keepDifferenceTo(picture->state());
}

void PictureCommand::undo()
{
    if (!m_picture)
        return;
    m_after = PackedPictureState(m_picture->state());
    m_picture->restoreState(m_before.state());
    packSteps(m_picture);
}

void PictureCommand::redo()
{
    // Pushing runs redo once; the change is already there.
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    if (!m_picture || !m_after)
        return;
    m_picture->restoreState(m_after->state());
    m_after.reset();
    packSteps(m_picture);
}

void PictureCommand::packUnused() const
{
    m_before.packWhenUnused();
    if (m_after)
        m_after->packWhenUnused();
}

void PictureCommand::packSteps(PictureModel *picture)
{
    const QUndoStack *steps = picture->undoStack();
    for (int i = 0; i < steps->count(); ++i) {
        if (const auto *step = dynamic_cast<const PictureCommand *>(steps->command(i)))
            step->packUnused();
    }
}

bool PictureCommand::record(PictureModel *picture, const PictureState &before, const QString &text)
{
    if (!picture || samePictureContent(before, picture->state()))
        return false;
    picture->undoStack()->push(new PictureCommand(picture, before, text));
    packSteps(picture);
    // The caller still holds the state before; once it has let go, that bitmap can be packed too.
    QTimer::singleShot(0, picture, [picture] { packSteps(picture); });
    return true;
}

void PictureCommand::waitForPacking()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    PackedSnapshot::pool().waitForDone();
}
