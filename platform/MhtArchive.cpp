#include "platform/MhtArchive.h"

#include <QFile>
#include <QRegularExpression>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>

namespace {

// Web archives hold a page and its pictures; a file past this is not one.
constexpr qint64 MaxFileSize = 256 * 1024 * 1024;
// Multipart parts inside multipart parts; saved pages use one level, hostile ones thousands.
constexpr int MaxDepth = 8;

struct Header {
    QByteArray name; // lower case
    QByteArray value;
};

struct Headers {
    QList<Header> list;

    QByteArray value(const char *name) const
    {
        for (const Header &h : list) {
            if (h.name == name)
                return h.value;
        }
        return {};
    }
};

struct ContentType {
    QByteArray type; // "text/html"
    QList<std::pair<QByteArray, QByteArray>> parameters;

    QByteArray parameter(const char *name) const
    {
        for (const auto &[key, value] : parameters) {
            if (key == name)
                return value;
        }
        return {};
    }
};

// Where the line at `pos` ends (its "\n" or `to`), and where the next one starts.
qsizetype lineEnd(const QByteArray &b, qsizetype pos, qsizetype to)
{
    const qsizetype nl = b.indexOf('\n', pos);
    return nl < 0 || nl >= to ? to : nl;
}

// Reads header lines from `from` up to the first empty line; returns where the body starts. Folded lines
// are joined; lines without a colon are skipped.
qsizetype parseHeaders(const QByteArray &b, qsizetype from, qsizetype to, Headers &out)
{
    qsizetype pos = from;
    while (pos < to) {
        const qsizetype end = lineEnd(b, pos, to);
        QByteArray line = b.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end < to ? end + 1 : to;
        if (line.isEmpty())
            return pos;
        if ((line[0] == ' ' || line[0] == '\t') && !out.list.isEmpty()) {
            out.list.last().value += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        out.list.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return to;
}

ContentType parseContentType(const QByteArray &value)
{
    ContentType ct;
    qsizetype pos = value.indexOf(';');
    ct.type = (pos < 0 ? value : value.left(pos)).trimmed().toLower();
    while (pos >= 0 && pos < value.size()) {
        ++pos; // past ';'
        const qsizetype eq = value.indexOf('=', pos);
        if (eq < 0)
            break;
        const QByteArray key = value.mid(pos, eq - pos).trimmed().toLower();
        pos = eq + 1;
        while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t'))
            ++pos;
        QByteArray v;
        if (pos < value.size() && value[pos] == '"') {
            ++pos;
            while (pos < value.size() && value[pos] != '"') {
                if (value[pos] == '\\' && pos + 1 < value.size())
                    ++pos;
                v += value[pos++];
            }
            pos = value.indexOf(';', pos);
        } else {
            const qsizetype semi = value.indexOf(';', pos);
            v = value.mid(pos, semi < 0 ? -1 : semi - pos).trimmed();
            pos = semi;
        }
        ct.parameters.append({key, v});
    }
    return ct;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray fromQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break: "=" with blanks after it, at the end of a line.
        qsizetype j = i + 1;
        while (j < in.size() && (in[j] == ' ' || in[j] == '\t'))
            ++j;
        if (j < in.size() && (in[j] == '\r' || in[j] == '\n')) {
            i = (in[j] == '\r' && j + 1 < in.size() && in[j + 1] == '\n') ? j + 1 : j;
            continue;
        }
        if (j == in.size()) {
            i = j;
            continue;
        }
        const int hi = i + 1 < in.size() ? hexValue(in[i + 1]) : -1;
        const int lo = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
        if (hi >= 0 && lo >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += c; // a stray "=" stays as written, as mail readers do
        }
    }
    return out;
}

QByteArray decodeBody(const QByteArray &body, const QByteArray &encoding, int partNumber)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e.isEmpty() || e == "7bit" || e == "8bit" || e == "binary")
        return body;
    if (e == "quoted-printable")
        return fromQuotedPrintable(body);
    if (e == "base64") {
        QByteArray compact;
        compact.reserve(body.size());
        for (const char c : body) {
            if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
                compact += c;
        }
        auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw MhtError(QStringLiteral("网页存档文件已损坏：第%1部分的Base64编码无效").arg(partNumber));
        return *decoded;
    }
    throw MhtError(QStringLiteral("网页存档文件使用了不支持的传输编码“%1”").arg(QString::fromLatin1(e)));
}

struct Reader {
    const QByteArray &bytes;
    QList<MhtArchive::Part> parts;

