#include "editing/CaptureItemWriter.h"

#include "store/EDatabaseError.h"
#include "store/SqlFormat.h"
#include "store/TUniQuery.h"
#include "store/TUniTransaction.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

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

void writePictures(const CaptureItemWriter::Item &item, const QList<CaptureItemWriter::Picture> &pictures)
{
    const auto query = OpenSQL(FormatSQL(QStringLiteral("Select * from TuPian where TiMuID = %s"), {item.id}));
    for (const CaptureItemWriter::Picture &picture : pictures) {
        query->Append();
        query->FieldByName(QStringLiteral("TuPianID")).setAsString(picture.key);
        query->FieldByName(QStringLiteral("TiMuID")).setAsString(item.id);
        query->FieldByName(QStringLiteral("Pos")).setAsInteger(picture.pos);
        query->FieldByName(QStringLiteral("Pic")).setAsBytes(picture.png);
        query->Post();
    }
}

} // namespace

CaptureItemWriter::Outcome CaptureItemWriter::write(const Item &item, const QList<Picture> &pictures, bool update,
                                                    const QDate &today)
{
    if (!dmMain)
        throw EDatabaseError(QStringLiteral("数据模块尚未创建。"));
    TUniTransaction transaction(dmMain->conMain);
    Outcome outcome = Outcome::Updated;
    if (!update || updateItem(item) == 0) {
        // An item deleted from the list while it was open here is stored again rather than losing the
        // edits behind a save that seemed to succeed.
        insertItem(item, today);
        outcome = Outcome::Inserted;
    }
    // The stored pictures are replaced by the tabs' pictures, also by none when the learner closed them all.
    RunSQL(FormatSQL(QStringLiteral("delete from TuPian where TiMuID=%s"), {item.id}));
    writePictures(item, pictures);
    transaction.Commit();
    return outcome;
}
