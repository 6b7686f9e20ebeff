#include "app/uZorventMain.h"

#include "app/CaptureHotKeys.h"
#include "app/ArchiveChooser.h"
#include "app/CaptureToolPanel.h"
#include "app/Commands.h"
#include "app/ItemListPage.h"
#include "app/MainRibbon.h"
#include "app/ToolDispatch.h"
#include "app/ToolPanelScroller.h"
#include "app/uCustomHotKey.h"
#include "app/ufraJiHua.h"
#include "capture/forms/FrozenMonitorForm.h"
#include "capture/KioCapture.h"
#include "components/db/EDatabaseError.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/grid/CardView.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridColumn.h"
#include "components/widgets/PropertiesStore.h"
#include "components/widgets/ribbon/Ribbon.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TWebBrowser.h"
#include "components/widgets/TcxImageList.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "platform/ChineseFonts.h"
#include "platform/DesktopPrograms.h"
#include "platform/DocxWriter.h"
#include "platform/Prompts.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Keyboard.h"
#include "store/DataHousekeeping.h"
#include "store/WordExport.h"
#include "store/uIniOptions.h"
#include "store/uPublic_Progress.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"
#include "store/ufraNav.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

QString LinkLocation(const QString &entry)
{
    if (entry.startsWith(QLatin1String("http://"), Qt::CaseSensitive))
        return entry;
    return AppPath + QStringLiteral("Custom/") + entry;
}

