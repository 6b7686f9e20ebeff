#include "store/WordExport.h"

#include "platform/DocxWriter.h"
#include "components/db/EDatabaseError.h"
#include "components/db/SqliteStatement.h"
#include "components/db/TUniConnection.h"
#include "store/ReadingLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <sqlite3.h>

#include <memory>

namespace {

// What the head of a PNG file needs, read without the rest of the picture: its first page holds it.
QByteArray pictureHead(sqlite3 *db, qint64 rowId)
{
    sqlite3_blob *raw = nullptr;
    if (sqlite3_blob_open(db, "main", "TuPian", "Pic", rowId, 0, &raw) != SQLITE_OK) {
        sqlite3_blob_close(raw);
        return {};
    }
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob *)> blob(raw, sqlite3_blob_close);
    QByteArray head(std::min(sqlite3_blob_bytes(raw), 64), Qt::Uninitialized);
    if (sqlite3_blob_read(raw, head.data(), int(head.size()), 0) != SQLITE_OK)
        return {};
    return head;
}

QByteArray pictureBytes(TUniConnection &connection, qint64 rowId)
{
    SqliteStatement statement(connection.handle(), QStringLiteral("select Pic from TuPian where rowid = ?"));
    statement.bind(1, rowId);
    if (!statement.step())
        throw EDatabaseError(QStringLiteral("导出时图片已不在数据库中。"));
    return statement.value(0).toByteArray();
}

DocxWriter::Font fontOf(ReadingLayout::Role role)
{
    const ReadingLayout::TextStyle style = ReadingLayout::documentTextStyle(role);
    DocxWriter::Font font;
    font.family = style.fontName;
    font.pointSize = style.pointSize;
    font.color = style.color;
    return font;
}

void writeText(DocxWriter &writer, const ReadingLayout::Block &block)
{
    if (block.runs.isEmpty()) {
        writer.addEmptyParagraph();
        return;
    }
    QList<DocxWriter::Run> runs;
    for (const ReadingLayout::Run &run : block.runs)
        runs.append({run.text, fontOf(run.role)});
    writer.addParagraph(runs, block.centred ? DocxWriter::Alignment::Centre : DocxWriter::Alignment::Left);
}

// A stored picture as the document needs it: where it is and how long it is.
struct StoredPicture {
    qint64 rowId = 0;
    qint64 size = 0; // 0: no picture bytes at all
};

} // namespace

void WriteItemsDocument(TUniConnection &connection, const QStringList &keys, const QString &fileName,
                        const std::function<void(double)> &progress)
{
    // Reading the items is quick next to writing their pictures: a tenth of the bar.
    constexpr double ReadShare = 0.1;
    sqlite3 *db = connection.handle();

    DocxWriter writer(fileName);
    writer.setTitle(ReadingLayout::documentTitle());
    writer.setMargins(ReadingLayout::DocumentMargins);
    const ReadingLayout::TextStyle normal = ReadingLayout::documentNormalText();
    writer.setDefaultFont(normal.fontName, normal.pointSize);
    writeText(writer, ReadingLayout::documentHeading());

    SqliteStatement item(db, QStringLiteral("select Topic, Keywords, NeiRong from TiMu where TiMuID = ?"));
    SqliteStatement pictures(db, QStringLiteral("select TuPianID, rowid, case when typeof(Pic) = 'blob' then length(Pic) else 0 end "
                                                "from TuPian where TiMuID = ? order by Pos"));
    QHash<QString, StoredPicture> stored;
    for (int i = 0; i < keys.size(); ++i) {
        QString topic, keywords, content;
        item.bind(1, keys[i]);
        if (item.step()) {
            topic = item.value(0).toString();
            keywords = item.value(1).toString();
            content = item.value(2).toString();
        }
        sqlite3_reset(item.handle());

        QStringList pictureKeys;
        stored.clear();
        pictures.bind(1, keys[i]);
        while (pictures.step()) {
            const QString key = pictures.value(0).toString();
            pictureKeys.append(key);
            stored.insert(key, {pictures.value(1).toLongLong(), pictures.value(2).toLongLong()});
        }
        sqlite3_reset(pictures.handle());

        for (const ReadingLayout::Block &block : ReadingLayout::documentItem(i + 1, topic, keywords, content, pictureKeys)) {
            if (block.kind == ReadingLayout::Block::Kind::Text) {
                writeText(writer, block);
                continue;
            }
            const StoredPicture picture = stored.value(block.pictureKey);
            const qint64 rowId = picture.rowId;
            const bool added = picture.size > 0 && writer.addPicture(pictureHead(db, rowId), picture.size, [&connection, rowId] {
                return pictureBytes(connection, rowId);
            });
            if (!added)
                writeText(writer, ReadingLayout::placeholder());
        }
        if (progress)
            progress(ReadShare * (i + 1) / keys.size());
    }
    if (progress)
        writer.setProgress([&progress](double share) { progress(ReadShare + (1 - ReadShare) * share); });
    writer.commit();
}

QString NewExportFileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    const QString stem = QStringLiteral("背诵内容-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = QDir(folder).filePath(stem + QStringLiteral(".docx"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(stem + QStringLiteral("-%1.docx").arg(n));
    return name;
}