    void addLeaf(const Headers &headers, const ContentType &ct, qsizetype from, qsizetype to)
    {
        MhtArchive::Part part;
        part.contentType = QString::fromLatin1(ct.type.isEmpty() ? QByteArray("text/plain") : ct.type);
        part.charset = QString::fromLatin1(ct.parameter("charset")).trimmed().toLower();
        part.location = QString::fromUtf8(headers.value("content-location"));
        QByteArray id = headers.value("content-id").trimmed();
        if (id.startsWith('<') && id.endsWith('>'))
            id = id.mid(1, id.size() - 2);
        part.contentId = QString::fromUtf8(id);
        part.body = decodeBody(bytes.mid(from, to - from), headers.value("content-transfer-encoding"),
                               int(parts.size()) + 1);
        parts.append(part);
    }

    // The entity at [from, to) whose headers are already read; its body starts at `body`.
    void entity(const Headers &headers, qsizetype body, qsizetype to, int depth)
    {
        const ContentType ct = parseContentType(headers.value("content-type"));
        if (!ct.type.startsWith("multipart/")) {
            addLeaf(headers, ct, body, to);
            return;
        }
        if (depth >= MaxDepth)
            throw MhtError(QStringLiteral("网页存档文件已损坏：多部分内容嵌套过深"));
        const QByteArray boundary = ct.parameter("boundary");
        if (boundary.isEmpty())
            throw MhtError(QStringLiteral("网页存档文件已损坏：多部分内容缺少分隔符"));
        const QByteArray delimiter = "--" + boundary;

        // A delimiter line starts a line, and after it only blanks may stand ("--" for the last one). It is
        // looked for in this entity alone: a nested part that is never closed would otherwise have the rest
        // of the file searched once for each such part, and a page of many of them read for minutes.
        const QByteArrayView entityBytes(bytes.constData(), to);
        auto nextDelimiter = [&](qsizetype start, bool &closing, qsizetype &contentStart) -> qsizetype {
            for (qsizetype i = entityBytes.indexOf(delimiter, start); i >= 0; i = entityBytes.indexOf(delimiter, i + 1)) {
                if (i != body && bytes[i - 1] != '\n')
                    continue;
                qsizetype p = i + delimiter.size();
                closing = p + 1 < to && bytes[p] == '-' && bytes[p + 1] == '-';
                if (closing)
                    p += 2;
                while (p < to && (bytes[p] == ' ' || bytes[p] == '\t'))
                    ++p;
                if (p < to && bytes[p] == '\r')
                    ++p;
                if (p < to && bytes[p] != '\n')
                    continue;
                contentStart = p < to ? p + 1 : to;
                return i;
            }
            return -1;
        };

        bool closing = false;
        qsizetype start = 0;
        if (nextDelimiter(body, closing, start) < 0)
            throw MhtError(QStringLiteral("网页存档文件已损坏：找不到分隔符“%1”").arg(QString::fromLatin1(boundary)));
        int found = 0;
        while (!closing && start < to) {
            qsizetype next = 0;
            bool nextClosing = false;
            const qsizetype at = nextDelimiter(start, nextClosing, next);
            // The line break before a delimiter belongs to it. Without a closing delimiter the part runs to
            // the end of the file, as it does in archives cut short by a careless copy.
            qsizetype end = at < 0 ? to : at;
            if (at >= 0 && end > start && bytes[end - 1] == '\n')
                --end;
            if (at >= 0 && end > start && bytes[end - 1] == '\r')
                --end;
            Headers partHeaders;
            const qsizetype partBody = parseHeaders(bytes, start, end, partHeaders);
            entity(partHeaders, partBody, end, depth + 1);
            ++found;
            if (at < 0)
                break;
            closing = nextClosing;
            start = next;
        }
        if (found == 0)
            throw MhtError(QStringLiteral("网页存档文件中没有内容"));
    }
};

QString fileNameOf(const QString &address)
{
    QString path = address;
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return QUrl::fromPercentEncoding(path.mid(slash + 1).toUtf8());
}

// What a text layout is given at most. Layout time grows with the elements and lines, with their
// nesting, with the length of words it cannot break, and doubles with every table inside a table: a page
// of 20 nested tables took Qt's layout ten seconds, 3,000 crashed it, and 20 MB of text took over a
// gigabyte. The program's own pages stay far below.
constexpr qsizetype MaxPageBytes = 1024 * 1024;
constexpr int MaxBlocks = 20'000;
constexpr int MaxNesting = 100;
constexpr int MaxTableNesting = 8;
constexpr qint64 MaxTableCellWeight = 8192;
constexpr int MaxWordLength = 500;

