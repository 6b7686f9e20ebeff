/*
 * Builds a .docx package by streaming the document text and its relationships through deflate into
 * temporary files as paragraphs and pictures are added, then assembling the package at commit. The
 * paragraph and picture calls append XML to the two GrowingPart objects, and addPicture also
 * records a Picture whose bytes are loaded later. commit finishes both growing parts, adds the
 * fixed XML parts and the two deflated files to a ZipWriter, and then calls writePictures.
 * writePictures runs the zip's commit on a worker thread while the calling thread loads each
 * picture and passes it through HandOver, a bounded queue that the zip's lazy entries take from in
 * order. commit works once: it moves the growing parts out, so a second call raises ZipError.
 */
#include "platform/DocxWriter.h"

#include "platform/ProgIdRegistry.h"
#include "platform/ZipArchive.h"
#include "platform/codec/Deflater.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

// Page geometry in twentieths of a point: A4 portrait.
constexpr qint64 PageWidth = 11906;
// 11906 by 16838 twips is 595.3 by 841.9 points, the A4 sheet.
constexpr qint64 PageHeight = 16838;
// Used as both the header and the footer distance in the page margins of bodyEnd.
constexpr qint64 FooterDistance = 425;
// English Metric Units: 635 per twentieth of a point, 9525 per pixel at 96 dpi.
constexpr qint64 EmuPerTwip = 635;
constexpr qint64 EmuPerPixel = 9525;
// Room kept below a picture as tall as the text area, so that it never runs into the footer.
constexpr qint64 PictureHeightReserve = 600;

// Opens every XML part, including the two growing parts.
const QByteArray XmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const QByteArray NsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const QByteArray NsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray NsRel = "http://schemas.openxmlformats.org/package/2006/relationships";
const QByteArray NsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const QByteArray NsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const QByteArray NsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
// Joined with a relationship type name such as "styles" or "image" to form the full type URI.
const QByteArray RelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Whoever exports finds the writer registered as the word processor's automation server.
[[maybe_unused]] const bool registered = [] {
    // Runs during static initialization, before main. The availability check passed in always
    // answers true.
    ProgIdRegistry::registerProgId(QString::fromLatin1(DocxWriter::progId()), [] { return true; });
    return true;
}();

// Works on the UTF-8 bytes. Multi-byte sequences pass through unchanged because none of their
// bytes is an ASCII character. Callers strip characters that XML cannot hold with xmlSafe before
// calling this.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size() + 16);
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

// For example, 72 points rounds to 1440 twips.
qint64 twips(double points)
{
    return qint64(std::llround(points * 20));
}

// Word sizes are counted in half-points, so 10.5 points gives 21. The floor of 1 keeps tiny sizes
// such as 0.2 points, which rounds to 0, from becoming zero.
QByteArray halfPoints(double points)
{
    return number(std::max<qint64>(1, qint64(std::llround(points * 2))));
}

// Sets the same family for the ASCII, East Asian, high-ANSI and complex-script slots, so text in
// every script uses it.
QByteArray fontsXml(const QString &family)
{
    const QByteArray f = escaped(family);
    return "<w:rFonts w:ascii=\"" + f + "\" w:eastAsia=\"" + f + "\" w:hAnsi=\"" + f + "\" w:cs=\"" + f + "\"/>";
}

// Emits only the fields that are set, so a default Font inherits everything from the document
// defaults.
QByteArray runPropertiesXml(const DocxWriter::Font &font)
{
    QByteArray p;
    if (!font.family.isEmpty())
        p += fontsXml(font.family);
    if (font.bold)
        p += "<w:b/><w:bCs/>";
    // QColor::name gives "#rrggbb"; dropping the '#' and upper-casing turns pure red into
    // "FF0000".
    if (font.color.isValid())
        p += "<w:color w:val=\"" + font.color.name().mid(1).toUpper().toLatin1() + "\"/>";
    if (font.pointSize > 0)
        p += "<w:sz w:val=\"" + halfPoints(font.pointSize) + "\"/><w:szCs w:val=\"" + halfPoints(font.pointSize) + "\"/>";
    // With no properties, no empty rPr element is written.
    return p.isEmpty() ? p : "<w:rPr>" + p + "</w:rPr>";
}

