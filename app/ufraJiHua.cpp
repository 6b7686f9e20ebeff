#include "app/ufraJiHua.h"

#include "app/PlanKeys.h"
#include "components/db/CheckColumnModel.h"
#include "components/db/DatasetModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TcxImageList.h"
#include "platform/Prompts.h"
#include "store/QueryHelpers.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString KeyField = QStringLiteral("JiHuaID");
const QString NameField = QStringLiteral("MingCheng");
const QString DateField = QStringLiteral("RiQi");
const QString ItemsField = QStringLiteral("IDS");

constexpr int CheckColumnWidth = 23;

TUniQuery *plansQuery()
{
    return dmMain ? dmMain->qryJiHua : nullptr;
}

void ensureOpen(TUniQuery *query)
{
    if (!query->Active())
        query->Open();
}

// The grid's indicator column: no row numbers, an arrow at the current row.
class IndicatorHeader : public QHeaderView
{
public:
    explicit IndicatorHeader(QTableView *view)
        : QHeaderView(Qt::Vertical, view)
        , m_view(view)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(14);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        if (!m_view->selectionModel() || m_view->selectionModel()->currentIndex().row() != logicalIndex)
            return;
        // A small triangle pointing at the row.
        const qreal half = qMin(rect.width(), rect.height()) / 4.0;
        const QPointF centre = QRectF(rect).center();
        const QPointF corners[] = {centre + QPointF(-half * 0.75, -half), centre + QPointF(-half * 0.75, half),
                                   centre + QPointF(half, 0)};
        painter->save();
        // The section's own painting leaves the painter clipped to nothing.
        painter->setClipRect(rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(corners, 3);
        painter->restore();
    }

private:
    QTableView *m_view;
};

} // namespace

