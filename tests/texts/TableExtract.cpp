#include "TableExtract.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

// A quoted cell with its escapes undone; nothing for an empty cell, and false for a cell that is neither.
bool unquote(const QString &cell, std::optional<QString> &value)
{
    value.reset();
    if (cell.isEmpty())
        return true;
    if (cell.size() < 2 || !cell.startsWith(QLatin1Char('"')) || !cell.endsWith(QLatin1Char('"')))
        return false;
    QString text;
    for (qsizetype i = 1; i < cell.size() - 1; ++i) {
        QChar c = cell[i];
        if (c == QLatin1Char('\\') && i + 1 < cell.size() - 1) {
            const QChar next = cell[++i];
            c = next == QLatin1Char('t') ? QChar(u'\t') : next == QLatin1Char('r') ? QChar(u'\r')
                : next == QLatin1Char('n')                                         ? QChar(u'\n')
                                                                                   : next;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            return false;
        }
        text += c;
    }
    value = text;
    return true;
}

bool parseRow(const QString &line, TableExtract::Entry &entry)
{
    const QStringList cells = line.split(QLatin1Char('\t'));
    if (cells.size() != 6)
        return false;
    bool ok = false;
    entry.entry = cells[0].toInt(&ok);
    if (!ok || cells[1].isEmpty())
        return false;
    entry.product = cells[1];
    entry.name = cells[2];
    if (!unquote(cells[3], entry.english))
        return false;
    entry.kept = cells[4] == QLatin1String("=");
    if (!entry.kept && !unquote(cells[4], entry.newText))
        return false;
    entry.earlier = cells[5].isEmpty() ? 0 : cells[5].toInt(&ok);
    return ok;
}

TableExtract read()
{
    TableExtract extract;
    QFile file(QStringLiteral(ZORVENT_TEST_DATA "/texts/library-texts.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        extract.errors = QStringLiteral("cannot open ") + file.fileName();
        return extract;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        TableExtract::Entry entry;
        if (parseRow(line, entry))
            extract.entries += entry;
        else
            extract.errors += line.left(60) + QLatin1Char('\n');
    }
    return extract;
}

} // namespace

QList<TableExtract::Product> TableExtract::products() const
{
    QList<Product> products;
    Product all{QStringLiteral("All"), {}, 0};
    for (const Entry &e : entries) {
        auto it = std::find_if(products.begin(), products.end(), [&](const Product &p) { return p.name == e.product; });
        if (it == products.end())
            it = products.insert(products.end(), Product{e.product, {}, 0});
        for (Product *p : {&*it, &all}) {
            p->positions += e.entry;
            p->distinct += e.earlier == 0;
        }
    }
    products += all;
    return products;
}

const TableExtract &TableExtract::load()
{
    static const TableExtract extract = read();
    return extract;
}
