#pragma once

#include "texts/TextRegistry.h"

#include <QString>

#include <span>

// The library products whose texts the Chinese table touches, in the order they first appear in it.
enum class TextProduct : quint8 {
    Export,
    SpreadSheet,
    Library,
    QuantumGrid,
    GridPopupMenu,
    Printing,
    DataFilter,
    DataController,
    FilterControl,
    Editors,
    NavBar,
    Bars,
    PivotGrid,
};

// The product name the library groups its texts under ("ExpressExport", "cxGridPopupMenu", ...).
QString textProductName(TextProduct product);

// One entry of the Chinese table: which library text it replaces, and by what.
struct LibraryTextEntry
{
    quint16 entry;           // position in the table, from 1
    TextProduct product;
    const char *name;        // the library's own name for the text, where we know it; else nullptr
    const char16_t *english; // the library's English value
    const char16_t *text;    // the new text; nullptr keeps the English value
    quint16 earlier = 0;     // for a repeated text: the entry that set it first

    // Repeated texts carry the identity of their first entry; every other text is its own.
    constexpr TextId record() const { return TextId{earlier ? earlier : entry}; }
    constexpr bool keepsEnglish() const { return text == nullptr; }
    QString englishText() const { return QString::fromUtf16(english); }
    QString newText() const { return QString::fromUtf16(text ? text : english); }
};

// The 1,381 entries in the order they are applied; a later entry for the same text wins.
std::span<const LibraryTextEntry> chineseTextTable();

// The first entry for a text of the table, or nullptr when the table does not address it.
const LibraryTextEntry *libraryTextRecord(TextId id);
