// The picture model: merging layers and objects into one picture, copies that leave the picture alone,
// and knowing whether a picture still is what the database holds.

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QImage filled(const QSize &size, const QColor &color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

VectorObject board(const QRectF &rect)
{
    VectorObject object;
    object.kind = VectorObject::Kind::Box;
    object.rect = rect;
    object.pen = QPen(Qt::NoPen);
    object.brush = QBrush(Qt::white);
    return object;
}

VectorObject line(const QPointF &from, const QPointF &to, int width = 2)
{
    VectorObject object;
    object.kind = VectorObject::Kind::Line;
    object.points = QPolygonF({from, to});
    object.pen = QPen(Qt::black, width);
    return object;
}

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xffffff;
}

// A drag with the left button, from and to points of the picture.
void dragIn(TImageEnVect &view, const QPointF &from, const QPointF &to)
{
    const QPoint start = view.mapFromPicture(from);
    const QPoint end = view.mapFromPicture(to);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
    for (const QPoint &point : {(start + end) / 2, end}) {
        QMouseEvent move(QEvent::MouseMove, point, view.viewport()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, end);
}

} // namespace

// A capture: white base, capture layer over it, a second strip below, a board and a selection.
TEST(PictureModel, MergeAllFlattensLayersAndObjectsIntoOneLayer)
{
    PictureModel picture;
    picture.setImage(filled({40, 20}, Qt::white));
    picture.addLayer(filled({40, 20}, Qt::red));
    picture.resizeLayerCanvas(0, {40, 30}, Qt::white);
    picture.addLayer(filled({30, 10}, Qt::blue), QPoint(0, 20));
    const int handle = picture.addObject(board(QRectF(5, 5, 10, 10)));
    picture.selectObject(handle);
    picture.setSelection(QRect(0, 0, 8, 8));
    EXPECT_EQ(picture.currentLayer(), 2);

    picture.mergeAll();

    ASSERT_EQ(picture.layerCount(), 1);
    EXPECT_EQ(picture.layer(0).pos, QPoint(0, 0));
    EXPECT_EQ(picture.currentLayer(), 0);
    EXPECT_EQ(picture.objectCount(), 0);
    EXPECT_TRUE(picture.selectedObjects().isEmpty());
    EXPECT_FALSE(picture.hasSelection());
    const QImage merged = picture.layer(0).image;
    ASSERT_EQ(merged.size(), QSize(40, 30));
    EXPECT_EQ(at(merged, 2, 2), 0xff0000u);    // capture
    EXPECT_EQ(at(merged, 10, 10), 0xffffffu);  // board drawn in
    EXPECT_EQ(at(merged, 20, 25), 0x0000ffu);  // strip below
    EXPECT_EQ(at(merged, 35, 25), 0xffffffu);  // base beside the narrower strip
}

// What no layer covers is white in the merged picture.
TEST(PictureModel, MergeCoversTheUnionOfLayersAndFillsGapsWithWhite)
{
    PictureModel picture;
    picture.setImage(filled({40, 20}, Qt::blue));
    picture.addLayer(filled({20, 10}, Qt::red), QPoint(30, 15));
    picture.addLayer(filled({10, 10}, Qt::green), QPoint(-5, -5));
    picture.setLayerSize(2, QSize(20, 10)); // stretched by the learner

    const QImage merged = picture.flattened();
    ASSERT_EQ(merged.size(), QSize(55, 30)); // from (-5,-5) to (50,25)
    EXPECT_EQ(at(merged, 54, 0), 0xffffffu);  // no layer
    EXPECT_EQ(at(merged, 0, 29), 0xffffffu);
    EXPECT_EQ(at(merged, 10, 10), 0x0000ffu); // the base
    EXPECT_EQ(at(merged, 40, 25), 0xff0000u); // layer at (30,15), shifted by the union's origin
    EXPECT_EQ(at(merged, 18, 2), 0x00ff00u);  // stretched to 20 wide: x = -5..15 in the picture
    picture.mergeAll();
    EXPECT_EQ(at(picture.layer(0).image, 54, 0), 0xffffffu);
}

// Objects lie in picture coordinates over all layers; a small current layer must not cut them off.
TEST(PictureModel, ObjectsAreDrawnOverAllLayersNotIntoTheCurrentOne)
{
    PictureModel picture;
    picture.setImage(filled({40, 40}, Qt::white));
    picture.addLayer(filled({10, 10}, Qt::white), QPoint(30, 30));
    picture.addObject(line(QPointF(0, 20), QPointF(40, 20), 4));
    EXPECT_EQ(picture.currentLayer(), 1);

    picture.mergeAll();
    const QImage merged = picture.layer(0).image;
    EXPECT_EQ(at(merged, 5, 20), 0x000000u);
    EXPECT_EQ(at(merged, 35, 20), 0x000000u);
    EXPECT_EQ(at(merged, 5, 5), 0xffffffu);
}