TfraJiHua::TfraJiHua(QWidget *parent)
    : QWidget(parent)
    , btnCreatePlan(new QToolButton(this))
    , btnJiHua_Del(new QToolButton(this))
    , btnJiHua_Rename(new QToolButton(this))
    , tbViewJiHua(new QTableView(this))
    , tbViewJiHuaModel(new CheckColumnModel(this))
    , pmJiHua(new QMenu(this))
    , actJiHua_Create(new QAction(QStringLiteral("创建"), this))
    , actJiHua_Del(new QAction(QStringLiteral("删除"), this))
    , actJiHua_Rename(new QAction(QStringLiteral("重命名"), this))
    , actSel_All(new QAction(QStringLiteral("全选"), this))
    , actUnSel_All(new QAction(QStringLiteral("不选"), this))
{
    setObjectName(QStringLiteral("fraJiHua"));
    btnCreatePlan->setObjectName(QStringLiteral("btnCreatePlan"));
    btnJiHua_Del->setObjectName(QStringLiteral("btnJiHua_Del"));
    btnJiHua_Rename->setObjectName(QStringLiteral("btnJiHua_Rename"));
    tbViewJiHua->setObjectName(QStringLiteral("tbViewJiHua"));
    pmJiHua->setObjectName(QStringLiteral("pmJiHua"));

    pmJiHua->addAction(actSel_All);
    pmJiHua->addAction(actUnSel_All);
    pmJiHua->addSeparator();
    pmJiHua->addAction(actJiHua_Create);
    pmJiHua->addAction(actJiHua_Del);
    pmJiHua->addAction(actJiHua_Rename);

    const struct {
        QToolButton *button;
        QAction *action;
    } buttons[] = {
        {btnCreatePlan, actJiHua_Create},
        {btnJiHua_Del, actJiHua_Del},
        {btnJiHua_Rename, actJiHua_Rename},
    };
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    for (const auto &b : buttons) {
        b.button->setDefaultAction(b.action);
        b.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        top->addWidget(b.button);
    }
    top->addStretch(1);

    tbViewJiHua->setVerticalHeader(new IndicatorHeader(tbViewJiHua));
    tbViewJiHua->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tbViewJiHua->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Names and dates are changed through the actions only; the check boxes still take clicks.
    tbViewJiHua->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbViewJiHua->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tbViewJiHua->setWordWrap(false);
    tbViewJiHua->setContextMenuPolicy(Qt::CustomContextMenu);
    tbViewJiHua->installEventFilter(this);
    QHeaderView *header = tbViewJiHua->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(CheckColumnWidth);
    tbViewJiHua->verticalHeader()->setDefaultSectionSize(tbViewJiHua->fontMetrics().height() + 8);
    tbViewJiHuaModel->setHeaderData(grdColJiHua_Sel, Qt::Horizontal, QStringLiteral("#"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(tbViewJiHua, 1);

    if (dmMain) {
        tbViewJiHuaModel->setSourceModel(dmMain->dsJiHua->model());
        tbViewJiHua->setModel(tbViewJiHuaModel);
        dmMain->dsJiHua->model()->bindView(tbViewJiHua);
        const TcxImageList *icons = dmMain->imgLstSmall;
        actJiHua_Create->setIcon(icons->icon(TcxImageList::Plan));
        actJiHua_Del->setIcon(icons->icon(TcxImageList::Delete));
        actJiHua_Rename->setIcon(icons->icon(TcxImageList::Edit));
    } else {
        tbViewJiHua->setModel(tbViewJiHuaModel);
    }
    applyColumns();

    connect(tbViewJiHuaModel, &QAbstractItemModel::modelReset, this, &TfraJiHua::applyColumns);
    connect(tbViewJiHuaModel, &CheckColumnModel::checkEdited, this,
            [this] { RunGuarded([this] { tbViewJiHuaEditValueChanged(); }); });
    connect(tbViewJiHua->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RunGuarded([this] { tbViewJiHuaSelectionChanged(); }); });
    connect(tbViewJiHua->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { tbViewJiHua->verticalHeader()->viewport()->update(); });
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == grdColJiHua_Sel)
            RunGuarded([this] { grdColJiHua_SelHeaderClick(); });
    });
    connect(tbViewJiHua, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmJiHua->popup(tbViewJiHua->viewport()->mapToGlobal(pos)); });

    const struct {
        QAction *action;
        void (TfraJiHua::*handler)();
    } handlers[] = {
        {actJiHua_Create, &TfraJiHua::actJiHua_CreateExecute},
        {actJiHua_Del, &TfraJiHua::actJiHua_DelExecute},
        {actJiHua_Rename, &TfraJiHua::actJiHua_RenameExecute},
    };
    for (const auto &h : handlers) {
        connect(h.action, &QAction::triggered, this,
                [this, handler = h.handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    }
    for (const auto &[action, tag] : {std::pair{actSel_All, 1}, std::pair{actUnSel_All, 0}}) {
        connect(action, &QAction::triggered, this,
                [this, tag = tag] { RunGuarded([this, tag] { actSel_AllExecute(tag); }); });
    }
}

void TfraJiHua::Init()
{
    // Without a connection the plans are left closed: opening would try the damaged file again.
    TUniQuery *plans = plansQuery();
    if (plans && plans->Connection() && plans->Connection()->Connected())
        ensureOpen(plans);
    applyColumns();
}

int TfraJiHua::columnOf(const QString &fieldName) const
{
    const DatasetModel *rows = dmMain ? dmMain->dsJiHua->model() : nullptr;
    const int column = rows ? rows->fieldColumn(fieldName) : -1;
    return column < 0 ? -1 : CheckColumnModel::fromSourceColumn(column);
}

void TfraJiHua::setCheckColumnVisible(bool visible)
{
    m_checkColumnVisible = visible;
    applyColumns();
}

void TfraJiHua::setColumnWidths(int nameWidth, int dateWidth)
{
    m_nameWidth = nameWidth;
    m_dateWidth = dateWidth;
    fitColumns();
}

void TfraJiHua::applyColumns()
{
    const int name = columnOf(NameField);
    const int date = columnOf(DateField);
    tbViewJiHuaModel->setHeaderData(name, Qt::Horizontal, QStringLiteral("计划名称"));
    tbViewJiHuaModel->setHeaderData(date, Qt::Horizontal, QStringLiteral("创建日期"));
    for (int column = 0; column < tbViewJiHuaModel->columnCount(); ++column) {
        const bool shown = column == name || column == date || (column == grdColJiHua_Sel && m_checkColumnVisible);
        tbViewJiHua->setColumnHidden(column, !shown);
        tbViewJiHua->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    }
    fitColumns();
}

void TfraJiHua::fitColumns()
{
    // The columns share the grid's width in the proportions of their designed widths; the check column
    // keeps its own.
    const int name = columnOf(NameField);
    const int date = columnOf(DateField);
    if (name < 0 || date < 0)
        return;
    QHeaderView *header = tbViewJiHua->horizontalHeader();
    int width = tbViewJiHua->viewport()->width();
    if (m_checkColumnVisible) {
        header->resizeSection(grdColJiHua_Sel, CheckColumnWidth);
        width -= CheckColumnWidth;
    }
    const int nameWidth = qMax(1, width * m_nameWidth / qMax(1, m_nameWidth + m_dateWidth));
    header->resizeSection(name, nameWidth);
    header->resizeSection(date, qMax(1, width - nameWidth));
}

bool TfraJiHua::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbViewJiHua && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

QString TfraJiHua::GetMC()
{
    QString name;
    if (!Prompts::instance().inputQuery(QStringLiteral("请输入计划名称"), QStringLiteral("名称"), name))
        return QString();
    return name;
}

QStringList TfraJiHua::checkedPlanKeys() const
{
    QStringList keys;
    const TUniQuery *plans = plansQuery();
    if (!plans || !plans->Active())
        return keys;
    const int key = plans->FieldIndex(KeyField);
    for (int row : tbViewJiHuaModel->checkedRows())
        keys.append(plans->cell(row, key).toString());
    return keys;
}

QStringList TfraJiHua::GetSelIDs() const
{
    QStringList quoted = checkedPlanKeys();
    for (QString &key : quoted)
        key = QuotedStr(key);
    return quoted;
}

void TfraJiHua::GetData_JiHua()
{
    if (!dmMain)
        return;
    const QStringList plans = checkedPlanKeys();
    PlanKeyUnion items;
    if (!plans.isEmpty()) {
        const auto chosen =
            OpenSQL(FormatSQL(QStringLiteral("select * from JiHua where JiHuaID in(%s)"), {SqlKeyList{plans}}));
        const int ids = chosen->FieldIndex(ItemsField);
        for (int row = 0; row < chosen->RecordCount(); ++row)
            items.add(ParsePlanKeys(chosen->cell(row, ids).toString()));
    }
    if (items.isEmpty()) {
        ReOpenQuery(dmMain->qryModule, QStringLiteral("select * from TiMu where TiMuID is null"));
        return;
    }
    ReOpenQuery(dmMain->qryModule,
                FormatSQL(QStringLiteral("select * from TiMu where TiMuID in (%s)"), {SqlKeyList{items.keys()}}));
}

void TfraJiHua::Sel_All(int sel)
{
    tbViewJiHuaModel->setAllChecks(sel);
}

QString TfraJiHua::CurJiHuaID() const
{
    TUniQuery *plans = plansQuery();
    if (!plans || !plans->Active() || plans->IsEmpty())
        return QString();
    return plans->FieldByName(KeyField).AsString();
}

void TfraJiHua::actJiHua_CreateExecute()
{
    const QString name = GetMC();
    TUniQuery *plans = plansQuery();
    if (name.isEmpty() || !plans)
        return;
    ensureOpen(plans);
    WriteRow(plans, RowWrite::Append, {{KeyField, NewID()}, {NameField, name}, {DateField, GetDateStr()}});
    tbViewJiHuaModel->setCheckValue(plans->RecNo() - 1, 0);
}

void TfraJiHua::actJiHua_RenameExecute()
{
    TUniQuery *plans = plansQuery();
    // Without a plan there is nothing to rename: the name would have nowhere to go.
    if (!plans || !plans->Active() || plans->IsEmpty())
        return;
    const QString name = GetMC();
    if (name.isEmpty())
        return;
    WriteRow(plans, RowWrite::Edit, {{NameField, name}});
}

void TfraJiHua::actJiHua_DelExecute()
{
    if (TUniQuery *plans = plansQuery())
        DeleteCurRecord(plans);
}

void TfraJiHua::actSel_AllExecute(int tag)
{
    Sel_All(tag);
    GetData_JiHua();
}

void TfraJiHua::grdColJiHua_SelHeaderClick()
{
    Sel_All(0);
    GetData_JiHua();
}

void TfraJiHua::tbViewJiHuaEditValueChanged()
{
    // The check marks are the grid's own values: there is nothing to post to the database.
    GetData_JiHua();
}

void TfraJiHua::tbViewJiHuaSelectionChanged()
{
    QSet<int> rows;
    const QItemSelection selection = tbViewJiHua->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    }
    if (rows.size() < 2)
        return;
    Sel_All(0);
    for (int row : std::as_const(rows))
        tbViewJiHuaModel->setCheckValue(row, 1);
    GetData_JiHua();
}

bool AddToJiHua(const QString &jiHuaID, const QStringList &tiMuIDs)
{
    TUniQuery *plans = plansQuery();
    if (!plans)
        return false;
    ensureOpen(plans);
    if (!plans->Locate(KeyField, jiHuaID))
        return false;
    const QString stored = plans->FieldByName(ItemsField).AsString();
    const QString merged = MergePlanKeys(stored, tiMuIDs);
    if (merged.isEmpty() || merged == stored)
        return true;
    WriteRow(plans, RowWrite::Edit, {{ItemsField, merged}});
    return true;
}
