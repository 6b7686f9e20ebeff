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