bool isOneOf(QStringView name, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Elements that hold nothing, and those whose end a page may leave out (the next one ends them): neither
// kind nests.
bool neverNests(QStringView name)
{
    return isOneOf(name, {"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input", "link", "meta",
                          "param", "source", "track", "wbr", "p", "li", "dt", "dd", "tr", "td", "th", "option",
                          "optgroup", "thead", "tbody", "tfoot", "colgroup", "html", "head", "body"});
}

// Where a line of Chinese, Japanese or Korean text may break, as between any two of its characters.
bool breaksAnywhere(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF)
        || (u >= 0xFF00 && u <= 0xFFEF);
}

// Walks a page's text and tags (comments, scripts and styles skipped, quoted attribute values respected)
// and raises MhtError as soon as the page passes one of the limits above. Every element and every line
// break of the text counts as a block, as a preformatted text lays each line out on its own; a word runs
// on across the tags that only format text, as the layout sees it.
void checkLayoutLimits(const QString &html)
{
    const auto tooComplex = [] { throw MhtError(QStringLiteral("网页内容过于复杂，无法显示")); };
    QList<QStringView> open;
    int tables = 0;
    int blocks = 0;
    int word = 0;
    qint64 cellWeight = 0;
    const QStringView page(html);
    const qsizetype size = page.size();
    qsizetype i = 0;
    while (i < size) {
        qsizetype tag = page.indexOf(QLatin1Char('<'), i);
        if (tag < 0)
            tag = size;
        for (; i < tag; ++i) {
            const QChar c = page[i];
            if (c == QLatin1Char('\n') && ++blocks > MaxBlocks)
                tooComplex();
            if (c.isSpace() || breaksAnywhere(c))
                word = 0;
            else if (++word > MaxWordLength)
                tooComplex();
        }
        if (i == size)
            break;
        ++i;
        if (page.mid(i).startsWith(QLatin1String("!--"))) {
            const qsizetype end = page.indexOf(QLatin1String("-->"), i + 3);
            i = end < 0 ? size : end + 3;
            continue;
        }
        const bool closing = i < size && page[i] == QLatin1Char('/');
        if (closing)
            ++i;
        qsizetype nameEnd = i;
        while (nameEnd < size && (page[nameEnd].isLetterOrNumber() || page[nameEnd] == QLatin1Char('-')))
            ++nameEnd;
        const QStringView name = page.mid(i, nameEnd - i);
        // Past the attributes; a ">" inside quotes does not end the tag.
        qsizetype end = nameEnd;
        QChar quote;
        for (; end < size; ++end) {
            const QChar c = page[end];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        const bool selfClosing = end > nameEnd && page[end - 1] == QLatin1Char('/');
        i = std::min(end + 1, size);
        if (name.isEmpty() || !name.front().isLetter())
            continue; // "<!DOCTYPE", "<?xml", or a "<" in the text
        if (!isOneOf(name, {"a", "abbr", "b", "big", "cite", "code", "del", "em", "font", "i", "ins", "kbd", "mark", "q",
                            "s", "samp", "small", "span", "strike", "strong", "sub", "sup", "tt", "u", "var"}))
            word = 0;
        if (closing) {
            for (qsizetype k = open.size() - 1; k >= 0; --k) {
                if (open[k].compare(name, Qt::CaseInsensitive) == 0) {
                    for (qsizetype j = open.size() - 1; j >= k; --j)
                        tables -= isOneOf(open[j], {"table"}) ? 1 : 0;
                    open.resize(k);
                    break;
                }
            }
            continue;
        }
        if (++blocks > MaxBlocks)
            tooComplex();
        if (isOneOf(name, {"td", "th"})) {
            cellWeight += qint64(1) << std::min(tables, 40);
            if (cellWeight > MaxTableCellWeight)
                tooComplex();
        }
        if (isOneOf(name, {"script", "style", "title", "textarea"}) && !selfClosing) {
            // Their text is no markup: on to their end tag.
            const qsizetype next = page.indexOf(QLatin1String("</") + name.toString(), i, Qt::CaseInsensitive);
            i = next < 0 ? size : next;
            continue;
        }
        if (selfClosing || neverNests(name))
            continue;
        if (isOneOf(name, {"table"}) && ++tables > MaxTableNesting)
            throw MhtError(QStringLiteral("网页中的表格嵌套过深，无法显示"));
        open.append(name);
        if (open.size() > MaxNesting)
            throw MhtError(QStringLiteral("网页结构嵌套过深，无法显示"));
    }
}

QString charsetInPage(const QByteArray &html)
{
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:\\-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = meta.match(QString::fromLatin1(html.left(4096)));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

} // namespace

MhtArchive MhtArchive::parse(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        throw MhtError(QStringLiteral("网页存档文件是空的"));
    Reader reader{bytes, {}};
    Headers headers;
    const qsizetype body = parseHeaders(bytes, 0, bytes.size(), headers);
    const QByteArray type = headers.value("content-type");
    if (type.isEmpty() && bytes.trimmed().startsWith('<')) {
        // A plain HTML file under the archive's name.
        reader.parts.append(Part{QStringLiteral("text/html"), QString(), QString(), QString(), bytes});
    } else {
        reader.entity(headers, body, bytes.size(), 0);
    }

    MhtArchive archive;
    archive.m_parts = reader.parts;
    const QString wanted = QString::fromLatin1(parseContentType(type).parameter("type")).trimmed().toLower();
    archive.m_main = -1;
    for (int i = 0; i < archive.m_parts.size() && archive.m_main < 0; ++i) {
        if (!wanted.isEmpty() && archive.m_parts[i].contentType == wanted)
            archive.m_main = i;
    }
    for (int i = 0; i < archive.m_parts.size() && archive.m_main < 0; ++i) {
        if (archive.m_parts[i].contentType == QLatin1String("text/html"))
            archive.m_main = i;
    }
    if (archive.m_main < 0)
        throw MhtError(QStringLiteral("网页存档文件中没有网页"));
    return archive;
}

MhtArchive MhtArchive::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw MhtError(QStringLiteral("无法打开网页文件“%1”：%2").arg(fileName, file.errorString()));
    if (file.size() > MaxFileSize)
        throw MhtError(QStringLiteral("网页文件“%1”太大").arg(fileName));
    return parse(file.readAll());
}

