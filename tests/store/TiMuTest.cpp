// The study item: loading it by key, and its reading layout in a rich-text view.

#include "ChildRun.h"
#include "DocumentLines.h"
#include "ItemDatabaseFixture.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/widgets/TRichViewEdit.h"
#include "platform/ChineseFonts.h"
#include "platform/PictureCodec.h"
#include "store/uCLS_TiMu.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <sqlite3.h>

#include <memory>

namespace {

// Encodes a single-colour picture of the given size as PNG bytes; where stored bytes are compared,
// each picture gets its own size and colour so no two are equal.
QByteArray Png(int width, int height, QColor color = Qt::white)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    return PictureCodec::encodePng(picture);
}

// A picture with detail in it, so that a scaled copy differs from a merely cropped or stretched one.
QByteArray DetailedPng(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Bars 3 pixels wide every 7 pixels, each in a colour taken from its x, then a black band a
    // fifth of the height starting a third of the way down; detail like this changes with the
    // scaling method, so the pixel comparison in the width test can tell the shared resize from
    // any other.
    for (int x = 0; x < width; x += 7)
        painter.fillRect(x, 0, 3, height, QColor((x * 5) % 256, 40, 200 - (x % 200)));
    painter.fillRect(0, height / 3, width, height / 5, Qt::black);
    return PictureCodec::encodePng(picture);
}


QList<QTextImageFormat> Pictures(const QTextDocument *document)
{
    QList<QTextImageFormat> pictures;
    // Walks every block and every fragment in document order, so the first entry is the picture
    // shown highest.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append(it.fragment().charFormat().toImageFormat());
    return pictures;
}

// The format of the fragment whose text is `text`.
QTextCharFormat FormatOf(const QTextDocument *document, const QString &text)
{
    // Matches a fragment's whole text, so it finds a label only while the label and its value are
    // separate fragments. With no match it records a failure and returns a default format, so the
    // checks after it fail on default values instead of stopping the test.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == text)
                return it.fragment().charFormat();
    ADD_FAILURE() << "no fragment " << text.toStdString();
    return {};
}

// Records the statements run on a connection while it lives.
class StatementTrace
{
public:
    explicit StatementTrace(sqlite3 *db)
        : m_db(db)
    {
        // Traces statement starts only; sqlite hands the callback this object as context and the
        // statement's SQL text as its last argument.
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::callback, this);
    }
    // Removes the trace with an empty mask, so the connection never calls back into an object that
    // is gone.
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }

    // Filled in the order the connection starts its statements.
    QStringList statements;

private:
    static int callback(unsigned, void *context, void *, void *sql)
    {
        static_cast<StatementTrace *>(context)->statements.append(QString::fromUtf8(static_cast<const char *>(sql)));
        return 0;
    }
    // The traced connection, not owned; it has to outlive the trace.
    sqlite3 *m_db;
};

class TiMuTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        // Font substitutes are installed before any text is laid out in the view.
        ChineseFonts::installSubstitutes();
        // At 800 wide the picture width limit is 640, the view width less 160.
        view.resize(800, 1600);
        // Every item is filed under node N1 of category C1 unless a test makes another node.
        addCategory(QStringLiteral("C1"), QStringLiteral("语文"));
        addNode(QStringLiteral("N1"), QStringLiteral("C1"), QStringLiteral("第一章"));
    }

    static void addFullItem(const QString &id, const QString &topic, const QString &keywords, const QString &content,
                            int level = 1, const QString &node = QStringLiteral("N1"))
    {
        // Text values go through %s and the level through %D; the date is fixed, as no test reads
        // it.
        RunSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                        "values(%s,%s,%s,%D,%s,%s,%s)"),
                         {id, node, "2013-03-07", level, topic, keywords, content}));
    }

    // An item with a title, content, keywords and two small pictures.
    void addSampleItem()
    {
        addFullItem(QStringLiteral("T1"), QStringLiteral("勾股定理"), QStringLiteral("几何"),
                    QStringLiteral("直角三角形两直角边的平方和等于斜边的平方。"));
        // Positions 0 and 1 put P1 before P2, and the two sizes make their lines in sampleLines
        // distinct.
        addPicture(QStringLiteral("P1"), QStringLiteral("T1"), 0, Png(30, 20));
        addPicture(QStringLiteral("P2"), QStringLiteral("T1"), 1, Png(40, 10));
    }

    // The lines DocumentLines gives after a whole-item preview: title, content and keywords, each
    // picture as its key and pixel size, and an empty last entry for the block after the last
    // picture. No text the view held before appears, as the preview replaces it.
    const QStringList sampleLines = {QStringLiteral("标题：勾股定理"),
                                     QStringLiteral("内容：直角三角形两直角边的平方和等于斜边的平方。"),
                                     QStringLiteral("关键字：几何"), QStringLiteral("<P1 30x20>"),
                                     QStringLiteral("<P2 40x10>"), QString()};

    // One view per test, reused across a test's cases, so each preview must replace what the
    // previous one left.
    TRichViewEdit view;
};

