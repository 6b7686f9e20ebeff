#include "store/WordExport.h"

#include "platform/DocxWriter.h"
#include "components/db/EDatabaseError.h"
#include "components/db/SqliteStatement.h"
#include "components/db/TUniConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sqlite3.h>

#include <memory>

namespace {

const QString Placeholder = QStringLiteral("【图片无法显示】");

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

QStringList contentLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

} // namespace

void WriteItemsDocument(TUniConnection &connection, const QStringList &keys, const QString &fileName,
                        const std::function<void(double)> &progress)
{
    // Reading the items is quick next to writing their pictures: a tenth of the bar.
    constexpr double ReadShare = 0.1;
    sqlite3 *db = connection.handle();

    DocxWriter writer(fileName);
    writer.setTitle(QStringLiteral("背诵内容"));
    writer.setMargins(40);
    DocxWriter::Font title;
    title.family = QStringLiteral("黑体");
    title.pointSize = 18;
    writer.addParagraph(QStringLiteral("背诵内容"), title, DocxWriter::Alignment::Centre);

    const DocxWriter::Font normal;
    SqliteStatement item(db, QStringLiteral("select Topic, Keywords, NeiRong from TiMu where TiMuID = ?"));
    SqliteStatement pictures(db, QStringLiteral("select rowid, length(Pic), typeof(Pic) = 'blob' from TuPian where TiMuID = ? order by Pos"));
    for (int i = 0; i < keys.size(); ++i) {
        const QString number = QString::number(i + 1);
        QString topic, keywords, content;
        item.bind(1, keys[i]);
        if (item.step()) {
            topic = item.value(0).toString();
            keywords = item.value(1).toString();
            content = item.value(2).toString();
        }
        sqlite3_reset(item.handle());

        writer.addParagraph(topic.isEmpty() ? QStringLiteral("第%1题").arg(number)
                                            : QStringLiteral("第%1题：%2").arg(number, topic),
                            normal);
        if (!keywords.isEmpty())
            writer.addParagraph(QStringLiteral("关键字：%1").arg(keywords), normal);
        if (!content.isEmpty()) {
            const QStringList lines = contentLines(content);
            writer.addParagraph(QStringLiteral("内容：%1").arg(lines.first()), normal);
            for (qsizetype l = 1; l < lines.size(); ++l)
                writer.addParagraph(lines[l], normal);
        }

        pictures.bind(1, keys[i]);
        while (pictures.step()) {
            const qint64 rowId = pictures.value(0).toLongLong();
            const qint64 size = pictures.value(1).toLongLong();
            const bool isBlob = pictures.value(2).toLongLong() != 0;
            const bool added = isBlob && size > 0 && writer.addPicture(pictureHead(db, rowId), size, [&connection, rowId] {
                return pictureBytes(connection, rowId);
            });
            if (!added)
                writer.addParagraph(Placeholder, normal);
            writer.addEmptyParagraph();
        }
        sqlite3_reset(pictures.handle());
        writer.addEmptyParagraph();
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
