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

// Keys are upper-case digits and letters as the program makes them: the common case costs a comparison.
char16_t caseless(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
    return QChar::toUpper(c);
}

size_t caselessHash(const QString &key)
{
    // FNV-1a over the characters in one case.
    size_t hash = 14695981039346656037ull;
    for (const QChar c : key) {
        hash ^= caseless(c.unicode());
        hash *= 1099511628211ull;
    }
    return hash;
}

bool caselessEqual(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (x[i] != y[i] && caseless(x[i].unicode()) != caseless(y[i].unicode()))
            return false;
    }
    return true;
}

} // namespace

size_t PlanKeyUnion::slotOf(const QString &key, size_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    const quint32 tag = quint32(hash >> 32);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot &held = m_slots[slot];
        if (held.key == 0 || (held.tag == tag && caselessEqual(m_keys.at(held.key - 1), key)))
            return slot;
    }
}

void PlanKeyUnion::rehash(size_t slotCount)
{
    m_slots.assign(slotCount, Slot());
    const size_t mask = slotCount - 1;
    for (qsizetype n = 0; n < m_keys.size(); ++n) {
        const size_t hash = m_hashes[size_t(n)];
        size_t slot = hash & mask;
        while (m_slots[slot].key != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = {quint32(n + 1), quint32(hash >> 32)};
    }
}

bool PlanKeyUnion::add(const QString &key)
{
    // At most half full, so that a search meets an empty slot soon.
    if (size_t(m_keys.size() + 1) * 2 > m_slots.size())
        rehash(std::max<size_t>(16, m_slots.size() * 2));
    const size_t hash = caselessHash(key);
    const size_t slot = slotOf(key, hash);
    if (m_slots[slot].key != 0)
        return false;
    m_keys.append(key);
    m_hashes.push_back(hash);
    m_slots[slot] = {quint32(m_keys.size()), quint32(hash >> 32)};
    return true;
}

void PlanKeyUnion::add(const QStringList &keys)
{
    for (const QString &key : keys)
        add(key);
}

bool PlanKeyUnion::contains(const QString &key) const
{
    return !m_slots.empty() && m_slots[slotOf(key, caselessHash(key))].key != 0;
}

void PlanKeyUnion::reserve(qsizetype size)
{
    m_keys.reserve(size);
    m_hashes.reserve(size_t(size));
    size_t slotCount = 16;
    while (slotCount < size_t(size) * 2)
        slotCount *= 2;
    if (slotCount > m_slots.size())
        rehash(slotCount);
}

namespace {

// Whether `ids` is the text QuotedList makes of `keys`: each key in quotes, with no quote or NUL inside,
// joined by commas.
bool isStoredForm(QStringView ids, const QStringList &keys)
{
    qsizetype at = 0;
    for (const QString &key : keys) {
        if (at > 0 && (at >= ids.size() || ids[at++] != u','))
            return false;
        const qsizetype end = at + key.size() + 2;
        if (end > ids.size() || ids[at] != u'\'' || ids[end - 1] != u'\'' || ids.sliced(at + 1, key.size()) != key
            || key.contains(u'\'') || key.contains(QChar(0)))
            return false;
        at = end;
    }
    return at == ids.size();
}

} // namespace

QString MergePlanKeys(const QString &storedIds, const QStringList &added)
{
    const QStringList stored = ParsePlanKeys(storedIds);
    PlanKeyUnion merged;
    merged.reserve(stored.size() + added.size());
    merged.add(stored);
    // A text as the program writes it stays as it is, and only the keys it does not hold yet are quoted:
    // a plan of 10^5 keys is not written anew for a few more.
    if (merged.size() == stored.size() && isStoredForm(storedIds, stored)) {
        QStringList fresh;
        for (const QString &key : added) {
            if (merged.add(key))
                fresh.append(key);
        }
        if (fresh.isEmpty())
            return storedIds;
        return storedIds.isEmpty() ? QuotedList(fresh) : storedIds + u',' + QuotedList(fresh);
    }
    merged.add(added);
    return QuotedList(merged.keys());
}
