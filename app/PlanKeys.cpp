#include "app/PlanKeys.h"

#include "components/db/SqlFormat.h"

namespace {

// Reads the entry that starts at `start` into `keys` (when it is not empty); the position after its comma.
qsizetype readEntry(const QString &ids, qsizetype start, QStringList &keys)
{
    QString key;
    // The key's length up to the end of its last quoted part: blanks inside quotes belong to the key.
    qsizetype quotedEnd = 0;
    bool inQuotes = false;
    const qsizetype length = ids.size();
    qsizetype i = start;
    for (; i < length; ++i) {
        const QChar c = ids.at(i);
        if (inQuotes) {
            if (c != QLatin1Char('\'')) {
                key += c;
            } else if (i + 1 < length && ids.at(i + 1) == QLatin1Char('\'')) {
                key += c;
                ++i;
            } else {
                inQuotes = false;
                quotedEnd = key.size();
            }
        } else if (c == QLatin1Char('\'')) {
            inQuotes = true;
        } else if (c == QLatin1Char(',')) {
            break;
        } else if (!(c.isSpace() && key.isEmpty())) {
            key += c;
        }
    }
    if (inQuotes)
        quotedEnd = key.size();
    qsizetype end = key.size();
    while (end > quotedEnd && key.at(end - 1).isSpace())
        --end;
    key.truncate(end);
    if (!key.isEmpty())
        keys.append(key);
    return i + 1;
}

} // namespace

QStringList ParsePlanKeys(const QString &ids)
{
    QStringList keys;
    keys.reserve(ids.count(QLatin1Char(',')) + 1);
    const qsizetype length = ids.size();
    for (qsizetype start = 0; start <= length;) {
        // The stored form, a quoted key without quotes inside it up to a comma or the end, is taken whole.
        if (start < length && ids.at(start) == QLatin1Char('\'')) {
            const qsizetype close = ids.indexOf(QLatin1Char('\''), start + 1);
            if (close > start && (close + 1 == length || ids.at(close + 1) == QLatin1Char(','))) {
                if (close > start + 1)
                    keys.append(ids.mid(start + 1, close - start - 1));
                start = close + 2;
                continue;
            }
        }
        start = readEntry(ids, start, keys);
    }
    return keys;
}

namespace {

// Keys are upper-case digits and letters as the program makes them, so upper case costs no copy for them.
QString caseless(const QString &key)
{
    return key.toUpper();
}

} // namespace

bool PlanKeyUnion::add(const QString &key)
{
    const qsizetype before = m_seen.size();
    m_seen.insert(caseless(key));
    if (m_seen.size() == before)
        return false;
    m_keys.append(key);
    return true;
}

void PlanKeyUnion::add(const QStringList &keys)
{
    for (const QString &key : keys)
        add(key);
}

bool PlanKeyUnion::contains(const QString &key) const
{
    return m_seen.contains(caseless(key));
}

void PlanKeyUnion::reserve(qsizetype size)
{
    m_keys.reserve(size);
    m_seen.reserve(size);
}

QString MergePlanKeys(const QString &storedIds, const QStringList &added)
{
    const QStringList stored = ParsePlanKeys(storedIds);
    PlanKeyUnion merged;
    merged.reserve(stored.size() + added.size());
    merged.add(stored);
    merged.add(added);
    return QuotedList(merged.keys());
}
