#include "store/ufraNav.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "components/widgets/TcxDBTreeList.h"
#include "components/widgets/TcxImageList.h"
#include "components/widgets/TcxLookupComboBox.h"
#include "platform/Prompts.h"
#include "store/QueryHelpers.h"
#include "store/uDevPublic.h"
#include "store/uIniOptions.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The category whose catalogue the shared catalogue query holds, kept on the query itself: every frame
// loads into that one query, and the new-record hook must fill in whatever was loaded last, by any frame.
const char *const LoadedCategoryProperty = "zorventLoadedFenLeiID";

const QString NoCategoryText = QStringLiteral("请先选择或创建一个分类！");

// Frames in the order they were initialised; the last one alive holds the new-record hook.
QList<QPointer<TfraNav>> &initialisedFrames()
{
    static QList<QPointer<TfraNav>> frames;
    return frames;
}

QPointer<TfraNav> &hookHolder()
{
    static QPointer<TfraNav> holder;
    return holder;
}

QString loadedCategory(const TUniQuery *query)
{
    return query ? query->property(LoadedCategoryProperty).toString() : QString();
}

// The categories query of the data module, which the category actions work on.
TUniQuery *categoriesQuery()
{
    if (!dmMain)
        throw EDatabaseError(QStringLiteral("数据模块尚未创建。"));
    return dmMain->qryFenLei;
}

void ensureOpen(TUniQuery *query)
{
    if (!query->Active())
        query->Open();
}

} // namespace

