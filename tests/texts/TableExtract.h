#pragma once

#include <QList>
#include <QString>

#include <optional>

// The reference of the Chinese table, kept as plain test data (tests/data/texts/library-texts.tsv, one row
// per entry) and read on its own terms, so that the compiled table is checked against it and not against
// itself.
struct TableExtract
{
    struct Entry
    {
        int entry = 0;
        QString product;
        QString name;                   // the library's name for the text; empty where not written
        std::optional<QString> english; // the English value, where written
        bool kept = false;              // the entry keeps the English value
        std::optional<QString> newText; // where written
        int earlier = 0;                // the entry that set the same text first; 0 for none
    };
    struct Product
    {
        QString name;
        QList<int> positions;
        int distinct = 0; // entries less those that set a text a second time
    };

    QList<Entry> entries; // in table order
    QString errors;       // rows that did not parse

    // The products in the order of their first entry, then "All" for the whole table.
    QList<Product> products() const;

    // Reads tests/data/texts/library-texts.tsv.
    static const TableExtract &load();
};