// One run per piece of text between tabs and line breaks, each in the run's font.
QByteArray runXml(const DocxWriter::Run &run)
{
    const QByteArray props = runPropertiesXml(run.font);
    // Stripping comes first. Tab, LF and CR survive it and are turned into markup below.
    QString text = DocxWriter::xmlSafe(run.text);
    // CRLF is folded before lone CR, so "a\r\nb" gives one break, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray out = "<w:r>" + props;
    QString piece;
    // Writes the collected text with xml:space="preserve" so its leading and trailing spaces
    // survive. Empty pieces are skipped, so "\t\t" gives two tabs and no empty text element.
    auto flush = [&] {
        if (!piece.isEmpty())
            out += "<w:t xml:space=\"preserve\">" + escaped(piece) + "</w:t>";
        piece.clear();
    };
    // For example, "a\tb\nc" becomes text "a", a tab, text "b", a break and text "c", all in one
    // run.
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('\t')) {
            flush();
            out += "<w:tab/>";
        } else if (c == QLatin1Char('\n')) {
            flush();
            out += "<w:br/>";
        } else {
            piece += c;
        }
    }
    flush();
    return out + "</w:r>";
}

// The paragraph mark takes the font of the last run: a paragraph written in one font is so as a whole.
QByteArray paragraphPropertiesXml(const QList<DocxWriter::Run> &runs, DocxWriter::Alignment alignment,
                                  DocxWriter::Keep keep)
{
    QByteArray p;
    if (keep == DocxWriter::Keep::WithNext)
        p += "<w:keepNext/>";
    if (alignment == DocxWriter::Alignment::Centre)
        p += "<w:jc w:val=\"center\"/>";
    // With no runs, the paragraph mark keeps the defaults.
    if (!runs.isEmpty())
        p += runPropertiesXml(runs.last().font);
    return p.isEmpty() ? p : "<w:pPr>" + p + "</w:pPr>";
}

// Reads through unsigned char so that high bytes are not sign-extended. The bytes 00 00 00 0D give
// 13.
quint32 bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

} // namespace

// Pictures on their way from the thread that loads them to the thread that writes the archive, a few at a
// time: enough that neither waits for the other, few enough that memory holds only those few.
class DocxWriter::HandOver
{
public:
    // Bounds memory to four queued pictures, plus one being loaded and one being written.
    static constexpr size_t Capacity = 4;

    // Waits for room; false when the writer has stopped and takes no more.
    bool put(QByteArray bytes)
    {
        std::unique_lock lock(m_mutex);
        // One condition variable serves both directions, so every change notifies all waiters.
        m_changed.wait(lock, [this] { return m_queue.size() < Capacity || m_writerDone; });
        // Once the writer has finished, by success or failure, the loader loop stops here instead
        // of blocking forever on a full queue.
        if (m_writerDone)
            return false;
        m_queue.push_back(std::move(bytes));
        m_changed.notify_all();
        return true;
    }

    // No more pictures come: the take after the last one put raises `why`.
    void fail(const QString &why)
    {
        const std::lock_guard lock(m_mutex);
        // Keeps the first reason; later calls, such as the scope guard's empty one in
        // writePictures, do not overwrite it.
        if (!m_failure)
            m_failure = why;
        m_changed.notify_all();
    }

    // The next picture in order.
    QByteArray take()
    {
        std::unique_lock lock(m_mutex);
        // Pictures already queued are drained before the failure is raised; it is raised only when
        // the queue is empty.
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_failure; });
        if (m_queue.empty())
            throw std::runtime_error(m_failure->toStdString());
        QByteArray bytes = std::move(m_queue.front());
        m_queue.pop_front();
        // Wakes a put that is waiting for room.
        m_changed.notify_all();
        return bytes;
    }

    // Called by the writer thread after the zip's commit returns or throws.
    void writerDone()
    {
        const std::lock_guard lock(m_mutex);
        m_writerDone = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    std::optional<QString> m_failure;
    bool m_writerDone = false;
};

