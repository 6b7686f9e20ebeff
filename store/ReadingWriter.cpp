#include "store/ReadingWriter.h"

#include "components/widgets/TRichViewEdit.h"
#include "store/uPublic_RichView.h"
#include "store/udmMain.h"

namespace {

const QString LineEnd = QStringLiteral("\r\n");

TRichViewPublic &fontHelper()
{
    if (RichViewPublic)
        return *RichViewPublic;
    static TRichViewPublic standIn;
    return standIn;
}

void writeText(TRichViewEdit *editor, TRichViewPublic &fonts, const ReadingLayout::Block &block)
{
    for (qsizetype i = 0; i < block.runs.size(); ++i) {
        const ReadingLayout::Run &run = block.runs.at(i);
        const ReadingLayout::TextStyle style = ReadingLayout::textStyle(run.role);
        fonts.ApplyFont(style.fontName, qRound(style.pointSize), style.color);
        // The paragraph ends in the font of its last run.
        editor->InsertText(i + 1 == block.runs.size() ? run.text + LineEnd : run.text);
    }
}

} // namespace

void startReading(TRichViewEdit *editor)
{
    editor->setReadOnly(false);
    editor->Clear();
    editor->setParaStyle0({ReadingLayout::LeftIndent, ReadingLayout::LineSpacingPercent});
}

void writeReading(TRichViewEdit *editor, const QList<ReadingLayout::Block> &blocks,
                  const std::function<QImage(const QString &key)> &pictureOf)
{
    TRichViewPublic &fonts = fontHelper();
    fonts.Init(editor);
    for (const ReadingLayout::Block &block : blocks) {
        if (block.kind == ReadingLayout::Block::Kind::Text) {
            writeText(editor, fonts, block);
            continue;
        }
        const QImage picture = pictureOf(block.pictureKey);
        if (!picture.isNull() && editor->InsertPicture(block.pictureKey, picture))
            editor->InsertText(LineEnd);
        else
            writeText(editor, fonts, ReadingLayout::placeholder());
    }
}

void finishReading(TRichViewEdit *editor)
{
    editor->Format();
    editor->ScrollTo(0);
    editor->setReadOnly(true);
}
