// The item editor with a database of its own: saving new and stored items with their pictures, loading
// them back, the catalogue picker, failures half-way through a save, pictures that cannot be decoded, and
// content line ends.

#include "ItemDatabaseFixture.h"

#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TRzTabSheet.h"
#include "editing/ContentText.h"
#include "editing/ufraCaptureItem.h"
#include "platform/PictureCodec.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

const QString Node = QStringLiteral("node-1");
const QString OtherNode = QStringLiteral("node-2");

QImage filled(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A picture with something in it, so that a wrong picture in a wrong place shows.
QImage sample(int seed, const QSize &size = QSize(64, 48))
{
    // Each channel is masked to 0..255 and the seed shifts every channel, so two seeds never give
    // the same picture. For example, seed 1 at (0,0) gives qRgb(40, 90, 1), and seed 2 at (5,5)
    // gives qRgb(115, 205, 27).
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed * 40) & 0xff, (y * 5 + seed * 90) & 0xff, (x * y + seed) & 0xff));
    return image;
}

// A white-filled vector object over the given rectangle. Once the picture is merged, a pixel
// inside the rectangle reads white and a pixel outside keeps the sample's colour, so tests can
// tell whether the object was burnt in.
VectorObject board(const QRectF &rect)
{
    VectorObject object;
    object.rect = rect;
    object.brush = QBrush(Qt::white);
    return object;
}

// What the memo holds, line breaks as "\n", every other character as it is.
QString editorText(const TfraCaptureItem &frame)
{
    // toRawText keeps the paragraph separator between blocks and every other character, including
    // a non-breaking space, which toPlainText would turn into a plain space. Mapping the separator
    // to "\n" lets the result be compared with the editor column of the line-end cases.
    return frame.mmoContent->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// One TuPian row as read back: its key, its Pos and the raw picture bytes.
struct StoredPicture {
    QString key;
    int pos;
    QByteArray bytes;
};

QList<StoredPicture> storedPictures(const QString &item)
{
    // Ordered by Pos, so index i of the result is the i-th stored position. Tests compare list
    // order with tab order through this.
    const auto query =
        OpenSQL(FormatSQL(QStringLiteral("select TuPianID,Pos,Pic from TuPian where TiMuID = %s order by Pos"), {item}));
    QList<StoredPicture> pictures;
    for (query->First(); !query->Eof(); query->Next())
        pictures.append({query->Fields(0).AsString(), query->Fields(1).AsInteger(), query->Fields(2).AsBytes()});
    return pictures;
}

// Replaces the catalogue picker while it lives, counting how often it is asked.
class ScriptedPicker
{
public:
    // Keeps the picker that was installed before and puts in one that pops the scripted answers in
    // order. Once the answers run out it returns an empty QString.
    explicit ScriptedPicker(QStringList answers)
        : m_answers(std::move(answers))
        , m_previous(TfraCaptureItem::MuLuPicker())
    {
        // The lambda captures this, so it must not outlive the object. The destructor puts the
        // previous picker back, which is why tests scope a picker to the saves it should answer.
        TfraCaptureItem::MuLuPicker() = [this] {
            ++asked;
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        };
    }
    ~ScriptedPicker() { TfraCaptureItem::MuLuPicker() = m_previous; }

    // How many times a save consulted the picker. Tests use it to show whether a save asked for a
    // node or reused the one it had.
    int asked = 0;

private:
    QStringList m_answers;
    std::function<QString()> m_previous;
};

class CaptureItemTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        // If the base fixture failed fatally, the database is not there, so nothing is added.
        if (HasFatalFailure())
            return;
        // One category with two nodes under it. Node is the default answer and OtherNode is used
        // where an item must be refiled.
        addCategory(QStringLiteral("cat"), QStringLiteral("语文"));
        addNode(Node, QStringLiteral("cat"), QStringLiteral("第一章"));
        addNode(OtherNode, QStringLiteral("cat"), QStringLiteral("第二章"));
    }

    // A stored item with pictures at the given positions, each a distinct sample, as PNG.
    QList<QByteArray> storeItem(const QString &id, const QList<int> &positions)
    {
        // Each picture i gets the key id-pic<i>, the Pos positions[i] and the bytes of sample(i).
        // The returned list follows the positions argument, not Pos order. With {2,0,5}, pic0 sits
        // at Pos 2, pic1 at 0 and pic2 at 5, so reading back by Pos gives pic1, pic0, pic2.
        addItem(id, Node, QStringLiteral("stored"));
        QList<QByteArray> bytes;
        for (int i = 0; i < positions.size(); ++i) {
            bytes.append(PictureCodec::encodePng(sample(i)));
            addPicture(id + QStringLiteral("-pic%1").arg(i), id, positions[i], bytes.last());
        }
        return bytes;
    }

    // Matches a shown prompt by its exact text and by the error title.
    bool shownError(const QString &text) const
    {
        for (const auto &box : prompts.shown)
            if (box.text == text && box.title == QStringLiteral("错误"))
                return true;
        return false;
    }

    // A fresh editor for every test, built before SetUp runs and shared by the test body.
    TfraCaptureItem frame;
};

} // namespace

