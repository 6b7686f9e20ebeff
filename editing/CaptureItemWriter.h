#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// Writes one study item with its pictures into the item database in a single transaction: the item row,
// then the pictures in tab order. Either all of it is stored or, after an error, nothing has changed.
//
// The pictures come already encoded, so that no encoding runs while the database is locked and a picture
// that cannot be encoded stops the save before anything is written.
class CaptureItemWriter
{
public:
    struct Item {
        QString id;
        QString muLuId;
        int level = 1;
        QString topic;
        QString keywords;
        QString content;
    };
    struct Picture {
        QString key; // TuPian.TuPianID
        int pos = 0; // the picture tab's index; empty tabs leave gaps
        QByteArray png;
        // The editor holds `png` as the bytes stored under `key`: when the item's stored row of that key
        // still has bytes of that length, the row keeps them and only its position is brought up to date.
        bool stored = false;
    };
    enum class Outcome { Inserted, Updated };

    // `update` rewrites the stored row (its date and node stay) and makes `pictures` the item's stored
    // pictures: stored rows that are not among them go, and so do all of them when `pictures` is empty.
    // When there is no row to update, the item is inserted with `item.muLuId` and `today` instead, as a
    // new item would be. Without `update` the item is inserted. Raises EDatabaseError when a statement
    // fails; the database is then as it was before.
    static Outcome write(const Item &item, const QList<Picture> &pictures, bool update,
                         const QDate &today = QDate::currentDate());

    // Whether the catalogue node `muLuId` is stored. A node deleted while an item of it was open in an
    // editor took the stored item with it; the item then has to be filed under a node again.
    static bool nodeExists(const QString &muLuId);
};
