#pragma once

#include <QHash>
#include <QString>

// The identity of one built-in text of our component layer. Texts are told apart by identity, never by
// their English value: several texts share an English value and read differently ("True" of the export
// texts is "真", "True" of the check box is "是").
struct TextId
{
    quint16 value = 0;

    friend constexpr bool operator==(TextId a, TextId b) { return a.value == b.value; }
};

inline size_t qHash(TextId id, size_t seed = 0) noexcept
{
    return ::qHash(id.value, seed);
}

// The built-in texts of our widgets: every text starts with the library's English value and can be
// replaced once at start-up. Widgets read a text each time they show it, never keep a copy made before
// start-up, so the replacement reaches every window.
//
// Main thread only: the table is applied before the first window exists and never changes afterwards.
class TextRegistry
{
public:
    // The registry the program's widgets read.
    static TextRegistry &instance();

    // Gives a text that the Chinese table does not know its English default. Records of the table
    // already have theirs; registering one of them again changes its default.
    void registerDefault(TextId id, const QString &english);

    // Replaces the text; a later call for the same identity wins. An empty text is a text too.
    void set(TextId id, const QString &text);

    // The replaced text, or the English default when the text was never replaced; an empty text for an
    // identity nobody knows.
    QString text(TextId id) const;

    // The English default, whatever has been set.
    QString defaultText(TextId id) const;

    bool isSet(TextId id) const { return m_texts.contains(id); }
    bool isKnown(TextId id) const;

private:
    QHash<TextId, QString> m_defaults;
    QHash<TextId, QString> m_texts;
};