TEST_F(CaptureItemTest, NewItemStoresItsRowAndItsPicturesWithTheGapOfAnEmptyTab)
{
    // A single answer: the first save of a new item must ask once, and only once.
    ScriptedPicker picker({Node});
    frame.Init(QString());
    // Init with an empty key gives the item a generated 30-character ID before anything is stored.
    EXPECT_EQ(frame.ID().size(), 30);
    frame.setTopic(QStringLiteral("it's 标题"));
    frame.setKeywords(QStringLiteral("关键"));
    frame.setLevel(7);
    frame.mmoContent->setPlainText(QStringLiteral("a\nb"));
    frame.AddImg()->Picture()->setImage(sample(1));
    // The second tab holds no picture. The third tab's picture is later stored at Pos 2, showing
    // that positions follow tab indexes and the empty tab leaves a gap.
    frame.AddImg(); // stays empty
    TImageEnVect *third = frame.AddImg(QStringLiteral("my-key"));
    third->Picture()->setImage(filled({40, 30}, Qt::white));
    // The layer is 20x10 and placed at (5,5), so it covers x 5..24 and y 5..14 of the 40x30 white
    // base.
    third->Picture()->addLayer(sample(2, {20, 10}), QPoint(5, 5)); // a capture layer not yet merged
    third->Picture()->addObject(board(QRectF(0, 20, 10, 10)));

    // Save(0) is used for an item with no node yet. The later tests pass 1 once the item has one,
    // as the expression in the next test shows.
    ASSERT_TRUE(frame.Save(0));

    EXPECT_EQ(picker.asked, 1);
    EXPECT_EQ(frame.MuLuID(), Node);
    const auto row = OpenSQL(FormatSQL(QStringLiteral("select * from TiMu where TiMuID = %s"), {frame.ID()}));
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("MuLuID").AsString(), Node);
    // A newly inserted row gets today's date string from GetDateStr.
    EXPECT_EQ(row->FieldByName("RiQi").AsString(), GetDateStr());
    EXPECT_EQ(row->FieldByName("Level_TiMu").AsInteger(), 7);
    EXPECT_EQ(row->FieldByName("Topic").AsString(), QStringLiteral("it's 标题"));
    EXPECT_EQ(row->FieldByName("Keywords").AsString(), QStringLiteral("关键"));
    // Every line of the memo ends in CRLF, the last one included, so "a\nb" is stored as
    // "a\r\nb\r\n".
    EXPECT_EQ(row->FieldByName("NeiRong").AsString(), QStringLiteral("a\r\nb\r\n"));

    const QList<StoredPicture> pictures = storedPictures(frame.ID());
    ASSERT_EQ(pictures.size(), 2);
    // With no key given to AddImg, the picture key is generated and carried as the tab's Hint.
    EXPECT_EQ(pictures[0].key, frame.pcCaptureItemImgs->Pages(0)->Hint());
    EXPECT_EQ(pictures[0].pos, 0);
    // PNG is lossless, so the decoded bytes equal the sample pixel for pixel.
    EXPECT_EQ(PictureCodec::decode(pictures[0].bytes), sample(1));
    EXPECT_EQ(pictures[1].key, QStringLiteral("my-key"));
    EXPECT_EQ(pictures[1].pos, 2);
    EXPECT_EQ(PictureCodec::detect(pictures[1].bytes), PictureCodec::Format::Png);

    // The stored picture is what the screen shows now: the layers and the board merged into one.
    ASSERT_EQ(third->Picture()->layerCount(), 1);
    EXPECT_EQ(third->Picture()->objectCount(), 0);
    const QImage stored = PictureCodec::decode(pictures[1].bytes);
    EXPECT_EQ(stored, third->Picture()->layer(0).image.convertToFormat(stored.format()));
    // Pixel (10,10) of the stored picture lies in the layer at offset 10-5 = 5 on each axis, so it
    // must equal sample(2) at (5,5).
    EXPECT_EQ(stored.pixel(10, 10), sample(2, {20, 10}).pixel(5, 5));
    // (5,25) lies inside the board's rectangle (x 0..10, y 20..30), so it is white. The mask drops
    // the alpha byte.
    EXPECT_EQ(stored.pixel(5, 25) & 0xffffff, 0xffffffu);
    // Encoding goes through memory: the home directory's Custom folder stays empty.
    EXPECT_TRUE(QDir(home.file("Custom")).isEmpty()) << "no temporary picture files";
}

