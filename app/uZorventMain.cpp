#include "app/uZorventMain.h"

#include "app/ItemListPage.h"
#include "app/CaptureToolPanel.h"
#include "app/ufraJiHua.h"
#include "capture/KioCapture.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/BackstageView.h"
#include "components/widgets/CardView.h"
#include "components/widgets/DataGrid.h"
#include "components/widgets/GridColumn.h"
#include "components/widgets/PropertiesStore.h"
#include "components/widgets/Ribbon.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TWebBrowser.h"
#include "components/widgets/TcxImageList.h"
#include "editing/uCLS_Capture.h"
#include "platform/ChineseFonts.h"
#include "platform/Prompts.h"
#include "store/uIniOptions.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"
#include "store/ufraNav.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

int Tag(const QObject *command)
{
    if (const auto *action = qobject_cast<const QAction *>(command))
        return action->data().toInt();
    return command ? command->property("Tag").toInt() : 0;
}

namespace {

QIcon largeIcon(int glyph)
{
    return dmMain ? dmMain->imgLstLarge->icon(glyph) : QIcon();
}

QIcon smallIcon(int glyph)
{
    return dmMain ? dmMain->imgLstSmall->icon(glyph) : QIcon();
}

QAction *command(QObject *owner, const char *name, const QString &caption, int glyph = -1, int tag = 0)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setData(tag);
    if (glyph >= 0)
        action->setIcon(largeIcon(glyph));
    return action;
}

// A command of the ribbon that only opens a menu of other commands.
QAction *menuCommand(QWidget *owner, const QString &caption, int glyph, const QList<QAction *> &entries)
{
    auto *action = new QAction(largeIcon(glyph), caption, owner);
    auto *menu = new QMenu(owner);
    menu->addActions(entries);
    action->setMenu(menu);
    return action;
}

QWidget *page(QWidget *parent, const char *name)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QVBoxLayout *fill(QWidget *host, QWidget *content)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return layout;
}

// The link buttons of tab 2: captions by tag.
const char *const LinkCaptions[] = {"软件简介", "使用入门", "学习方法", "复习技巧", "视频课程", "联系我们", "官方网站"};
const int LinkGlyphs[] = {TcxImageList::Introduction, TcxImageList::Help, TcxImageList::Guide, TcxImageList::Plan,
                          TcxImageList::Video, TcxImageList::Contact, TcxImageList::WebSite};

} // namespace

TfrmZorventMain::TfrmZorventMain(QWidget *parent)
    : QMainWindow(parent)
    , propStoreMain(std::make_unique<PropertiesStore>())
{
    setObjectName(QStringLiteral("frmZorventMain"));
    captureMain = new TKioScreenCapture(this);
    captureMain->setObjectName(QStringLiteral("captureMain"));
    captureMain->setAuto(false);
    captureMain->setMinimize(false);
    captureMain->setShowCursor(false);
    captureMain->setMainWindow(this);

    ItemListPage::Host host;
    host.navigation = [this] { return fraNav_Main; };
    host.captureList = [this] { return myCapture.get(); };
    host.showCapturePage = [this] { rbnMain->setCurrentIndex(rbnMain->count() > 1 ? 1 : 0); };
    host.showListPage = [this] {
        rbnMain->setCurrentIndex(0);
        pcNeiRong->setCurrentWidget(tsDisp_List);
    };
    host.setPlaying = [this](bool playing) { myAppPattern = playing ? apZorvent : apNormal; };
    host.uncheckPlans = [this] { fraJiHuaMain->Sel_All(0); };
    listPage = new ItemListPage(this, host);
    grdTiLuList = listPage->grdTiLuList;
    grdFenLei = listPage->grdFenLei;
    richEdtTiMu = listPage->richEdtTiMu;

    buildRibbon();
    auto *central = new QWidget(this);
    pcMain = new QStackedWidget(central);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsList = page(pcMain, "tsList");
    tsCapture = page(pcMain, "tsCapture");
    tsWebIntro = page(pcMain, "tsWebIntro");
    tsInvisible = page(pcMain, "tsInvisible");
    tsBGView = page(pcMain, "tsBGView");
    for (QWidget *p : {tsList, tsCapture, tsWebIntro, tsInvisible, tsBGView})
        pcMain->addWidget(p);
    fill(central, pcMain);
    setCentralWidget(central);
    buildListPage();
    buildCapturePage();
    buildLinksPage();
    bgViewMain = new BackstageView(central);
    bgViewMain->setObjectName(QStringLiteral("bgViewMain"));
    buildBackstage();
    rbnMain->setBackstageView(bgViewMain);

    FormCreate();
}

