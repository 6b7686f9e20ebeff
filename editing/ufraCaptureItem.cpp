/*
 * Builds and runs the editor for one item: line edits, a level spin box and a content memo sit
 * above a set of picture tabs, split vertically, with a hidden pop-up for a formatted preview.
 * LoadTi fills the fields and adds one tab per stored picture. Save encodes the changed pictures,
 * writes them with the item, and then marks each picture stored at the revision it was encoded
 * from. Picture tools go through runTool, which builds a ToolContext carrying FState and hobj, so
 * a state set by one tool call is what the key and mouse handlers read later. Tab captions follow
 * position and are renumbered, while each tab's hint keeps its picture's key.
 */
#include "editing/ufraCaptureItem.h"

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TRzTabSheet.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/CaptureItemWriter.h"
#include "editing/ContentText.h"
#include "editing/PictureCommand.h"
#include "editing/tools/BlankTools.h"
#include "editing/tools/CopyPasteTools.h"
#include "editing/tools/DrawTools.h"
#include "editing/tools/EraserTool.h"
#include "editing/tools/HistoryTools.h"
#include "editing/tools/SelectionTools.h"
#include "editing/tools/ToolTag.h"
#include "editing/uOCR.h"
#include "platform/ChineseFonts.h"
#include "platform/PictureCodec.h"
#include "platform/Prompts.h"
#include "store/ReadingWriter.h"
#include "store/uCLS_TiMu.h"
#include "store/uIniOptions.h"
#include "store/uMuLu_Sel.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"


#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <limits>
#include <memory>
#include <optional>

