#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The written description of the Chinese table, kept as test data, read on its own terms so that the
// compiled table is checked against it and not against itself.
struct TableExtract
{
    struct Entry
    {
        int entry = 0;
        QString product;
        bool named = false; // listed by the library's name, not by its English value
        QString value;      // the English value, or the name when `named`
        QChar mark;         // '=' English kept, '+' a later entry for an earlier text, else null
    };
    struct Duplicate
    {
        int first = 0;
        int later = 0;
        QString english;
        QString name;
        bool firstKept = false; // "the library text unchanged"
        QString firstText;
        bool laterKept = false;
        QString laterText;
    };
    struct Sample
    {
        int entry = 0;
        QString product;
        QString english;
        QString text;
    };
    struct Product
    {
        QString name;
        QList<std::pair<int, int>> ranges;
        int entries = 0;
        int distinct = 0;
    };

    QList<Entry> entries;                                // in list order
    QMap<int, std::pair<QString, QString>> doubleQuoted; // entry -> (name, English value)
    QList<Duplicate> duplicates;
    QList<int> emptyEntries;
    QMap<int, QString> otherTexts;                       // quoted texts that are neither Chinese nor English
    QList<Sample> samples;
    QList<Product> products;                             // the last one is the total
    QString errors;                                      // lines that did not parse

    // Reads tests/data/texts/library-text-table.md.
    static const TableExtract &load();
};
