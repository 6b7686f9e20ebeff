/*
 * Turns one captured picture into a gray page once, then reads it with the shared engine of any
 * chosen language, keeping the status and layout of the latest attempt. Each recognize call clears
 * the old layout, then records EngineMissing, Failed or Recognised.
 */
#include "platform/ocr/OcrDocument.h"

#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrPage.h"
#include "platform/ocr/TesseractHandles.h"

struct OcrDocument::Page
{
    PixPtr pix;
    QSize size;
};

OcrDocument::OcrDocument(const QImage &picture, int resolution)
    : m_page(std::make_unique<Page>())
    , m_resolution(resolution)
{
    m_page->pix = OcrPage::grayPage(picture);
    // Size stays empty when no gray page came out, so isNull and size agree.
    if (m_page->pix)
        m_page->size = picture.size();
    if (m_page->pix && resolution > 0)
        pixSetResolution(m_page->pix.get(), resolution, resolution);
}

OcrDocument::~OcrDocument() = default;

bool OcrDocument::isNull() const
{
    return !m_page->pix;
}

QSize OcrDocument::size() const
{
    return m_page->size;
}

OcrDocument::Status OcrDocument::recognize(OcrLanguage language)
{
    // Cleared first, so a missing engine or null page leaves no earlier text behind.
    m_layout = OcrLayout();
    const std::shared_ptr<OcrEngine> engine = OcrEngine::forLanguage(language);
    if (!engine)
        m_status = Status::EngineMissing;
    else if (isNull())
        m_status = Status::Failed;
    else
        m_status = engine->recognize(m_page->pix.get(), m_resolution, m_layout) ? Status::Recognised
                                                                                 : Status::Failed;
    return m_status;
}