TEST_F(TiMuTest, LoadsTheItemThroughItsThreeStatementsWithPicturesInPosOrder)
{
    addFullItem(QStringLiteral("T1"), QStringLiteral("标题一"), QStringLiteral("关键"), QStringLiteral("内容\r\n第二行"), 3);
    const QByteArray first = Png(5, 5, Qt::red), second = Png(6, 6, Qt::green), third = Png(7, 7, Qt::blue);
    // Inserted out of position order, 5 then 0 then 2, so the loaded order can only come from the
    // pictures query sorting by pos.
    addPicture(QStringLiteral("P5"), QStringLiteral("T1"), 5, third);
    addPicture(QStringLiteral("P0"), QStringLiteral("T1"), 0, first);
    addPicture(QStringLiteral("P2"), QStringLiteral("T1"), 2, second);

    // Started after the inserts, so it records only what the constructor runs.
    StatementTrace trace(dmMain->conMain->handle());
    const TTiMu item(QStringLiteral("T1"));

    QStringList selects;
    // Only select statements are compared; anything else the connection runs while loading is left
    // out.
    for (const QString &sql : trace.statements)
        if (sql.startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
            selects.append(sql);
    // One statement each for the item row, its pictures and its node's name, in that order, each
    // with the key quoted into the text.
    EXPECT_EQ(selects, QStringList({QStringLiteral("select * from TiMu where TiMuID = 'T1'"),
                                    QStringLiteral("select * from TuPian where TiMuID = 'T1' order by pos"),
                                    QStringLiteral("select * from JieGou where MuLuID = 'N1'")}));

    EXPECT_EQ(item.TiMuID(), QStringLiteral("T1"));
    EXPECT_EQ(item.MuLuID(), QStringLiteral("N1"));
    EXPECT_EQ(item.MuLu(), QStringLiteral("第一章"));
    // Level 3 differs from addFullItem's default of 1, so a level not read from the row would show
    // here.
    EXPECT_EQ(item.Level(), 3);
    EXPECT_EQ(item.Topic(), QStringLiteral("标题一"));
    EXPECT_EQ(item.Keywords(), QStringLiteral("关键"));
    // Line breaks in the content come back exactly as stored, carriage returns included.
    EXPECT_EQ(item.NeiRong(), QStringLiteral("内容\r\n第二行"));
    EXPECT_EQ(item.OrderedIDs, QStringList({"P0", "P2", "P5"}));
    ASSERT_EQ(item.PicObjs.size(), 3);
    EXPECT_EQ(item.PicObjs.value(QStringLiteral("P0")), first);
    EXPECT_EQ(item.PicObjs.value(QStringLiteral("P2")), second);
    EXPECT_EQ(item.PicObjs.value(QStringLiteral("P5")), third);
}

TEST_F(TiMuTest, MissingKeyGivesTheEmptyItemWithoutError)
{
    addSampleItem();
    // The third key would match every row if it reached the where clause unquoted; the empty
    // result shows its quote is doubled and the whole text is compared as one key. The empty key
    // and an unknown key behave the same way.
    for (const QString &key : {QStringLiteral("nothing"), QString(), QStringLiteral("T1' or '1'='1")}) {
        SCOPED_TRACE(key.toStdString());
        std::unique_ptr<TTiMu> item;
        ASSERT_NO_THROW(item = std::make_unique<TTiMu>(key));
        // The item keeps the key it was asked for even when no row matched, while every other
        // field stays empty or 0.
        EXPECT_EQ(item->TiMuID(), key);
        EXPECT_TRUE(item->MuLuID().isEmpty());
        EXPECT_TRUE(item->MuLu().isEmpty());
        EXPECT_EQ(item->Level(), 0);
        EXPECT_TRUE(item->Topic().isEmpty());
        EXPECT_TRUE(item->Keywords().isEmpty());
        EXPECT_TRUE(item->NeiRong().isEmpty());
        EXPECT_TRUE(item->OrderedIDs.isEmpty());
        EXPECT_TRUE(item->PicObjs.isEmpty());
    }
    // A missing row is not an error: no prompt is shown for any of the keys.
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(TiMuTest, DatabaseErrorsReachTheCaller)
{
    addSampleItem();
    // Points the connection at a file never created in the test's home folder, so the item's first
    // query fails.
    dmMain->conMain->setDatabase(home.file(QStringLiteral("gone.db")));
    try {
        TTiMu item(QStringLiteral("T1"));
        ADD_FAILURE() << "loaded from a missing database";
    } catch (const EDatabaseError &e) {
        // The error reaches the test as an exception with the connection's message, and the item
        // shows no prompt of its own.
        EXPECT_EQ(e.message(), QStringLiteral("Database does not exist"));
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(TiMuTest, NodeNameEmptyColumnsAndQuotesInKeys)
{
    // A key with a quote in it is found as itself; an item without pictures still gets its node's name.
    addNode(QStringLiteral("N'2"), QStringLiteral("C1"), QStringLiteral("李白's 诗"));
    // The doubled quotes store the key it's and the node key N'2.
    RunSQL(QStringLiteral("insert into TiMu(TiMuID,MuLuID) values('it''s','N''2')"));
    const TTiMu quoted(QStringLiteral("it's"));
    EXPECT_EQ(quoted.MuLu(), QStringLiteral("李白's 诗"));
    EXPECT_EQ(quoted.Level(), 0); // the column's default
    EXPECT_TRUE(quoted.Topic().isEmpty());
    EXPECT_TRUE(quoted.OrderedIDs.isEmpty());

    // Null columns read as empty text and 0; a node that is gone leaves the name empty.
    RunSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // With foreign key checks off an item can name a node that does not exist; its level is stored
    // as null.
    RunSQL(QStringLiteral("insert into TiMu(TiMuID,MuLuID,Level_TiMu) values('orphan','gone',null)"));
    const TTiMu orphan(QStringLiteral("orphan"));
    EXPECT_EQ(orphan.MuLuID(), QStringLiteral("gone"));
    EXPECT_TRUE(orphan.MuLu().isEmpty());
    EXPECT_EQ(orphan.Level(), 0);
    EXPECT_TRUE(orphan.NeiRong().isEmpty());
}

TEST_F(TiMuTest, WholeItemLayout)
{
    addSampleItem();
    TTiMu item(QStringLiteral("T1"));
    // Text with a line break is already in the view, so the preview has to replace it rather than
    // append to it.
    view.InsertText(QStringLiteral("上一条的内容\r\n"));
    view.setReadOnly(true);

    // Tag 0 with step 0 shows the whole item at once and leaves the view read-only, though it was
    // read-only before the preview wrote to it.
    item.Preview(&view, 0, 0);

    const QTextDocument *document = view.document();
    EXPECT_EQ(DocumentLines(document), sampleLines);

    // Labels share one face: 黑体 at 12 points in red.
    for (const QString &label : {QStringLiteral("标题："), QStringLiteral("内容："), QStringLiteral("关键字：")}) {
        SCOPED_TRACE(label.toStdString());
        const QTextCharFormat format = FormatOf(document, label);
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("黑体"));
        EXPECT_EQ(format.fontPointSize(), 12);
        EXPECT_EQ(format.foreground().color(), QColor(Qt::red));
    }
    // Values share another: 宋体 at 12 points in black; the content value is not checked here.
    for (const QString &value : {QStringLiteral("勾股定理"), QStringLiteral("几何")}) {
        SCOPED_TRACE(value.toStdString());
        const QTextCharFormat format = FormatOf(document, value);
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
        EXPECT_EQ(format.fontPointSize(), 12);
        EXPECT_EQ(format.foreground().color(), QColor(Qt::black));
    }
    // Double spacing for text; a picture's paragraph is spaced by a text line (see the rendered test).
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        SCOPED_TRACE(block.text().toStdString());
        EXPECT_EQ(block.blockFormat().leftMargin(), 20);
        // A picture's block holds only the object replacement character standing for the image.
        if (block.text() == QString(QChar::ObjectReplacementCharacter)) {
            EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        } else {
            EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
            EXPECT_EQ(block.blockFormat().lineHeight(), 200);
        }
    }
    for (const QTextImageFormat &picture : Pictures(document)) {
        EXPECT_EQ(picture.verticalAlignment(), QTextCharFormat::AlignBaseline);
        // Each picture's name resolves to an image resource held by the document.
        EXPECT_FALSE(document->resource(QTextDocument::ImageResource, QUrl(picture.name())).isNull());
    }
    EXPECT_TRUE(view.isReadOnly());
    // The view stays scrolled to the top though the cursor ends at the end of the text.
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    // characterCount includes the closing paragraph separator, so characterCount minus 1 is the
    // last cursor position.
    EXPECT_EQ(view.textCursor().position(), document->characterCount() - 1);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(TiMuTest, TestModeShowsTheQuestionThenAppendsTheAnswer)
{
    addSampleItem();
    TTiMu item(QStringLiteral("T1"));
    view.InsertText(QStringLiteral("上一条\r\n"));

    // Step 0 of tag 1 replaces the view with the title alone and leaves it editable.
    item.Preview(&view, 1, 0);
    EXPECT_EQ(DocumentLines(view.document()), QStringList({"标题：勾股定理", ""}));
    EXPECT_FALSE(view.isReadOnly());

    // The learner clicked into the question meanwhile: the answer still goes below it.
    view.moveCursor(QTextCursor::Start);
    // Step 1 with the cursor at the start still gives exactly the whole-item lines, the title once
    // and then the rest, and makes the view read-only.
    item.Preview(&view, 1, 1);
    EXPECT_EQ(DocumentLines(view.document()), sampleLines);
    EXPECT_TRUE(view.isReadOnly());
    // Labels added by the answer step use the same red as those of the whole preview.
    EXPECT_EQ(FormatOf(view.document(), QStringLiteral("内容：")).foreground().color(), QColor(Qt::red));
}

TEST_F(TiMuTest, OtherStepsAndTagsLeaveTheViewAsItWas)
{
    addSampleItem();
    TTiMu item(QStringLiteral("T1"));
    // Each pair is a tag and step the preview does nothing for: steps beyond 1 or below 0 for tag
    // 1, and the tags 2 and -1.
    const struct {
        int tag;
        int pIndex;
    } cases[] = {{1, 2}, {1, -1}, {2, 0}, {2, 1}, {-1, 0}};
    for (const auto &c : cases) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tag " << c.tag << " pIndex " << c.pIndex << " read-only " << readOnly);
            // Made writable before clearing, so every round starts from the same text whatever
            // flag the previous round left.
            view.setReadOnly(false);
            view.Clear();
            view.InsertText(QStringLiteral("原来的内容\r\n"));
            view.setReadOnly(readOnly);
            item.Preview(&view, c.tag, c.pIndex);
            // Neither the text nor the read-only flag changes, from either starting state.
            EXPECT_EQ(DocumentLines(view.document()), QStringList({"原来的内容", ""}));
            EXPECT_EQ(view.isReadOnly(), readOnly);
        }
    }
}

TEST_F(TiMuTest, TitlelessItemInBothModes)
{
    addFullItem(QStringLiteral("T2"), QString(), QStringLiteral("词"), QStringLiteral("正文"));
    addPicture(QStringLiteral("P1"), QStringLiteral("T2"), 0, Png(8, 8));
    TTiMu item(QStringLiteral("T2"));
    // The whole preview of an item without a title starts at the content line.
    const QStringList body = {"内容：正文", "关键字：词", "<P1 8x8>", ""};

    item.Preview(&view, 0, 0);
    EXPECT_EQ(DocumentLines(view.document()), body);
    // The first block keeps the 20-pixel left margin when it is not a title.
    EXPECT_EQ(view.document()->begin().blockFormat().leftMargin(), 20);

    item.Preview(&view, 1, 0);
    // With no title the question step leaves the view empty: a single empty block.
    EXPECT_EQ(DocumentLines(view.document()), QStringList({""}));
    EXPECT_TRUE(view.document()->isEmpty());

    // The answer step then gives the same lines as the whole preview.
    item.Preview(&view, 1, 1);
    EXPECT_EQ(DocumentLines(view.document()), body);
}

TEST_F(TiMuTest, EmptyContentAndKeywordsShowNeitherLabel)
{
    addFullItem(QStringLiteral("T3"), QStringLiteral("只有标题"), QString(), QString());
    addPicture(QStringLiteral("P1"), QStringLiteral("T3"), 0, Png(8, 8));
    TTiMu item(QStringLiteral("T3"));
    item.Preview(&view, 0, 0);
    // With content and keywords empty neither labelled line is written; the picture follows the
    // title directly.
    EXPECT_EQ(DocumentLines(view.document()), QStringList({"标题：只有标题", "<P1 8x8>", ""}));

    addFullItem(QStringLiteral("T4"), QString(), QString(), QString());
    TTiMu empty(QStringLiteral("T4"));
    empty.Preview(&view, 0, 0);
    // An item with nothing at all leaves one empty block, yet the view is still made read-only.
    EXPECT_EQ(DocumentLines(view.document()), QStringList({""}));
    EXPECT_TRUE(view.isReadOnly());
}

TEST_F(TiMuTest, PicturesAreLimitedToTheViewWidthLess160)
{
    // Each case gives the view width, the stored size, the size shown and whether the stored
    // picture went through ResizeImage. The limit is the view width less 160. At 800 it is 640:
    // 1280x960 shows as 640x480, and 3000x10 as 640 by 10*640/3000, about 2.13, rounded to 2.
    // Views of 160 and 100 give limits of 0 and -60, both shown 1 pixel wide: 50x500 becomes 1x10.
    // At 161 the limit is 1, so a 1-pixel-wide picture is resized unchanged.
    const struct {
        int viewWidth;
        int width;
        int height;
        int shownWidth;
        int shownHeight;
        bool scaled;
    } cases[] = {
        {800, 1280, 960, 640, 480, true},
        {800, 640, 100, 640, 100, true}, // exactly at the limit: goes through the resize, unchanged
        {800, 639, 100, 639, 100, false},
        {800, 3000, 10, 640, 2, true}, // 2.133 rounds to 2
        {800, 1280, 1, 640, 1, true},  // never less than 1 pixel high
        // Views narrower than their margins still show every picture, 1 pixel wide.
        {100, 300, 200, 1, 1, true},
        {160, 50, 500, 1, 10, true},
        {161, 1, 7, 1, 7, true},
    };
    // Counts the cases so each item and its picture get their own key, since all cases write to
    // one database.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.viewWidth << ", picture " << c.width << "x" << c.height);
        const QString key = QStringLiteral("T%1").arg(++n);
        const QByteArray stored = DetailedPng(c.width, c.height);
        addFullItem(key, QString(), QString(), QString());
        addPicture(key + QStringLiteral("P"), key, 0, stored);
        TTiMu item(key);
        // Resized before the preview, which reads the width when it lays out pictures.
        view.resize(c.viewWidth, 400);
        item.Preview(&view, 0, 0);

        const QList<QTextImageFormat> pictures = Pictures(view.document());
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures[0].width(), c.shownWidth);
        EXPECT_EQ(pictures[0].height(), c.shownHeight);
        // The image the document draws, fetched by the name in the picture's format.
        const QImage shown = view.document()->resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).value<QImage>();
        EXPECT_EQ(shown.size(), QSize(c.shownWidth, c.shownHeight));
        // The shown picture is the shared resize of the stored bytes, or the stored picture itself.
        const QImage expected = c.scaled ? ResizeImage(stored, TTiMu::PictureWidthLimit(c.viewWidth))
                                         : PictureCodec::decode(stored);
        // Both sides are converted to one pixel format, so only the pixels are compared.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(TiMuTest, UndecodablePicturesAreReportedOnceAndTheRestStillShows)
{
    addFullItem(QStringLiteral("T1"), QStringLiteral("题"), QStringLiteral("词"), QStringLiteral("文"));
    const QByteArray good = Png(20, 10);
    // A and D are good; B is the first half of a good PNG and C is plain text, so pictures 2 and 3
    // cannot be decoded.
    addPicture(QStringLiteral("A"), QStringLiteral("T1"), 0, good);
    addPicture(QStringLiteral("B"), QStringLiteral("T1"), 1, good.left(good.size() / 2));
    addPicture(QStringLiteral("C"), QStringLiteral("T1"), 2, QByteArray("not a picture at all"));
    addPicture(QStringLiteral("D"), QStringLiteral("T1"), 3, good);
    TTiMu item(QStringLiteral("T1"));

    item.Preview(&view, 0, 0);

    // Each picture that fails keeps its place as a placeholder line, and the pictures after it
    // still show.
    EXPECT_EQ(DocumentLines(view.document()), QStringList({"标题：题", "内容：文", "关键字：词", "<A 20x10>", "【图片无法显示】",
                                                   "【图片无法显示】", "<D 20x10>", ""}));
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    // Both failures go into a single prompt, naming the pictures by their 1-based place in
    // position order.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);
    EXPECT_TRUE(prompts.shown[0].text.startsWith(QStringLiteral("第2、3张图片无法显示：PNG 图片")))
        << prompts.shown[0].text.toStdString();
    // The placeholder reads in the value face, not in the label's red.
    EXPECT_EQ(FormatOf(view.document(), QStringLiteral("【图片无法显示】")).foreground().color(), QColor(Qt::black));

    // The answer step of a test reports too, and only once.
    prompts.shown.clear();
    // Step 0 of tag 1 shows only the title; across this step and the answer step together only one
    // prompt comes out.
    item.Preview(&view, 1, 0);
    item.Preview(&view, 1, 1);
    EXPECT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(view.isReadOnly());
}

