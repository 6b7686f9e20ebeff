/*
 * Tests of MhtArchive::parse, which turns a saved web page archive (MIME, usually
 * multipart/related) into parts. It also gives the main page's text, the page's base URL, and
 * lookups of pictures by address. parse throws MhtError carrying a Chinese reason when the input
 * is refused. htmlForLayout throws the same error for pages too large or too deeply nested to lay
 * out. The tests cover decoding, character sets and refusals, and randomly damaged input that must
 * give a result or an MhtError and nothing else. They also time inputs that once made reading very
 * slow.
 */
#include "platform/MhtArchive.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The exact bytes of a picture part; decoding the archive's base64 must give these back.
const QByteArray Png = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// A page saved the way browsers save one: the page quoted-printable, pictures in base64 under their
// addresses and a content id, lines ending in CRLF.
QByteArray savedPage()
{
    // Encoded again and split by a CRLF after 20 characters, so the decoder must skip line breaks
    // inside base64.
    QByteArray b64 = Png.toBase64();
    b64.insert(20, "\r\n");
    // The html part ends one line with a quoted-printable soft break "=", which joins it to the
    // next line. The "epilogue" after the closing delimiter belongs to no part.
    return "From: <Saved by Zorvent>\r\n"
           "Subject: help\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related;\r\n"
           "\ttype=\"text/html\";\r\n"
           "\tboundary=\"----=_NextPart_000_0000_01D0\"\r\n"
           "\r\n"
           "This is a multi-part message in MIME format.\r\n"
           "\r\n"
           "------=_NextPart_000_0000_01D0\r\n"
           "Content-Type: text/html; charset=\"utf-8\"\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "Content-Location: http://example.org/guide/index.html\r\n"
           "\r\n"
           "<html><body><p>=E6=96=B0=E6=89=8B=E4=BD=BF=E7=94=A8=E6=8C=87=E5=8D=97 a=3Db =\r\n"
           "joined</p><img src=3D\"images/a.png\"></body></html>\r\n"
           "------=_NextPart_000_0000_01D0\r\n"
           "Content-Type: image/png\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Location: http://example.org/guide/images/a.png\r\n"
           "Content-ID: <pic1@zorvent>\r\n"
           "\r\n"
           + b64 + "\r\n"
           "------=_NextPart_000_0000_01D0--\r\n"
           "epilogue\r\n";
}