// A part that grows with the document, deflated as it comes (on other cores, while the document is still
// being made) into a temporary file beside the target, which then goes into the archive as it is. A file
// that cannot be made or written is reported when the part is finished.
class DocxWriter::GrowingPart
{
public:
    struct Finished
    {
        // Holds only compressed bytes, which ZipWriter stores as they are, using the size and crc
        // given beside them.
        QString fileName; // the raw deflate stream
        qint64 size = 0;  // of the part before deflating
        quint32 crc = 0;
    };

    // The name template produces names such as "out.docx.document-" plus six characters, which is
    // the shape leftoverPartNames matches. The deflater's sink writes only while the file is open
    // and has no error, so after the first failed write nothing more is written and finish reports
    // the error.
    GrowingPart(const QString &target, const QString &what)
        : m_file(target + QLatin1Char('.') + what + QStringLiteral("-XXXXXX"))
        // The document text of a large export runs to a hundred MB: deflate's fastest level makes it a few
        // per cent larger than its best, in a fraction of the time.
        , m_deflate(1, [this](const QByteArray &bytes) {
            if (m_file.isOpen() && m_file.error() == QFileDevice::NoError)
                m_file.write(bytes);
        })
    {
        // Its result is not checked here; finish reports the file's error state instead.
        m_file.open();
    }

    // A bad_alloc during deflating is recorded rather than thrown. After that, appends are ignored
    // and finish raises ZipError.
    void append(const QByteArray &xml)
    {
        if (m_outOfMemory)
            return;
        try {
            m_deflate.append(xml);
        } catch (const std::bad_alloc &) {
            m_outOfMemory = true;
        }
    }

    // The file with the whole part. Raises ZipError when it could not be written.
    Finished finish(const QByteArray &end)
    {
        // The closing XML goes through the same path, so it is covered by the deflate stream, the
        // size and the crc.
        append(end);
        try {
            if (!m_outOfMemory)
                m_deflate.finish();
        } catch (const std::bad_alloc &) {
            m_outOfMemory = true;
        }
        if (m_outOfMemory)
            throw ZipError(ZipError::Kind::Other, QStringLiteral("内存不足"));
        if (m_file.isOpen())
            m_file.flush();
        // A resource error is reported as a full disk; any other file error carries Qt's message.
        if (m_file.error() == QFileDevice::ResourceError)
            throw ZipError(ZipError::Kind::NoSpace, QStringLiteral("磁盘空间不足"));
        if (m_file.error() != QFileDevice::NoError)
            throw ZipError(ZipError::Kind::Io, m_file.errorString());
        // The uncompressed size and the CRC come from the deflater, because the zip's entry header
        // needs them for a file added already compressed.
        return {m_file.fileName(), m_deflate.size(), m_deflate.crc()};
    }

private:
    // Declared before m_deflate, so the file is built first and destroyed last, and the sink
    // lambda, which uses m_file through this, never sees it missing. QTemporaryFile removes its
    // file when destroyed.
    QTemporaryFile m_file;
    StreamingDeflate m_deflate;
    bool m_outOfMemory = false;
};

QRegularExpression DocxWriter::leftoverPartNames()
{
    // For example, "report.docx.rels-a1B2c3".
    return QRegularExpression(QStringLiteral(".+\\.docx\\.(document|rels)-[A-Za-z0-9]{6}"));
}

bool DocxWriter::isLeftoverPart(QIODevice &file)
{
    // An empty file counts as a leftover: a part stopped before anything was flushed has no bytes.
    const QByteArray head = file.read(4096);
    if (head.isEmpty())
        return true;
    z_stream z{};
    // Negative window bits select a raw deflate stream with no zlib header, the form the growing
    // parts write.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    // Sixteen bytes of output are enough to test for the "<?xml" prefix. Z_BUF_ERROR is accepted
    // because a full output buffer or truncated input still leaves the produced bytes usable.
    char text[16];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(head.constData()));
    z.avail_in = uInt(head.size());
    z.next_out = reinterpret_cast<Bytef *>(text);
    z.avail_out = sizeof text;
    const int rc = inflate(&z, Z_SYNC_FLUSH);
    const qsizetype produced = qsizetype(sizeof text - z.avail_out);
    inflateEnd(&z);
    return (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR) && QByteArrayView(text, produced).startsWith("<?xml");
}

