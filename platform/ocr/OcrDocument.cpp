#include "platform/ocr/OcrDocument.h"

#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/TesseractHandles.h"

#include <cstring>

struct OcrDocument::Page
{
    PixPtr pix;
    QSize size;
};

namespace {

// Tesseract reads gray pages best and an 8-bit copy is a quarter of a colour one. Leptonica keeps each
// row as 32-bit words whose bytes run big-endian, so the copied rows are swapped into its order.
PixPtr grayPix(const QImage &picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return nullptr;
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    if (gray.isNull())
        return nullptr;
    PixPtr pix(pixCreate(gray.width(), gray.height(), 8));
    if (!pix)
        return nullptr;
    l_uint32 *data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (int y = 0; y < gray.height(); ++y)
        std::memcpy(data + std::size_t(y) * wordsPerLine, gray.constScanLine(y), std::size_t(gray.width()));
    pixEndianByteSwap(pix.get());
    return pix;
}

} // namespace

OcrDocument::OcrDocument(const QImage &picture, int resolution)
    : m_page(std::make_unique<Page>())
    , m_resolution(resolution)
{
    m_page->pix = grayPix(picture);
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