// Merging the layers alone (the drawing tools, the fill) keeps the objects movable and over the pixels they
// lay on, also when a layer was dragged above or left of the picture's corner.
TEST(PictureModel, MergingLayersKeepsObjectsOverWhatTheyCover)
{
    PictureModel picture;
    picture.setImage(filled({40, 30}, Qt::blue));
    picture.addLayer(filled({10, 10}, Qt::red), QPoint(-8, -6));
    const int handle = picture.addObject(board(QRectF(20, 10, 6, 6)));
    picture.setSelection(QRect(2, 2, 4, 4));
    const QImage before = picture.flattened();

    picture.mergeLayers();

    ASSERT_EQ(picture.layerCount(), 1);
    ASSERT_EQ(picture.objectCount(), 1);
    EXPECT_EQ(picture.object(handle).rect, QRectF(28, 16, 6, 6));
    EXPECT_EQ(picture.selection().boundingRect(), QRectF(10, 8, 4, 4));
    EXPECT_EQ(picture.flattened(), before);
}

TEST(PictureModel, FlattenedCopyLeavesThePictureAsItIs)
{
    PictureModel picture;
    picture.setImage(filled({20, 20}, Qt::red));
    picture.addLayer(filled({5, 5}, Qt::blue), QPoint(2, 2));
    picture.addObject(board(QRectF(10, 10, 5, 5)));
    const quint64 revision = picture.revision();

    const QImage withObjects = picture.flattened(true);
    const QImage withoutObjects = picture.flattened(false);

    EXPECT_EQ(at(withObjects, 12, 12), 0xffffffu);
    EXPECT_EQ(at(withoutObjects, 12, 12), 0xff0000u);
    EXPECT_EQ(at(withoutObjects, 3, 3), 0x0000ffu);
    EXPECT_EQ(picture.layerCount(), 2);
    EXPECT_EQ(picture.objectCount(), 1);
    EXPECT_EQ(picture.revision(), revision);
}

// The stored bytes stand for the picture exactly as long as its content has not changed.
TEST(PictureModel, StoredBytesLastUntilTheContentChanges)
{
    const QByteArray bytes("stored bytes");
    const QImage image = filled({8, 8}, Qt::red);
    struct Case {
        const char *name;
        std::function<void(PictureModel &)> change;
        bool keepsBytes;
    };
    const QList<Case> cases = {
        {"nothing", [](PictureModel &) {}, true},
        {"merging a plain picture", [](PictureModel &p) { p.mergeAll(); }, true},
        {"a selection", [](PictureModel &p) { p.setSelection(QRect(1, 1, 3, 3)); }, true},
        {"a flattened copy", [](PictureModel &p) { p.flattened(); }, true},
        {"a board", [](PictureModel &p) { p.addObject(board(QRectF(0, 0, 2, 2))); }, false},
        {"a layer", [](PictureModel &p) { p.addLayer(QImage(2, 2, QImage::Format_RGB32)); }, false},
        {"a moved layer", [](PictureModel &p) { p.setLayerPos(0, QPoint(1, 0)); }, false},
        {"new pixels", [&](PictureModel &p) { p.setLayerImage(0, filled({8, 8}, Qt::blue)); }, false},
        {"an undo step restored", [](PictureModel &p) { p.restoreState(p.state()); }, false},
    };
    for (const Case &c : cases) {
        PictureModel picture;
        picture.setStoredPicture(image, bytes);
        c.change(picture);
        EXPECT_EQ(picture.storedBytes(), c.keepsBytes ? bytes : QByteArray()) << c.name;
    }

    // Bytes written for an older state do not stand for a newer one.
    PictureModel picture;
    picture.setImage(image);
    EXPECT_TRUE(picture.storedBytes().isEmpty());
    const quint64 encodedAt = picture.revision();
    picture.addObject(board(QRectF(0, 0, 2, 2)));
    picture.markStored("old", encodedAt);
    EXPECT_TRUE(picture.storedBytes().isEmpty());
    picture.markStored("new", picture.revision());
    EXPECT_EQ(picture.storedBytes(), QByteArray("new"));
}