// Writes the openings of both growing parts. The fixed relationship ids declared here are the ones
// the package's other parts refer to; rIdFooter1, for example, is used in bodyEnd. addPicture
// later adds one rIdImageN per picture.
DocxWriter::DocxWriter(const QString &fileName)
    : m_fileName(fileName)
    , m_defaultFamily(QStringLiteral("宋体"))
    , m_body(std::make_unique<GrowingPart>(fileName, QStringLiteral("document")))
    , m_relationships(std::make_unique<GrowingPart>(fileName, QStringLiteral("rels")))
{
    m_body->append(XmlHeader + "<w:document xmlns:w=\"" + NsW + "\" xmlns:r=\"" + NsR + "\" xmlns:wp=\"" + NsWp
                   + "\" xmlns:a=\"" + NsA + "\" xmlns:pic=\"" + NsPic + "\"><w:body>");
    m_relationships->append(XmlHeader + "<Relationships xmlns=\"" + NsRel + "\">"
                            "<Relationship Id=\"rIdStyles\" Type=\"" + RelBase + "styles\" Target=\"styles.xml\"/>"
                            "<Relationship Id=\"rIdSettings\" Type=\"" + RelBase + "settings\" Target=\"settings.xml\"/>"
                            "<Relationship Id=\"rIdNumbering\" Type=\"" + RelBase + "numbering\" Target=\"numbering.xml\"/>"
                            "<Relationship Id=\"rIdFooter1\" Type=\"" + RelBase + "footer\" Target=\"footer1.xml\"/>");
}

DocxWriter::~DocxWriter() = default;

void DocxWriter::setTitle(const QString &title)
{
    m_title = title;
}

// Negative margins become 0. The upper bound is 595.3 × 0.45, about 267.9 points per side.
void DocxWriter::setMargins(double points)
{
    // A margin that leaves less than a tenth of the page for text would make every picture vanish.
    m_margins = std::clamp(points, 0.0, PageWidth / 20.0 * 0.45);
}

void DocxWriter::setDefaultFont(const QString &family, double pointSize)
{
    m_defaultFamily = family;
    m_defaultSize = pointSize;
}

// Builds the whole paragraph before one append, so the part never holds half a paragraph.
void DocxWriter::addParagraph(const QList<Run> &runs, Alignment alignment, Keep keep)
{
    QByteArray xml = "<w:p>" + paragraphPropertiesXml(runs, alignment, keep);
    for (const Run &run : runs)
        xml += runXml(run);
    m_body->append(xml + "</w:p>");
}

void DocxWriter::addParagraph(const QString &text, const Font &font, Alignment alignment)
{
    // A single run; the paragraph is not kept with the next one.
    addParagraph(QList<Run>{Run{text, font}}, alignment);
}

void DocxWriter::addEmptyParagraph()
{
    m_body->append("<w:p/>");
}

// Needs 33 bytes: the 8-byte signature, then the IHDR chunk's 4-byte length, 4-byte type, 13 data
// bytes beginning with width and height, and the 4-byte CRC at offset 29.
QSize DocxWriter::pngSize(const QByteArray &head)
{
    // The literal's terminating NUL is never compared, because only its first 8 bytes are used.
    static const char Signature[] = "\x89PNG\r\n\x1a\n";
    if (head.size() < 33 || !head.startsWith(QByteArray::fromRawData(Signature, 8)))
        return {};
    const char *chunk = head.constData() + 8;
    if (bigEndian32(chunk) != 13 || QByteArray(chunk + 4, 4) != "IHDR")
        return {};
    // The CRC covers the chunk type and data, 4 + 13 = 17 bytes.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(chunk + 4), 17);
    if (bigEndian32(chunk + 21) != quint32(crc))
        return {};
    const quint32 width = bigEndian32(chunk + 8);
    const quint32 height = bigEndian32(chunk + 12);
    // Sizes above the int range are rejected because QSize holds ints.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return {};
    return QSize(int(width), int(height));
}

QString DocxWriter::xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // Valid pairs are copied before the lone-surrogate test below, which would otherwise drop
        // both halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        out += c;
    }
    return out;
}