TEST_F(CaptureItemTest, SavingAgainUpdatesTheRowAndAsksForNoNode)
{
    // Two answers are offered, but only the first save should take one. OtherNode is left unused.
    ScriptedPicker picker({Node, OtherNode});
    frame.Init(QString());
    frame.setTopic(QStringLiteral("first"));
    frame.AddImg()->Picture()->setImage(sample(1));
    ASSERT_TRUE(frame.Save(0));
    // The date is moved back so the test can show that an update keeps RiQi instead of stamping
    // today's date again.
    RunSQL(FormatSQL(QStringLiteral("update TiMu set RiQi=%s where TiMuID=%s"), {"2001-02-03", frame.ID()}));

    frame.setTopic(QStringLiteral("second"));
    frame.GetImg(0)->Picture()->setImage(sample(3));
    frame.AddImg()->Picture()->setImage(sample(4));
    ASSERT_TRUE(frame.Save(1));
    // After the first save MuLuID is set, so this picks 1 as well: three saves, one question.
    ASSERT_TRUE(frame.Save(frame.MuLuID().isEmpty() ? 0 : 1));

    EXPECT_EQ(picker.asked, 1);
    // Saving again updates the single row; no second TiMu row appears.
    EXPECT_EQ(scalar("select count(*) from TiMu").toInt(), 1);
    const auto row = OpenSQL(FormatSQL(QStringLiteral("select * from TiMu where TiMuID = %s"), {frame.ID()}));
    EXPECT_EQ(row->FieldByName("Topic").AsString(), QStringLiteral("second"));
    EXPECT_EQ(row->FieldByName("RiQi").AsString(), QStringLiteral("2001-02-03"));
    EXPECT_EQ(row->FieldByName("MuLuID").AsString(), Node);
    const QList<StoredPicture> pictures = storedPictures(frame.ID());
    // The replaced first picture and the added second one are both stored, in tab order.
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(PictureCodec::decode(pictures[0].bytes), sample(3));
    EXPECT_EQ(PictureCodec::decode(pictures[1].bytes), sample(4));
}