// At display scale 2 a capture taken at scale 2 shows one picture pixel to a device pixel, sharp, as the
// editor shows it; a picture without a scale (taken at scale 1, or stored before scales were kept) keeps
// the size it has always had, twice its pixels. The width limit counts the view's own pixels either way.
TEST_F(TiMuTest, AtDisplayScaleTwoCapturesOfThatScaleShowOnePicturePixelToADevicePixel)
{
    // Runs only where the display scale can be 2; elsewhere the test ends with no checks.
    if (!RunsAtDisplayScale(2))
        return;
    ASSERT_EQ(view.devicePixelRatioF(), 2.0);
    // The shown size is the stored size divided by the stored scale, then limited to 640 view
    // pixels. Taken at 2, 2000x400 is 1000x200 in view pixels, wider than 640, so it shows at
    // 640x128 and is resized to 1280x256 pixels, two to each view pixel. Taken at 1, 1280x100
    // shows at 640x50 from 640x50 pixels. At 1.5, 600x300 shows at 400x200 with all 600x300 pixels
    // kept.
    const struct {
        const char *name;
        QSize stored;
        qreal scale;
        QSize shown;   // in the view's pixels
        QSize pixels;  // of the picture the view draws there
    } cases[] = {
        {"taken at scale 2", {870, 480}, 2, {435, 240}, {870, 480}},
        {"taken at scale 1", {435, 240}, 1, {435, 240}, {435, 240}},
        {"at scale 2, wider than the limit", {2000, 400}, 2, {640, 128}, {1280, 256}},
        {"at scale 1, wider than the limit", {1280, 100}, 1, {640, 50}, {640, 50}},
        {"at scale 1.5", {600, 300}, 1.5, {400, 200}, {600, 300}},
    };
    // 800 wide gives the width limit of 640 view pixels.
    view.resize(800, 1000);
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("S%1").arg(++n);
        QImage picture(c.stored, QImage::Format_RGB32);
        picture.fill(Qt::white);
        addFullItem(key, QString(), QString(), QString());
        addPicture(key + QStringLiteral("P"), key, 0, PictureCodec::encodePng(picture, c.scale));
        TTiMu item(key);
        item.Preview(&view, 0, 0);
        const QList<QTextImageFormat> pictures = Pictures(view.document());
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(QSizeF(pictures[0].width(), pictures[0].height()), QSizeF(c.shown));
        const QImage shown = view.document()->resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).value<QImage>();
        EXPECT_EQ(shown.size(), c.pixels);
    }

    // Drawn on the screen: a line one picture pixel wide is one device pixel wide, in its own colour.
    QImage lines(870, 480, QImage::Format_RGB32);
    lines.fill(Qt::white);
    // Blue lines one pixel wide every 4 pixels from x = 1, that is 1, 5, ..., 869: 870 / 4 + 1 =
    // 218 lines.
    for (int x = 1; x < lines.width(); x += 4)
        QPainter(&lines).fillRect(x, 0, 1, lines.height(), Qt::blue);
    addFullItem(QStringLiteral("L"), QString(), QString(), QString());
    addPicture(QStringLiteral("LP"), QStringLiteral("L"), 0, PictureCodec::encodePng(lines, 2));
    TTiMu item(QStringLiteral("L"));
    // Shown, so the grab paints the view as on screen.
    view.show();
    item.Preview(&view, 0, 0);
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // At scale 2 the grab holds device pixels, two to each view pixel.
    ASSERT_EQ(shot.devicePixelRatio(), 2.0);
    QList<int> blue;
    // Scans rows from the top and stops after the first row with any blue, collecting the x of
    // each blue pixel in it.
    for (int y = 0; y < shot.height() && blue.isEmpty(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) == QColor(Qt::blue))
                blue.append(x);
        }
    }
    ASSERT_EQ(blue.size(), 870 / 4 + 1);
    for (qsizetype i = 1; i < blue.size(); ++i)
        EXPECT_EQ(blue[i] - blue[i - 1], 4) << i;
    view.hide();
}

