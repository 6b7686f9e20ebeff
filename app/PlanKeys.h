#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The item keys of a review plan. A plan stores them in one text: each key as an SQL string literal, the
// literals joined by commas without spaces, in the order they were added, no key twice. The text is stored
// data that anyone may have edited, so it is read into plain keys and quoted again (QuotedList) before it
// goes into a statement or back into the plan, never spliced in as it stands.

// The keys of a stored text, in order. An entry may be quoted ('key', with '' for a quote inside it, and
// commas inside the quotes belong to the key) or bare; blanks around an entry are dropped, and so are empty
// entries. Duplicates are kept: PlanKeyUnion drops them.
QStringList ParsePlanKeys(const QString &ids);

// Keys gathered in the order they come, each once; keys that differ only in letter case are the same key.
// Looking a key up does not depend on how many are held.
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
    QStringList m_keys;
    QSet<QString> m_seen; // in upper case
};

// A plan's stored text with `added` appended: the stored keys first in their order, then each added key
// that the plan does not yet hold, in the order given.
QString MergePlanKeys(const QString &storedIds, const QStringList &added);
