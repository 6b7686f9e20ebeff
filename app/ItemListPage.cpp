#include "app/ItemListPage.h"

#include "app/Commands.h"
#include "app/uJiHua_Sel.h"
#include "app/uPlayContent.h"
#include "app/ufraJiHua.h"
#include "components/db/DatasetModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/grid/CardView.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TcxDBTreeList.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "platform/Prompts.h"
#include "store/ItemBatch.h"
#include "store/ItemPreviewCache.h"
#include "store/uCLS_TiMu.h"
#include "store/QueryHelpers.h"
#include "store/uMuLu_Sel.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"
#include "store/ufraNav.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

ItemListPage::ItemListPage(QWidget *window, Host host)
    : QObject(window)
    , m_window(window)
    , m_host(std::move(host))
    , m_cache(new ItemPreviewCache(this))
    , m_render(new QTimer(this))
{
    m_render->setSingleShot(true);
    m_render->setInterval(0);
    connect(m_render, &QTimer::timeout, this, [this] { RunGuarded([this] { render(); }); });
    createList();
    createCard();
    createCategories();
    createActions();
    // The items read ahead are stale once the list is loaded again or a row is written.
    connect(dmMain->qryModule, &TUniQuery::dataReset, m_cache, &ItemPreviewCache::clear);
    connect(dmMain->qryModule, &TUniQuery::rowChanged, m_cache, &ItemPreviewCache::clear);
    pcNeiRongChange(1);
}

ItemListPage::~ItemListPage() = default;

// ---- widgets -------------------------------------------------------------------------------------------

void ItemListPage::createList()
{
    grdTiLuList = new DataGrid(m_window);
    grdTiLuList->setObjectName(QStringLiteral("grdTiLuList"));
    const auto column = [this](const char *name, const char *field, const QString &caption, int width) {
        GridColumn *c = grdTiLuList->addColumn(QString::fromLatin1(name), QString::fromLatin1(field));
        c->setCaption(caption);
        c->setWidth(width);
        return c;
    };
    bandViewTiMuListTiMuID = column("bandViewTiMuListTiMuID", "TiMuID", QString(), 64);
    bandViewTiMuListTiMuID->setVisible(false);
    bandViewTiMuListMuLuID = column("bandViewTiMuListMuLuID", "MuLuID", QString(), 64);
    bandViewTiMuListMuLuID->setVisible(false);
    grdColXH = column("grdColXH", "", QStringLiteral("*"), 20);
    grdColXH->setSortable(false);
    grdColXH->setFocusable(false);
    grdColXH->setDisplayTextHook([](int displayRow, int) { return QString::number(displayRow + 1); });
    grdColPreview = column("grdColPreview", "", QStringLiteral("预览"), 42);
    grdColPreview->setKind(GridColumn::Kind::Popup);
    grdColPreview->setPopupSize(QSize(600, 380), true);
    grdColPreview->setDisplayTextHook([](int, int) { return QStringLiteral("Go!"); });
    grdColSel = column("grdColSel", "", QStringLiteral("选取"), 40);
    grdColSel->setKind(GridColumn::Kind::CheckBox);
    grdColSel->setCheckValues(1, 0);
    bandViewTiMuListlevel_TiMu = column("bandViewTiMuListlevel_TiMu", "level_TiMu", QStringLiteral("层级"), 39);
    bandViewTiMuListlevel_TiMu->setKind(GridColumn::Kind::Spin);
    bandViewTiMuListlevel_TiMu->setRange(1, 100);
    bandViewTiMuListRiQi = column("bandViewTiMuListRiQi", "RiQi", QStringLiteral("日期"), 48);
    bandViewTiMuListTopic = column("bandViewTiMuListTopic", "Topic", QStringLiteral("标题"), 159);
    bandViewTiMuListTopic->setFooterCountFormat(QStringLiteral("共：0题"));
    bandViewTiMuListKeywords = column("bandViewTiMuListKeywords", "Keywords", QStringLiteral("关键字"), 117);
    for (GridColumn *editable : {bandViewTiMuListlevel_TiMu, bandViewTiMuListRiQi, bandViewTiMuListTopic,
                                 bandViewTiMuListKeywords})
        editable->setEditable(true);
    bandViewTiMuListBeiZhu = column("bandViewTiMuListBeiZhu", "BeiZhu", QString(), 64);
    bandViewTiMuListBeiZhu->setVisible(false);
    grdColOperate = column("grdColOperate", "", QStringLiteral("操作"), 71);
    grdColOperate->setKind(GridColumn::Kind::Buttons);
    grdColOperate->setButtons({QStringLiteral("编辑"), QStringLiteral("删除")}, 0);

    grdTiLuList->setMultiSelect(true);
    grdTiLuList->setRowIndicatorVisible(true);
    grdTiLuList->setFooterVisible(true);
    grdTiLuList->setFilterRowVisible(true);
    grdTiLuList->setFilterRowHint(QStringLiteral("单击此处输入检索条件，%代表任意字符"));
    grdTiLuList->setColumnAutoWidth(true);
    grdTiLuList->setDataSource(dmMain->dsModule);

    pmBatTiMu = new QMenu(grdTiLuList);
    pmBatTiMu->setObjectName(QStringLiteral("pmBatTiMu"));
    grdTiLuList->tableView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdTiLuList->tableView(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        pmBatTiMu->popup(grdTiLuList->tableView()->viewport()->mapToGlobal(at));
    });

    connect(grdTiLuList, &DataGrid::focusedRowChanged, this, &ItemListPage::onFocusedRowChanged);
    connect(grdTiLuList, &DataGrid::selectionChanged, this, &ItemListPage::onListSelectionChanged);
    connect(grdTiLuList, &DataGrid::buttonClicked, this, &ItemListPage::onOperate);
    connect(grdTiLuList, &DataGrid::popupShown, this, [this] { RunGuarded([this] { render(); }); });
}