TfrmZorventMain::~TfrmZorventMain()
{
    FormDestroy();
}

void TfrmZorventMain::RunInPattern(TAppPattern during, const std::function<void()> &work)
{
    struct BackToNormal {
        TAppPattern &pattern;
        ~BackToNormal() { pattern = apNormal; }
    } backToNormal{myAppPattern};
    myAppPattern = during;
    work();
}

// ---------------------------------------------------------------------------------------------------------
// Building the window

void TfrmZorventMain::buildRibbon()
{
    rbnMain = new Ribbon(this);
    rbnMain->setObjectName(QStringLiteral("rbnMain"));
    rbnMain->setApplicationButtonText(QStringLiteral("数据备份、还原、帮助"));
    setMenuWidget(rbnMain);

    // Tab 0: the list's commands.
    rbnTabTopic = rbnMain->addTab(QStringLiteral("显示与输出背诵内容"));
    rbnTabTopic->setObjectName(QStringLiteral("rbnTabTopic"));
    buildListCommands(rbnTabTopic);

    // Tab 1: capturing and editing.
    rbnTabCapture = rbnMain->addTab(QStringLiteral("录入背诵内容"));
    rbnTabCapture->setObjectName(QStringLiteral("rbnTabCapture"));
    actInput_Blank = command(this, "actInput_Blank", QStringLiteral("添加 空白项"), TcxImageList::NewItem);
    actCapture_TiMu = command(this, "actCapture_TiMu", QStringLiteral("截取新内容(F2)"), -1, 0);
    actCapture_Annex = command(this, "actCapture_Annex", QStringLiteral("附加到当前内容（独立图片）(F3)"), -1, 1);
    actCapture_CTiMu = command(this, "actCapture_CTiMu", QStringLiteral("附加到当前图片(Ctrl+F2)"), -1, 2);
    actCapture_Replace_CurImg = command(this, "actCapture_Replace_CurImg", QStringLiteral("取代当前图片(F5)"), -1, 3);
    actOCR = command(this, "actOCR", QStringLiteral("文字识别"), TcxImageList::Recognise);
    RibbonGroup *input = rbnTabCapture->addGroup(QStringLiteral("录入操作"));
    input->addLargeAction(actInput_Blank);
    input->addLargeAction(menuCommand(this, QStringLiteral("截取内容"), TcxImageList::Capture,
                                      {actCapture_TiMu, actCapture_Annex, actCapture_CTiMu, actCapture_Replace_CurImg}));
    barItemMiniMainForm = new QCheckBox(QStringLiteral("截取题目时最小化窗口"));
    barItemMiniMainForm->setObjectName(QStringLiteral("barItemMiniMainForm"));
    barItemMiniMainForm->setChecked(true);
    barItemShowEverytime = new QCheckBox(QStringLiteral("每次完成截题显示结果"));
    barItemShowEverytime->setObjectName(QStringLiteral("barItemShowEverytime"));
    barItemShowEverytime->setChecked(false);
    input->addSmallWidget(barItemMiniMainForm);
    input->addSmallWidget(barItemShowEverytime);
    input->addLargeAction(actOCR);

    actCR_SaveAll = command(this, "actCR_SaveAll", QStringLiteral("保存 全部内容"), TcxImageList::SaveAll);
    actCR_SaveCur = command(this, "actCR_SaveCur", QStringLiteral("保存 当前内容"), TcxImageList::Save);
    actCR_ClearAll = command(this, "actCR_ClearAll", QStringLiteral("清空 所有内容"), TcxImageList::ClearAll);
    actCR_RemoveCur = command(this, "actCR_RemoveCur", QStringLiteral("移除 当前内容"), TcxImageList::Remove);
    RibbonGroup *handling = rbnTabCapture->addGroup(QStringLiteral("录入内容处理"));
    for (QAction *action : {actCR_SaveAll, actCR_SaveCur, actCR_ClearAll, actCR_RemoveCur})
        handling->addLargeAction(action);

    actOpen_Add = command(this, "actOpen_Add", QStringLiteral("添加到当前项"), -1, 0);
    actOpen_New = command(this, "actOpen_New", QStringLiteral("生成新项"), -1, 1);
    actImg_SaveAs = command(this, "actImg_SaveAs", QStringLiteral("另存图片"), TcxImageList::SavePicture);
    RibbonGroup *pictures = rbnTabCapture->addGroup(QStringLiteral("使用现有照片"));
    pictures->addLargeAction(menuCommand(this, QStringLiteral("打开 现有照片"), TcxImageList::OpenPicture,
                                         {actOpen_Add, actOpen_New}));
    pictures->addLargeAction(actImg_SaveAs);

    // Tab 2: the link pages, two groups.
    rbnTabQuelmar = rbnMain->addTab(QStringLiteral("学习资源"));
    rbnTabQuelmar->setObjectName(QStringLiteral("rbnTabQuelmar"));
    RibbonGroup *about = rbnTabQuelmar->addGroup(QStringLiteral("软件介绍"));
    RibbonGroup *guides = rbnTabQuelmar->addGroup(QStringLiteral("学习指南"));
    for (int tag = 0; tag < 7; ++tag) {
        const QString name = QStringLiteral("btnLink%1").arg(tag);
        QAction *link = command(this, name.toLatin1().constData(), QString::fromUtf8(LinkCaptions[tag]),
                                LinkGlyphs[tag], tag);
        lnkButtons.append(link);
        (tag < 2 ? about : guides)->addLargeAction(link);
    }

    // The quick access bar "快捷栏".
    btnBlue = command(this, "btnBlue", QStringLiteral("蓝色"), -1, 0);
    btnSilver = command(this, "btnSilver", QStringLiteral("银色"), -1, 1);
    btnBlack = command(this, "btnBlack", QStringLiteral("黑色"), -1, 2);
    btnCaramel = command(this, "btnCaramel", QStringLiteral("棕色"), -1, 3);
    btnDBOptimise = command(this, "btnDBOptimise", QStringLiteral("优化数据库"));
    btnDBOptimise->setIcon(smallIcon(TcxImageList::Optimise));
    actData_Backup = command(this, "actData_Backup", QStringLiteral("数据备份"));
    actData_Backup->setIcon(smallIcon(TcxImageList::Backup));
    actData_Restore = command(this, "actData_Restore", QStringLiteral("数据还原"));
    actData_Restore->setIcon(smallIcon(TcxImageList::Restore));
    btnCustomHotKey = command(this, "btnCustomHotKey", QStringLiteral("自定义快捷键"));
    btnCustomHotKey->setIcon(smallIcon(TcxImageList::HotKey));
    for (QAction *skin : {btnBlue, btnSilver, btnBlack, btnCaramel}) {
        skin->setIcon(smallIcon(TcxImageList::Skin));
        rbnMain->addQuickAccessAction(skin);
    }
    for (QAction *action : {btnDBOptimise, actData_Backup, actData_Restore})
        rbnMain->addQuickAccessAction(action);
    edtCustomHotKey = new QLineEdit(QStringLiteral("自定义快捷键"));
    edtCustomHotKey->setObjectName(QStringLiteral("edtCustomHotKey"));
    edtCustomHotKey->setReadOnly(true);
    edtCustomHotKey->setEnabled(false);
    rbnMain->addQuickAccessWidget(edtCustomHotKey);
    rbnMain->addQuickAccessAction(btnCustomHotKey);
}

