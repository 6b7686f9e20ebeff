#include "TableExtract.h"

#include "texts/LibraryTextTable.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

// The Chinese texts nobody quoted for us are ours. Their wording cannot be checked by a machine, their
// form can: a wrong placeholder crashes or garbles a message, a lost accelerator or file pattern breaks
// a menu or a file dialog.

namespace {

QSet<int> quotedEntries()
{
    QSet<int> quoted{18, 218, 293, 718, 925};
    for (const TableExtract::Entry &e : TableExtract::load().entries) {
        if (e.newText)
            quoted.insert(e.entry);
        if (e.earlier != 0) {
            quoted.insert(e.earlier);
            quoted.insert(e.entry);
        }
    }
    return quoted;
}

QList<const LibraryTextEntry *> writtenTexts()
{
    const QSet<int> quoted = quotedEntries();
    QList<const LibraryTextEntry *> written;
    for (const LibraryTextEntry &t : chineseTextTable()) {
        if (!t.keepsEnglish() && !quoted.contains(t.entry))
            written += &t;
    }
    return written;
}

QStringList allMatches(const QRegularExpression &re, const QString &text)
{
    QStringList found;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        found += it.next().captured();
    return found;
}

qsizetype leadingSpaces(const QString &s)
{
    qsizetype n = 0;
    while (n < s.size() && s[n] == QLatin1Char(' '))
        ++n;
    return n;
}

qsizetype trailingSpaces(const QString &s)
{
    qsizetype n = 0;
    while (n < s.size() && s[s.size() - 1 - n] == QLatin1Char(' '))
        ++n;
    return n;
}

// Everything wrong with one written text, empty when it keeps every rule.
QStringList ruleBreaches(const QString &english, const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:\d+:)?[sd]|%%)"));
    static const QRegularExpression pattern(QStringLiteral(R"(\(\*\.\w+\)|\|\*\.\w+)"));
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    static const QRegularExpression fullWidth(QStringLiteral("[（）…？！，。；]"));

    QStringList breaches;
    if (!text.contains(chinese))
        breaches += QStringLiteral("no Chinese");
    if (allMatches(placeholder, english) != allMatches(placeholder, text))
        breaches += QStringLiteral("placeholders");
    if (allMatches(pattern, english) != allMatches(pattern, text))
        breaches += QStringLiteral("file patterns");
    if (english.count(QLatin1String("\r\n")) != text.count(QLatin1String("\r\n"))
        || text.count(QLatin1Char('\r')) != text.count(QLatin1Char('\n')))
        breaches += QStringLiteral("line breaks");
    if (leadingSpaces(english) != leadingSpaces(text) || trailingSpaces(english) != trailingSpaces(text))
        breaches += QStringLiteral("leading or trailing spaces");
    if (text.contains(fullWidth) || text.trimmed().endsWith(QStringLiteral("：")))
        breaches += QStringLiteral("full-width punctuation");

    const QString englishEnd = english.trimmed();
    const QString textEnd = text.trimmed();
    const qsizetype amp = english.indexOf(QLatin1Char('&'));
    if (amp >= 0) {
        const QString accelerator = QStringLiteral("(&") + english[amp + 1].toUpper() + QLatin1Char(')');
        const QString tail = englishEnd.endsWith(QLatin1String("...")) ? QStringLiteral("...")
            : englishEnd.endsWith(QLatin1Char(':'))                     ? QStringLiteral(":")
                                                                        : QString();
        const qsizetype at = text.indexOf(accelerator);
        if (text.count(QLatin1Char('&')) != 1 || at < 0)
            breaches += QStringLiteral("accelerator ") + accelerator;
        else if (!textEnd.endsWith(accelerator + tail) || at == 0 || text[at - 1].isSpace())
            breaches += QStringLiteral("accelerator not behind the words");
    } else {
        if (text.contains(QLatin1Char('&')))
            breaches += QStringLiteral("accelerator the library text lacks");
        for (const char *end : {"...", ":", "?", "!"}) {
            if (englishEnd.endsWith(QLatin1String(end)) && !textEnd.endsWith(QLatin1String(end)))
                breaches += QStringLiteral("ending ") + QLatin1String(end);
        }
    }
    return breaches;
}

} // namespace