TEST_F(CaptureItemTest, NoNodeChosenStoresNothing)
{
    // The picker answers with an empty string, as when no node is chosen.
    ScriptedPicker picker({QString()});
    frame.Init(QString());
    frame.AddImg()->Picture()->setImage(sample(1));

    // Save reports failure, shows the no-node error, leaves MuLuID empty and writes neither a TiMu
    // nor a TuPian row.
    EXPECT_FALSE(frame.Save(0));

    EXPECT_EQ(picker.asked, 1);
    EXPECT_TRUE(shownError(QStringLiteral("没有能储存的目录!")));
    EXPECT_TRUE(frame.MuLuID().isEmpty());
    EXPECT_EQ(scalar("select count(*) from TiMu").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from TuPian").toInt(), 0);
}

TEST_F(CaptureItemTest, LoadingShowsThePicturesInStoredOrderAndSavingKeepsUnchangedBytes)
{
    const QString id = QStringLiteral("item-1");
    const QList<QByteArray> bytes = storeItem(id, {2, 0, 5}); // stored out of order, with gaps
    // %D formats the level as a number. The stored content has two CRLF-ended lines around an
    // empty one.
    RunSQL(FormatSQL(QStringLiteral("update TiMu set Level_TiMu=%D,Keywords=%s,NeiRong=%s where TiMuID=%s"),
                     {12, "k", "x\r\n\r\ny\r\n", id}));

    frame.Init(QString());
    frame.LoadTi(id);

    EXPECT_EQ(frame.ID(), id);
    EXPECT_EQ(frame.MuLuID(), Node);
    EXPECT_EQ(frame.Topic(), QStringLiteral("stored"));
    EXPECT_EQ(frame.Keywords(), QStringLiteral("k"));
    EXPECT_EQ(frame.Level(), 12);
    // Each CRLF becomes a line break and the CRLF that ends the last line adds none, so
    // "x\r\n\r\ny\r\n" shows as "x\n\ny".
    EXPECT_EQ(frame.mmoContent->toPlainText(), QStringLiteral("x\n\ny"));
    ASSERT_EQ(frame.pcCaptureItemImgs->PageCount(), 3);
    const QStringList keys = {id + "-pic1", id + "-pic0", id + "-pic2"}; // by Pos 0, 2, 5
    // storeItem gave pic<i> the bytes of sample(i), so in Pos order (pic1, pic0, pic2) the samples
    // are 1, 0, 2.
    const QList<int> samples = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        // Tabs are named by their 1-based position, not by key.
        EXPECT_EQ(frame.pcCaptureItemImgs->tabText(i), QStringLiteral("图片%1").arg(i + 1));
        EXPECT_EQ(frame.pcCaptureItemImgs->Pages(i)->Hint(), keys[i]);
        EXPECT_EQ(frame.GetImg(i)->Picture()->layer(0).image, sample(samples[i]));
    }
    EXPECT_EQ(frame.pcCaptureItemImgs->currentIndex(), 0);
    // The picture area stays open because the item has pictures (compare the bare item further
    // on).
    EXPECT_FALSE(frame.SplitterClosed());

    // Change the middle picture and the title; drag the last tab to the front.
    frame.GetImg(1)->Picture()->addObject(board(QRectF(0, 0, 8, 8)));
    frame.setTopic(QStringLiteral("changed"));
    // Tabs go from pic1, pic0, pic2 to pic2, pic1, pic0. The changed picture (pic0, edited through
    // index 1) ends up last.
    frame.pcCaptureItemImgs->tabBar()->moveTab(2, 0);
    // The end of a drag renumbers the tab captions in the new order.
    frame.pcCaptureItemImgsEndDrag();
    EXPECT_EQ(frame.pcCaptureItemImgs->tabText(0), QStringLiteral("图片1"));
    EXPECT_EQ(frame.pcCaptureItemImgs->tabText(2), QStringLiteral("图片3"));
    ASSERT_TRUE(frame.Save(1));

    EXPECT_EQ(scalar(FormatSQL("select Topic from TiMu where TiMuID=%s", {id})).toString(), QStringLiteral("changed"));
    // The content was loaded and not edited; it is written back with the same line ends.
    EXPECT_EQ(scalar(FormatSQL("select NeiRong from TiMu where TiMuID=%s", {id})).toString(),
              QStringLiteral("x\r\n\r\ny\r\n"));
    // Stored in the new tab order: the unchanged pictures with their very bytes, the changed one merged.
    const QList<StoredPicture> pictures = storedPictures(id);
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pictures[0].key, id + "-pic2");
    // pic2 and pic1 were not edited, so their stored bytes must be the very bytes they were loaded
    // with.
    EXPECT_EQ(pictures[0].bytes, bytes[2]) << "unchanged picture re-encoded";
    EXPECT_EQ(pictures[1].key, id + "-pic1");
    EXPECT_EQ(pictures[1].bytes, bytes[1]) << "unchanged picture re-encoded";
    EXPECT_EQ(pictures[2].key, id + "-pic0");
    const QImage changed = PictureCodec::decode(pictures[2].bytes);
    // The board covers (0,0)-(8,8), so (3,3) is white; (30,30) lies outside it and keeps
    // sample(0)'s colour.
    EXPECT_EQ(changed.pixel(3, 3) & 0xffffff, 0xffffffu);
    EXPECT_EQ(changed.pixel(30, 30), sample(0).pixel(30, 30));
    // Positions are renumbered 0, 1, 2 from tab order; the gaps of 0, 2, 5 are gone.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pictures[i].pos, i);
}

// Pictures the learner closed, with confirmation, do not come back with the next load.
TEST_F(CaptureItemTest, ClosedPicturesAreRemovedFromTheStoredItem)
{
    const QString id = QStringLiteral("item-5");
    const QList<QByteArray> bytes = storeItem(id, {0, 1});
    frame.Init(QString());
    frame.LoadTi(id);

    // The close confirmation is answered yes once.
    prompts.yesNoAnswers = {Prompts::IdYes};
    frame.pcCaptureItemImgsClose(); // the first picture
    ASSERT_TRUE(frame.Save(1));
    QList<StoredPicture> pictures = storedPictures(id);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].key, id + "-pic1");
    // After the first picture is removed, the remaining one moves up to Pos 0 and keeps its key
    // and bytes.
    EXPECT_EQ(pictures[0].pos, 0);
    EXPECT_EQ(pictures[0].bytes, bytes[1]);

    prompts.yesNoAnswers = {Prompts::IdYes};
    // Clearing all pictures asks once too. Saving then removes every TuPian row of the item but
    // keeps its TiMu row.
    frame.ClearImgs();
    ASSERT_TRUE(frame.Save(1));
    EXPECT_TRUE(storedPictures(id).isEmpty());
    EXPECT_EQ(scalar(FormatSQL("select count(*) from TiMu where TiMuID=%s", {id})).toInt(), 1);
}