void ItemListPage::createCard()
{
    cardSingle = new CardView(m_window);
    cardSingle->setObjectName(QStringLiteral("cardSingle"));
    cardSingle->toolBar()->setWindowTitle(QStringLiteral("浏览控制"));
    cardSingle->priorAction()->setText(QStringLiteral("前一个"));
    cardSingle->nextAction()->setText(QStringLiteral("下一个"));
    actCardEdit = new QAction(QStringLiteral("编辑"), this);
    actCardMoveTo = new QAction(QStringLiteral("更换目录"), this);
    actCardDelete = new QAction(QStringLiteral("删除"), this);
    for (QAction *action : {actCardEdit, actCardMoveTo, actCardDelete})
        cardSingle->addCommand(action);
    cardSingle->setPositionCaption(QStringLiteral("提示"));
    cardSingle->positionField()->setObjectName(QStringLiteral("barItemSingleInfo"));
    cardSingle->setPositionFormat(QStringLiteral("共打开%D条内容，当前为第%D条"));
    cardSingle->setGrid(grdTiLuList);

    richEdtTiMu = new TRichViewEdit(cardSingle);
    richEdtTiMu->setObjectName(QStringLiteral("richEdtTiMu"));
    richEdtTiMu->setReadOnly(true);
    richEdtTiMu->setTopMargin(18);
    cardSingle->setContent(richEdtTiMu);

    connect(actCardEdit, &QAction::triggered, this, [this] { EditCurItem(); });
    connect(actCardMoveTo, &QAction::triggered, this, &ItemListPage::cardMoveToExecute);
    connect(actCardDelete, &QAction::triggered, this, [] { DeleteCurRecord(dmMain->qryModule); });
}

void ItemListPage::createCategories()
{
    grdFenLei = new DataGrid(m_window);
    grdFenLei->setObjectName(QStringLiteral("grdFenLei"));
    tbViewFenLeiFenLeiID = grdFenLei->addColumn(QStringLiteral("tbViewFenLeiFenLeiID"), QStringLiteral("FenLeiID"));
    tbViewFenLeiFenLeiID->setVisible(false);
    grdColNav_Sel = grdFenLei->addColumn(QStringLiteral("grdColNav_Sel"));
    grdColNav_Sel->setCaption(QStringLiteral("#"));
    grdColNav_Sel->setKind(GridColumn::Kind::CheckBox);
    grdColNav_Sel->setCheckValues(1, 0);
    grdColNav_Sel->setWidth(20);
    tbViewFenLeiMingCheng = grdFenLei->addColumn(QStringLiteral("tbViewFenLeiMingCheng"), QStringLiteral("MingCheng"));
    tbViewFenLeiMingCheng->setCaption(QStringLiteral("分类名称"));
    tbViewFenLeiMingCheng->setWidth(159);
    grdFenLei->setMultiSelect(true);
    grdFenLei->setRowIndicatorVisible(true);
    grdFenLei->setDataSource(dmMain->dsFenLei);

    pmNav_FenLei = new QMenu(grdFenLei);
    pmNav_FenLei->setObjectName(QStringLiteral("pmNav_FenLei"));
    grdFenLei->tableView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdFenLei->tableView(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        pmNav_FenLei->popup(grdFenLei->tableView()->viewport()->mapToGlobal(at));
    });

    connect(grdFenLei, &DataGrid::valueChanged, this, &ItemListPage::onCategoryValueChanged);
    connect(grdFenLei, &DataGrid::selectionChanged, this, &ItemListPage::onCategorySelectionChanged);
    connect(grdFenLei, &DataGrid::headerClicked, this, [this](GridColumn *column) {
        if (column != grdColNav_Sel)
            return;
        Sel_AllFenLei(0);
        GetData_FenLei();
    });
}

