// Any bytes as a page file of the help and link page browser, read as the browser reads it: the file is
// loaded, its text decoded and checked against what the layout may be given, and the addresses the page
// names looked up as the browser asks for its pictures. The page reads, or MhtError says why; never a
// crash, an exception of another kind, more than a second or 512 MB (run-fuzz.sh holds it to those). A
// part found for an address is one of the archive's.

#include "ScratchFolder.h"

#include "platform/MhtArchive.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// A page of a few hundred pictures asks for each once; more lookups only slow the run down.
constexpr int MaxLookups = 200;

bool isOwnPart(const MhtArchive &page, const MhtArchive::Part *part)
{
    return part >= page.parts().constData() && part < page.parts().constData() + page.parts().size();
}

void lookUp(const MhtArchive &page, const QString &address)
{
    const MhtArchive::Part *part = page.resource(QUrl(address));
    if (part && !isOwnPart(page, part))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder = scratchFolder();
    static const QString fileName = folder.filePath(QStringLiteral("page.mht"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }

    std::optional<MhtArchive> page;
    try {
        page = MhtArchive::load(fileName);
    } catch (const MhtError &e) {
        if (e.message().isEmpty())
            std::abort();
        return 0;
    }
    if (!isOwnPart(*page, &page->mainPart()))
        std::abort();
    (void)page->baseUrl();
    const QString html = page->html();
    try {
        if (page->htmlForLayout() != html)
            std::abort();
    } catch (const MhtError &e) {
        if (e.message().isEmpty())
            std::abort();
    }

    static const QRegularExpression address(QStringLiteral("(?:src|href)\\s*=\\s*[\"']?([^\"'\\s>]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    int lookups = 0;
    for (auto it = address.globalMatch(html); it.hasNext() && lookups < MaxLookups; ++lookups)
        lookUp(*page, it.next().captured(1));
    for (const MhtArchive::Part &part : page->parts()) {
        if (lookups >= MaxLookups)
            break;
        lookUp(*page, part.location);
        lookUp(*page, QStringLiteral("cid:") + part.contentId);
        lookups += 2;
    }
    return 0;
}