TEST(WrittenTextRules, EveryWrittenTextKeepsTheRules)
{
    const QList<const LibraryTextEntry *> written = writtenTexts();
    EXPECT_EQ(written.size(), 1163);
    for (const LibraryTextEntry *t : written) {
        const QStringList breaches = ruleBreaches(t->englishText(), t->newText());
        EXPECT_TRUE(breaches.isEmpty()) << "entry " << t->entry << " " << t->newText().toStdString() << ": "
                                        << breaches.join(QStringLiteral(", ")).toStdString();
    }
}

// The checks themselves must catch the faults they are there for.
TEST(WrittenTextRules, ChecksCatchBrokenTexts)
{
    struct Case
    {
        const char *english;
        const char *text;
        const char *breach;
    };
    const Case cases[] = {
        {"Add &Condition", "添加条件(&C)", nullptr},
        {"&Save As...", "另存为(&S)...", nullptr},
        {"Co&lor:", "颜色(&L):", nullptr},
        {" Enter A&utoText Entries Here: ", " 在此输入自动图文集词条(&U): ", nullptr},
        {"Building report: Completed %d%%", "构建报表：已完成 %d%%", nullptr},
        {"Add &Condition", "添加条件", "accelerator (&C)"},
        {"Add &Condition", "添加条件(&c)", "accelerator (&C)"},
        {"Add &Condition", "添加(&C)条件", "accelerator not behind the words"},
        {"&Save As...", "另存为...(&S)", "accelerator not behind the words"},
        {"Add &Condition", "添加条件 (&C)", "accelerator not behind the words"},
        {"Hexadecimal number expected but '%s' found", "应为十六进制数", "placeholders"},
        {"Page numbers out of range (%d - %d)", "页码超出范围 (%s - %d)", "placeholders"},
        {"Generating Report. Completed %d%%", "正在生成报表：已完成 %d%", "placeholders"},
        {"Filters (*.flt)|*.flt", "过滤文件 (*.flt)", "file patterns"},
        {" Page range ", "页面范围", "leading or trailing spaces"},
        {"Copy (%d) of ", "副本 (%d)", "leading or trailing spaces"},
        {"Printer is currently printing.\r\nPlease wait.", "打印机正在打印. 请稍候.", "line breaks"},
        {"Delete record?", "删除数据吗？", "full-width punctuation"},
        {"Customize...", "自定义…", "full-width punctuation"},
        {"Regular expression errors:", "正则表达式错误", "ending :"},
        {"Custom Filter", "Custom Filter", "no Chinese"},
    };
    for (const Case &c : cases) {
        const QStringList breaches = ruleBreaches(QString::fromUtf8(c.english), QString::fromUtf8(c.text));
        const std::string found = breaches.join(u',').toStdString();
        if (c.breach) {
            EXPECT_TRUE(breaches.contains(QString::fromUtf8(c.breach))) << c.text << ": " << found;
        } else {
            EXPECT_TRUE(breaches.isEmpty()) << c.text << ": " << found;
        }
    }
}

// One concept, one word: a user who meets "过滤条件" in the filter bar must not meet "筛选" or "过滤器" in
// the dialog it opens. The words on the left are the ones the quoted texts already fix ("过滤文件",
// "输出到网页", "装入(&L)...", "表脚" beside the page's "页脚", the navigation bar's "显示更多的组");
// the ones on the right must not creep in, nor words that say something else to a Chinese reader
// ("卸载" is uninstalling a program, "资源管理器" the desktop's file manager).
TEST(WrittenTextRules, OneWordForEachConcept)
{
    struct Term
    {
        const char *meaning;
        const char *avoided;
        std::optional<TextProduct> only = std::nullopt; // the term holds in this product's texts only
    };
    const Term avoided[] = {
        {"unload a report: 关闭", "卸载"},
        {"report explorer: 报表浏览器", "资源管理器"},
        {"navigation bar buttons: 组", "按钮", TextProduct::NavBar},
        {"filter: 过滤 / 过滤条件", "筛选"},
        {"filter: 过滤 / 过滤条件", "过滤器"},
        {"export: 输出", "导出"},
        {"load: 装入", "加载"},
        {"load: 装入", "载入"},
        {"footer: 表脚, 页脚", "表尾"},
        {"footer: 表脚, 页脚", "页尾"},
        {"band: 带区", "波段"},
        {"band: 带区", "条带"},
    };
    for (const LibraryTextEntry *t : writtenTexts()) {
        const QString text = t->newText();
        for (const Term &term : avoided) {
            if (term.only && *term.only != t->product)
                continue;
            EXPECT_FALSE(text.contains(QString::fromUtf8(term.avoided)))
                << "entry " << t->entry << " " << text.toStdString() << ": " << term.meaning;
        }
    }
}