TEST(PictureModel, UndecodablePictureKeepsItsBytesUntilReplaced)
{
    PictureModel picture;
    EXPECT_TRUE(picture.isEmpty());
    picture.setUndecodablePicture("\x89PNG broken");

    EXPECT_FALSE(picture.isEmpty());
    EXPECT_TRUE(picture.isUndecodable());
    EXPECT_TRUE(picture.flattened().isNull());
    picture.mergeAll();
    EXPECT_EQ(picture.storedBytes(), QByteArray("\x89PNG broken"));
    // Without a layer nothing else could be written for it, whatever was done to it meanwhile.
    picture.addObject(VectorObject());
    EXPECT_TRUE(picture.hasStoredBytes());
    EXPECT_EQ(picture.storedBytes(), QByteArray("\x89PNG broken"));

    picture.setImage(filled({4, 4}, Qt::white)); // a capture that replaces it
    EXPECT_FALSE(picture.isUndecodable());
    EXPECT_FALSE(picture.hasStoredBytes());
    EXPECT_TRUE(picture.storedBytes().isEmpty());

    // A stored picture without any data is still a stored picture.
    PictureModel blank;
    blank.setUndecodablePicture(QByteArray());
    EXPECT_TRUE(blank.hasStoredBytes());
    EXPECT_TRUE(blank.storedBytes().isEmpty());
}

TEST(PictureModel, ObjectHandlesStayValidAndStatesRestore)
{
    PictureModel picture;
    picture.setImage(filled({20, 20}, Qt::white));
    const int first = picture.addObject(board(QRectF(0, 0, 5, 5)));
    const int second = picture.addObject(line(QPointF(0, 0), QPointF(10, 10)));
    const PictureState before = picture.state();

    picture.removeObject(first);
    EXPECT_FALSE(picture.hasObject(first));
    EXPECT_EQ(picture.object(second).kind, VectorObject::Kind::Line);
    EXPECT_THROW(picture.object(first), std::out_of_range);
    EXPECT_THROW(picture.setLayerPos(3, QPoint()), std::out_of_range);
    const int third = picture.addObject(board(QRectF(1, 1, 2, 2)));
    EXPECT_NE(third, first);

    picture.restoreState(before);
    EXPECT_EQ(picture.objectHandles(), QList<int>({first, second}));
    EXPECT_NE(picture.addObject(board(QRectF())), second); // no handle is given out twice
    EXPECT_EQ(picture.undoStack()->undoLimit(), 20);
}

TEST(PictureModel, ResizingALayerCanvasKeepsTheTopLeftAndFillsTheRest)
{
    PictureModel picture;
    picture.setImage(filled({40, 10}, Qt::red));
    picture.resizeLayerCanvas(0, {30, 25}, Qt::white);
    const QImage image = picture.layer(0).image;
    ASSERT_EQ(image.size(), QSize(30, 25));
    EXPECT_EQ(at(image, 29, 9), 0xff0000u);
    EXPECT_EQ(at(image, 0, 10), 0xffffffu);
}

TEST(PictureView, FollowsItsPictureAndShowsAPlaceholderForUndecodableBytes)
{
    TImageEnVect view;
    view.resize(400, 300);
    EXPECT_TRUE(view.IsEmpty());
    view.Picture()->setImage(filled({800, 300}, Qt::white));
    EXPECT_FALSE(view.IsEmpty());
    EXPECT_DOUBLE_EQ(view.IdealZoom(), 100.0 * view.viewport()->width() / 800.0);
    EXPECT_GE(view.sceneRect().width(), 800);

    view.Picture()->setUndecodablePicture("garbage");
    EXPECT_FALSE(view.IsEmpty());
    const QImage shown = view.grab().toImage();
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(TImageEnVect::UndecodableText(), QStringLiteral("图片无法显示"));
}

TEST(PictureView, DraggingMovesTheLayerUnderThePointer)
{
    TImageEnVect view;
    view.resize(300, 300);
    view.show();
    view.Picture()->setImage(filled({200, 200}, Qt::white));
    view.Picture()->addLayer(filled({50, 50}, Qt::red), QPoint(100, 100));
    view.Picture()->setCurrentLayer(0);
    view.setMouseInteract(TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);

    dragIn(view, QPointF(120, 120), QPointF(90, 130));

    EXPECT_EQ(view.Picture()->currentLayer(), 1);
    EXPECT_EQ(view.Picture()->layer(1).pos, QPoint(70, 110));
    EXPECT_EQ(view.Picture()->layer(0).pos, QPoint(0, 0));
}

// The bottom layer is the picture's base: a picture merged into it (as saving does) stays where it is, so
// what shows is what is stored; the base shows no frame to drag it by.
TEST(PictureView, TheBaseLayerIsNeverDragged)
{
    TImageEnVect view;
    view.resize(300, 300);
    view.show();
    view.Picture()->setImage(filled({200, 200}, Qt::white));
    view.Picture()->addLayer(filled({50, 50}, Qt::red), QPoint(100, 100));
    view.setMouseInteract(TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);
    view.Picture()->mergeAll();
    const QImage merged = view.Picture()->flattened();

    for (const QPointF &from : {QPointF(20, 20), QPointF(120, 120), QPointF(200, 200), QPointF(1, 100)})
        dragIn(view, from, from + QPointF(40, 30));
    EXPECT_EQ(view.Picture()->layerCount(), 1);
    EXPECT_EQ(view.Picture()->layer(0).pos, QPoint(0, 0));
    EXPECT_EQ(view.Picture()->layer(0).shownSize(), QSize(200, 200));
    EXPECT_EQ(view.Picture()->flattened(), merged);
    EXPECT_EQ(view.Picture()->undoStack()->count(), 0);
    const QImage shown = view.viewport()->grab().toImage();
    EXPECT_EQ(shown.pixel(view.mapFromPicture(QPointF(198, 198))) & 0xffffff, 0xffffffu) << "no resize handle";
}

