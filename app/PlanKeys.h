#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The item keys of a review plan. A plan stores them in one text: each key as an SQL string literal, the
// literals joined by commas without spaces, in the order they were added, no key twice. The text is stored
// data that anyone may have edited, so it is read into plain keys and quoted again (QuotedList) before it
// goes into a statement or back into the plan, never spliced in as it stands.

// The keys of a stored text, in order. An entry may be quoted ('key', with '' for a quote inside it, and
// commas inside the quotes belong to the key) or bare; blanks around an entry are dropped, and so are empty
// entries. Duplicates are kept: PlanKeyUnion drops them.
QStringList ParsePlanKeys(const QString &ids);

// Keys gathered in the order they come, each once; keys that differ only in the letter case of their
// characters are the same key. Looking a key up does not depend on how many are held, and makes no copy of
// it: a plan holds up to some 10^5 keys.
class PlanKeyUnion
{
public:
    // True when `key` was new and has been added.
    bool add(const QString &key);
    void add(const QStringList &keys);
    bool contains(const QString &key) const;

    const QStringList &keys() const { return m_keys; }
    bool isEmpty() const { return m_keys.isEmpty(); }
    qsizetype size() const { return m_keys.size(); }
    void reserve(qsizetype size);

private:
    // Open addressing: a slot holds 1 + the number of a key (0 when empty) and the upper half of the key's
    // hash, so that a search compares texts only when the hashes agree.
    struct Slot {
        quint32 key = 0;
        quint32 tag = 0;
    };
    // The slot that holds `key`, or the empty one where it would go.
    size_t slotOf(const QString &key, size_t hash) const;
    void rehash(size_t slotCount);

    QStringList m_keys;
    std::vector<size_t> m_hashes; // by key
    std::vector<Slot> m_slots;
};

// A plan's stored text with `added` appended: the stored keys first in their order, then each added key
// that the plan does not yet hold, in the order given.
QString MergePlanKeys(const QString &storedIds, const QStringList &added);
