#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class CardView;
class DataGrid;
class GridColumn;
class ItemPreviewCache;
class QAction;
class QMenu;
class QTimer;
class QWidget;
class TRichViewEdit;
class TCapture;
class TfraNav;

// The item list of the list page, its card and the category grid, with the commands of the first ribbon
// tab that work on them. The main window places the widgets into its pages, adds the actions to its
// ribbon and forwards its operations here; what the page needs of the window goes through Host.
class ItemListPage : public QObject
{
    Q_OBJECT

public:
    // What the page asks of the main window. A missing function is skipped.
    struct Host {
        // The catalogue frame whose tree the list is reloaded from.
        std::function<TfraNav *()> navigation;
        // The capture list, whose tabs the items are opened in for editing.
        std::function<TCapture *()> captureList;
        // Makes the capture page the shown one.
        std::function<void()> showCapturePage;
        // Shows the list page with its list.
        std::function<void()> showListPage;
        // The window's mode around the player: true just before it opens, false once it is gone, however
        // it ended.
        std::function<void(bool playing)> setPlaying;
        // Unchecks every review plan.
        std::function<void()> uncheckPlans;
    };

    ItemListPage(QWidget *window, Host host);
    ~ItemListPage() override;

    // The list, as the list page shows it.
    DataGrid *grdTiLuList;
    GridColumn *bandViewTiMuListTiMuID;
    GridColumn *bandViewTiMuListMuLuID;
    GridColumn *grdColXH;
    GridColumn *grdColPreview;
    GridColumn *grdColSel;
    GridColumn *bandViewTiMuListlevel_TiMu;
    GridColumn *bandViewTiMuListRiQi;
    GridColumn *bandViewTiMuListTopic;
    GridColumn *bandViewTiMuListKeywords;
    GridColumn *bandViewTiMuListBeiZhu;
    GridColumn *grdColOperate;
    QMenu *pmBatTiMu;

    // The card: its tool bar "浏览控制" above the item view, which is also the list's "预览" pop-up.
    CardView *cardSingle;
    TRichViewEdit *richEdtTiMu;
    QAction *actCardEdit;
    QAction *actCardMoveTo;
    QAction *actCardDelete;

    // The categories.
    DataGrid *grdFenLei;
    GridColumn *tbViewFenLeiFenLeiID;
    GridColumn *grdColNav_Sel;
    GridColumn *tbViewFenLeiMingCheng;
    QMenu *pmNav_FenLei;

    // Commands of the first ribbon tab; the tag is each action's data.
    QAction *actPlay_Sel;
    QAction *actPlay_All;
    QAction *actJiHua_SaveSel;
    QAction *actJiHua_SaveAll;
    QAction *actBatch_ChangeKeyWords;
    QAction *actBatch_ChangeMuLu;
    QAction *actBatch_Edit;
    QAction *actBatch_Delete;
    QAction *actAll_Sel;
    QAction *actAll_UnSel;
    QAction *actBatch_Save;
    QAction *actNav_SelAll;
    QAction *actNav_UnselAll;

    // Keys of the list's loaded rows in load order, whatever the filter or the sort shows: all of them
    // (onlyChecked 0) or those checked (1); quoted as SQL string literals on request.
    QStringList GetSelTiMuIDs(int onlyChecked, bool quoted) const;
    QStringList GetSelFenLeiIDs(int onlyChecked, bool quoted) const;
    void Sel_AllTiMu(int value);
    void Sel_AllFenLei(int value);
    // The items of the checked categories into the list.
    void GetData_FenLei();
    // The list again from the catalogue tree: the focused node, or the selected ones when there are
    // several.
    void RefreshList();
    // The item on the item view.
    void ShowCurItem(const QString &id);
    // On the checked items: 0 move to another node, 1 new keywords, 2 delete (after asking).
    void BatchChange(int tag);
    void EditSelectedItems();
    void EditCurItem();
    // A stored item in a new tab of the capture list, filled from the database; the capture list warns and
    // nothing is loaded when the item has a tab already.
    void OpenItemForEdit(const QString &id);
    // The player on the checked (1) or all (0) listed items.
    void PlayItems(int tag);
    // Adds the checked (1) or all (0) listed items to the review plan the learner chooses.
    void SaveToJiHua(int tag);
    // The content pages: 0 the card, 1 the list.
    void pcNeiRongChange(int page);
    // The navigation pages: 0 catalogue, 1 categories, 2 review plans.
    void pcNavChange(int page);
    // Writes what was typed into the list and not yet stored: an open cell editor and the row's pending
    // edit. Before a backup, a restore, an export and closing the window.
    void PostPendingEdit();

    // The play commands: the window is in playing mode while the player runs, and back to normal however it ends.
    void playExecute(int tag);

    // The items read ahead for the card.
    ItemPreviewCache *readAhead() const { return m_cache; }

private:
    void createList();
    void createCard();
    void createCategories();
    void createActions();

    void onFocusedRowChanged();
    void onListSelectionChanged();
    void onOperate(GridColumn *column, int button, int sourceRow);
    void onCategoryValueChanged(GridColumn *column);
    void onCategorySelectionChanged();
    void cardMoveToExecute();
    void scheduleRender();
    void render();
    bool itemViewShown() const;
    QString focusedKey() const;

    QWidget *m_window;
    Host m_host;
    ItemPreviewCache *m_cache;
    QTimer *m_render;
};