namespace {

QIcon smallIcon(int glyph)
{
    return dmMain ? dmMain->imgLstSmall->icon(glyph) : QIcon();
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
    captureMain->OnBeforeCapture = [this](QObject *sender) { captureMainBeforeCapture(sender); };
    captureMain->OnAfterCapture = [this](QObject *sender) { captureMainAfterCapture(sender); };
    hotKeys = new CaptureHotKeys(this);
    connect(hotKeys, &CaptureHotKeys::hotKeyPressed, this, &TfrmZorventMain::HotKeyOperate);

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

    buildMainRibbon(*this);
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
    connectCaptureCommands();
    connectHousekeepingCommands();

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
    layout->addWidget(new ToolPanelScroller(layoutCtrlCaptureTool, tsCapture));
}

void TfrmZorventMain::buildLinksPage()
{
    wbIntro = new TWebBrowser(tsWebIntro);
    wbIntro->setObjectName(QStringLiteral("wbIntro"));
    // The same room around the page as the help page has in the backstage view.
    const int margin = BackstageView::PageMargin;
    fill(tsWebIntro, wbIntro)->setContentsMargins(margin, margin, margin, margin);
    tsWebIntro->setBackgroundRole(QPalette::Base);
    tsWebIntro->setAutoFillBackground(true);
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

    RegisterMyHotKeys();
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
    // A database that failed at start was reported once by the data module; the frames are set up all the same,
    // so that a restore fills them.
    const bool connected = dmMain->conMain->Connected();
    if (connected)
        dmMain->qryFenLei->Open();
    fraNav_Main->Init(true);
    if (connected)
        dmMain->qryJiHua->Open();
    fraJiHuaMain->Init();
    fraJiHuaMain->Sel_All(0);

    if (connected && dmMain->qryFenLei->Locate(QStringLiteral("FenLeiID"), IniOptions->ConstCurFenLeiID()))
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
    PostPendingListEdit();
    if (pcCapture->count() > 0)
        CanClose = AskYesNo(QStringLiteral("仍有题目处于编辑状态，是否确定退出？")) == Prompts::IdYes;
}

void TfrmZorventMain::FormDestroy()
{
    UnregisterMyHotKeys();
    myCapture.reset();
    // A catalogue that is not loaded has no current node: the one kept from before stays.
    if (dmMain && IniOptions && dmMain->qryJieGou->Active() && !dmMain->qryJieGou->IsEmpty())
        IniOptions->setConstCurMuLuID(dmMain->qryJieGou->FieldByName(QStringLiteral("MuLuID")).AsString());
    if (!propStoreMain->StorageName().isEmpty())
        RunGuarded([this] { propStoreMain->StoreTo(); });
}

// ---------------------------------------------------------------------------------------------------------
// Hot keys, captures and the capture page

namespace {

// The longest a capture waits for the learner to let go of Ctrl, Shift or Alt.
constexpr int ModifierReleaseWait = 3000;

// Modifiers still held when the capture form takes the keyboard would be let go inside the form: the
// program the learner pressed them in would never hear that they went up, and might go on as if they were
// held. The capture waits until they are up.
void waitUntilModifiersAreUp()
{
    const X11Display display = X11Display::application();
    if (!display.isValid())
        return;
    QElapsedTimer clock;
    clock.start();
    while (X11HeldModifiers(display) != 0 && clock.elapsed() < ModifierReleaseWait)
        FrozenMonitorForm::pause(10);
}

} // namespace

void TfrmZorventMain::connectCaptureCommands()
{
    for (QAction *capture : {actCapture_TiMu, actCapture_Annex, actCapture_CTiMu, actCapture_Replace_CurImg})
        connect(capture, &QAction::triggered, this, [this, capture] { actCapture_TiMuExecute(capture); });
    connect(actInput_Blank, &QAction::triggered, this, &TfrmZorventMain::actInput_BlankExecute);
    connect(actOCR, &QAction::triggered, this, &TfrmZorventMain::actOCRExecute);
    connect(actCR_SaveAll, &QAction::triggered, this, &TfrmZorventMain::actCR_SaveAllExecute);
    connect(actCR_SaveCur, &QAction::triggered, this, &TfrmZorventMain::actCR_SaveCurExecute);
    connect(actCR_ClearAll, &QAction::triggered, this, &TfrmZorventMain::actCR_ClearAllExecute);
    connect(actCR_RemoveCur, &QAction::triggered, this, &TfrmZorventMain::actCR_RemoveCurExecute);
    for (QAction *open : {actOpen_Add, actOpen_New})
        connect(open, &QAction::triggered, this, [this, open] { actOpen_AddExecute(open); });
    connect(actImg_SaveAs, &QAction::triggered, this, &TfrmZorventMain::actImg_SaveAsExecute);
    connect(pcCapture, &TRzPageControl::OnClose, this, &TfrmZorventMain::pcCaptureClose);
    connect(btnCustomHotKey, &QAction::triggered, this, &TfrmZorventMain::ShowCustomHotKey);
    connect(layoutCtrlCaptureTool, &CaptureToolPanel::toolClicked, this, &TfrmZorventMain::btnShuiPingAllItemClick);
    connect(layoutCtrlCaptureTool->spinEdtRubberWidth, &QSpinBox::valueChanged, this,
            &TfrmZorventMain::spinEdtRubberWidthChange);
    connect(layoutCtrlCaptureTool->spinEdtFontSize, &QSpinBox::valueChanged, this,
            &TfrmZorventMain::spinEdtFontSizeChange);
}

QList<int> TfrmZorventMain::RegisterMyHotKeys()
{
    QList<int> failed;
    for (CaptureHotKeys::Id id : hotKeys->RegisterMyHotKeys())
        failed.append(id);
    return failed;
}

void TfrmZorventMain::UnregisterMyHotKeys()
{
    hotKeys->UnregisterMyHotKeys();
}

void TfrmZorventMain::HotKeyOperate(int id)
{
    switch (id) {
    case CaptureHotKeys::C_TiMu_ID:
        actCapture_TiMu->trigger();
        break;
    case CaptureHotKeys::C_Annex_ID:
        actCapture_Annex->trigger();
        break;
    case CaptureHotKeys::Ctrl_TiMu_ID:
        actCapture_CTiMu->trigger();
        break;
    case CaptureHotKeys::Restore_Window:
        // The backstage view would cover the capture page the learner comes back to.
        bgViewMain->closeUp();
        rbnMain->setCurrentIndex(1);
        // The window manager brings the window back from the task bar as it was, maximised or not, and in
        // front of the program the learner is in; without one, only the minimised flag goes.
        if (!X11BringToFront(X11Display::application(), winId())) {
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            show();
            raise();
            activateWindow();
        }
        break;
    case CaptureHotKeys::Replace_CurImg:
        actCapture_Replace_CurImg->trigger();
        break;
    default:
        break;
    }
}

void TfrmZorventMain::actCapture_TiMuExecute(QObject *Sender)
{
    if (myAppPattern != apNormal || myCapture->Busy() || TKioScreenCapture::isCapturing())
        return;
    // A selection closed without a picture fires no after-capture event: the mode comes back all the same.
    RunInPattern(apNormal, [&] { myCapture->CaptureBMP(Tag(Sender)); });
    if (TfraCaptureItem *item = myCapture->CurItem())
        item->splitCaptureItem->OpenSplitter();
}

void TfrmZorventMain::captureMainBeforeCapture(QObject *)
{
    // The mode first: the events let through below must start neither a second capture nor a tool.
    myAppPattern = apCapture;
    QCoreApplication::processEvents();
    waitUntilModifiersAreUp();
    QThread::yieldCurrentThread();
    // Minimised through the window manager, so that Qt's work for a minimised window (it hides every
    // widget of it) falls within the capture's delay instead of coming before it.
    if (!X11Minimise(X11Display::application(), winId()))
        showMinimized();
}

void TfrmZorventMain::captureMainAfterCapture(QObject *)
{
    myAppPattern = apNormal;
}

void TfrmZorventMain::btnShuiPingAllItemClick(int tag)
{
    ToolDispatch::runTool(*myCapture, tag, myAppPattern == apCapture,
                          layoutCtrlCaptureTool->spinEdtRubberWidth->value(),
                          layoutCtrlCaptureTool->spinEdtFontSize->value());
}

void TfrmZorventMain::spinEdtRubberWidthChange(int value)
{
    ToolDispatch::eraserWidthChanged(*myCapture, value);
}

void TfrmZorventMain::spinEdtFontSizeChange(int value)
{
    ToolDispatch::fontSizeChanged(*myCapture, value);
}

void TfrmZorventMain::actInput_BlankExecute()
{
    if (!myCapture->Busy())
        myCapture->CreateCaptureItem(QString());
}

void TfrmZorventMain::actOCRExecute()
{
    if (!myCapture->Busy() && myCapture->CurImg())
        myCapture->CurItem()->OCR();
}

void TfrmZorventMain::actCR_SaveAllExecute()
{
    if (myCapture->Busy())
        return;
    myCapture->SaveAll();
    fraNav_Main->GetData_CurMuLu();
}

void TfrmZorventMain::actCR_SaveCurExecute()
{
    TfraCaptureItem *item = myCapture->CurItem();
    if (myCapture->Busy() || !item)
        return;
    item->Save(item->MuLuID().isEmpty() ? 0 : 1);
    fraNav_Main->GetData_CurMuLu();
}

void TfrmZorventMain::actCR_ClearAllExecute()
{
    myCapture->ClearAll();
}

void TfrmZorventMain::actCR_RemoveCurExecute()
{
    removeItemTab(pcCapture->currentWidget(), QStringLiteral("是否确认要移除当前项?"));
}

void TfrmZorventMain::pcCaptureClose()
{
    removeItemTab(pcCapture->currentWidget(), QStringLiteral("是否确认要移除该项?"));
}

void TfrmZorventMain::removeItemTab(QWidget *sheet, const QString &question)
{
    if (!sheet || myCapture->Busy())
        return;
    // A capture may add and activate a tab while the question is open: the tab asked about goes, no other.
    const QPointer<QWidget> asked(sheet);
    if (AskYesNo(question) != Prompts::IdYes || !asked || myCapture->Busy())
        return;
    delete asked.data();
}

void TfrmZorventMain::actOpen_AddExecute(QObject *Sender)
{
    myCapture->LoadImage(Tag(Sender));
}

void TfrmZorventMain::actImg_SaveAsExecute()
{
    myCapture->SaveAsImage();
}

void TfrmZorventMain::ShowCustomHotKey()
{
    ::ShowCustomHotKey(this, hotKeys);
}

// ---------------------------------------------------------------------------------------------------------
// Export, backup, restore, compaction, skins and links

void TfrmZorventMain::connectHousekeepingCommands()
{
    onTriggered({actExport_Sel, actExport_All}, this, [this](int tag) { RunGuarded([&] { ExportToWord(tag); }); });
    connect(actData_Backup, &QAction::triggered, this, [this] { RunGuarded([this] { actData_BackupExecute(); }); });
    connect(actData_Restore, &QAction::triggered, this, [this] { RunGuarded([this] { actData_RestoreExecute(); }); });
    connect(btnDBOptimise, &QAction::triggered, this, [this] { RunGuarded([this] { btnDBOptimiseClick(); }); });
    onTriggered({btnBlue, btnSilver, btnBlack, btnCaramel}, this, [this](int tag) { RunGuarded([&] { btnBlueClick(tag); }); });
    for (QAction *link : std::as_const(lnkButtons))
        onTriggered({link}, this, [this](int tag) { RunGuarded([&] { btn2Click(tag); }); });
}

void TfrmZorventMain::PostPendingListEdit()
{
    RunGuarded([this] { listPage->PostPendingEdit(); });
}

void TfrmZorventMain::ExportToWord(int tag)
{
    PostPendingListEdit();
    const QStringList keys = listPage->GetSelTiMuIDs(tag, false);
    if (keys.isEmpty()) {
        ShowWarning(QStringLiteral("没有要输出的内容！"));
        return;
    }
    if (!IsProgIDInstalled(QStringLiteral("Word.Application"))) {
        ShowWarning(QStringLiteral("您的机器上需要安装Microsoft Word后才能输出！"));
        return;
    }
    const QString file = NewExportFileName();
    try {
        ProgressShown shown(QStringLiteral("正在输出到Word……"));
        WriteItemsDocument(*dmMain->conMain, keys, file, [&shown](double share) { shown.advance(share); });
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("输出失败：%1").arg(messageOf(e)));
        return;
    }
    // Without a program for it the desktop opens nothing and says nothing: the learner is told where it is.
    if (!DesktopPrograms::HasProgramFor(QString::fromLatin1(DocxWriter::mimeType()))) {
        ShowWarning(QStringLiteral("没有找到能打开Word文档的程序，内容已输出到：\r%1").arg(file));
        return;
    }
    RunProgram(file);
}