TEST_F(CaptureItemTest, LoadingAnItemWithoutPicturesFoldsThePictureArea)
{
    storeItem(QStringLiteral("bare"), {});
    frame.Init(QString());
    frame.LoadTi(QStringLiteral("bare"));
    EXPECT_EQ(frame.pcCaptureItemImgs->PageCount(), 0);
    // With no picture tabs, the splitter folds the picture area away.
    EXPECT_TRUE(frame.SplitterClosed());
}

// A failure in the middle of writing the pictures: nothing of the save may be left in the database.
TEST_F(CaptureItemTest, AFailureHalfWayLeavesTheStoredItemWhole)
{
    const QString id = QStringLiteral("item-2");
    const QList<QByteArray> bytes = storeItem(id, {0, 1});
    frame.Init(QString());
    frame.LoadTi(id);
    frame.setTopic(QStringLiteral("changed"));
    frame.GetImg(0)->Picture()->setImage(sample(7));
    frame.GetImg(1)->Picture()->setImage(sample(8));
    // This temporary trigger aborts any TuPian insert for an item that already has a picture row,
    // using the text the test expects to see reported. With two pictures to write, the save cannot
    // get all of them in.
    dmMain->conMain->ExecSQL(QStringLiteral(
        "create temp trigger fail_second before insert on TuPian "
        "when (select count(*) from TuPian where TiMuID = new.TiMuID) >= 1 "
        "begin select raise(abort, 'disk is full'); end"));

    EXPECT_FALSE(frame.Save(1));

    EXPECT_TRUE(shownError(QStringLiteral("disk is full"))) << "the failure is reported";
    // The topic was changed before saving, yet it still reads "stored": the row update did not
    // persist either, and both old pictures keep their bytes.
    EXPECT_EQ(scalar(FormatSQL("select Topic from TiMu where TiMuID=%s", {id})).toString(), QStringLiteral("stored"));
    QList<StoredPicture> pictures = storedPictures(id);
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0].bytes, bytes[0]);
    EXPECT_EQ(pictures[1].bytes, bytes[1]);

    // Once the fault is gone the same edits are stored: nothing was taken for stored that was not.
    dmMain->conMain->ExecSQL(QStringLiteral("drop trigger fail_second"));
    ASSERT_TRUE(frame.Save(1));
    pictures = storedPictures(id);
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(PictureCodec::decode(pictures[0].bytes), sample(7));
    EXPECT_EQ(PictureCodec::decode(pictures[1].bytes), sample(8));
}

// A disk that fills up during a save: the learner is told so in words of the program, and the stored item
// stays as it was.
TEST_F(CaptureItemTest, AFullDiskIsReportedInTheProgramsWords)
{
    const QString id = QStringLiteral("item-full");
    const QList<QByteArray> bytes = storeItem(id, {0});
    frame.Init(QString());
    frame.LoadTi(id);
    frame.setTopic(QStringLiteral("changed"));
    // A 1200x900 picture is large enough that storing it needs new database pages.
    frame.AddImg()->Picture()->setImage(sample(9).scaled(1200, 900));
    // The file may grow no further, as on a full disk.
    dmMain->conMain->ExecSQL(QStringLiteral("PRAGMA max_page_count = %1")
                                 .arg(scalar(QStringLiteral("PRAGMA page_count")).toInt()));

    EXPECT_FALSE(frame.Save(1));
    EXPECT_TRUE(shownError(QStringLiteral("磁盘空间不足，无法写入数据库。")))
        << (prompts.shown.isEmpty() ? std::string() : prompts.shown.last().text.toStdString());
    EXPECT_EQ(scalar(FormatSQL("select Topic from TiMu where TiMuID=%s", {id})).toString(), QStringLiteral("stored"));
    const QList<StoredPicture> pictures = storedPictures(id);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].bytes, bytes[0]);
}

