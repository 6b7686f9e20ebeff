#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>

class BackstageView;
class CaptureHotKeys;
class DataGrid;
class ItemListPage;
class CaptureToolPanel;
class PropertiesStore;
class QAction;
class QCheckBox;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class Ribbon;
class RibbonTab;
class TCapture;
class TKioScreenCapture;
class TRichViewEdit;
class TRzPageControl;
class TWebBrowser;
class TfraJiHua;
class TfraNav;

// The window's mode: what the capture commands and the tool panel may do while it holds.
enum TAppPattern {
    apNormal = 0,  // everything runs
    apZorvent = 1, // the recitation player is open: captures are ignored
    apEdit = 2,
    apCapture = 3, // a capture is running: captures are ignored, tools refuse with a warning
};

// Where a link entry leads: an entry that begins with "http://" (in these letters) is a web address and
// stays as it is; any other entry names a page in "Custom/" of the program folder.
QString LinkLocation(const QString &entry);

// The program's main window: the ribbon over a page for each of its tabs (the item list with its
// navigation, the items being edited with the tool panel, the link pages), the backstage view behind the
// application button, the window's mode, and its layout kept in "propStoreMain" beside the program.
//
// The window is built in FormCreate, fills its navigation in FormShow the first time it shows, asks before
// it closes while items are being edited (FormCloseQuery), and keeps the current catalogue node and its
// layout when it is destroyed (FormDestroy).
class TfrmZorventMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmZorventMain(QWidget *parent = nullptr);
    ~TfrmZorventMain() override;

    TAppPattern myAppPattern = apNormal;
    // The items being edited: the tabs of pcCapture, filled by captures through captureMain.
    std::unique_ptr<TCapture> myCapture;
    // The five global hot keys (their ids are C_TiMu_ID, C_Annex_ID, Ctrl_TiMu_ID, Restore_Window and
    // Replace_CurImg of CaptureHotKeys), registered from the settings while the window lives.
    CaptureHotKeys *hotKeys;

    // Runs `work` with the window in the mode `during`; the window is back in apNormal afterwards however
    // `work` ends: returned, failed, or left without the event that should have ended its mode (a capture
    // whose selection was closed without a picture). What `work` raises reaches the caller.
    void RunInPattern(TAppPattern during, const std::function<void()> &work);

    // The ribbon and its tabs, in index order.
    Ribbon *rbnMain;
    RibbonTab *rbnTabTopic;
    RibbonTab *rbnTabCapture;
    RibbonTab *rbnTabQuelmar;

    // The pages behind the ribbon's tabs; the page index follows the active tab.
    QStackedWidget *pcMain;
    QWidget *tsList;
    QWidget *tsCapture;
    QWidget *tsWebIntro;
    QWidget *tsInvisible;
    QWidget *tsBGView;

    // The list page: navigation left, the items right.
    QTabWidget *pcNav;
    QWidget *tsMuLu;
    QWidget *tsMulti_FenLei_MuLu;
    QWidget *tsJiHua;
    TfraNav *fraNav_Main;
    TfraJiHua *fraJiHuaMain;
    // The item list with its card and the category grid, and the commands that work on them.
    ItemListPage *listPage;
    DataGrid *grdFenLei;
    QSplitter *split1;
    QTabWidget *pcNeiRong;
    QWidget *tsDisp_Single;
    QWidget *tsDisp_List;
    TRichViewEdit *richEdtTiMu;
    DataGrid *grdTiLuList;

    // The capture page: the items being edited, one tab each, and the tool panel.
    TRzPageControl *pcCapture;
    CaptureToolPanel *layoutCtrlCaptureTool;

    // The links page and the help page of the backstage view.
    TWebBrowser *wbIntro;
    TWebBrowser *wbHelp;
    BackstageView *bgViewMain;

    TKioScreenCapture *captureMain;

    // The ribbon's check boxes, kept in the layout file and read by nothing.
    QCheckBox *barItemMiniMainForm;
    QCheckBox *barItemShowEverytime;

    // Commands of tab 0 "显示与输出背诵内容" besides those of the list page.
    QAction *actExport_Sel;
    QAction *actExport_All;

    // Commands of tab 1 "录入背诵内容".
    QAction *actCapture_TiMu;
    QAction *actCapture_Annex;
    QAction *actCapture_CTiMu;
    QAction *actCapture_Replace_CurImg;
    QAction *actInput_Blank;
    QAction *actOCR;
    QAction *actCR_SaveAll;
    QAction *actCR_SaveCur;
    QAction *actCR_ClearAll;
    QAction *actCR_RemoveCur;
    QAction *actOpen_Add;
    QAction *actOpen_New;
    QAction *actImg_SaveAs;

    // The link buttons of tab 2, tags 0 to 6.
    QList<QAction *> lnkButtons;

    // The quick access bar and the backstage view.
    QAction *btnBlue;
    QAction *btnSilver;
    QAction *btnBlack;
    QAction *btnCaramel;
    QAction *btnDBOptimise;
    QAction *actData_Backup;
    QAction *actData_Restore;
    QLineEdit *edtCustomHotKey;
    QAction *btnCustomHotKey;

    // The window's stored layout.
    std::unique_ptr<PropertiesStore> propStoreMain;

    void SetMainFont();
    // Sets the page of pcMain to the index of the ribbon's active tab.
    void rbnMainTabChanged();

    // Registers the five hot keys from the settings, giving back those registered before; returns the
    // ones that could not be registered (taken by another program, or no X11 session). Nothing is shown.
    QList<int> RegisterMyHotKeys();
    void UnregisterMyHotKeys();
    // A hot key came: a capture key runs its capture action, the restore key brings the window back, in
    // front, on the capture page.
    void HotKeyOperate(int id);

    // The four capture actions; the Sender's tag is the capture mode. Captures run only in apNormal, never
    // while a batch runs, and the window is back in apNormal after each, however it ended.
    void actCapture_TiMuExecute(QObject *Sender);
    void captureMainBeforeCapture(QObject *Sender);
    void captureMainAfterCapture(QObject *Sender);

    // The tool panel's buttons by tag, and its two spin edits.
    void btnShuiPingAllItemClick(int tag);
    void spinEdtRubberWidthChange(int value);
    void spinEdtFontSizeChange(int value);

    // The capture page's commands.
    void actInput_BlankExecute();
    void actOCRExecute();
    void actCR_SaveAllExecute();
    void actCR_SaveCurExecute();
    void actCR_ClearAllExecute();
    void actCR_RemoveCurExecute();
    void actOpen_AddExecute(QObject *Sender);
    void actImg_SaveAsExecute();
    // The close button of the active item tab.
    void pcCaptureClose();
    // "自定义快捷键": the hot-key dialog, with the keys registered again afterwards.
    void ShowCustomHotKey();

    // Writes what was typed into the item list and not yet stored. Before a backup, a restore, an export
    // and closing; a failure is shown and the command goes on.
    void PostPendingListEdit();
    // The checked (1) or all (0) listed items into a new word-processor document in the documents
    // folder, which the desktop's program for such documents then opens.
    void ExportToWord(int tag);
    // Backup into and restore from an archive the learner chooses, under the progress window; after a
    // restore the navigation shows the restored categories, catalogue and plans.
    void actData_BackupExecute();
    void actData_RestoreExecute();
    // Compaction of the database, under the busy window.
    void btnDBOptimiseClick();
    // The skin of the button's tag (0 blue, 1 silver, 2 black, 3 caramel), at once and for the next start.
    void btnBlueClick(int tag);
    // The link page of the button's tag (0 to 6) on the links page; a web address opens in the desktop's
    // browser.
    void btn2Click(int tag);

    // Ask for the archive to back up into and to restore from; empty when the learner cancels. File
    // dialogs with the filter "备份文件|*.zip" unless replaced (tests).
    static std::function<QString()> &dlgSaveMain();
    static std::function<QString()> &dlgOpenMain();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool &CanClose);
    void FormDestroy();

    void buildListPage();
    void buildCapturePage();
    void buildLinksPage();
    void buildBackstage();
    void fitToWorkArea();
    void connectCaptureCommands();
    // Removes the item tab `sheet` (fixed before the learner is asked) after `question` is answered Yes.
    void removeItemTab(QWidget *sheet, const QString &question);
    void connectHousekeepingCommands();

    bool m_shown = false;
    QHash<QObject *, int> m_storedColumnPositions;
};