bool DocxWriter::addPicture(const QByteArray &head, qint64 size, std::function<QByteArray()> load)
{
    const QSize pixels = pngSize(head);
    // A size below 33 bytes cannot hold the header that was just read.
    if (pixels.isEmpty() || size < 33)
        return false;

    // Numbers run from 1 in the order pictures are added, the same order writePictures loads them.
    const int pictureNumber = int(m_pictures.size()) + 1;
    m_pictures.append({pictureNumber, size, std::move(load)});

    // Its size at 96 dpi, scaled down in proportion to fit the text area.
    const qint64 margin = twips(m_margins);
    const qint64 maxWidth = (PageWidth - 2 * margin) * EmuPerTwip;
    // The floor of 1 keeps the divisor and the extent positive.
    const qint64 maxHeight = std::max<qint64>(PageHeight - 2 * margin - PictureHeightReserve, 1) * EmuPerTwip;
    qint64 cx = qint64(pixels.width()) * EmuPerPixel;
    qint64 cy = qint64(pixels.height()) * EmuPerPixel;
    // A 1000 × 500 pixel picture is 9,525,000 × 4,762,500 EMU, so scale is min(1, 0.6017, 1.78) =
    // 0.6017 and it shows at about 5,731,510 × 2,865,755 EMU. The 1.0 term means pictures are
    // never enlarged.
    const double scale = std::min({1.0, double(maxWidth) / double(cx), double(maxHeight) / double(cy)});
    // Floor rounds down so the result stays within the limit; the floor of 1 keeps a sliver
    // visible.
    cx = std::max<qint64>(1, qint64(std::floor(double(cx) * scale)));
    cy = std::max<qint64>(1, qint64(std::floor(double(cy) * scale)));

    const QByteArray n = number(pictureNumber);
    // The id rIdImageN links the drawing's r:embed to media/imageN.png, the entry name that
    // writePictures adds.
    m_relationships->append("<Relationship Id=\"rIdImage" + n + "\" Type=\"" + RelBase + "image\" Target=\"media/image" + n
                            + ".png\"/>");
    const QByteArray extent = "cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\"";
    // docPr ids must differ within the document, so each picture uses its own number.
    m_body->append("<w:p><w:r><w:drawing>"
              "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
              "<wp:extent " + extent + "/>"
              "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
              "<wp:docPr id=\"" + n + "\" name=\"图片 " + n + "\"/>"
              "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
              "<a:graphic><a:graphicData uri=\"" + NsPic + "\"><pic:pic>"
              "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"image" + n + ".png\"/><pic:cNvPicPr/></pic:nvPicPr>"
              "<pic:blipFill><a:blip r:embed=\"rIdImage" + n + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
              "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + extent + "/></a:xfrm>"
              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
              "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>");
    return true;
}

bool DocxWriter::addPicture(const QByteArray &png)
{
    // The lambda holds its own QByteArray, so the caller's buffer may go away before commit.
    return addPicture(png, png.size(), [png] { return png; });
}

// The footer reference uses the rIdFooter1 relationship declared in the constructor. The four
// margins are equal.
QByteArray DocxWriter::bodyEnd() const
{
    const qint64 margin = twips(m_margins);
    return "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter1\"/>"
             "<w:pgSz w:w=\"" + number(PageWidth) + "\" w:h=\"" + number(PageHeight) + "\"/>"
             "<w:pgMar w:top=\"" + number(margin) + "\" w:right=\"" + number(margin) + "\" w:bottom=\""
           + number(margin) + "\" w:left=\"" + number(margin) + "\" w:header=\"" + number(FooterDistance)
           + "\" w:footer=\"" + number(FooterDistance) + "\" w:gutter=\"0\"/>"
             "<w:cols w:space=\"425\"/></w:sectPr></w:body></w:document>";
}