void ItemListPage::createActions()
{
    const auto key = [](const char *keys) { return QKeySequence(QString::fromLatin1(keys)); };
    actPlay_Sel = newCommand(this, QStringLiteral("actPlay_Sel"), QStringLiteral("所选项（勾选）"), 1, key("Ctrl+W"), m_window);
    actPlay_All = newCommand(this, QStringLiteral("actPlay_All"), QStringLiteral("列表项（全部）"), 0, key("Ctrl+Alt+W"), m_window);
    actJiHua_SaveSel = newCommand(this, QStringLiteral("actJiHua_SaveSel"), QStringLiteral("所选项（勾选）"), 1);
    actJiHua_SaveAll = newCommand(this, QStringLiteral("actJiHua_SaveAll"), QStringLiteral("列表项（全部）"), 0);
    actBatch_ChangeKeyWords = newCommand(this, QStringLiteral("actBatch_ChangeKeyWords"), QStringLiteral("更换所选 关键字"), 1);
    actBatch_ChangeMuLu = newCommand(this, QStringLiteral("actBatch_ChangeMuLu"), QStringLiteral("更换所选 内容目录"), 0);
    actBatch_Edit = newCommand(this, QStringLiteral("actBatch_Edit"), QStringLiteral("编辑 所选内容"), 0);
    actBatch_Delete = newCommand(this, QStringLiteral("actBatch_Delete"), QStringLiteral("删除所选内容"), 2);
    actAll_Sel = newCommand(this, QStringLiteral("actAll_Sel"), QStringLiteral("全选"), 1);
    actAll_UnSel = newCommand(this, QStringLiteral("actAll_UnSel"), QStringLiteral("不选"), 0);
    actBatch_Save = newCommand(this, QStringLiteral("actBatch_Save"), QStringLiteral("保存更改 (Ctrl+S)"), 0, key("Ctrl+S"), m_window);
    actNav_SelAll = newCommand(this, QStringLiteral("actNav_SelAll"), QStringLiteral("全选"), 1);
    actNav_UnselAll = newCommand(this, QStringLiteral("actNav_UnselAll"), QStringLiteral("不选"), 0);

    onTriggered({actPlay_Sel, actPlay_All}, this, [this](int tag) { playExecute(tag); });
    onTriggered({actJiHua_SaveSel, actJiHua_SaveAll}, this, [this](int tag) { SaveToJiHua(tag); });
    onTriggered({actBatch_ChangeKeyWords, actBatch_ChangeMuLu, actBatch_Delete}, this, [this](int tag) { BatchChange(tag); });
    connect(actBatch_Edit, &QAction::triggered, this, &ItemListPage::EditSelectedItems);
    onTriggered({actAll_Sel, actAll_UnSel}, this, [this](int tag) {
        if (m_host.showListPage)
            m_host.showListPage();
        Sel_AllTiMu(tag);
    });
    connect(actBatch_Save, &QAction::triggered, this, &ItemListPage::PostPendingEdit);
    onTriggered({actNav_SelAll, actNav_UnselAll}, this, [this](int tag) {
        if (m_host.showListPage)
            m_host.showListPage();
        Sel_AllFenLei(tag);
        GetData_FenLei();
    });

    pmBatTiMu->addAction(actAll_Sel);
    pmBatTiMu->addAction(actAll_UnSel);
    pmBatTiMu->addSeparator();
    pmBatTiMu->addAction(actBatch_Edit);
    pmBatTiMu->addSeparator();
    pmBatTiMu->addAction(actBatch_ChangeMuLu);
    pmBatTiMu->addSeparator();
    pmBatTiMu->addAction(actBatch_ChangeKeyWords);
    pmBatTiMu->addSeparator();
    pmBatTiMu->addAction(actBatch_Delete);
    pmNav_FenLei->addAction(actNav_SelAll);
    pmNav_FenLei->addAction(actNav_UnselAll);
}

// ---- key lists and checks ------------------------------------------------------------------------------

