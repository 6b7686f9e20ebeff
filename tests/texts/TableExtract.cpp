#include "TableExtract.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// "\r\n" in a quoted text stands for a line break; every other backslash is itself.
QString unescape(QString text)
{
    return text.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
}

int number(const QString &digits)
{
    QString plain = digits;
    return plain.remove(QLatin1Char(',')).toInt();
}

// Items of an "Entries a-b (Product): ..." line: "value" or `name`, each maybe followed by = or +,
// separated by " | ". Values never hold a double quote (those are listed by name).
bool parseItems(const QString &rest, int first, const QString &product, QList<TableExtract::Entry> &out)
{
    qsizetype i = 0;
    int entry = first;
    while (i < rest.size()) {
        const QChar open = rest[i];
        if (open != QLatin1Char('"') && open != QLatin1Char('`'))
            return false;
        const qsizetype close = rest.indexOf(open, i + 1);
        if (close < 0)
            return false;
        TableExtract::Entry item;
        item.entry = entry++;
        item.product = product;
        item.named = open == QLatin1Char('`');
        item.value = item.named ? rest.mid(i + 1, close - i - 1) : unescape(rest.mid(i + 1, close - i - 1));
        i = close + 1;
        if (i < rest.size() && (rest[i] == QLatin1Char('=') || rest[i] == QLatin1Char('+')))
            item.mark = rest[i++];
        out += item;
        if (rest.mid(i, 3) == QLatin1String(" | "))
            i += 3;
        else if (i != rest.size())
            return false;
    }
    return true;
}

TableExtract read()
{
    TableExtract extract;
    QFile file(QStringLiteral(ZORVENT_TEST_DATA "/texts/library-text-table.md"));
    if (!file.open(QIODevice::ReadOnly)) {
        extract.errors = QStringLiteral("cannot open ") + file.fileName();
        return extract;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    static const QRegularExpression entriesLine(QStringLiteral(R"re(^Entr(?:y|ies) (\d+)(?:-(\d+))? \(([^)]+)\): (.*)$)re"));
    static const QRegularExpression doubleQuotedLine(QStringLiteral(R"re(^- Entry (\d+), `(\w+)`: "(.*)"$)re"));
    static const QRegularExpression duplicateRow(
        QStringLiteral(R"re(^\| (\d+), (\d+) \| "(.*)" \| `(\w+)` \| (.*) \| (.*) \|$)re"));
    static const QRegularExpression otherLine(QStringLiteral(R"re(^- Entry (\d+), .*\): "(.*)"\.$)re"));
    static const QRegularExpression sampleLine(QStringLiteral(R"re(^- Entry (\d+), ([^:]+): "(.*)" becomes "(.*)"\.$)re"));
    static const QRegularExpression productRow(QStringLiteral(R"re(^\| ([^|]+?) \| ([\d, -]+) \| ([\d,]+) \| ([\d,]+) \|)re"));
    static const QRegularExpression emptyItem(QStringLiteral(R"re(entr(?:y|ies) (\d+)(?: to (\d+))?)re"));
    static const QRegularExpression range(QStringLiteral(R"re((\d+)(?:-(\d+))?)re"));

    auto quotedOrKept = [](const QString &cell, bool &kept) {
        kept = cell == QLatin1String("the library text unchanged");
        return kept ? QString() : unescape(cell.mid(1, cell.size() - 2));
    };

    enum class Section { Other, Neither, Samples } section = Section::Other;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("New texts that are neither")))
            section = Section::Neither;
        else if (line.startsWith(QLatin1String("Ordinary entries")))
            section = Section::Samples;
        else if (line.startsWith(QLatin1String("**")))
            section = Section::Other;

        QRegularExpressionMatch m;
        if ((m = entriesLine.match(line)).hasMatch()) {
            const int first = m.captured(1).toInt();
            const int last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
            const qsizetype before = extract.entries.size();
            if (!parseItems(m.captured(4), first, m.captured(3), extract.entries)
                || extract.entries.size() - before != last - first + 1)
                extract.errors += line.left(60) + QLatin1Char('\n');
        } else if ((m = doubleQuotedLine.match(line)).hasMatch()) {
            QString english = unescape(m.captured(3));
            english.replace(QLatin1String("\"\""), QLatin1String("\""));
            extract.doubleQuoted.insert(m.captured(1).toInt(), {m.captured(2), english});
        } else if ((m = duplicateRow.match(line)).hasMatch()) {
            TableExtract::Duplicate d;
            d.first = m.captured(1).toInt();
            d.later = m.captured(2).toInt();
            d.english = unescape(m.captured(3));
            d.name = m.captured(4);
            d.firstText = quotedOrKept(m.captured(5), d.firstKept);
            d.laterText = quotedOrKept(m.captured(6), d.laterKept);
            extract.duplicates += d;
        } else if (line.startsWith(QLatin1String("Empty new texts"))) {
            auto it = emptyItem.globalMatch(line);
            while (it.hasNext()) {
                const QRegularExpressionMatch e = it.next();
                const int from = e.captured(1).toInt();
                const int to = e.captured(2).isEmpty() ? from : e.captured(2).toInt();
                for (int n = from; n <= to; ++n)
                    extract.emptyEntries += n;
            }
        } else if (section == Section::Neither && (m = otherLine.match(line)).hasMatch()) {
            extract.otherTexts.insert(m.captured(1).toInt(), unescape(m.captured(2)));
        } else if (section == Section::Samples && (m = sampleLine.match(line)).hasMatch()) {
            extract.samples += {m.captured(1).toInt(), m.captured(2), unescape(m.captured(3)), unescape(m.captured(4))};
        } else if ((m = productRow.match(line)).hasMatch()) {
            TableExtract::Product p;
            p.name = m.captured(1);
            auto it = range.globalMatch(m.captured(2));
            while (it.hasNext()) {
                const QRegularExpressionMatch r = it.next();
                const int from = r.captured(1).toInt();
                p.ranges += {from, r.captured(2).isEmpty() ? from : r.captured(2).toInt()};
            }
            p.entries = number(m.captured(3));
            p.distinct = number(m.captured(4));
            extract.products += p;
        }
    }
    return extract;
}

} // namespace

const TableExtract &TableExtract::load()
{
    static const TableExtract extract = read();
    return extract;
}