// The Header and Footer styles put a centre tab at half the text width and a right tab at its full
// width. With 72-point margins these are 4513 and 9026 twips. Their size of 18 half-points is 9
// points.
QByteArray DocxWriter::stylesXml() const
{
    const QByteArray size = halfPoints(m_defaultSize);
    const QByteArray tabs = "<w:tabs><w:tab w:val=\"center\" w:pos=\"" + number((PageWidth - 2 * twips(m_margins)) / 2)
                            + "\"/><w:tab w:val=\"right\" w:pos=\"" + number(PageWidth - 2 * twips(m_margins))
                            + "\"/></w:tabs>";
    QByteArray noBorders;
    for (const char *side : {"top", "left", "bottom", "right"})
        noBorders += QByteArray("<w:") + side + " w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>";
    return XmlHeader + "<w:styles xmlns:w=\"" + NsW + "\">"
           "<w:docDefaults><w:rPrDefault><w:rPr>" + fontsXml(m_defaultFamily)
           + "<w:kern w:val=\"2\"/><w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/>"
             "<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault>"
             "<w:pPrDefault/></w:docDefaults>"
             "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
             "<w:pPr><w:widowControl w:val=\"0\"/></w:pPr></w:style>"
             "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
             "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>"
             "<w:style w:type=\"paragraph\" w:styleId=\"Header\"><w:name w:val=\"header\"/><w:basedOn w:val=\"Normal\"/>"
             "<w:pPr><w:pBdr>" + noBorders + "</w:pBdr>" + tabs + "<w:snapToGrid w:val=\"0\"/><w:jc w:val=\"center\"/></w:pPr>"
             "<w:rPr><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr></w:style>"
             "<w:style w:type=\"paragraph\" w:styleId=\"Footer\"><w:name w:val=\"footer\"/><w:basedOn w:val=\"Normal\"/>"
             "<w:pPr>" + tabs + "<w:snapToGrid w:val=\"0\"/></w:pPr>"
             "<w:rPr><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr></w:style>"
             "</w:styles>";
}

// The title is made XML-safe, then escaped. Created and modified share one UTC timestamp.
QByteArray DocxWriter::coreXml() const
{
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    return XmlHeader
           + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
             " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\""
             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
             "<dc:title>" + escaped(xmlSafe(m_title)) + "</dc:title>"
             "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:created>"
             "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:modified>"
             "</cp:coreProperties>";
}

void DocxWriter::commit()
{
    using C = ZipWriter::Compression;
    const QByteArray ct = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const QByteArray contentTypes =
        XmlHeader + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"" + ct + "document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"" + ct + "styles+xml\"/>"
        "<Override PartName=\"/word/settings.xml\" ContentType=\"" + ct + "settings+xml\"/>"
        "<Override PartName=\"/word/numbering.xml\" ContentType=\"" + ct + "numbering+xml\"/>"
        "<Override PartName=\"/word/footer1.xml\" ContentType=\"" + ct + "footer+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "</Types>";
    const QByteArray packageRels =
        XmlHeader + "<Relationships xmlns=\"" + NsRel + "\">"
        "<Relationship Id=\"rId1\" Type=\"" + RelBase + "officeDocument\" Target=\"word/document.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" + RelBase + "extended-properties\" Target=\"docProps/app.xml\"/>"
        "</Relationships>";
    const QByteArray app = XmlHeader
        + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
          "<Application>Zorvent</Application></Properties>";
    const QByteArray settings = XmlHeader + "<w:settings xmlns:w=\"" + NsW + "\">"
        "<w:defaultTabStop w:val=\"420\"/><w:characterSpacingControl w:val=\"compressPunctuation\"/>"
        "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
        "</w:settings>";
    const QByteArray numbering = XmlHeader + "<w:numbering xmlns:w=\"" + NsW + "\"/>";
    // The page number is a field that the word processor fills in on every page, the first one too.
    const QByteArray footer = XmlHeader + "<w:ftr xmlns:w=\"" + NsW + "\" xmlns:r=\"" + NsR + "\">"
        "<w:p><w:pPr><w:pStyle w:val=\"Footer\"/><w:jc w:val=\"center\"/></w:pPr>"
        "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p></w:ftr>";

    // A second commit finds the parts already moved out.
    if (!m_body)
        throw ZipError(ZipError::Kind::Other, QStringLiteral("文档已经写完"));
    // The growing parts' files go when the commit ends, whether the document was written or not.
    const std::unique_ptr<GrowingPart> body = std::move(m_body);
    const std::unique_ptr<GrowingPart> relationships = std::move(m_relationships);
    // Finishing can raise ZipError before any archive is begun.
    const GrowingPart::Finished bodyPart = body->finish(bodyEnd());
    const GrowingPart::Finished relationshipsPart = relationships->finish("</Relationships>");

    ZipWriter zip(m_fileName);
    zip.addBytes(QStringLiteral("[Content_Types].xml"), contentTypes, C::Deflated);
    zip.addBytes(QStringLiteral("_rels/.rels"), packageRels, C::Deflated);
    zip.addBytes(QStringLiteral("docProps/core.xml"), coreXml(), C::Deflated);
    zip.addBytes(QStringLiteral("docProps/app.xml"), app, C::Deflated);
    // The deflated temporary files go in as they are, with the uncompressed size and CRC from
    // finish.
    zip.addDeflatedFile(QStringLiteral("word/document.xml"), bodyPart.fileName, bodyPart.size, bodyPart.crc);
    zip.addDeflatedFile(QStringLiteral("word/_rels/document.xml.rels"), relationshipsPart.fileName,
                        relationshipsPart.size, relationshipsPart.crc);
    zip.addBytes(QStringLiteral("word/styles.xml"), stylesXml(), C::Deflated);
    zip.addBytes(QStringLiteral("word/settings.xml"), settings, C::Deflated);
    zip.addBytes(QStringLiteral("word/numbering.xml"), numbering, C::Deflated);
    zip.addBytes(QStringLiteral("word/footer1.xml"), footer, C::Deflated);
    // Progress reaches 1 only after the archive's commit has returned without raising.
    writePictures(zip);
    if (m_progress)
        m_progress(1);
}

