// The help page and the link pages that ship in the program folder: each is a web archive our reader
// reads, with a title, text in Chinese, and every picture it names inside it.

#include "platform/MhtArchive.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

const QString Custom = QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom/");

// A browser that takes its pictures from the archive, as the program's pages will.
class ArchiveBrowser : public QTextBrowser
{
public:
    explicit ArchiveBrowser(const MhtArchive &archive)
        : m_archive(archive)
    {
        setHtml(archive.html());
    }
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (const MhtArchive::Part *part = m_archive.resource(name))
            return part->body;
        ++missing;
        return QTextBrowser::loadResource(type, name);
    }
    int missing = 0;

private:
    const MhtArchive &m_archive;
};

} // namespace

TEST(ProgramPages, EveryPageReadsWithItsPictures)
{
    const QStringList pages = {QStringLiteral("help.mht"), QStringLiteral("intro.mht"), QStringLiteral("study-method.mht"),
                               QStringLiteral("mistakes.mht"), QStringLiteral("review-plan.mht"), QStringLiteral("contact.mht")};
    EXPECT_EQ(QDir(Custom).entryList({QStringLiteral("*.mht")}, QDir::Files, QDir::Name).size(), pages.size());
    static const QRegularExpression image(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
    for (const QString &page : pages) {
        SCOPED_TRACE(page.toStdString());
        try {
            const MhtArchive archive = MhtArchive::load(Custom + page);
            const QString html = archive.html();
            EXPECT_EQ(archive.htmlForLayout(), html);
            EXPECT_TRUE(html.contains(QLatin1String("<h1"))) << "no heading";
            EXPECT_GT(html.count(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), 150) << "little Chinese text";
            for (auto it = image.globalMatch(html); it.hasNext();) {
                const QString src = it.next().captured(1);
                EXPECT_NE(archive.resource(QUrl(src)), nullptr) << src.toStdString();
            }
            ArchiveBrowser browser(archive);
            browser.resize(900, 700);
            EXPECT_EQ(browser.missing, 0);
            EXPECT_FALSE(browser.toPlainText().trimmed().isEmpty());
            // Looked at by hand: ZORVENT_PAGE_SHOTS names a folder for pictures of the pages.
            if (const QString shots = qEnvironmentVariable("ZORVENT_PAGE_SHOTS"); !shots.isEmpty())
                browser.grab().save(shots + QLatin1Char('/') + page + QStringLiteral(".png"));
        } catch (const MhtError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}