void TfrmZorventMain::buildListCommands(RibbonTab *tab)
{
    actExport_Sel = command(this, "actExport_Sel", QStringLiteral("所选项（勾选）"), -1, 1);
    actExport_Sel->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    actExport_All = command(this, "actExport_All", QStringLiteral("所有项（列表）"), -1, 0);
    actExport_All->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    addAction(actExport_Sel);
    addAction(actExport_All);

    ItemListPage *l = listPage;
    RibbonGroup *output = tab->addGroup(QStringLiteral("背诵与输出"));
    output->addLargeAction(menuCommand(this, QStringLiteral("输出内容 到Word"), TcxImageList::Export,
                                       {actExport_Sel, actExport_All}));
    output->addLargeAction(menuCommand(this, QStringLiteral("播放 背诵内容"), TcxImageList::Play,
                                       {l->actPlay_Sel, l->actPlay_All}));
    output->addLargeAction(menuCommand(this, QStringLiteral("保存到 复习计划"), TcxImageList::Plan,
                                       {l->actJiHua_SaveSel, l->actJiHua_SaveAll}));

    const struct {
        QAction *action;
        int glyph;
        bool large;
    } pictures[] = {
        {l->actBatch_ChangeKeyWords, TcxImageList::Keywords, true}, {l->actBatch_ChangeMuLu, TcxImageList::MoveToNode, true},
        {l->actBatch_Edit, TcxImageList::Edit, true},               {l->actBatch_Delete, TcxImageList::Delete, true},
        {l->actAll_Sel, TcxImageList::SelectAll, false},            {l->actAll_UnSel, TcxImageList::SelectNone, false},
        {l->actBatch_Save, TcxImageList::Save, false},
    };
    for (const auto &p : pictures)
        p.action->setIcon(p.large ? largeIcon(p.glyph) : smallIcon(p.glyph));
    RibbonGroup *batch = tab->addGroup(QStringLiteral("批量处理"));
    batch->addLargeAction(l->actBatch_ChangeKeyWords);
    batch->addLargeAction(l->actBatch_ChangeMuLu);
    // The ribbon button reads "编辑所选内容"; the menus keep the action's own caption.
    auto *editSelected = new QAction(l->actBatch_Edit->icon(), QStringLiteral("编辑所选内容"), this);
    connect(editSelected, &QAction::triggered, l->actBatch_Edit, &QAction::trigger);
    batch->addLargeAction(editSelected);
    batch->addLargeAction(l->actBatch_Delete);
    batch->addSmallAction(l->actAll_Sel);
    batch->addSmallAction(l->actAll_UnSel);
    batch->addSmallAction(l->actBatch_Save);
}