QStringList ItemListPage::GetSelTiMuIDs(int onlyChecked, bool quoted) const
{
    const GridModel *model = grdTiLuList->model();
    QStringList keys;
    for (int row = 0; row < model->recordCount(); ++row) {
        if (onlyChecked == 1) {
            const QVariant check = model->value(row, grdColSel);
            if (check.isNull() || check.toInt() == 0)
                continue;
        }
        const QString key = model->value(row, bandViewTiMuListTiMuID).toString();
        keys.append(quoted ? QuotedStr(key) : key);
    }
    return keys;
}

QStringList ItemListPage::GetSelFenLeiIDs(int onlyChecked, bool quoted) const
{
    const GridModel *model = grdFenLei->model();
    QStringList keys;
    for (int row = 0; row < model->recordCount(); ++row) {
        if (onlyChecked == 1) {
            const QVariant check = model->value(row, grdColNav_Sel);
            if (check.isNull() || check.toInt() == 0)
                continue;
        }
        const QString key = model->value(row, tbViewFenLeiFenLeiID).toString();
        keys.append(quoted ? QuotedStr(key) : key);
    }
    return keys;
}

void ItemListPage::Sel_AllTiMu(int value)
{
    grdTiLuList->model()->setAllValues(grdColSel, value);
}

void ItemListPage::Sel_AllFenLei(int value)
{
    grdFenLei->model()->setAllValues(grdColNav_Sel, value);
}

void ItemListPage::onListSelectionChanged()
{
    // Selecting several rows replaces the checks.
    if (grdTiLuList->selectedRowCount() < 2)
        return;
    Sel_AllTiMu(0);
    grdTiLuList->model()->setValues(grdColSel, grdTiLuList->selectedSourceRows(), 1);
}

// ---- loading -------------------------------------------------------------------------------------------

void ItemListPage::GetData_FenLei()
{
    const QStringList keys = GetSelFenLeiIDs(1, false);
    ReOpenQuery(dmMain->qryModule,
                FormatSQL(QStringLiteral("select * from TiMu where MuLuID in (select MuLuID from JieGou where FenLeiID in(%s))"),
                          {SqlKeyList{keys}}));
}

void ItemListPage::RefreshList()
{
    TfraNav *nav = m_host.navigation ? m_host.navigation() : nullptr;
    if (!nav)
        return;
    if (nav->treeLstMuLu->SelectionCount() < 2)
        nav->GetData_CurMuLu();
    else
        nav->GetData_MultiMuLu();
}

void ItemListPage::onCategoryValueChanged(GridColumn *column)
{
    if (column == grdColNav_Sel)
        GetData_FenLei();
}

void ItemListPage::onCategorySelectionChanged()
{
    if (grdFenLei->selectedRowCount() < 2)
        return;
    const std::vector<int> selected = grdFenLei->selectedSourceRows();
    actNav_UnselAll->trigger();
    grdFenLei->model()->setValues(grdColNav_Sel, selected, 1);
    GetData_FenLei();
}

void ItemListPage::pcNavChange(int page)
{
    if (page == 1)
        Sel_AllFenLei(0);
    else if (page == 2 && m_host.uncheckPlans)
        m_host.uncheckPlans();
}

void ItemListPage::PostPendingEdit()
{
    grdTiLuList->commitEditor();
    PostDataSet(dmMain->qryModule);
}

// ---- the item view -------------------------------------------------------------------------------------

QString ItemListPage::focusedKey() const
{
    const int row = grdTiLuList->focusedSourceRow();
    return row < 0 ? QString() : grdTiLuList->model()->value(row, bandViewTiMuListTiMuID).toString();
}

void ItemListPage::pcNeiRongChange(int page)
{
    grdColPreview->setPopupWidget(page == 1 ? richEdtTiMu : nullptr);
    if (page == 0)
        scheduleRender();
}

bool ItemListPage::itemViewShown() const
{
    return cardSingle->isVisible() || grdTiLuList->popupWindow()->isVisible();
}

void ItemListPage::onFocusedRowChanged()
{
    scheduleRender();
}

void ItemListPage::scheduleRender()
{
    // Once per turn of the event loop, and only where the item view can be seen: holding an arrow key
    // down in the list must not read and lay out every item it passes.
    m_render->start();
}

void ItemListPage::render()
{
    if (!itemViewShown())
        return;
    const QString key = focusedKey();
    if (key.isEmpty()) {
        richEdtTiMu->setReadOnly(false);
        richEdtTiMu->Clear();
        richEdtTiMu->Format();
        richEdtTiMu->setReadOnly(true);
        return;
    }
    ShowCurItem(key);
}

