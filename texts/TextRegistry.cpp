#include "texts/TextRegistry.h"

#include "texts/LibraryTextTable.h"

TextRegistry &TextRegistry::instance()
{
    static TextRegistry registry;
    return registry;
}

void TextRegistry::registerDefault(TextId id, const QString &english)
{
    m_defaults.insert(id, english);
}

void TextRegistry::set(TextId id, const QString &text)
{
    m_texts.insert(id, text);
}

QString TextRegistry::text(TextId id) const
{
    // contains(), not isEmpty(): a text replaced by an empty one must stay empty.
    const auto it = m_texts.constFind(id);
    if (it != m_texts.constEnd())
        return *it;
    return defaultText(id);
}

QString TextRegistry::defaultText(TextId id) const
{
    const auto it = m_defaults.constFind(id);
    if (it != m_defaults.constEnd())
        return *it;
    if (const LibraryTextEntry *entry = libraryTextRecord(id))
        return entry->englishText();
    return QString();
}

bool TextRegistry::isKnown(TextId id) const
{
    return m_defaults.contains(id) || libraryTextRecord(id) != nullptr;
}