// Returns an empty string when parsing succeeds, so callers tell a refusal by a non-empty message.
QString messageOf(const QByteArray &bytes)
{
    try {
        MhtArchive::parse(bytes);
    } catch (const MhtError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(MhtArchive, ASavedPageGivesItsTextAndItsPictures)
{
    // Each check runs on CR LF lines and on the same page with bare LF lines.
    for (const bool unixLines : {false, true}) {
        SCOPED_TRACE(unixLines);
        QByteArray bytes = savedPage();
        if (unixLines)
            bytes.replace("\r\n", "\n");
        const MhtArchive archive = MhtArchive::parse(bytes);
        // Two parts, the page and the picture; the preamble and epilogue add none.
        ASSERT_EQ(archive.parts().size(), 2);
        EXPECT_EQ(archive.html(),
                  QStringLiteral("<html><body><p>新手使用指南 a=b joined</p><img src=\"images/a.png\"></body></html>"));
        // The base URL is the html part's Content-Location.
        EXPECT_EQ(archive.baseUrl(), QUrl(QStringLiteral("http://example.org/guide/index.html")));

        const MhtArchive::Part &picture = archive.parts()[1];
        EXPECT_EQ(picture.contentType, QStringLiteral("image/png"));
        EXPECT_EQ(picture.body, Png);
        // The picture is found by its address relative to the base, by its absolute address and by
        // its content id. It is also found by "other/folder/A.PNG", which has another folder and
        // other capitals but the same file name.
        for (const char *address : {"images/a.png", "http://example.org/guide/images/a.png", "cid:pic1@zorvent",
                                    "other/folder/A.PNG", "./images/a.png"})
            EXPECT_EQ(archive.resource(QUrl(QLatin1String(address))), &picture) << address;
        // Another file name, an unknown content id, an empty address and the page's own folder
        // find nothing.
        for (const char *address : {"images/b.png", "cid:pic2@zorvent", "", "http://example.org/guide/"})
            EXPECT_EQ(archive.resource(QUrl(QLatin1String(address))), nullptr) << address;
    }
}

TEST(MhtArchive, TextComesFromItsCharacterSet)
{
    const QString chinese = QStringLiteral("背诵内容：数据备份、还原");
    // Builds a one-part multipart page with the given Content-Type and raw body.
    auto page = [](const QByteArray &contentType, const QByteArray &body) {
        return "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: " + contentType
               + "\r\n\r\n" + body + "\r\n--b--\r\n";
    };
    // Bytes the cases below expect to read as `chinese` under the GBK family of code pages.
    const QByteArray gbk = QByteArray::fromHex("b1b3cbd0c4dac8dda3bacafdbeddb1b8b7dda1a2bbb9d4ad");
    const struct {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"utf-8", page("text/html; charset=utf-8", chinese.toUtf8()), chinese},
        {"gb2312 named, read as the wider set", page("text/html; charset=gb2312", gbk), chinese},
        {"GBK in capitals and quotes", page("text/html; charset=\"GBK\"", gbk), chinese},
        {"charset in the page's meta tag",
         page("text/html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + gbk),
         QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">") + chinese},
        {"unknown charset read as utf-8", page("text/html; charset=x-nonsense", chinese.toUtf8()), chinese},
        {"a byte the charset lacks", page("text/html; charset=gb18030", "a\xff" "b"), QStringLiteral("a\uFFFDb")},
        {"a plain HTML file", "<html>" + chinese.toUtf8() + "</html>", QStringLiteral("<html>") + chinese + QStringLiteral("</html>")},
        {"a single-part page", "Content-Type: text/html; charset=utf-8\r\n\r\n" + chinese.toUtf8(), chinese},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Turns a refusal into a test failure that shows its message, and the loop goes on to the
        // next case.
        try {
            EXPECT_EQ(MhtArchive::parse(c.bytes).html(), c.text);
        } catch (const MhtError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

TEST(MhtArchive, QuotedPrintableAndBase64AreDecodedAsMailReadersDo)
{
    // Returns the decoded body of a one-part archive with the given transfer encoding. The line
    // break before the closing delimiter belongs to the delimiter, not to the body.
    auto part = [](const QByteArray &encoding, const QByteArray &body) {
        return MhtArchive::parse("Content-Type: multipart/related; boundary=\"x\"\n\n--x\nContent-Type: text/html\n"
                                 "Content-Transfer-Encoding: " + encoding + "\n\n" + body + "\n--x--\n")
            .mainPart()
            .body;
    };
    const struct {
        QByteArray encoding, body, decoded;
    } cases[] = {
        {"quoted-printable", "a=3Db=3db", "a=b=b"},
        {"quoted-printable", "soft=\r\nbreak and soft=  \nwith blanks", "softbreak and softwith blanks"},
        {"quoted-printable", "stray = and =zz and end=", "stray = and =zz and end"},
        {"Quoted-Printable", "=E4=B8=AD", "中"},
        {"base64", "5Lit\r\n5paH", "中文"},
        {"BASE64", "  5Lit 5paH  ", "中文"},
        {"8bit", "raw =3D", "raw =3D"},
        {"", "no encoding", "no encoding"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(part(c.encoding, c.body), c.decoded) << c.encoding.constData() << " " << c.body.constData();
}

TEST(MhtArchive, BrokenMimeIsRefusedWithAReason)
{
    const QByteArray good = savedPage();
    // The outer part opens boundary b0, and each of 11 inner parts opens the next boundary up to
    // b11. No part is ever closed, which makes 12 nested multipart levels.
    QByteArray deep = "Content-Type: multipart/related; boundary=b0\r\n\r\n";
    for (int i = 1; i < 12; ++i)
        deep += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/related; boundary=b" + QByteArray::number(i) + "\r\n\r\n";
    const struct {
        const char *what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty", "", QStringLiteral("网页存档文件是空的")},
        {"blank", " \r\n\r\n ", QStringLiteral("网页存档文件是空的")},
        {"multipart without a boundary", "Content-Type: multipart/related\r\n\r\n--x\r\n", QStringLiteral("缺少分隔符")},
        {"boundary never found", "Content-Type: multipart/related; boundary=zz\r\n\r\n--yy\r\n\r\n<html>", QStringLiteral("找不到分隔符“zz”")},
        {"bad base64",
         "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n@@@!\r\n--b--",
         QStringLiteral("第1部分的Base64编码无效")},
        {"unknown transfer encoding",
         "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n"
         "Content-Transfer-Encoding: x-uuencode\r\n\r\nbegin\r\n--b--",
         QStringLiteral("不支持的传输编码“x-uuencode”")},
        {"no page in it",
         "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: image/png\r\n\r\nPNG\r\n--b--",
         QStringLiteral("网页存档文件中没有网页")},
        {"a picture, not an archive", Png, QStringLiteral("网页存档文件中没有网页")},
        {"nested without end", deep, QStringLiteral("嵌套过深")},
    };
    for (const auto &c : cases) {
        const QString message = messageOf(c.bytes);
        // contains, not equality, so a message may add details around the expected reason.
        EXPECT_TRUE(!message.isEmpty() && message.contains(c.message)) << c.what << ": " << message.toStdString();
    }

    // Without its closing delimiter, the last part runs to the end of the file.
    QByteArray unclosed = good.left(good.lastIndexOf("------=_NextPart_000_0000_01D0--"));
    EXPECT_EQ(MhtArchive::parse(unclosed).parts().size(), 2);
}

TEST(MhtArchive, DamagedArchivesNeverCrashTheReader)
{
    const QByteArray good = savedPage();
    // A fixed seed makes every run damage the page in the same way, so a failure can be repeated.
    QRandomGenerator random(2024);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = good;
        // Rounds take turns at truncating at a random length, overwriting 8 random bytes, and
        // deleting a random run of 0 to 39 bytes.
        switch (round % 3) {
        case 0:
            bytes.truncate(random.bounded(int(bytes.size())));
            break;
        case 1:
            for (int i = 0; i < 8; ++i)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            break;
        default:
            bytes.remove(random.bounded(int(bytes.size())), random.bounded(40));
            break;
        }
        try {
            // Only MhtError is caught: any other exception or a crash fails the test. Using the
            // result checks that a page that parses can also be read.
            const MhtArchive archive = MhtArchive::parse(bytes);
            (void)archive.html();
            (void)archive.resource(QUrl(QStringLiteral("images/a.png")));
        } catch (const MhtError &) {
        }
    }
}

// Parts that are multipart themselves and never closed, each with a boundary of its own: the reader looked
// for each one's next delimiter to the end of the file, and this page of 22 MB kept it (and the page
// browser) busy for ten minutes, past the suite's time limit. Each part runs to the end of the part it
// stands in.
TEST(MhtArchive, APageOfManyUnclosedNestedPartsIsReadAtOnce)
{
    // Each of these parts opens a multipart with a boundary of its own and never closes it, and
    // holds one picture.
    constexpr int Nested = 160000;
    QByteArray page = "Content-Type: multipart/related; boundary=\"top\"\r\n\r\n"
                      "--top\r\nContent-Type: text/html\r\n\r\n<html>page</html>\r\n";
    // About 140 bytes per nested part, so appending does not reallocate as the page grows.
    page.reserve(Nested * 140);
    for (int i = 0; i < Nested; ++i) {
        const QByteArray boundary = 'q' + QByteArray::number(i) + 'q';
        page += "--top\r\nContent-Type: multipart/related; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary
                + "\r\nContent-Type: image/png\r\nContent-Location: p" + QByteArray::number(i) + ".png\r\n\r\npicture\r\n";
    }
    page += "--top--\r\n";

    const MhtArchive archive = MhtArchive::parse(page);
    // One html part plus one picture per nested level; the unclosed multipart containers are not
    // counted as parts.
    ASSERT_EQ(archive.parts().size(), Nested + 1);
    EXPECT_EQ(archive.html(), QStringLiteral("<html>page</html>"));
    const MhtArchive::Part &last = archive.parts().last();
    // The last picture comes from i = 159999, so it was not lost to the nesting.
    EXPECT_EQ(last.location, QStringLiteral("p%1.png").arg(Nested - 1));
    EXPECT_EQ(last.body, QByteArray("picture"));
}

namespace {

// Empty when the page passes the layout checks, otherwise the reason it was refused.
QString layoutMessageOf(const QByteArray &page)
{
    try {
        MhtArchive::parse(page).htmlForLayout();
    } catch (const MhtError &e) {
        return e.message();
    }
    return QString();
}

// Wraps `inside` in `depth` openings and closings, e.g. depth 2 with div gives
// "<div><div>x</div></div>".
QByteArray nested(const QByteArray &open, const QByteArray &close, int depth, const QByteArray &inside = "x")
{
    return open.repeated(depth) + inside + close.repeated(depth);
}

} // namespace

// Pages a text layout takes far too long for, or too much memory (20 nested tables took Qt's layout ten
// seconds, 3,000 crashed it, 20 MB of lines took over a gigabyte), are refused with the reader's own
// reason before they reach it. Pages just inside the limits and pages as they are written pass.
TEST(MhtArchive, PagesBeyondWhatALayoutTakesAreRefusedBeforeIt)
{
    const QByteArray table = "<table><tr><td>";
    const QByteArray tableEnd = "</td></tr></table>";
    // 500 letters without a space, used to find where one unbroken word becomes too long for a
    // line.
    const QByteArray word(500, 'w');
    const struct
    {
        const char *page;
        QByteArray html;
        const char *message; // empty: shown
    } cases[] = {
        {"20 nested tables", nested(table, tableEnd, 20), "网页中的表格嵌套过深，无法显示"},
        {"3,000 nested tables, never closed", table.repeated(3000), "网页中的表格嵌套过深，无法显示"},
        {"20 MB of lines", QByteArray("---\n").repeated(5 * 1024 * 1024), "网页内容太大，无法显示"},
        {"30,000 short lines", QByteArray("---\n").repeated(30000), "网页内容过于复杂，无法显示"},
        {"30,000 paragraphs", QByteArray("<p>---").repeated(30000), "网页内容过于复杂，无法显示"},
        {"101 nested blocks", nested("<div>", "</div>", 101), "网页结构嵌套过深，无法显示"},
        {"a word no line can break", word + "<b>w</b>", "网页内容过于复杂，无法显示"},
        {"17 sets of 8 nested tables", nested(table, tableEnd, 8).repeated(17), "网页内容过于复杂，无法显示"},
        {"8 nested tables", nested(table, tableEnd, 8), ""},
        {"16 sets of 8 nested tables", nested(table, tableEnd, 8).repeated(16), ""},
        {"100 nested blocks, 50 times", nested("<div>", "</div>", 100).repeated(50), ""},
        {"tables closed after their cells, lists left open",
         QByteArray("<table><tr><td>a<td>b<tr><td>c</table><ul><li>one<li>two</ul>").repeated(1000), ""},
        {"a word of 500 letters, markup in quotes and comments", word + " <a title=\"<table><table>\">x</a>"
                                                                 "<!-- <table><table><table><table><table> -->", ""},
        {"Chinese text without spaces", QByteArray("学习方法和错题整理").repeated(20000), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        // Each case becomes a one-part UTF-8 archive with the html inside a body, so only the
        // case's markup differs.
        const QByteArray page = "Content-Type: text/html; charset=utf-8\r\n\r\n<html><body>" + c.html + "</body></html>";
        EXPECT_EQ(layoutMessageOf(page), QString::fromUtf8(c.message));
    }
}