TEST_F(CaptureItemTest, AFailedFirstSaveLeavesNoRowAndNoNode)
{
    // Two answers, because a failed first save must leave the item without a node, so the retry
    // asks again.
    ScriptedPicker picker({Node, Node});
    frame.Init(QString());
    frame.AddImg()->Picture()->setImage(sample(1));
    frame.AddImg()->Picture()->setImage(sample(2));
    dmMain->conMain->ExecSQL(QStringLiteral(
        "create temp trigger fail_second before insert on TuPian "
        "when (select count(*) from TuPian where TiMuID = new.TiMuID) >= 1 "
        "begin select raise(abort, 'disk is full'); end"));

    EXPECT_FALSE(frame.Save(0));
    // The node chosen for a save that failed is not kept, and no row or picture of the attempt
    // remains.
    EXPECT_TRUE(frame.MuLuID().isEmpty());
    EXPECT_EQ(scalar("select count(*) from TiMu").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from TuPian").toInt(), 0);

    dmMain->conMain->ExecSQL(QStringLiteral("drop trigger fail_second"));
    ASSERT_TRUE(frame.Save(0));
    // One question for each save attempt: two in all.
    EXPECT_EQ(picker.asked, 2);
    EXPECT_EQ(storedPictures(frame.ID()).size(), 2);
}

// The item was deleted from the list while it was open here: saving stores it again instead of
// writing nothing and reporting success.
TEST_F(CaptureItemTest, UpdatingAnItemThatIsNoLongerStoredInsertsIt)
{
    const QString id = QStringLiteral("item-3");
    storeItem(id, {0});
    frame.Init(QString());
    frame.LoadTi(id);
    // The row disappears under the open editor. Save(1) must notice this and insert the row again.
    RunSQL(FormatSQL(QStringLiteral("delete from TiMu where TiMuID=%s"), {id}));
    frame.setTopic(QStringLiteral("kept"));

    ASSERT_TRUE(frame.Save(1));

    EXPECT_EQ(scalar(FormatSQL("select Topic from TiMu where TiMuID=%s", {id})).toString(), QStringLiteral("kept"));
    EXPECT_EQ(scalar(FormatSQL("select MuLuID from TiMu where TiMuID=%s", {id})).toString(), Node);
    // The reinserted row is dated today, like any new row, and is filed under the node the editor
    // still holds.
    EXPECT_EQ(scalar(FormatSQL("select RiQi from TiMu where TiMuID=%s", {id})).toString(), GetDateStr());
    const QList<StoredPicture> pictures = storedPictures(id);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(PictureCodec::decode(pictures[0].bytes), sample(0));
}

// The item's catalogue node was deleted, with its items, while the item was open here: saving files it
// under a node chosen anew instead of failing on every save.
TEST_F(CaptureItemTest, AnItemWhoseNodeIsGoneIsFiledUnderANewNode)
{
    const QString id = QStringLiteral("item-6");
    storeItem(id, {0});
    frame.Init(QString());
    frame.LoadTi(id);
    // Deleting the node from JieGou leaves the editor holding a MuLuID that no longer exists.
    RunSQL(FormatSQL(QStringLiteral("delete from JieGou where MuLuID=%s"), {Node}));
    frame.setTopic(QStringLiteral("kept"));

    {
        // Scoped, so this declining picker is gone before the next one is installed.
        ScriptedPicker declined({QString()});
        // The save asks for a new node, gets none, fails with the no-node error, and keeps the old
        // MuLuID in the editor.
        EXPECT_FALSE(frame.Save(1));
        EXPECT_EQ(declined.asked, 1);
        EXPECT_TRUE(shownError(QStringLiteral("没有能储存的目录!")));
        EXPECT_EQ(frame.MuLuID(), Node) << "nothing stored, nothing changed";
    }

    ScriptedPicker picker({OtherNode});
    ASSERT_TRUE(frame.Save(1));
    EXPECT_EQ(picker.asked, 1);
    // The node chosen on the retry becomes the editor's MuLuID and the row's.
    EXPECT_EQ(frame.MuLuID(), OtherNode);
    EXPECT_EQ(scalar(FormatSQL("select MuLuID from TiMu where TiMuID=%s", {id})).toString(), OtherNode);
    EXPECT_EQ(scalar(FormatSQL("select Topic from TiMu where TiMuID=%s", {id})).toString(), QStringLiteral("kept"));
    const QList<StoredPicture> pictures = storedPictures(id);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(PictureCodec::decode(pictures[0].bytes), sample(0));

    ASSERT_TRUE(frame.Save(1));
    // The second save finds the item stored under a live node and does not ask again.
    EXPECT_EQ(picker.asked, 1) << "filed once, updated from then on";
}

TEST_F(CaptureItemTest, AnUndecodablePictureShowsAPlaceholderAndIsWrittenBackUnchanged)
{
    const QString id = QStringLiteral("item-4");
    storeItem(id, {0});
    // The PNG is cut to its first 60 bytes, so it cannot be decoded.
    const QByteArray corrupt = PictureCodec::encodePng(sample(5)).left(60); // cut off in the middle
    addPicture(QStringLiteral("broken"), id, 1, corrupt);
    addPicture(QStringLiteral("foreign"), id, 2, QByteArray("not a picture at all"));
    addPicture(QStringLiteral("missing"), id, 3, QByteArray());
    // The "missing" row is first added with empty bytes and then set to NULL, so it has no data at
    // all.
    RunSQL(QStringLiteral("update TuPian set Pic=NULL where TuPianID='missing'"));

    frame.Init(QString());
    frame.LoadTi(id);

    // All four rows get a tab, decodable or not, in Pos order.
    ASSERT_EQ(frame.pcCaptureItemImgs->PageCount(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(frame.GetImg(i)->Picture()->isUndecodable()) << i;
    ASSERT_FALSE(prompts.shown.isEmpty());
    // One prompt lists the 1-based numbers of every picture that could not be shown.
    EXPECT_TRUE(prompts.shown.last().text.startsWith(QStringLiteral("第2、3、4张图片无法显示：")));

    // The undecodable picture is made current, so the merge below acts on it.
    frame.pcCaptureItemImgs->setCurrentIndex(1);
    frame.ImgMergeAll(); // what every tool does first: must not lose the bytes
    frame.Preview(frame.richEdtPreview);
    // The preview shows a placeholder under the caption of picture 2 instead of an image.
    EXPECT_TRUE(frame.richEdtPreview->toPlainText().contains(QStringLiteral("图片2：\n【图片无法显示】")));
    // The first picture is edited, so the save has to re-encode at least one picture alongside the
    // undecodable ones.
    frame.GetImg(0)->Picture()->addObject(board(QRectF(0, 0, 4, 4)));
    frame.setTopic(QStringLiteral("changed"));
    ASSERT_TRUE(frame.Save(1)) << "a picture without data must not stop the item from being saved";

    EXPECT_EQ(scalar(FormatSQL("select Topic from TiMu where TiMuID=%s", {id})).toString(), QStringLiteral("changed"));
    const QList<StoredPicture> pictures = storedPictures(id);
    ASSERT_EQ(pictures.size(), 4);
    EXPECT_EQ(pictures[1].key, QStringLiteral("broken"));
    // Undecodable pictures go back with their exact stored bytes and positions.
    EXPECT_EQ(pictures[1].bytes, corrupt);
    EXPECT_EQ(pictures[2].bytes, QByteArray("not a picture at all"));
    EXPECT_EQ(pictures[2].pos, 2);
    EXPECT_EQ(pictures[3].key, QStringLiteral("missing"));
    // The NULL picture reads back as empty bytes. Its row is still written.
    EXPECT_TRUE(pictures[3].bytes.isEmpty());
    EXPECT_EQ(pictures[3].pos, 3);
}

TEST_F(CaptureItemTest, ContentLineEndsRoundTripThroughSaveAndLoad)
{
    struct Case {
        QString editor;
        QString stored;
    };
    // Each line of the editor is stored with CRLF after it. For example, "a\nb\n" is the lines a,
    // b and an empty one, so it is stored as "a\r\nb\r\n\r\n". An empty editor stores an empty
    // string, and spaces and the non-breaking space are kept as they are.
    const QList<Case> cases = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n\r\n"},
        {"\n\nx\n\n", "\r\n\r\nx\r\n\r\n\r\n"},
        {QStringLiteral("不\u00a0换行 空格  "), QStringLiteral("不\u00a0换行 空格  \r\n")},
    };
    // One answer per case, because each writer is a new item whose first save asks for a node.
    ScriptedPicker picker({Node, Node, Node, Node, Node, Node});
    for (const Case &c : cases) {
        // A fresh writer and reader for every case, so nothing is carried over from the previous
        // case.
        TfraCaptureItem writer;
        writer.Init(QString());
        writer.mmoContent->setPlainText(c.editor);
        ASSERT_TRUE(writer.Save(0));
        EXPECT_EQ(scalar(FormatSQL("select NeiRong from TiMu where TiMuID=%s", {writer.ID()})).toString(), c.stored)
            << c.editor.toStdString();

        TfraCaptureItem reader;
        reader.Init(QString());
        reader.LoadTi(writer.ID());
        EXPECT_EQ(editorText(reader), c.editor);
        // Content() gives the stored form, CRLF-terminated, not the editor's form.
        EXPECT_EQ(reader.Content(), c.stored);
    }

    // Content written by other programs: bare line feeds or carriage returns read as line breaks.
    EXPECT_EQ(EditorTextFromContent("a\nb\rc\r\n"), QStringLiteral("a\nb\nc"));
}

// The eraser's disc follows the pointer over the picture, but it is drawn over the view: saving, while
// the eraser runs, stores the picture without it.
TEST_F(CaptureItemTest, TheEraserBrushNeverReachesTheSavedPicture)
{
    frame.Init(QString());
    // The frame is shown so that mouse moves reach the picture view.
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    TImageEnVect *view = frame.AddImg();
    view->Picture()->setImage(filled({200, 150}, Qt::black));
    frame.Eraser(40);
    // The pointer is put over the picture's centre, (100,75), so the eraser's disc is drawn there.
    QTest::mouseMove(view->viewport(), view->mapFromPicture(QPointF(100, 75)));
    ASSERT_TRUE(view->brushVisible());

    ScriptedPicker picker({Node});
    ASSERT_TRUE(frame.Save(0));
    const QList<StoredPicture> stored = storedPictures(frame.ID());
    ASSERT_EQ(stored.size(), 1);
    const QImage saved = PictureCodec::decode(stored.first().bytes).convertToFormat(QImage::Format_RGB32);
    // Every pixel saved is still black: the disc over the view is not part of the picture.
    EXPECT_EQ(saved, filled({200, 150}, Qt::black));
    // Saving does not switch the tool off: the eraser state and its visible disc stay.
    EXPECT_EQ(frame.State(), otEraser);
    EXPECT_TRUE(view->brushVisible());
}

// A title or keywords longer than a line edit holds, or with a line break in it, come back from a load
// and a save exactly as stored; an edit the learner makes is saved in full.
TEST_F(CaptureItemTest, LongTitlesAndKeywordsSurviveLoadingAndSaving)
{
    QString topic;
    // Pieces are appended until the topic passes 40000 characters. Each piece carries the current
    // length, so no two pieces are alike.
    while (topic.size() < 40000)
        topic += QStringLiteral("很长的标题 long title %1 ").arg(topic.size());
    // The topic and the keywords are both longer than QLineEdit's default maxLength of 32767. The
    // keywords also hold a CRLF followed by a second line.
    const QString keywords = QString(33000, QLatin1Char('k')) + QStringLiteral("\r\n第二行");
    addItem(QStringLiteral("item-1"), Node, topic);
    RunSQL(FormatSQL(QStringLiteral("update TiMu set Keywords=%s where TiMuID=%s"), {keywords, QStringLiteral("item-1")}));

    const auto stored = [](const char *column) {
        return scalar(QStringLiteral("select %1 from TiMu where TiMuID='item-1'").arg(QLatin1String(column))).toString();
    };
    // Loaded without Init. The topic shown is the full stored text.
    frame.LoadTi(QStringLiteral("item-1"));
    EXPECT_EQ(frame.Topic(), topic);
    // Saving unchanged fields writes them back exactly, the keywords' line break included.
    ASSERT_TRUE(frame.Save(1));
    EXPECT_EQ(stored("Topic"), topic);
    EXPECT_EQ(stored("Keywords"), keywords);

    frame.txtEdtTopic->setFocus();
    frame.txtEdtTopic->end(false);
    // Typing one character at the end of the topic edit must store the whole long topic plus that
    // character.
    QTest::keyClick(frame.txtEdtTopic, Qt::Key_X);
    ASSERT_TRUE(frame.Save(1));
    EXPECT_EQ(stored("Topic"), topic + QLatin1Char('x'));
    EXPECT_EQ(stored("Keywords"), keywords);
}

// A text holding a NUL character (pasted, or read from a picture) is saved, without the NUL.
TEST_F(CaptureItemTest, TextsWithANulCharacterAreSaved)
{
    // A string holding the single NUL character.
    const QString nul(QChar(0));
    ScriptedPicker picker({Node});
    TfraCaptureItem writer;
    writer.Init(QString());
    writer.setTopic(QStringLiteral("标题") + nul + QStringLiteral("一"));
    writer.setKeywords(nul + QStringLiteral("关键字"));
    writer.mmoContent->setPlainText(QStringLiteral("内容") + nul);
    ASSERT_TRUE(writer.Save(0));
    // No prompt is shown on either save.
    EXPECT_TRUE(prompts.shown.isEmpty());
    writer.setTopic(QStringLiteral("改") + nul);
    ASSERT_TRUE(writer.Save(1));
    EXPECT_TRUE(prompts.shown.isEmpty());

    TfraCaptureItem reader;
    reader.Init(QString());
    reader.LoadTi(writer.ID());
    // Reading back shows the texts without the NUL. The content keeps its CRLF ending.
    EXPECT_EQ(reader.Topic(), QStringLiteral("改"));
    EXPECT_EQ(reader.Keywords(), QStringLiteral("关键字"));
    EXPECT_EQ(reader.Content(), QStringLiteral("内容\r\n"));
}
