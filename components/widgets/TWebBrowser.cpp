#include "components/widgets/TWebBrowser.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextDocument>

namespace {

// Pictures take memory by their pixels, which a small file can declare by the thousand.
constexpr qint64 MaxPictureBytes = 128 * 1024 * 1024;

} // namespace

TWebBrowser::TWebBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
}

void TWebBrowser::Navigate(const QString &fileName)
{
    m_location = fileName;
    m_page.reset();
    m_pictureBytes = 0;
    QString html;
    try {
        m_page = MhtArchive::load(fileName);
        html = m_page->htmlForLayout();
    } catch (const MhtError &e) {
        m_page.reset();
        setPlainText(e.message());
        return;
    }
    document()->setBaseUrl(m_page->baseUrl());
    setHtml(html);
}

QVariant TWebBrowser::loadResource(int type, const QUrl &name)
{
    // Everything a page shows comes from its archive; nothing is fetched from elsewhere.
    const MhtArchive::Part *part = m_page ? m_page->resource(name) : nullptr;
    if (!part)
        return {};
    if (type == QTextDocument::ImageResource) {
        // A page shows pictures up to a budget of memory; the ones beyond it show as missing.
        QByteArray body = part->body;
        QBuffer buffer(&body);
        const QSize size = QImageReader(&buffer).size();
        const qint64 bytes = size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
        if (bytes > MaxPictureBytes - m_pictureBytes)
            return {};
        m_pictureBytes += bytes;
    }
    return part->body;
}
