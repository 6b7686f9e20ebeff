#include "platform/ShortDateFormat.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the layer at a private configuration folder for the test's lifetime.
class PrivateConfig
{
public:
    PrivateConfig()
        : m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~PrivateConfig() { qputenv("XDG_CONFIG_HOME", m_previous); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace

TEST(ShortDateFormat, StrftimeFormatsBecomePatternLetters)
{
    const struct {
        const char *strftime;
        const char *pattern;
    } cases[] = {
        {"%m/%d/%y", "MM/dd/yy"},   // C and en_US
        {"%d.%m.%Y", "dd.MM.yyyy"}, // de_DE
        {"%Y年%m月%d日", "yyyy年MM月dd日"}, // zh_CN
        {"%F", "yyyy-MM-dd"},
        {"%D", "MM/dd/yy"},
        {"%e/%-m/%Y", "d/M/yyyy"},
        {"%Y-%-m-%-d", "yyyy-M-d"}, // without leading zeros it is not the program's format
        {"%Y-%_m-%0d", "yyyy-M-dd"},
        {"%Ey", "yy"},
        {"100%%", "100%"},
        {"%", "%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortDateFormat::fromStrftime(QString::fromUtf8(c.strftime)), QString::fromUtf8(c.pattern))
            << c.strftime;
}

TEST(ShortDateFormat, SetFormatIsReadBackAndLongFormatsAreCut)
{
    PrivateConfig config;
    EXPECT_FALSE(QFile::exists(ShortDateFormat::storeFile()));
    EXPECT_LE(ShortDateFormat::read().size(), 11); // the locale's own format until one is set

    ASSERT_TRUE(ShortDateFormat::write(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(ShortDateFormat::read(), QStringLiteral("yyyy-MM-dd"));

    // Twelve characters and more do not fit the platform's buffer: the text comes back cut and so differs.
    ASSERT_TRUE(ShortDateFormat::write(QStringLiteral("yyyy-MM-dd dddd")));
    EXPECT_EQ(ShortDateFormat::read(), QStringLiteral("yyyy-MM-dd "));
}
