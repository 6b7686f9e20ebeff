#include "components/widgets/TWebBrowser.h"

TWebBrowser::TWebBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
}

void TWebBrowser::Navigate(const QString &fileName)
{
    m_location = fileName;
    m_page.reset();
    try {
        m_page = MhtArchive::load(fileName);
    } catch (const MhtError &e) {
        setPlainText(e.message());
        return;
    }
    document()->setBaseUrl(m_page->baseUrl());
    setHtml(m_page->html());
}

QVariant TWebBrowser::loadResource(int, const QUrl &name)
{
    // Everything a page shows comes from its archive; nothing is fetched from elsewhere.
    if (m_page) {
        if (const MhtArchive::Part *part = m_page->resource(name))
            return part->body;
    }
    return {};
}
