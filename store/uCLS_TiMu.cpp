#include "store/uCLS_TiMu.h"

#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TRichViewEdit.h"
#include "platform/PictureCodec.h"
#include "store/ReadingLayout.h"
#include "store/ReadingWriter.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QImage>
#include <QTextCursor>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// The picture as a view of `viewRatio` device pixels to a pixel shows it: at most `widthLimit` pixels of
// the view wide, its own pixels to a view pixel its device pixel ratio.
QImage PreviewPicture(const QByteArray &stored, int widthLimit, qreal viewRatio)
{
    QImage picture = PictureCodec::decode(stored);
    const qreal ratio = ReadingLayout::pictureRatio(PictureCodec::displayScale(stored), viewRatio);
    const int limit = qRound(widthLimit * ratio);
    if (picture.width() >= limit)
        picture = ResizeImage(picture, limit);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

TTiMu::TTiMu(const QString &iid)
{
    {
        const auto query = OpenSQL(FormatSQL(QStringLiteral("select * from TiMu where TiMuID = %s"), {iid}));
        FTiMuID = iid;
        FMuLuID = query->FieldByName(QStringLiteral("MuLuID")).AsString();
        FMuLu.clear();
        FLevel = query->FieldByName(QStringLiteral("level_TiMu")).AsInteger();
        FKeywords = query->FieldByName(QStringLiteral("Keywords")).AsString();
        FTopic = query->FieldByName(QStringLiteral("Topic")).AsString();
        FNeiRong = query->FieldByName(QStringLiteral("NeiRong")).AsString();
    }
    {
        const auto query =
            OpenSQL(FormatSQL(QStringLiteral("select * from TuPian where TiMuID = %s order by pos"), {iid}));
        const int keyField = query->FieldIndex(QStringLiteral("TuPianID"));
        const int picField = query->FieldIndex(QStringLiteral("Pic"));
        for (query->First(); !query->Eof(); query->Next()) {
            const QString key = query->Fields(keyField).AsString();
            OrderedIDs.append(key);
            PicObjs.insert(key, query->Fields(picField).AsBytes());
        }
    }
    {
        const auto query = OpenSQL(FormatSQL(QStringLiteral("select * from JieGou where MuLuID = %s"), {FMuLuID}));
        if (!query->IsEmpty())
            FMuLu = query->FieldByName(QStringLiteral("MuLu")).AsString();
    }
}

int TTiMu::PictureWidthLimit(int viewWidth)
{
    // A view narrower than its margins would leave no width at all; its pictures still show, 1 pixel wide.
    return std::max(viewWidth - 160, 1);
}

void TTiMu::PreparePictures(int viewWidth, qreal viewRatio)
{
    PreparePicturesFor(PictureWidthLimit(viewWidth), viewRatio);
}

bool TTiMu::PreparedPicture::isFor(int limit, qreal ratio) const
{
    return widthLimit == limit && viewRatio == ratio;
}

void TTiMu::PreparePicturesFor(int widthLimit, qreal viewRatio)
{
    QList<QString> keys;
    for (const QString &key : std::as_const(OrderedIDs)) {
        const auto prepared = Prepared.constFind(key);
        if (prepared == Prepared.constEnd() || !prepared->isFor(widthLimit, viewRatio))
            keys.append(key);
    }
    std::vector<QImage> pictures(size_t(keys.size()));
    QThreadPool pool;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QByteArray stored = PicObjs.value(keys.at(i));
        QImage *slot = &pictures[size_t(i)];
        pool.start([stored, widthLimit, viewRatio, slot] {
            try {
                *slot = PreviewPicture(stored, widthLimit, viewRatio);
            } catch (const std::exception &) {
                // Left out: Preview tries again and reports it where the learner sees the item.
            }
        });
    }
    pool.waitForDone();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!pictures[size_t(i)].isNull())
            Prepared.insert(keys.at(i), {pictures[size_t(i)], widthLimit, viewRatio});
    }
}

void TTiMu::Preview(TRichViewEdit *editor, int tag, int pIndex)
{
    if (!editor)
        return;
    if (tag == 0) {
        PreviewTitle(editor);
        PreviewBody(editor);
    } else if (tag == 1 && pIndex == 0) {
        PreviewTitle(editor);
    } else if (tag == 1 && pIndex == 1) {
        PreviewBody(editor);
    }
}

void TTiMu::PreviewTitle(TRichViewEdit *editor)
{
    startReading(editor);
    writeReading(editor, ReadingLayout::titlePart(FTopic), {});
}

void TTiMu::PreviewBody(TRichViewEdit *editor)
{
    const int widthLimit = PictureWidthLimit(editor->width());
    const qreal viewRatio = editor->devicePixelRatioF();
    // The answer goes under the question even when the learner clicked into the question meanwhile.
    editor->moveCursor(QTextCursor::End);
    editor->setReadOnly(false);

    QList<ReadingLayout::Picture> pictures;
    if (!PicObjs.isEmpty()) {
        for (const QString &key : std::as_const(OrderedIDs))
            pictures.append({key});
    }
    QStringList unreadable;
    QString firstReason;
    int position = 0;
    // Decoding is most of the work: the pictures are decoded side by side first.
    if (!pictures.isEmpty())
        PreparePicturesFor(widthLimit, viewRatio);
    writeReading(editor, ReadingLayout::bodyPart(FNeiRong, FKeywords, pictures), [&](const QString &key) {
        ++position;
        try {
            const auto prepared = Prepared.constFind(key);
            if (prepared != Prepared.constEnd() && prepared->isFor(widthLimit, viewRatio))
                return prepared->picture;
            return PreviewPicture(PicObjs.value(key), widthLimit, viewRatio);
        } catch (const std::exception &e) {
            // The rest of the item still shows; the placeholder keeps the picture's place.
            unreadable.append(QString::number(position));
            if (firstReason.isEmpty())
                firstReason = QString::fromUtf8(e.what());
            return QImage();
        }
    });
    finishReading(editor);

    // Reported once the view is complete, so the message box does not sit over a half-written item.
    if (!unreadable.isEmpty())
        ShowError(QStringLiteral("第%1张图片无法显示：%2").arg(unreadable.join(QStringLiteral("、")), firstReason));
}