TfraNav::TfraNav(QWidget *parent)
    : QWidget(parent)
    , btnOperateFenLei(new QToolButton(this))
    , lookupFenLei(new TcxLookupComboBox(this))
    , treeLstMuLu(new TcxDBTreeList(this))
    , pmCreate(new QMenu(this))
    , actNew_FenLei(new QAction(QStringLiteral("创建分类"), this))
    , actNew_MuLu(new QAction(QStringLiteral("新增（同级）目录"), this))
    , actNew_SubMuLu(new QAction(QStringLiteral("新增下级目录"), this))
    , actMuLu_ReName(new QAction(QStringLiteral("重命名目录"), this))
    , actFenLei_ReName(new QAction(QStringLiteral("重命名分类"), this))
    , actMuLu_Del(new QAction(QStringLiteral("删除目录"), this))
    , actFenLei_Del(new QAction(QStringLiteral("删除当前分类"), this))
    , m_itemsReload(new QTimer(this))
{
    btnOperateFenLei->setObjectName(QStringLiteral("btnOperateFenLei"));
    lookupFenLei->setObjectName(QStringLiteral("lookupFenLei"));
    treeLstMuLu->setObjectName(QStringLiteral("treeLstMuLu"));
    pmCreate->setObjectName(QStringLiteral("pmCreate"));

    pmCreate->addAction(actNew_FenLei);
    pmCreate->addSeparator();
    pmCreate->addAction(actNew_MuLu);
    pmCreate->addAction(actNew_SubMuLu);
    pmCreate->addSeparator();
    pmCreate->addAction(actFenLei_Del);
    pmCreate->addAction(actMuLu_Del);
    pmCreate->addSeparator();
    pmCreate->addAction(actFenLei_ReName);
    pmCreate->addAction(actMuLu_ReName);

    btnOperateFenLei->setText(QStringLiteral("创建"));
    btnOperateFenLei->setMenu(pmCreate);
    btnOperateFenLei->setPopupMode(QToolButton::InstantPopup);
    btnOperateFenLei->setToolButtonStyle(Qt::ToolButtonTextOnly);

    lookupFenLei->setKeyFieldName(QStringLiteral("FenLeiID"));
    lookupFenLei->setListFieldName(QStringLiteral("MingCheng"));
    lookupFenLei->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    treeLstMuLu->setKeyField(QStringLiteral("MuLuID"));
    treeLstMuLu->setParentField(QStringLiteral("PID"));
    treeLstMuLu->setRootValue(QStringLiteral("-1"));
    treeLstMuLu->setVisibleFields({QStringLiteral("MuLu")});
    treeLstMuLu->setNodesDraggable(true);
    treeLstMuLu->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(treeLstMuLu, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmCreate->popup(treeLstMuLu->viewport()->mapToGlobal(pos)); });

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(btnOperateFenLei);
    top->addWidget(lookupFenLei, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(treeLstMuLu, 1);

    if (dmMain) {
        lookupFenLei->setListSource(dmMain->dsFenLei);
        treeLstMuLu->setDataSource(dmMain->dsJieGou);
        m_qryJieGou = dmMain->qryJieGou;
        const TcxImageList *icons = dmMain->imgLstSmall;
        actNew_FenLei->setIcon(icons->icon(TcxImageList::Category));
        actNew_MuLu->setIcon(icons->icon(TcxImageList::NewItem));
        actNew_SubMuLu->setIcon(icons->icon(TcxImageList::NewItem));
        actFenLei_Del->setIcon(icons->icon(TcxImageList::Delete));
        actMuLu_Del->setIcon(icons->icon(TcxImageList::Delete));
        actFenLei_ReName->setIcon(icons->icon(TcxImageList::Edit));
        actMuLu_ReName->setIcon(icons->icon(TcxImageList::Edit));
    }

    m_itemsReload->setSingleShot(true);
    m_itemsReload->setInterval(0);
    connect(m_itemsReload, &QTimer::timeout, this, [this] { RunGuarded([this] { reloadItems(); }); });

    connect(lookupFenLei, &TcxLookupComboBox::EditValueChanged, this,
            [this] { RunGuarded([this] { lookupFenLeiPropertiesEditValueChanged(); }); });
    // Another frame may have loaded another category into the shared catalogue since this lookup last
    // changed; picking the category it still names must then show that category's catalogue again, not
    // leave the other one under its name.
    connect(lookupFenLei, &TcxLookupComboBox::ValuePickedAgain, this, [this] {
        RunGuarded([this] {
            if (loadedCategory(m_qryJieGou) != CurFenLeiID())
                lookupFenLeiPropertiesEditValueChanged();
        });
    });
    connect(treeLstMuLu, &TcxDBTreeList::FocusedNodeChanged, this, [this] { treeLstMuLuFocusedNodeChanged(); });
    connect(treeLstMuLu, &TcxDBTreeList::SelectionChanged, this, [this] { treeLstMuLuSelectionChanged(); });
    connect(treeLstMuLu, &TcxDBTreeList::EditValueChanged, this,
            [this] { RunGuarded([this] { treeLstMuLuEditValueChanged(); }); });

    const struct {
        QAction *action;
        void (TfraNav::*handler)();
    } handlers[] = {
        {actNew_FenLei, &TfraNav::actNew_FenLeiExecute},
        {actNew_MuLu, &TfraNav::actNew_MuLuExecute},
        {actNew_SubMuLu, &TfraNav::actNew_SubMuLuExecute},
        {actMuLu_ReName, &TfraNav::actMuLu_ReNameExecute},
        {actFenLei_ReName, &TfraNav::actFenLei_ReNameExecute},
        {actMuLu_Del, &TfraNav::actMuLu_DelExecute},
        {actFenLei_Del, &TfraNav::actFenLei_DelExecute},
    };
    for (const auto &h : handlers) {
        connect(h.action, &QAction::triggered, this,
                [this, handler = h.handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    }
}

TfraNav::~TfraNav()
{
    // A name still being typed into the tree goes to the catalogue now, while this frame can take it; left
    // to itself the editor would hand it over from the tree's destruction, into a frame already half gone.
    treeLstMuLu->PostEditor();
    disconnect(treeLstMuLu, nullptr, this, nullptr);
    disconnect(lookupFenLei, nullptr, this, nullptr);
    QList<QPointer<TfraNav>> &frames = initialisedFrames();
    frames.removeIf([this](const QPointer<TfraNav> &frame) { return frame.isNull() || frame == this; });
    if (hookHolder() != this)
        return;
    // The hook goes back to the frame initialised before this one, so a node added there later still gets
    // the category of the catalogue loaded at that moment.
    hookHolder() = nullptr;
    for (qsizetype i = frames.size() - 1; i >= 0; --i) {
        if (frames[i]->m_qryJieGou == m_qryJieGou) {
            frames[i]->bindNewRecordHook();
            return;
        }
    }
    if (m_qryJieGou)
        m_qryJieGou->setOnNewRecord(nullptr);
}

void TfraNav::Init(bool multiSel)
{
    layout()->setContentsMargins(0, 0, 0, 0);
    treeLstMuLu->header()->hide();
    treeLstMuLu->setMultiSelect(multiSel);
    if (dmMain) {
        // Only the text colour is the tree's own: the highlight stays the skin's, so that it follows a change
        // of skin, and every skin's highlight carries white text.
        const TdmMain::TreeSelStyle style = dmMain->styleTreeSel();
        QPalette palette = treeLstMuLu->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::HighlightedText, style.textColor);
        treeLstMuLu->setPalette(palette);
    }

    QList<QPointer<TfraNav>> &frames = initialisedFrames();
    frames.removeIf([this](const QPointer<TfraNav> &frame) { return frame.isNull() || frame == this; });
    frames.append(this);
    bindNewRecordHook();
}

void TfraNav::bindNewRecordHook()
{
    if (!m_qryJieGou)
        return;
    m_qryJieGou->setOnNewRecord([this](TUniQuery &query) { qryJieGouNewRecord(query); }, this);
    hookHolder() = this;
}

void TfraNav::qryJieGouNewRecord(TUniQuery &DataSet)
{
    const QString category = loadedCategory(&DataSet);
    if (!category.isEmpty())
        DataSet.FieldByName(QStringLiteral("FenLeiID")).setAsString(category);
}

void TfraNav::GetMuLu(const QString &iFenLeiID)
{
    if (!m_qryJieGou)
        return;
    m_qryJieGou->setProperty(LoadedCategoryProperty, QVariant());
    ReOpenQuery(m_qryJieGou, FormatSQL(QStringLiteral("select * from JieGou where FenLeiID = %s"), {iFenLeiID}));
    m_qryJieGou->setProperty(LoadedCategoryProperty, iFenLeiID);
    treeLstMuLu->FullExpand();
    // Every other frame over this catalogue now shows it too, so its lookup names it, without loading it
    // again (that would move the current node): a lookup left naming another category, or none, would have
    // its rename and delete act on a catalogue no longer on show.
    for (const QPointer<TfraNav> &frame : std::as_const(initialisedFrames())) {
        if (frame && frame != this && frame->m_qryJieGou == m_qryJieGou) {
            const QSignalBlocker blocker(frame->lookupFenLei);
            frame->lookupFenLei->setEditValue(iFenLeiID);
        }
    }
}

void TfraNav::GetData_CurMuLu()
{
    const QString key = CurMuLuID();
    if (key.isEmpty() || !dmMain)
        return;
    ReOpenQuery(dmMain->qryModule, FormatSQL(QStringLiteral("select * from TiMu where MuLuID = %s"), {key}));
}

void TfraNav::GetData_MultiMuLu()
{
    const QStringList keys = treeLstMuLu->SelectedKeys();
    if (keys.size() < 2 || !dmMain)
        return;
    ReOpenQuery(dmMain->qryModule,
                FormatSQL(QStringLiteral("select * from TiMu where MuLuID in (%s)"), {SqlKeyList{keys}}));
}

QString TfraNav::CurFenLeiID() const
{
    const QVariant value = lookupFenLei->EditValue();
    return value.isNull() ? QString() : value.toString();
}

void TfraNav::setCurFenLeiID(const QString &value)
{
    lookupFenLei->setEditValue(value);
}

QString TfraNav::CurMuLuID() const
{
    if (!m_qryJieGou || !m_qryJieGou->Active() || m_qryJieGou->IsEmpty())
        return QString();
    return m_qryJieGou->FieldByName(QStringLiteral("MuLuID")).AsString();
}

void TfraNav::setCurMuLuID(const QString &value)
{
    if (m_qryJieGou && m_qryJieGou->Active())
        m_qryJieGou->Locate(QStringLiteral("MuLuID"), value);
}

void TfraNav::lookupFenLeiPropertiesEditValueChanged()
{
    const QVariant value = lookupFenLei->EditValue();
    if (value.isNull())
        return;
    IniOptions->setConstCurFenLeiID(value.toString());
    GetMuLu(IniOptions->ConstCurFenLeiID());
}

void TfraNav::treeLstMuLuFocusedNodeChanged()
{
    m_itemsReload->start();
}

void TfraNav::treeLstMuLuSelectionChanged()
{
    m_itemsReload->start();
}

void TfraNav::reloadItems()
{
    // A click that moves the focus also changes the selection; whichever came last, the list shows what
    // the tree shows: the selected nodes when there are several, else the focused one.
    if (treeLstMuLu->SelectionCount() >= 2)
        GetData_MultiMuLu();
    else
        GetData_CurMuLu();
}

void TfraNav::treeLstMuLuEditValueChanged()
{
    if (m_qryJieGou)
        PostDataSet(m_qryJieGou);
}

bool TfraNav::catalogueLoaded() const
{
    const QString category = loadedCategory(m_qryJieGou);
    if (!m_qryJieGou || !m_qryJieGou->Active() || category.isEmpty())
        return false;
    const auto found =
        OpenSQL(FormatSQL(QStringLiteral("select FenLeiID from FenLei where FenLeiID = %s"), {category}));
    return found->RecordCount() > 0;
}

void TfraNav::addNode(int mode)
{
    // Without a loaded catalogue of an existing category the node would belong to nothing.
    if (!catalogueLoaded()) {
        ShowWarning(NoCategoryText);
        return;
    }
    AddTreeNode(treeLstMuLu, mode, QString());
}

void TfraNav::actNew_FenLeiExecute()
{
    QString name;
    if (!Prompts::instance().inputQuery(QStringLiteral("创建分类"),
                                        QStringLiteral("请根据您的年级、学期、学科创建一个分类："), name)
        || name.isEmpty())
        return;
    TUniQuery *categories = categoriesQuery();
    ensureOpen(categories);
    const int nameColumn = categories->FieldByName(QStringLiteral("MingCheng")).Index();
    for (int row = 0; row < categories->RecordCount(); ++row) {
        if (categories->cell(row, nameColumn).toString() == name) {
            ShowWarning(QStringLiteral("已存在同名分类！"));
            return;
        }
    }
    const QString key = NewID();
    categories->Append();
    try {
        categories->FieldByName(QStringLiteral("FenLeiID")).setAsString(key);
        categories->FieldByName(QStringLiteral("MingCheng")).setAsString(name);
        categories->Post();
    } catch (...) {
        categories->Cancel();
        throw;
    }
    lookupFenLei->setEditValue(key);
}

void TfraNav::actNew_MuLuExecute()
{
    addNode(0);
}

void TfraNav::actNew_SubMuLuExecute()
{
    addNode(1);
}

void TfraNav::actMuLu_ReNameExecute()
{
    treeLstMuLu->setFocus();
    treeLstMuLu->ShowEditor();
}

void TfraNav::actFenLei_ReNameExecute()
{
    if (lookupFenLei->EditValue().isNull())
        return;
    QString name;
    if (!Prompts::instance().inputQuery(QStringLiteral("重命名分类"), QStringLiteral("新名称"), name)
        || name.isEmpty())
        return;
    TUniQuery *categories = categoriesQuery();
    ensureOpen(categories);
    if (!categories->Locate(QStringLiteral("FenLeiID"), CurFenLeiID()))
        return;
    categories->Edit();
    try {
        categories->FieldByName(QStringLiteral("MingCheng")).setAsString(name);
        categories->Post();
    } catch (...) {
        categories->Cancel();
        throw;
    }
}

NodeContents ContentsOfNode(const QString &muLuID, const QString &fenLeiID)
{
    // UNION, not UNION ALL: parents that run in a circle end the walk. Each step finds the children by the
    // parent's index; "+" keeps the category's index out of it, which would read the whole category per step.
    const auto query = OpenSQL(FormatSQL(
        QStringLiteral("with recursive sub(id) as (select %s union "
                       "select j.MuLuID from sub join JieGou j on j.PID = sub.id where +j.FenLeiID = %s) "
                       "select (select count(*) from TiMu where MuLuID in sub), "
                       "(select count(*) from TuPian where TiMuID in (select TiMuID from TiMu where MuLuID in sub))"),
        {muLuID, fenLeiID}));
    return {query->Fields(0).AsLargeInt(), query->Fields(1).AsLargeInt()};
}

void TfraNav::actMuLu_DelExecute()
{
    const int before = m_qryJieGou && m_qryJieGou->Active() ? m_qryJieGou->RecordCount() : 0;
    // The cascade takes the items and pictures too: the question says how many when there are any.
    QString question;
    if (treeLstMuLu->HasFocusedNode()) {
        const NodeContents contents =
            ContentsOfNode(CurMuLuID(), m_qryJieGou->FieldByName(QStringLiteral("FenLeiID")).AsString());
        if (contents.items > 0)
            question = QStringLiteral("目录删除后，其包含的 %1 道题目及 %2 张图片也将全部删除，\r是否确认要删除当前记录?")
                           .arg(contents.items)
                           .arg(contents.pictures);
    }
    DeleteTreeNode(treeLstMuLu, question);
    // The items of the last nodes went with them; the list must not keep showing them.
    if (m_qryJieGou && m_qryJieGou->Active() && m_qryJieGou->RecordCount() < before && m_qryJieGou->IsEmpty())
        emptyItemList();
}

void TfraNav::actFenLei_DelExecute()
{
    if (lookupFenLei->EditValue().isNull())
        return;
    if (AskYesNo(QStringLiteral("分类删除后，其包含的目录及内容也将全部删除，\r确认要删除当前分类吗？")) != 6)
        return;
    const QString key = CurFenLeiID();
    TUniQuery *categories = categoriesQuery();
    std::exception_ptr failure;
    {
        // The nodes, their items and pictures (by the schema's cascades) and the category go together.
        Transaction transaction(dmMain->conMain);
        try {
            RunSQL(FormatSQL(QStringLiteral("Delete from JieGou where FenLeiID = %s"), {key}));
            ensureOpen(categories);
            if (categories->Locate(QStringLiteral("FenLeiID"), key))
                categories->Delete();
            transaction.Commit();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        // Rolled back: show the categories as they are stored.
        try {
            categories->Close();
            categories->Open();
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    showNoCategory(key);
}

void TfraNav::showNoCategory(const QString &key)
{
    // Nothing of a deleted category stays on show: no frame names it, its catalogue and items go.
    QList<QPointer<TfraNav>> frames = initialisedFrames();
    frames.append(this);
    for (const QPointer<TfraNav> &frame : std::as_const(frames)) {
        if (frame && !frame->lookupFenLei->EditValue().isNull() && frame->CurFenLeiID() == key)
            frame->lookupFenLei->setEditValue(QVariant());
    }
    if (m_qryJieGou && loadedCategory(m_qryJieGou) == key) {
        m_qryJieGou->setProperty(LoadedCategoryProperty, QVariant());
        m_qryJieGou->Close();
        emptyItemList();
    }
}

void TfraNav::emptyItemList()
{
    if (dmMain && dmMain->qryModule->Active())
        ReOpenQuery(dmMain->qryModule, QStringLiteral("select * from TiMu where TiMuID is null"));
}