void TfrmZorventMain::buildListPage()
{
    split1 = new QSplitter(Qt::Horizontal, tsList);
    split1->setObjectName(QStringLiteral("split1"));
    split1->setChildrenCollapsible(false);
    fill(tsList, split1);

    pcNav = new QTabWidget(split1);
    pcNav->setObjectName(QStringLiteral("pcNav"));
    pcNav->setTabPosition(QTabWidget::South);
    // The navigation is never narrower than its three tabs, which is more than the 200 pixels it needs at
    // least, so every caption stays readable.
    pcNav->tabBar()->setUsesScrollButtons(false);
    tsMuLu = page(pcNav, "tsMuLu");
    tsMulti_FenLei_MuLu = page(pcNav, "tsMulti_FenLei_MuLu");
    tsJiHua = page(pcNav, "tsJiHua");
    pcNav->addTab(tsMuLu, smallIcon(TcxImageList::Category), QStringLiteral("目录导航"));
    pcNav->addTab(tsMulti_FenLei_MuLu, smallIcon(TcxImageList::Link), QStringLiteral("分类导航"));
    pcNav->addTab(tsJiHua, smallIcon(TcxImageList::Plan), QStringLiteral("复习计划导航"));
    fraNav_Main = new TfraNav(tsMuLu);
    fraNav_Main->setObjectName(QStringLiteral("fraNav_Main"));
    fill(tsMuLu, fraNav_Main);
    fill(tsMulti_FenLei_MuLu, grdFenLei);
    fraJiHuaMain = new TfraJiHua(tsJiHua);
    fraJiHuaMain->setObjectName(QStringLiteral("fraJiHuaMain"));
    fill(tsJiHua, fraJiHuaMain);

    pcNeiRong = new QTabWidget(split1);
    pcNeiRong->setObjectName(QStringLiteral("pcNeiRong"));
    tsDisp_Single = page(pcNeiRong, "tsDisp_Single");
    tsDisp_List = page(pcNeiRong, "tsDisp_List");
    pcNeiRong->addTab(tsDisp_Single, smallIcon(TcxImageList::CardMode), QStringLiteral("卡片显示模式"));
    pcNeiRong->addTab(tsDisp_List, smallIcon(TcxImageList::ListMode), QStringLiteral("列表显示模式"));

    fill(tsDisp_Single, listPage->cardSingle);
    fill(tsDisp_List, grdTiLuList);
    connect(pcNav, &QTabWidget::currentChanged, listPage, &ItemListPage::pcNavChange);
    connect(pcNeiRong, &QTabWidget::currentChanged, listPage, &ItemListPage::pcNeiRongChange);
    split1->addWidget(pcNav);
    split1->addWidget(pcNeiRong);
    split1->setStretchFactor(1, 1);
    split1->setSizes({260, 1000});
}