namespace {

QString tabCaption(int index)
{
    // Captions count from one: index 0 gets the number 1, index 2 the number 3.
    return QStringLiteral("图片%1").arg(index + 1);
}

// The size is in pixels rather than points, so it does not follow the screen's logical dpi.
QFont songTi(int pixelSize)
{
    QFont font(ChineseFonts::SongTi);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TfraCaptureItem::TfraCaptureItem(QWidget *parent)
    : QWidget(parent)
    , m_eraser(std::make_unique<EraserTool>())
{
    // Every widget and connection is made here, so all member pointers are set before Init, LoadTi
    // or any tool can run.
    FrameCreate();
}

TfraCaptureItem::~TfraCaptureItem() = default;

void TfraCaptureItem::FrameCreate()
{
    // The substitutes are registered before the first font is set, so the SongTi fonts below
    // already resolve to installed faces.
    ChineseFonts::installSubstitutes();
    setFont(songTi(13));

    layoutCtrlCaptureItem = new QWidget(this);
    layoutCtrlCaptureItem->setObjectName(QStringLiteral("layoutCtrlCaptureItem"));
    auto *grid = new QGridLayout(layoutCtrlCaptureItem);
    grid->setContentsMargins(4, 4, 4, 4);

    auto *firstRow = new QHBoxLayout;
    popupEdtPreview = new QPushButton(QStringLiteral("点击弹出"), layoutCtrlCaptureItem);
    popupEdtPreview->setObjectName(QStringLiteral("popupEdtPreview"));
    btnClearAllImages = new QPushButton(QStringLiteral("清除所有图片"), layoutCtrlCaptureItem);
    btnClearAllImages->setObjectName(QStringLiteral("btnClearAllImages"));
    spinEdtLevel = new QSpinBox(layoutCtrlCaptureItem);
    spinEdtLevel->setObjectName(QStringLiteral("spinEdtLevel"));
    // Levels stay between 1 and 100; QSpinBox clamps any value outside that range that setLevel
    // passes in.
    spinEdtLevel->setRange(1, 100);
    spinEdtLevel->setValue(1);
    spinEdtLevel->setKeyboardTracking(true);
    txtEdtKeywords = new QLineEdit(layoutCtrlCaptureItem);
    txtEdtKeywords->setObjectName(QStringLiteral("txtEdtKeywords"));
    txtEdtTopic = new QLineEdit(layoutCtrlCaptureItem);
    txtEdtTopic->setObjectName(QStringLiteral("txtEdtTopic"));
    // Stored texts have no length limit; the edits' own limit of 32,767 would cut them.
    txtEdtKeywords->setMaxLength(std::numeric_limits<int>::max());
    txtEdtTopic->setMaxLength(std::numeric_limits<int>::max());

    // Puts a label and its editor into the first row; only the topic edit gets stretch 1, so it
    // takes the spare width.
    const auto captioned = [&](const QString &caption, QWidget *editor, int stretch = 0) {
        auto *label = new QLabel(caption, layoutCtrlCaptureItem);
        label->setBuddy(editor);
        firstRow->addWidget(label);
        firstRow->addWidget(editor, stretch);
    };
    captioned(QStringLiteral("预览"), popupEdtPreview);
    firstRow->addWidget(btnClearAllImages);
    captioned(QStringLiteral("层级"), spinEdtLevel);
    captioned(QStringLiteral("关键字"), txtEdtKeywords);
    captioned(QStringLiteral("标题"), txtEdtTopic, 1);
    // The first row spans both grid columns; below it the label sits in column 0 and the memo in
    // column 1, and only that cell stretches.
    grid->addLayout(firstRow, 0, 0, 1, 2);

    mmoContent = new QPlainTextEdit(layoutCtrlCaptureItem);
    mmoContent->setObjectName(QStringLiteral("mmoContent"));
    mmoContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoContent->setFont(songTi(16));
    auto *contentLabel = new QLabel(QStringLiteral("内容"), layoutCtrlCaptureItem);
    contentLabel->setBuddy(mmoContent);
    grid->addWidget(contentLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(mmoContent, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    pcCaptureItemImgs = new TRzPageControl(this);
    pcCaptureItemImgs->setObjectName(QStringLiteral("pcCaptureItemImgs"));

    // The top panel has stretch factor 0, so any extra height goes to the picture tabs.
    splitCaptureItem = new TcxSplitter(Qt::Vertical, this);
    splitCaptureItem->setObjectName(QStringLiteral("splitCaptureItem"));
    splitCaptureItem->addWidget(layoutCtrlCaptureItem);
    splitCaptureItem->addWidget(pcCaptureItemImgs);
    splitCaptureItem->setStretchFactor(0, 0);
    splitCaptureItem->setStretchFactor(1, 1);
    splitCaptureItem->setOpenSize(400);

    auto *frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(splitCaptureItem);

    // A Qt::Popup frame closes when the learner clicks outside it.
    popupPreview = new QFrame(this, Qt::Popup);
    popupPreview->setObjectName(QStringLiteral("popupPreview"));
    popupPreview->setFrameShape(QFrame::StyledPanel);
    popupPreview->resize(640, 400);
    auto *popupLayout = new QVBoxLayout(popupPreview);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->setSpacing(0);
    richEdtPreview = new TRichViewEdit(popupPreview);
    richEdtPreview->setObjectName(QStringLiteral("richEdtPreview"));
    popupLayout->addWidget(richEdtPreview, 1);
    // The grip in the bottom-right corner lets the learner resize the pop-up.
    popupLayout->addWidget(new QSizeGrip(popupPreview), 0, Qt::AlignBottom | Qt::AlignRight);
    popupPreview->hide();

    // A scratch view for merged copies of pictures, never shown.
    imgChange = new TImageEnVect(this);
    imgChange->setObjectName(QStringLiteral("imgChange"));
    imgChange->hide();

    // Picture views are not connected here; each one gets its handlers through bindView when
    // AddImg creates it.
    connect(popupEdtPreview, &QPushButton::clicked, this, &TfraCaptureItem::popupEdtPreviewPropertiesInitPopup);
    connect(btnClearAllImages, &QPushButton::clicked, this, &TfraCaptureItem::btnClearAllImagesClick);
    connect(splitCaptureItem, &TcxSplitter::AfterClose, this, &TfraCaptureItem::splitCaptureItemAfterClose);
    connect(splitCaptureItem, &TcxSplitter::AfterOpen, this, &TfraCaptureItem::splitCaptureItemAfterOpen);
    connect(pcCaptureItemImgs, &TRzPageControl::OnChange, this, &TfraCaptureItem::pcCaptureItemImgsChange);
    connect(pcCaptureItemImgs, &TRzPageControl::OnClose, this, &TfraCaptureItem::pcCaptureItemImgsClose);
    connect(pcCaptureItemImgs, &TRzPageControl::OnEndDrag, this, &TfraCaptureItem::pcCaptureItemImgsEndDrag);
}

// A line edit holds at most QLineEdit's maximum length and one line; a stored text longer than that, or
// with a line break, would come back cut or changed. So what the program put in is what it gives back
// until the learner edits the line.
namespace {

// Returns the edit's own text once the learner has typed in it, and otherwise the string last
// given to setLineText, for example a topic set with a line break.
QString lineText(const QLineEdit *edit, const QString &asSet)
{
    return edit->isModified() ? edit->text() : asSet;
}

void setLineText(QLineEdit *edit, QString &asSet, const QString &value)
{
    // The string is stored first and the modified flag is cleared after setText, so lineText gives
    // back this string until the next edit by the learner.
    asSet = value;
    edit->setText(value);
    edit->setModified(false);
}

} // namespace

QString TfraCaptureItem::Keywords() const
{
    return lineText(txtEdtKeywords, m_keywordsAsSet);
}

void TfraCaptureItem::setKeywords(const QString &value)
{
    setLineText(txtEdtKeywords, m_keywordsAsSet, value);
}

QString TfraCaptureItem::Topic() const
{
    return lineText(txtEdtTopic, m_topicAsSet);
}

void TfraCaptureItem::setTopic(const QString &value)
{
    setLineText(txtEdtTopic, m_topicAsSet, value);
}

QString TfraCaptureItem::Content() const
{
    // The raw text, so that no-break spaces stay what they are; only the separators become line breaks.
    QString text = mmoContent->document()->toRawText();
    // QTextDocument marks paragraph ends with U+2029 and soft breaks with U+2028; turning both
    // into '\n' leaves ContentFromEditorText only one kind of break to handle.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return ContentFromEditorText(text);
}

void TfraCaptureItem::setContent(const QString &value)
{
    mmoContent->setPlainText(EditorTextFromContent(value));
}

int TfraCaptureItem::Level() const
{
    return spinEdtLevel->value();
}

void TfraCaptureItem::setLevel(int value)
{
    spinEdtLevel->setValue(value);
}

TImageEnVect *TfraCaptureItem::viewOf(TRzTabSheet *page) const
{
    // A null page gives nullptr, and so does a page whose control is not a TImageEnVect, because
    // qobject_cast fails; callers therefore check for null.
    return page ? qobject_cast<TImageEnVect *>(page->Control()) : nullptr;
}

TImageEnVect *TfraCaptureItem::CurImg() const
{
    return viewOf(pcCaptureItemImgs->ActivePage());
}

TImageEnVect *TfraCaptureItem::GetImg(int pageIndex) const
{
    // GetImg(-1) or GetImg(PageCount()) returns nullptr instead of asking the page control for a
    // page that does not exist.
    if (pageIndex < 0 || pageIndex >= pcCaptureItemImgs->PageCount())
        return nullptr;
    return viewOf(pcCaptureItemImgs->Pages(pageIndex));
}

std::function<QString()> &TfraCaptureItem::MuLuPicker()
{
    // A function-local static, built on the first call and shared by every editor; assigning to
    // the returned reference changes the picker for all later saves.
    static std::function<QString()> picker = [] { return SelectMuLuID(); };
    return picker;
}

void TfraCaptureItem::Init(const QString &iid)
{
    // An empty iid gets a fresh key from NewID.
    FID = iid.isEmpty() ? NewID() : iid;
    pcCaptureItemImgs->setTabReorder(true);
    pcCaptureItemImgs->setShowCloseButtonOnActiveTab(true);
    popupPreview->hide();
    // With no node, the next Save inserts the item and asks MuLuPicker for a node.
    FMuLuID.clear();
    FSplitterClosed = false;
    FState = otNone;
}

TImageEnVect *TfraCaptureItem::AddImg(const QString &iimgID)
{
    // The caption is taken from the count before the page is added, so a third tab added after two
    // gets the number 3.
    TRzTabSheet *page = pcCaptureItemImgs->AddPage(tabCaption(pcCaptureItemImgs->PageCount()));
    // The tab's hint holds the picture's key; Save and Preview read it back from there.
    page->setHint(iimgID.isEmpty() ? NewID() : iimgID);

    auto *view = new TImageEnVect;
    view->Picture()->setBackground(Qt::black);
    // The handlers are wired before the view is placed on the page, so no event reaches it
    // unhandled.
    bindView(view);
    page->setControl(view);

    pcCaptureItemImgs->setActivePage(page);
    // The picture pane is reopened if it is closed, so the new picture is visible.
    if (FSplitterClosed)
        splitCaptureItem->OpenSplitter();
    return view;
}

void TfraCaptureItem::RenumberImgTabs()
{
    for (int i = 0; i < pcCaptureItemImgs->PageCount(); ++i)
        pcCaptureItemImgs->setTabText(i, tabCaption(i));
}

void TfraCaptureItem::pcCaptureItemImgsChange()
{
    // A copy's object handle belongs to the previous tab's picture, so it is forgotten when the
    // tab changes.
    hobj = -1;
}

void TfraCaptureItem::pcCaptureItemImgsClose()
{
    TRzTabSheet *page = pcCaptureItemImgs->ActivePage();
    // Only the active tab is closed, and only after a Yes; any other answer keeps it.
    if (!page || AskYesNo(QStringLiteral("是否确认要删除当前图片？")) != Prompts::IdYes)
        return;
    delete page;
    // With no tabs left the pane closes. Otherwise the first tab becomes active and the captions
    // are renumbered, so closing tab 2 of 3 leaves tabs 1 and 2.
    if (pcCaptureItemImgs->PageCount() == 0) {
        splitCaptureItem->CloseSplitter();
    } else {
        pcCaptureItemImgs->setCurrentIndex(0);
        RenumberImgTabs();
    }
}

void TfraCaptureItem::pcCaptureItemImgsEndDrag()
{
    RenumberImgTabs();
}

void TfraCaptureItem::ClearImgs()
{
    if (pcCaptureItemImgs->PageCount() == 0
        || AskYesNo(QStringLiteral("确认要清除所有图片吗？")) != Prompts::IdYes)
        return;
    // Pages are deleted from the last to the first, so the indices of the pages not yet deleted do
    // not shift inside the loop.
    for (int i = pcCaptureItemImgs->PageCount() - 1; i >= 0; --i)
        delete pcCaptureItemImgs->Pages(i);
    splitCaptureItem->CloseSplitter();
}

void TfraCaptureItem::btnClearAllImagesClick()
{
    ClearImgs();
}

void TfraCaptureItem::splitCaptureItemAfterClose()
{
    // FSplitterClosed follows the splitter's own signals; AddImg reads it to decide whether to
    // reopen the pane.
    FSplitterClosed = true;
}

void TfraCaptureItem::splitCaptureItemAfterOpen()
{
    FSplitterClosed = false;
}

void TfraCaptureItem::ImgMergeAll(TImageEnVect *iimg)
{
    TImageEnVect *view = iimg ? iimg : CurImg();
    if (!view)
        return;
    // Text still being edited is committed first, so it is part of what mergeAll flattens.
    view->commitText();
    view->Picture()->mergeAll();
    view->Update();
}

void TfraCaptureItem::LoadTi(const QString &iid)
{
    const TTiMu tiMu(iid);
    // FID takes the key stored in the record, not the iid argument.
    FID = tiMu.TiMuID();
    setLevel(tiMu.Level());
    setKeywords(tiMu.Keywords());
    setTopic(tiMu.Topic());
    setContent(tiMu.NeiRong());
    FMuLuID = tiMu.MuLuID();

    QStringList unreadable;
    QString firstReason;
    // OrderedIDs sets the tab order. Each AddImg makes its tab active and reopens the pane if
    // needed.
    for (const QString &key : tiMu.OrderedIDs) {
        TImageEnVect *view = AddImg(key);
        const QByteArray bytes = tiMu.PicObjs.value(key);
        try {
            view->Picture()->setStoredPicture(PictureCodec::decode(bytes), bytes);
        } catch (const PictureCodecError &error) {
            // Kept as it is stored, so that saving the item again does not lose it.
            view->Picture()->setUndecodablePicture(bytes);
            // After AddImg the page count is the new tab's number counted from one; if the third
            // picture fails, "3" is recorded.
            unreadable.append(QString::number(pcCaptureItemImgs->PageCount()));
            // Only the first decoder message is kept; the warning lists every failing number but
            // only one reason.
            if (firstReason.isEmpty())
                firstReason = QString::fromUtf8(error.what());
        }
        view->Update();
    }
    // AddImg left the last tab active, so the first tab is selected now; an item with no pictures
    // closes the pane.
    if (pcCaptureItemImgs->PageCount() > 0)
        pcCaptureItemImgs->setCurrentIndex(0);
    else
        splitCaptureItem->CloseSplitter();

    if (!unreadable.isEmpty()) {
        ShowWarning(QStringLiteral("第%1张图片无法显示：%2\r保存时这些图片原样保留。")
                        .arg(unreadable.join(QStringLiteral("、")), firstReason));
    }
}

bool TfraCaptureItem::Save(int sType)
{
    // Stays false when the guarded body returns early or throws.
    bool stored = false;
    // A failure is shown here, so that the caller's own handler goes on (saving all items, reloading).
    RunGuarded([&] {
        // An item that has never been stored has no node: it is inserted, whatever the caller asked for.
        const bool update = sType != 0 && !FMuLuID.isEmpty();
        QString node = FMuLuID;
        // A node deleted meanwhile took the stored item with it: the item is filed anew rather than
        // failing on every save against a node that is gone.
        if (!node.isEmpty() && !CaptureItemWriter::nodeExists(node))
            node.clear();
        if (node.isEmpty()) {
            // An empty result means no node was chosen, and the save stops without writing.
            node = MuLuPicker()();
            if (node.isEmpty()) {
                ShowError(QStringLiteral("没有能储存的目录!"));
                return;
            }
        }

        // Everything is encoded before the database is touched.
        struct Encoded {
            PictureModel *picture;
            quint64 revision;
        };
        // Both lists are appended together, so index i in each refers to the same picture; the
        // markStored loop below depends on this.
        QList<CaptureItemWriter::Picture> pictures;
        QList<Encoded> encoded;
        for (int i = 0; i < pcCaptureItemImgs->PageCount(); ++i) {
            TImageEnVect *view = GetImg(i);
            // Empty views are skipped, but each picture written keeps its tab position i, so tabs
            // 0 and 2 are written as 0 and 2.
            if (!view || view->IsEmpty())
                continue;
            PictureModel *picture = view->Picture();
            // Stored bytes are written back even when empty: a stored picture without data has nothing
            // that could be encoded instead, and must not stop the item from being saved.
            const bool unchanged = picture->hasStoredBytes();
            QByteArray png = picture->storedBytes();
            if (!unchanged) {
                // A changed picture is flattened first. The codec encodes the flattened image at
                // display scale only when the model has no encoded PNG.
                ImgMergeAll(view);
                png = picture->encodedPng();
                if (png.isEmpty())
                    png = PictureCodec::encodePng(picture->flattened(), picture->displayScale());
            }
            pictures.append({pcCaptureItemImgs->Pages(i)->Hint(), i, png, unchanged});
            // The revision seen when the picture was encoded goes to markStored after the write,
            // not the revision current at that time.
            encoded.append({picture, picture->revision()});
        }

        const CaptureItemWriter::Item item{FID, node, Level(), Topic(), Keywords(), Content()};
        // Called only after every picture is encoded. If it throws, FMuLuID and the pictures'
        // stored marks stay unchanged, and RunGuarded shows the error.
        CaptureItemWriter::write(item, pictures, update);

        // The node is kept only after a successful write, so the next Save with sType 1 updates
        // the stored item.
        FMuLuID = node;
        for (int i = 0; i < encoded.size(); ++i)
            encoded[i].picture->markStored(pictures[i].png, encoded[i].revision);
        stored = true;
    });
    return stored;
}

void TfraCaptureItem::Preview(TRichViewEdit *editor)
{
    startReading(editor);
    QList<ReadingLayout::Picture> pictures;
    QList<TImageEnVect *> views;
    for (int i = 0; i < pcCaptureItemImgs->PageCount(); ++i) {
        TImageEnVect *view = GetImg(i);
        if (!view || view->IsEmpty())
            continue;
        // Pictures are numbered from one by tab position, counting empty tabs too, so the numbers
        // match the tab captions.
        pictures.append({pcCaptureItemImgs->Pages(i)->Hint(), i + 1});
        views.append(view);
    }
    const QList<ReadingLayout::Block> blocks = ReadingLayout::titlePart(Topic())
        + ReadingLayout::bodyPart(Content(), Keywords(), pictures);
    // A merged copy of the layers; the picture on screen keeps its layers and objects.
    qsizetype next = 0;
    // The callback ignores the key it is given and hands out the views in tab order, one per call,
    // advancing next each time.
    writeReading(editor, blocks, [&](const QString &) {
        const PictureModel *picture = views.at(next++)->Picture();
        QImage flat = picture->flattened(false);
        // The pixel ratio is derived from the picture's display scale and the editor's own device
        // pixel ratio.
        flat.setDevicePixelRatio(ReadingLayout::pictureRatio(picture->displayScale(), editor->devicePixelRatioF()));
        return flat;
    });
    // The caret goes to the top as well: a view that is shown later scrolls to its caret.
    editor->moveCursor(QTextCursor::Start);
    finishReading(editor);
}

void TfraCaptureItem::popupEdtPreviewPropertiesInitPopup()
{
    // If Preview fails, RunGuarded reports it and the pop-up is not shown.
    if (!RunGuarded([this] { Preview(richEdtPreview); }))
        return;
    // The pop-up opens just below the button's bottom-left corner.
    popupPreview->move(popupEdtPreview->mapToGlobal(QPoint(0, popupEdtPreview->height())));
    popupPreview->show();
    // Showing brings the caret into view, which scrolls a document wider than the pop-up a little to the
    // side and cuts off the paragraphs' indent: the preview opens at its top-left corner.
    richEdtPreview->horizontalScrollBar()->setValue(0);
    richEdtPreview->ScrollTo(0);
}

void TfraCaptureItem::OCR()
{
    // The recognition engine is checked before any picture work, so a missing engine changes
    // nothing.
    if (!IsProgIDInstalled(QStringLiteral("MODI.Document"))) {
        ShowWarning(TfrmOCR::EngineMissingText());
        return;
    }
    TImageEnVect *view = CurImg();
    // No view, or a view whose picture has no layers, means nothing to recognise.
    if (!view || view->Picture()->layerCount() == 0)
        return;
    // The merge changes the picture on screen: its layers and objects are flattened before the
    // copy goes to the dialog.
    ImgMergeAll(view);

    // A window of the editor's own: it goes with the main window when a capture minimises it.
    TfrmOCR dialog(window());
    dialog.LoadPicture(view->Picture()->flattened());
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Built once. "\r\n" is tried first, so a Windows line break becomes one '\n' and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r"));
    QString recognised = dialog.mmoOCR->toPlainText();
    recognised.replace(lineBreak, QStringLiteral("\n"));
    // The recognised text is added as new paragraphs after the existing content and does not
    // replace it.
    mmoContent->appendPlainText(recognised);
}

void TfraCaptureItem::bindView(TImageEnVect *view)
{
    // Each lambda captures the view, so one set of handlers on this editor serves every tab and
    // knows which picture raised the event.
    view->OnKeyPress = [this, view](QKeyEvent *event) { return ImgKeyPress(view, event); };
    view->OnMouseDown = [this, view](QMouseEvent *event, const QPointF &point) { ImgMouseDown(view, event, point); };
    view->OnMouseMove = [this, view](QMouseEvent *event, const QPointF &point) { ImgMouseMove(view, event, point); };
    view->OnMouseUp = [this, view](QMouseEvent *event, const QPointF &point) { ImgMouseUp(view, event, point); };
    view->OnNewObject = [this, view](int handle, const PictureState &before) { ImgNewObject(view, handle, before); };
    view->OnUserEdit = [view](const PictureState &before) {
        // A plain user move is recorded as an undo step from the state before the move.
        PictureCommand::record(view->Picture(), before, QStringLiteral("移动"));
    };
    view->OnMagicWand = [this, view](const QPointF &point) {
        ToolContext context = contextFor(view);
        selectSimilarArea(context, point);
    };
}

ToolContext TfraCaptureItem::contextFor(TImageEnVect *view)
{
    // Read when the tool runs, so that the blanking dialog's values take effect at once.
    const int winSize = IniOptions ? IniOptions->ConstPiaoBai_WinSize() : 20;
    const int offset = IniOptions ? IniOptions->ConstPiaoBai_Offset() : 20;
    // The context carries FState and hobj along with the view, its picture and the blanking
    // values.
    return ToolContext{view, view ? view->Picture() : nullptr, winSize, offset, FState, hobj};
}

void TfraCaptureItem::runTool(PictureTool &tool, TImageEnVect *view)
{
    TImageEnVect *target = view ? view : CurImg();
    // Empty views and pictures kept only as undecodable bytes are skipped, so no tool changes a
    // placeholder.
    if (!target || target->IsEmpty() || target->Picture()->isUndecodable())
        return;
    ToolContext context = contextFor(target);
    tool.apply(context);
}

void TfraCaptureItem::Horizontal()
{
    // Tabs are processed in order; a null view from GetImg is skipped by HorizontalSingle.
    for (int i = 0; i < pcCaptureItemImgs->PageCount(); ++i)
        HorizontalSingle(GetImg(i));
}

void TfraCaptureItem::HorizontalSingle(TImageEnVect *img)
{
    if (img)
        runTool(StraightenTool(), img);
}

void TfraCaptureItem::PiaoBai()
{
    for (int i = 0; i < pcCaptureItemImgs->PageCount(); ++i)
        PiaoBaiSingle(GetImg(i));
}

void TfraCaptureItem::PiaoBaiSingle(TImageEnVect *img)
{
    if (img)
        runTool(BlankOutTool(), img);
}

void TfraCaptureItem::PiaoBai_Sel()
{
    runTool(BlankSelectionTool(false));
}

void TfraCaptureItem::PiaoBai_Sel_Inverse()
{
    runTool(BlankSelectionTool(true));
}

void TfraCaptureItem::Crop()
{
    runTool(CropTool());
}

void TfraCaptureItem::Undo()
{
    runTool(UndoTool(false));
}

void TfraCaptureItem::Redo()
{
    runTool(UndoTool(true));
}

void TfraCaptureItem::Sel_Fill(qint8 tag)
{
    runTool(FillTool(tag));
}

void TfraCaptureItem::Sel_Copy()
{
    runTool(CopyTool());
}

void TfraCaptureItem::Sel_Paste()
{
    runTool(PasteTool());
}

void TfraCaptureItem::Eraser(int ew)
{
    // The same eraser object serves every call and every mouse event, so the width set here
    // applies to the strokes that follow.
    m_eraser->setWidth(ew);
    runTool(*m_eraser);
}

void TfraCaptureItem::ClearEraser()
{
    // CurImg may be nullptr when there are no tabs.
    m_eraser->clear(CurImg());
}

void TfraCaptureItem::Obj_Sel()
{
    runTool(SelectObjectsTool());
}

void TfraCaptureItem::Obj_Del()
{
    runTool(DeleteObjectsTool());
}

void TfraCaptureItem::Draw_Ractangle()
{
    runTool(DrawTool(DrawTool::Kind::Board));
}

void TfraCaptureItem::Draw_Line()
{
    runTool(DrawTool(DrawTool::Kind::Line));
}

void TfraCaptureItem::Draw_PolyLine()
{
    runTool(DrawTool(DrawTool::Kind::PolyLine));
}

void TfraCaptureItem::Draw_Text(int fs)
{
    runTool(TextTool(fs));
}

bool TfraCaptureItem::ImgKeyPress(TImageEnVect *img, QKeyEvent *event)
{
    // Without a selection the key is not consumed and goes to the view's own handling.
    if (!img || !img->Picture()->hasSelection())
        return false;
    const int key = event->key();
    // Enter applies the pending selection tool for FState; in any other state Enter is still
    // consumed but does nothing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        switch (FState) {
        case otSel_PiaoBai:
            PiaoBai_Sel();
            break;
        case otSelInverse_PiaoBai:
            PiaoBai_Sel_Inverse();
            break;
        case otSel_Crop:
            Crop();
            break;
        case otSel_Fill:
            // As the fill button does: the way of selecting stays.
            Sel_Fill(qint8(ToolTag::Fill));
            break;
        default:
            break;
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Escape drops the selection and leaves FState unchanged.
        img->Picture()->deselect();
        return true;
    }
    return false;
}

void TfraCaptureItem::ImgMouseDown(TImageEnVect *img, QMouseEvent *event, const QPointF &point)
{
    // A right click cancels everything: eraser marks cleared, objects and selection dropped,
    // cursor reset and FState back to otNone.
    if (event->button() == Qt::RightButton) {
        if (FState == otEraser)
            m_eraser->clear(img);
        img->Picture()->unselectAllObjects();
        img->Picture()->deselect();
        img->setToolCursor(TImageEnVect::ToolCursor::Default);
        FState = otNone;
        return;
    }
    // A left press matters only to the eraser; other tools act through runTool and the view's own
    // events.
    if (FState == otEraser) {
        ToolContext context = contextFor(img);
        m_eraser->mousePress(context, event, point);
    }
}

void TfraCaptureItem::ImgMouseMove(TImageEnVect *img, QMouseEvent *event, const QPointF &point)
{
    // Moves over an empty view are ignored.
    if (FState != otEraser || img->IsEmpty())
        return;
    ToolContext context = contextFor(img);
    m_eraser->mouseMove(context, event, point);
}

void TfraCaptureItem::ImgMouseUp(TImageEnVect *img, QMouseEvent *event, const QPointF &point)
{
    if (FState != otEraser)
        return;
    ToolContext context = contextFor(img);
    m_eraser->mouseRelease(context, event, point);
}

void TfraCaptureItem::ImgNewObject(TImageEnVect *img, int, const PictureState &before)
{
    ToolContext context = contextFor(img);
    // The state from before the object was placed is passed along with the context.
    objectPlaced(context, before);
}