void ItemListPage::ShowCurItem(const QString &id)
{
    m_cache->item(id)->Preview(richEdtTiMu, 0, 0);
    // The neighbours in the shown order are read while the learner looks at this one.
    QStringList next;
    const int row = grdTiLuList->focusedDisplayRow();
    for (const int neighbour : {row + 1, row - 1}) {
        const int source = grdTiLuList->model()->sourceRow(neighbour);
        if (row >= 0 && source >= 0)
            next.append(grdTiLuList->model()->value(source, bandViewTiMuListTiMuID).toString());
    }
    // After the item is painted: reading them ahead must not hold the step up.
    QTimer::singleShot(0, m_cache, [cache = m_cache, next, width = richEdtTiMu->width(),
                                    ratio = richEdtTiMu->devicePixelRatioF()] {
        RunGuarded([&] { cache->prefetch(next, width, ratio); });
    });
}

// ---- commands ------------------------------------------------------------------------------------------

void ItemListPage::onOperate(GridColumn *column, int button, int)
{
    if (column != grdColOperate)
        return;
    if (button == 0) {
        EditCurItem();
    } else if (button == 1) {
        DeleteCurRecord(dmMain->qryModule);
        RefreshList();
    }
}

void ItemListPage::BatchChange(int tag)
{
    // The keys first: the catalogue picker reloads the list while the learner looks around in it.
    const QStringList keys = GetSelTiMuIDs(1, false);
    if (keys.isEmpty())
        return;
    PostPendingEdit();
    if (tag == 0) {
        const QString muLu = SelectMuLuID(m_window);
        if (!muLu.isEmpty())
            MoveItems(keys, muLu);
    } else if (tag == 1) {
        QString keywords;
        if (Prompts::instance().inputQuery(QStringLiteral("输入窗口"), QStringLiteral("请输出自定义关键字"), keywords)
            && !keywords.isEmpty())
            SetItemKeywords(keys, keywords);
    } else if (tag == 2) {
        // One click must not lose hundreds of items without a word.
        if (AskYesNo(QStringLiteral("是否确认要删除所选的%1条内容?").arg(keys.size())) != Prompts::IdYes)
            return;
        DeleteItems(keys);
    }
    RefreshList();
}

void ItemListPage::EditSelectedItems()
{
    const QStringList keys = GetSelTiMuIDs(1, false);
    if (keys.isEmpty())
        return;
    if (m_host.showCapturePage)
        m_host.showCapturePage();
    for (const QString &key : keys)
        OpenItemForEdit(key);
}

void ItemListPage::EditCurItem()
{
    TUniQuery *query = dmMain->qryModule;
    if (!query->Active() || query->RecNo() < 1)
        return;
    OpenItemForEdit(query->FieldByName(QStringLiteral("TiMuID")).AsString());
    if (m_host.showCapturePage)
        m_host.showCapturePage();
}

void ItemListPage::OpenItemForEdit(const QString &id)
{
    TCapture *capture = m_host.captureList ? m_host.captureList() : nullptr;
    if (!capture)
        return;
    if (TfraCaptureItem *editor = capture->CreateCaptureItem(id))
        editor->LoadTi(id);
}

void ItemListPage::cardMoveToExecute()
{
    // The item on the card, by its key, taken before the picker opens: the picker loads other items into
    // the list, and its current row is not this item any more.
    const QString id = focusedKey();
    if (id.isEmpty())
        return;
    const QString muLu = SelectMuLuID(m_window);
    if (!muLu.isEmpty())
        MoveItems({id}, muLu);
    // The picker has loaded its own choice into the list; the list shows the tree's node again, on the
    // moved item where it is listed.
    RefreshList();
    dmMain->qryModule->Locate(QStringLiteral("TiMuID"), id);
}

void ItemListPage::playExecute(int tag)
{
    if (m_host.setPlaying)
        m_host.setPlaying(true);
    const auto normal = qScopeGuard([this] {
        if (m_host.setPlaying)
            m_host.setPlaying(false);
    });
    PlayItems(tag);
}

void ItemListPage::SaveToJiHua(int tag)
{
    const QStringList keys = GetSelTiMuIDs(tag, false);
    if (keys.isEmpty()) {
        ShowWarning(QStringLiteral("没有可保存的内容！"));
        return;
    }
    const QString plan = SelectJiHuaID(m_window);
    if (!plan.isEmpty())
        AddToJiHua(plan, keys);
}

void ItemListPage::PlayItems(int tag)
{
    const QStringList keys = GetSelTiMuIDs(tag, false);
    if (keys.isEmpty()) {
        ShowWarning(QStringLiteral("没有可播放的内容！"));
        return;
    }
    TfrmPlayContent player(m_window);
    player.iids = keys;
    player.LoadItem();
    player.play();
    player.exec();
}
