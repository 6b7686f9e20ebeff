#include "store/uCLS_TiMu.h"

#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TRichViewEdit.h"
#include "platform/ChineseFonts.h"
#include "platform/PictureCodec.h"
#include "store/uPublic_RichView.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QColor>
#include <QImage>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

void ApplyLabelFont(TRichViewPublic &fonts)
{
    fonts.ApplyFont(ChineseFonts::HeiTi, 12, QColor(Qt::red));
}

void ApplyValueFont(TRichViewPublic &fonts)
{
    fonts.ApplyFont(ChineseFonts::SongTi, 12, QColor(Qt::black));
}

void InsertLabelled(TRichViewEdit *editor, TRichViewPublic &fonts, const QString &label, const QString &value)
{
    ApplyLabelFont(fonts);
    editor->InsertText(label);
    ApplyValueFont(fonts);
    editor->InsertText(value + LineEnd);
}

QImage PreviewPicture(const QByteArray &stored, int widthLimit)
{
    QImage picture = PictureCodec::decode(stored);
    if (picture.width() >= widthLimit)
        picture = ResizeImage(picture, widthLimit);
    return picture;
}

// The data module's helper when there is one; a preview without the data module still gets its fonts.
TRichViewPublic &FontHelper()
{
    if (RichViewPublic)
        return *RichViewPublic;
    static TRichViewPublic standIn;
    return standIn;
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

void TTiMu::Preview(TRichViewEdit *editor, int tag, int pIndex)
{
    if (!editor)
        return;
    const int widthLimit = PictureWidthLimit(editor->width());
    if (tag == 0) {
        PreviewTitle(editor);
        PreviewBody(editor, widthLimit);
    } else if (tag == 1 && pIndex == 0) {
        PreviewTitle(editor);
    } else if (tag == 1 && pIndex == 1) {
        PreviewBody(editor, widthLimit);
    }
}

void TTiMu::PreviewTitle(TRichViewEdit *editor)
{
    TRichViewPublic &fonts = FontHelper();
    fonts.Init(editor);
    editor->setReadOnly(false);
    editor->Clear();
    editor->setParaStyle0({20, 200});
    if (FTopic.isEmpty())
        return;
    InsertLabelled(editor, fonts, QStringLiteral("标题："), FTopic);
}

void TTiMu::PreviewBody(TRichViewEdit *editor, int widthLimit)
{
    TRichViewPublic &fonts = FontHelper();
    // The answer goes under the question even when the learner clicked into the question meanwhile.
    fonts.Init(editor);
    editor->moveCursor(QTextCursor::End);
    editor->setReadOnly(false);
    if (!FNeiRong.isEmpty())
        InsertLabelled(editor, fonts, QStringLiteral("内容："), FNeiRong);
    if (!FKeywords.isEmpty())
        InsertLabelled(editor, fonts, QStringLiteral("关键字："), FKeywords);

    QStringList unreadable;
    QString firstReason;
    if (!PicObjs.isEmpty()) {
        for (int i = 0; i < OrderedIDs.size(); ++i) {
            const QString &key = OrderedIDs.at(i);
            QImage picture;
            try {
                picture = PreviewPicture(PicObjs.value(key), widthLimit);
            } catch (const std::exception &e) {
                unreadable.append(QString::number(i + 1));
                if (firstReason.isEmpty())
                    firstReason = QString::fromUtf8(e.what());
            }
            if (!picture.isNull() && editor->InsertPicture(key, picture)) {
                editor->InsertText(LineEnd);
            } else {
                // The rest of the item still shows; the placeholder keeps the picture's place.
                ApplyValueFont(fonts);
                editor->InsertText(QStringLiteral("【图片无法显示】") + LineEnd);
            }
        }
    }
    editor->Format();
    editor->ScrollTo(0);
    editor->setReadOnly(true);

    // Reported once the view is complete, so the message box does not sit over a half-written item.
    if (!unreadable.isEmpty())
        ShowError(QStringLiteral("第%1张图片无法显示：%2").arg(unreadable.join(QStringLiteral("、")), firstReason));
}