std::function<QString()> &TfrmZorventMain::dlgSaveMain()
{
    static std::function<QString()> chooser = [] { return chooseArchive(QFileDialog::AcceptSave); };
    return chooser;
}

std::function<QString()> &TfrmZorventMain::dlgOpenMain()
{
    static std::function<QString()> chooser = [] { return chooseArchive(QFileDialog::AcceptOpen); };
    return chooser;
}

void TfrmZorventMain::actData_BackupExecute()
{
    PostPendingListEdit();
    const QString archive = dlgSaveMain()();
    if (archive.isEmpty())
        return;
    DataHousekeeping::BackupTo(archive);
}

void TfrmZorventMain::actData_RestoreExecute()
{
    PostPendingListEdit();
    const QString archive = dlgOpenMain()();
    if (archive.isEmpty())
        return;
    // The queries the navigation, the plans and the list show run again on the restored database and find
    // their current rows by key; the editor tabs follow the data module's word that the file was replaced.
    DataHousekeeping::RestoreFrom(archive);
}

void TfrmZorventMain::btnDBOptimiseClick()
{
    DataHousekeeping::Compact();
}

void TfrmZorventMain::btnBlueClick(int tag)
{
    const QString skin = SkinFile(tag);
    if (!skin.isEmpty())
        ApplySkin(skin);
}

void TfrmZorventMain::btn2Click(int tag)
{
    if (tag < 0 || tag >= LinkCount())
        return;
    const QString location = LinkLocation(LinkEntry(tag));
    // The embedded browser shows pages of the program folder only; a web address opens in the desktop's
    // browser, and the links page keeps the page it shows.
    if (!location.startsWith(QLatin1String("http://"))) {
        wbIntro->Navigate(location);
        return;
    }
    // Without a browser the desktop opens nothing and says nothing: the learner is told the address.
    if (!DesktopPrograms::HasProgramFor(QString::fromLatin1(DesktopPrograms::WebAddressType))) {
        ShowWarning(QStringLiteral("没有找到能打开网页的程序，请在浏览器中打开：\r%1").arg(location));
        return;
    }
    RunProgram(location);
}