void TfrmZorventMain::buildCapturePage()
{
    pcCapture = new TRzPageControl(tsCapture);
    pcCapture->setObjectName(QStringLiteral("pcCapture"));
    pcCapture->setTabPosition(QTabWidget::West);
    pcCapture->setShowCloseButtonOnActiveTab(true);
    pcCapture->setDocumentMode(false);
    layoutCtrlCaptureTool = new CaptureToolPanel(tsCapture);
    QFont toolFont(ChineseFonts::SongTi);
    toolFont.setPixelSize(13);
    layoutCtrlCaptureTool->setFont(toolFont);
    auto *layout = new QHBoxLayout(tsCapture);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pcCapture, 1);
    layout->addWidget(layoutCtrlCaptureTool);
}

void TfrmZorventMain::buildLinksPage()
{
    wbIntro = new TWebBrowser(tsWebIntro);
    wbIntro->setObjectName(QStringLiteral("wbIntro"));
    fill(tsWebIntro, wbIntro);
}

void TfrmZorventMain::buildBackstage()
{
    bgViewMain->addButton(actData_Backup);
    bgViewMain->addButton(actData_Restore);
    wbHelp = new TWebBrowser;
    wbHelp->setObjectName(QStringLiteral("wbHelp"));
    bgViewMain->addTab(QStringLiteral("新手使用指南"), wbHelp);
}

// ---------------------------------------------------------------------------------------------------------
// The window's life

void TfrmZorventMain::SetMainFont()
{
    QFont font(ChineseFonts::SongTi);
    font.setPointSize(10);
    setFont(font);
}

