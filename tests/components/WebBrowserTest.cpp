#include "components/widgets/TWebBrowser.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <gtest/gtest.h>

namespace {

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A web archive of one page that shows one picture.
QByteArray archiveWithPicture(const QImage &picture)
{
    QByteArray page = "<html><head><meta charset=\"utf-8\"></head><body><h1>学习方法</h1>"
                      "<p>先截图，再整理。</p><img src=\"shot.png\"></body></html>";
    return "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"B\"\r\n\r\n"
           "--B\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Location: page.htm\r\n\r\n"
           + page.toBase64() + "\r\n--B\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Location: shot.png\r\n\r\n" + pngOf(picture).toBase64() + "\r\n--B--\r\n";
}

// The pictures the document shows, as the browser handed them over.
QList<QImage> shownPictures(QTextDocument *document)
{
    QList<QImage> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QVariant resource = document->resource(QTextDocument::ImageResource,
                                                             QUrl(format.toImageFormat().name()));
                pictures.append(resource.canConvert<QImage>() ? resource.value<QImage>()
                                                              : QImage::fromData(resource.toByteArray()));
            }
        }
    }
    return pictures;
}

} // namespace

TEST(WebBrowser, ShowsAWebArchiveWithThePicturesInsideIt)
{
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    const QString file = dir.filePath(QStringLiteral("guide.mht"));
    WriteFileBytes(file, archiveWithPicture(picture));

    TWebBrowser browser;
    browser.resize(600, 400);
    browser.Navigate(file);
    EXPECT_EQ(browser.LocationURL(), file);
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("先截图，再整理。")));
    const QList<QImage> pictures = shownPictures(browser.document());
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), picture.size());
    EXPECT_EQ(pictures[0].pixelColor(5, 5), QColor(200, 30, 30));
}

// Whatever the file is, the browser shows a reason in itself and the last page does not linger.
TEST(WebBrowser, APageThatCannotBeReadShowsWhyInTheBrowser)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mht"));
    WriteFileBytes(good, archiveWithPicture(QImage(4, 4, QImage::Format_RGB32)));
    const QString broken = dir.filePath(QStringLiteral("broken.mht"));
    WriteFileBytes(broken, "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"B\"\r\n\r\n--B\r\n");
    for (const QString &file : {dir.filePath(QStringLiteral("missing.mht")), broken}) {
        TWebBrowser browser;
        browser.Navigate(good);
        browser.Navigate(file);
        EXPECT_EQ(browser.LocationURL(), file);
        EXPECT_FALSE(browser.toPlainText().contains(QStringLiteral("学习方法"))) << file.toStdString();
        EXPECT_FALSE(browser.toPlainText().trimmed().isEmpty()) << file.toStdString();
        EXPECT_TRUE(shownPictures(browser.document()).isEmpty());
    }
}

// A damaged or replaced page file whose page would keep the layout busy for seconds or minutes, crash it,
// or take gigabytes, shows the reader's reason instead, at once.
TEST(WebBrowser, APageTooDeepOrTooLargeToLayOutShowsWhyInstead)
{
    QTemporaryDir dir;
    const struct
    {
        const char *page;
        QByteArray html;
        QString shown;
    } cases[] = {
        {"20 nested tables in 700 bytes",
         QByteArray("<table><tr><td>").repeated(20) + "x" + QByteArray("</td></tr></table>").repeated(20),
         QStringLiteral("网页中的表格嵌套过深，无法显示")},
        {"3,000 nested tables", QByteArray("<table><tr><td>").repeated(3000), QStringLiteral("网页中的表格嵌套过深，无法显示")},
        {"20 MB of lines", QByteArray("---\n").repeated(5 * 1024 * 1024), QStringLiteral("网页内容太大，无法显示")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const QString file = dir.filePath(QStringLiteral("page.mht"));
        WriteFileBytes(file, "<html><body>" + c.html + "</body></html>");
        TWebBrowser browser;
        browser.resize(600, 400);
        browser.Navigate(file);
        browser.grab();
        EXPECT_EQ(browser.toPlainText(), c.shown);
    }
}

// Pictures take memory by their pixels, which a small page file can declare by the thousand: a page shows
// them up to 128 MB, and the ones beyond as missing pictures.
TEST(WebBrowser, APageShowsItsPicturesUpToABudgetOfMemory)
{
    QImage large(3000, 3000, QImage::Format_RGB32); // 36 MB as pixels, a few KB as a file
    large.fill(Qt::white);
    const QByteArray png = pngOf(large).toBase64();
    QByteArray page = "<html><body>";
    QByteArray parts;
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "p" + QByteArray::number(i) + ".png";
        page += "<img src=\"" + name + "\">";
        parts += "--B\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: " + name
                 + "\r\n\r\n" + png + "\r\n";
    }
    page += "</body></html>";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pictures.mht"));
    WriteFileBytes(file, "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"B\"\r\n\r\n"
                         "--B\r\nContent-Type: text/html\r\nContent-Location: page.htm\r\n\r\n" + page + "\r\n" + parts + "--B--\r\n");

    TWebBrowser browser;
    browser.resize(600, 400);
    browser.Navigate(file);
    browser.grab();
    int shown = 0;
    for (const QImage &picture : shownPictures(browser.document()))
        shown += picture.size() == large.size() ? 1 : 0;
    EXPECT_EQ(shown, 3);
}