// What a user sees: pictures drawn at their shown size below the texts, in order, at the paragraph indent.
TEST_F(TiMuTest, RenderedPreviewShowsTextsAndPicturesAtTheirSizes)
{
    addFullItem(QStringLiteral("T1"), QStringLiteral("标题"), QString(), QStringLiteral("中文内容"));
    // Blue at 300x120 is narrower than the 640 limit and keeps its size; green at 1400x400 is
    // wider and is scaled.
    addPicture(QStringLiteral("P1"), QStringLiteral("T1"), 0, Png(300, 120, Qt::blue));
    addPicture(QStringLiteral("P2"), QStringLiteral("T1"), 1, Png(1400, 400, Qt::green));
    TTiMu item(QStringLiteral("T1"));
    view.resize(800, 1000);
    view.show();
    item.Preview(&view, 0, 0);
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Smallest rectangle holding every pixel of exactly this colour, empty when there is none;
    // exact matching works because the pictures are solid fills.
    const auto bounds = [&shot](QColor color) {
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == color)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect blue = bounds(Qt::blue), green = bounds(Qt::green), red = bounds(Qt::red);
    EXPECT_EQ(blue.size(), QSize(300, 120));
    EXPECT_EQ(green.size(), QSize(640, 183)); // 1400 x 400 at 640 wide
    EXPECT_EQ(blue.left(), green.left());
    // Both pictures start at one left edge, at least the 20-pixel paragraph margin in.
    EXPECT_GE(blue.left(), 20);
    EXPECT_LT(blue.left(), 40); // the indent plus the frame and the document margin
    // Below each picture the gap of a double-spaced text line, not another picture's height of blank.
    EXPECT_GT(green.top(), blue.bottom());
    // Less than 60 pixels between the pictures: the spacing of a text line, not the picture's own
    // height.
    EXPECT_LT(green.top() - blue.bottom(), 60);
    ASSERT_FALSE(red.isEmpty()) << "labels are drawn in red";
    // All red label text lies above the first picture, as the texts come before the pictures.
    EXPECT_LT(red.bottom(), blue.top());
    view.hide();
}

} // namespace