void TfrmZorventMain::fitToWorkArea()
{
    // The window covers the work area of its screen. The window manager alone knows the size of the frame it
    // puts around the window, so it is asked to fit the window, frame and all; coming back from the task bar
    // keeps that, and a window that is no longer maximised covers the work area with its inside.
    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmZorventMain::FormCreate()
{
    SetMainFont();
    // The field shows its whole text in the window's font, inside its frame.
    edtCustomHotKey->setFixedWidth(edtCustomHotKey->fontMetrics().horizontalAdvance(edtCustomHotKey->text())
                                   + 4 * edtCustomHotKey->fontMetrics().averageCharWidth());
    fitToWorkArea();
    myCapture = std::make_unique<TCapture>(pcCapture, captureMain);
    pcMain->setCurrentWidget(tsList);
    rbnMain->setCurrentIndex(0);
    pcNeiRong->setCurrentWidget(tsDisp_List);
    listPage->pcNeiRongChange(pcNeiRong->currentIndex());
    pcNav->setCurrentWidget(tsMuLu);

    // The stored layout: every list column, the two check boxes and the two spin edits.
    const QList<GridColumn *> columns = grdTiLuList->columns();
    for (GridColumn *column : columns) {
        const QString name = column->objectName();
        propStoreMain->AddInteger(
            name, QStringLiteral("Width"), [column] { return column->width(); },
            [column](int width) {
                if (width > 0 && width <= 10000)
                    column->setWidth(width);
            });
        // The list never groups its rows; the value is kept as the file has it.
        propStoreMain->AddInteger(
            name, QStringLiteral("GroupIndex"), [] { return -1; }, [](int) {});
        propStoreMain->AddInteger(
            name, QStringLiteral("Position.ColIndex"), [this, column] { return grdTiLuList->visualIndex(column); },
            [this, column](int position) { m_storedColumnPositions.insert(column, position); });
    }
    propStoreMain->AddBoolean(
        QStringLiteral("barItemMiniMainForm"), QStringLiteral("EditValue"),
        [this] { return barItemMiniMainForm->isChecked(); }, [this](bool on) { barItemMiniMainForm->setChecked(on); });
    propStoreMain->AddBoolean(
        QStringLiteral("barItemShowEverytime"), QStringLiteral("EditValue"),
        [this] { return barItemShowEverytime->isChecked(); }, [this](bool on) { barItemShowEverytime->setChecked(on); });
    for (QSpinBox *spin : {layoutCtrlCaptureTool->spinEdtRubberWidth, layoutCtrlCaptureTool->spinEdtFontSize}) {
        propStoreMain->AddInteger(
            spin->objectName(), QStringLiteral("Value"), [spin] { return spin->value(); },
            [spin](int value) {
                // Restoring is no change by the learner: no tool starts.
                const QSignalBlocker quiet(spin);
                if (value >= spin->minimum() && value <= spin->maximum())
                    spin->setValue(value);
            });
    }
    if (!AppPath.isEmpty()) {
        propStoreMain->setStorageName(AppPath + QStringLiteral("propStoreMain"));
        propStoreMain->RestoreFrom();
    }
    // The columns take their stored places from the first place on, so each move lands where it belongs.
    QList<GridColumn *> placed;
    for (GridColumn *column : columns) {
        const int position = m_storedColumnPositions.value(column, -1);
        if (position >= 0 && position < columns.size())
            placed.append(column);
    }
    std::stable_sort(placed.begin(), placed.end(), [this](GridColumn *a, GridColumn *b) {
        return m_storedColumnPositions.value(a) < m_storedColumnPositions.value(b);
    });
    for (GridColumn *column : placed)
        grdTiLuList->setVisualIndex(column, m_storedColumnPositions.value(column));

    // The global hot keys are registered here once they are part of the program.
    wbHelp->Navigate(AppPath + QStringLiteral("Custom/help.mht"));
    // The first link button shows link entry 0.
    lnkButtons.first()->trigger();
}

void TfrmZorventMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Coming back from the task bar shows the window again; only the first show fills it.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmZorventMain::FormShow()
{
    connect(rbnMain, &Ribbon::currentChanged, this, &TfrmZorventMain::rbnMainTabChanged, Qt::UniqueConnection);
    setWindowTitle(IniOptions->SystemApplicationName());
    if (!dmMain)
        return;
    dmMain->qryFenLei->Open();
    fraNav_Main->Init(true);
    dmMain->qryJiHua->Open();
    fraJiHuaMain->Init();
    fraJiHuaMain->Sel_All(0);

    if (dmMain->qryFenLei->Locate(QStringLiteral("FenLeiID"), IniOptions->ConstCurFenLeiID()))
        fraNav_Main->setCurFenLeiID(IniOptions->ConstCurFenLeiID());
    if (dmMain->qryJieGou->Active())
        dmMain->qryJieGou->Locate(QStringLiteral("MuLuID"), IniOptions->ConstCurMuLuID());
}

void TfrmZorventMain::rbnMainTabChanged()
{
    pcMain->setCurrentIndex(rbnMain->currentIndex());
}

void TfrmZorventMain::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TfrmZorventMain::FormCloseQuery(bool &CanClose)
{
    // What the learner typed into the list is kept whatever the answer below.
    RunGuarded([this] { listPage->PostPendingEdit(); });
    if (pcCapture->count() > 0)
        CanClose = AskYesNo(QStringLiteral("仍有题目处于编辑状态，是否确定退出？")) == Prompts::IdYes;
}

void TfrmZorventMain::FormDestroy()
{
    // The global hot keys are unregistered here once they are part of the program.
    myCapture.reset();
    // A catalogue that is not loaded has no current node: the one kept from before stays.
    if (dmMain && IniOptions && dmMain->qryJieGou->Active() && !dmMain->qryJieGou->IsEmpty())
        IniOptions->setConstCurMuLuID(dmMain->qryJieGou->FieldByName(QStringLiteral("MuLuID")).AsString());
    if (!propStoreMain->StorageName().isEmpty())
        RunGuarded([this] { propStoreMain->StoreTo(); });
}