void DocxWriter::writePictures(ZipWriter &zip)
{
    // Pictures are compressed already: stored as they are.
    HandOver handOver;
    qint64 total = 0;
    for (const Picture &picture : std::as_const(m_pictures)) {
        // Every picture entry takes from the same hand-over, so each entry's callback receives the
        // next loaded picture in order.
        zip.addLazy(QStringLiteral("word/media/image%1.png").arg(picture.number), picture.size,
                    [&handOver] { return handOver.take(); }, ZipWriter::Compression::Stored);
        // The sum of all picture sizes is the denominator for progress.
        total += picture.size;
    }

    // The archive is written on a thread of its own while this thread loads the pictures, so that reading
    // and writing overlap and a loader may use what belongs to this thread, such as its database
    // connection.
    std::exception_ptr failure;
    {
        // The jthread joins when this block ends. The guard, declared after it, is destroyed
        // first, so a writer blocked in take is woken before the join.
        std::jthread writer([&zip, &handOver, &failure] {
            try {
                zip.commit();
            } catch (...) {
                failure = std::current_exception();
            }
            // Called after the commit so that a put waiting for room returns false instead of
            // waiting forever.
            handOver.writerDone();
        });
        // Whatever stops the loading also stops the writer, before this thread waits for it.
        auto stop = qScopeGuard([&handOver] { handOver.fail(QString()); });
        qint64 done = 0;
        for (Picture &picture : m_pictures) {
            QByteArray bytes;
            try {
                // std::exchange releases the loader once it is called, so whatever it captured is
                // freed picture by picture.
                bytes = std::exchange(picture.load, nullptr)();
            } catch (const std::exception &e) {
                // The writer's next take raises this message, which makes the archive's commit
                // fail.
                handOver.fail(QString::fromUtf8(e.what()));
                break;
            } catch (...) {
                handOver.fail(QString());
                break;
            }
            // False means the writer has already finished; its exception, if any, is raised after
            // the join.
            if (!handOver.put(std::move(bytes)))
                break;
            done += picture.size;
            // Progress is the share of picture bytes loaded: for pictures of 100, 300 and 600
            // bytes it goes 0.1, 0.4, 1.0.
            if (m_progress)
                m_progress(double(done) / double(total));
        }
    }
    // Rethrown only after the writer thread has joined, so zip and handOver are no longer in use.
    if (failure)
        std::rethrow_exception(failure);
}