// Both sets of mouse modes hold at once: a capture layer stays draggable by its frame while lines are
// drawn, and each set acts where the other, given last, has nothing to do.
TEST(PictureView, TheTwoSetsOfMouseModesAreKeptApart)
{
    TImageEnVect view;
    view.resize(300, 300);
    view.show();
    PictureModel *picture = view.Picture();
    picture->setImage(filled({200, 200}, Qt::white));
    picture->addLayer(filled({60, 60}, Qt::red), QPoint(100, 100));
    view.setMouseInteract(TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);
    view.setMouseInteractVt(TImageEnVect::miPutLine);
    EXPECT_EQ(view.mouseInteract(), TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);
    EXPECT_EQ(view.mouseInteractVt(), TImageEnVect::miPutLine);

    // Inside the capture a line is drawn; its edge moves it and its corner resizes it.
    dragIn(view, QPointF(115, 115), QPointF(145, 140));
    EXPECT_EQ(picture->objectCount(), 1);
    EXPECT_EQ(picture->layer(1).pos, QPoint(100, 100));
    QTest::mouseMove(view.viewport(), view.mapFromPicture(QPointF(100, 130)));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SizeAllCursor);
    dragIn(view, QPointF(100, 130), QPointF(80, 140));
    EXPECT_EQ(picture->layer(1).pos, QPoint(80, 110));
    dragIn(view, QPointF(140, 170), QPointF(150, 175));
    EXPECT_EQ(picture->layer(1).shownSize(), QSize(70, 65));
    EXPECT_EQ(picture->objectCount(), 1);

    // Selecting objects gives way where no object lies: the press drags the layer under it.
    view.setMouseInteractVt(TImageEnVect::miObjectSelect);
    dragIn(view, QPointF(95, 160), QPointF(105, 165));
    EXPECT_EQ(picture->layer(1).pos, QPoint(90, 115));
    dragIn(view, QPointF(130, 127), QPointF(130, 147));
    EXPECT_EQ(picture->selectedObjects().size(), 1);
    EXPECT_EQ(picture->object(picture->selectedObjects().first()).points.boundingRect().top(), 135);

    // Given last, a way of selecting takes the press; the object set is kept for later.
    view.setMouseInteract(TImageEnVect::miSelect);
    dragIn(view, QPointF(10, 10), QPointF(60, 50));
    EXPECT_EQ(picture->selection().boundingRect(), QRectF(10, 10, 50, 40));
    EXPECT_EQ(view.mouseInteractVt(), TImageEnVect::miObjectSelect);
    EXPECT_EQ(picture->layer(1).pos, QPoint(90, 115));
}

// While layers are dragged, the current layer shows its frame with the resize handle in its bottom-right
// corner; the pointer tells the handle, and dragging it resizes the layer.
TEST(PictureView, LayerBeingDraggedShowsItsFrameAndResizeHandle)
{
    TImageEnVect view;
    view.resize(300, 300);
    view.show();
    view.Picture()->setImage(filled({200, 200}, Qt::white));
    view.Picture()->addLayer(filled({50, 50}, Qt::white), QPoint(100, 100));
    const auto shownAt = [&](const QPointF &point) {
        return view.viewport()->grab().toImage().pixel(view.mapFromPicture(point)) & 0xffffff;
    };
    EXPECT_EQ(shownAt(QPointF(148, 148)), 0xffffffu);

    view.setMouseInteract(TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);
    EXPECT_EQ(shownAt(QPointF(148, 148)), 0x0078d7u);
    EXPECT_EQ(shownAt(QPointF(125, 125)), 0xffffffu);
    QTest::mouseMove(view.viewport(), view.mapFromPicture(QPointF(150, 150)));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(view.viewport(), view.mapFromPicture(QPointF(125, 125)));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::CrossCursor);

    const QPoint corner = view.mapFromPicture(QPointF(150, 150));
    const QPoint end = corner + QPoint(20, 10);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, corner);
    QMouseEvent move(QEvent::MouseMove, end, view.viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(view.Picture()->layer(1).shownSize(), QSize(70, 60));

    // Another way of using the mouse hides the frame.
    view.setMouseInteract(TImageEnVect::miSelect);
    EXPECT_EQ(shownAt(QPointF(168, 158)), 0xffffffu);
}
