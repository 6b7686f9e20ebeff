#include "editing/CaptureItemWriter.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QHash>

namespace {

void insertItem(const CaptureItemWriter::Item &item, const QDate &today)
{
    RunSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                    "values(%s,%s,%s,%D,%s,%s,%s)"),
                     {item.id, item.muLuId, GetDateStr(today), item.level, item.topic, item.keywords,
                      item.content}));
}

// The number of rows changed: 0 when the item is no longer stored.
int updateItem(const CaptureItemWriter::Item &item)
{
    return RunSQL(FormatSQL(QStringLiteral("update TiMu set Level_TiMu=%D,Topic=%s,Keywords=%s,NeiRong=%s "
                                           "where TiMuID=%s"),
                            {item.level, item.topic, item.keywords, item.content, item.id}));
}

// The item's stored pictures by key: position and size of the bytes, without reading the bytes.
struct StoredRow {
    int pos;
    qint64 size;
};

QHash<QString, StoredRow> storedRows(const QString &item)
{
    const auto query =
        OpenSQL(FormatSQL(QStringLiteral("select TuPianID,Pos,length(Pic) from TuPian where TiMuID=%s"), {item}));
    QHash<QString, StoredRow> rows;
    for (query->First(); !query->Eof(); query->Next())
        rows.insert(query->Fields(0).AsString(), {query->Fields(1).AsInteger(), query->Fields(2).AsLargeInt()});
    return rows;
}

void writePictures(const CaptureItemWriter::Item &item, const QList<CaptureItemWriter::Picture> &pictures,
                   bool itemWasStored)
{
    // Pictures that are stored already stay where they are: rewriting megabytes of unchanged pictures
    // would cost a save more than encoding the one that changed.
    QList<const CaptureItemWriter::Picture *> toInsert;
    QHash<QString, StoredRow> rows = itemWasStored ? storedRows(item.id) : QHash<QString, StoredRow>();
    QHash<QString, StoredRow> kept;
    for (const CaptureItemWriter::Picture &picture : pictures) {
        const auto row = rows.constFind(picture.key);
        if (picture.stored && row != rows.constEnd() && row->size == picture.png.size()) {
            kept.insert(picture.key, *row);
            if (row->pos != picture.pos)
                RunSQL(FormatSQL(QStringLiteral("update TuPian set Pos=%D where TuPianID=%s"), {picture.pos, picture.key}));
        } else {
            toInsert.append(&picture);
        }
    }
    QStringList gone;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        if (!kept.contains(it.key()))
            gone.append(it.key());
    if (!gone.isEmpty())
        RunSQL(FormatSQL(QStringLiteral("delete from TuPian where TuPianID in (%s)"), {SqlKeyList{gone}}));
    if (toInsert.isEmpty())
        return;

    // The table's columns to append to, without reading any stored picture.
    const auto query = OpenSQL(QStringLiteral("Select * from TuPian limit 0"));
    for (const CaptureItemWriter::Picture *picture : std::as_const(toInsert)) {
        query->Append();
        query->FieldByName(QStringLiteral("TuPianID")).setAsString(picture->key);
        query->FieldByName(QStringLiteral("TiMuID")).setAsString(item.id);
        query->FieldByName(QStringLiteral("Pos")).setAsInteger(picture->pos);
        query->FieldByName(QStringLiteral("Pic")).setAsBytes(picture->png);
        query->Post();
    }
}

} // namespace

CaptureItemWriter::Outcome CaptureItemWriter::write(const Item &item, const QList<Picture> &pictures, bool update,
                                                    const QDate &today)
{
    if (!dmMain)
        throw EDatabaseError(QStringLiteral("数据模块尚未创建。"));
    Transaction transaction(dmMain->conMain);
    Outcome outcome = Outcome::Updated;
    if (!update || updateItem(item) == 0) {
        // An item deleted from the list while it was open here is stored again rather than losing the
        // edits behind a save that seemed to succeed.
        insertItem(item, today);
        outcome = Outcome::Inserted;
    }
    writePictures(item, pictures, outcome == Outcome::Updated);
    transaction.Commit();
    return outcome;
}

bool CaptureItemWriter::nodeExists(const QString &muLuId)
{
    if (!dmMain)
        throw EDatabaseError(QStringLiteral("数据模块尚未创建。"));
    return !OpenSQL(FormatSQL(QStringLiteral("select MuLuID from JieGou where MuLuID=%s"), {muLuId}))->IsEmpty();
}