QString MhtArchive::html() const
{
    const Part &page = mainPart();
    return decodeText(page.body, page.charset.isEmpty() ? charsetInPage(page.body) : page.charset);
}

QString MhtArchive::htmlForLayout() const
{
    if (mainPart().body.size() > MaxPageBytes)
        throw MhtError(QStringLiteral("网页内容太大，无法显示"));
    QString page = html();
    checkLayoutLimits(page);
    return page;
}

QUrl MhtArchive::baseUrl() const
{
    return QUrl(mainPart().location);
}

const MhtArchive::Part *MhtArchive::resource(const QUrl &url) const
{
    if (url.isEmpty())
        return nullptr;
    if (url.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) == 0) {
        const QString id = QUrl::fromPercentEncoding(url.path().toUtf8());
        for (const Part &part : m_parts) {
            if (!part.contentId.isEmpty() && part.contentId == id)
                return &part;
        }
        return nullptr;
    }
    const QString written = url.toString();
    for (const Part &part : m_parts) {
        if (!part.location.isEmpty() && part.location == written)
            return &part;
    }
    const QUrl base = baseUrl();
    if (base.isValid() && !base.isEmpty()) {
        const QUrl resolved = base.resolved(url);
        for (const Part &part : m_parts) {
            if (!part.location.isEmpty() && base.resolved(QUrl(part.location)) == resolved)
                return &part;
        }
    }
    const QString name = fileNameOf(written);
    if (name.isEmpty())
        return nullptr;
    for (const Part &part : m_parts) {
        if (&part != &mainPart() && fileNameOf(part.location).compare(name, Qt::CaseInsensitive) == 0)
            return &part;
    }
    return nullptr;
}

QString MhtArchive::decodeText(const QByteArray &bytes, const QString &charset)
{
    const QString name = charset.trimmed().toLower();
    if (name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8")
        || name == QLatin1String("us-ascii"))
        return QString::fromUtf8(bytes);
    if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1"))
        return QString::fromLatin1(bytes);
    // Pages saved on Chinese systems name GB2312 but hold GBK or GB18030 characters: read the wider set.
    const QByteArray from = (name == QLatin1String("gb2312") || name == QLatin1String("gbk")) ? QByteArray("GB18030")
                                                                                              : name.toLatin1();
    const iconv_t cd = iconv_open("UTF-8", from.constData());
    if (cd == iconv_t(-1))
        return QString::fromUtf8(bytes);
    QByteArray out;
    out.reserve(bytes.size() * 3 / 2 + 16);
    char buffer[4096];
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, qsizetype(dst - buffer));
        if (rc == size_t(-1) && errno != E2BIG) {
            // A byte the character set does not have: shown as a replacement character, the rest goes on.
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}
