/*
 * Builds, for each grid test, a database holding the items of `items()` under one category and
 * node, and a `DataGrid` over the data module's data source. The grid has a hidden key column, a
 * row-number column, a check box, an editable spin level, editable date, topic and keywords texts,
 * and a buttons column. `load` reopens the data module's query, by default with every item in key
 * order. `shownKeys` and `keyOfSource` read the hidden key column back through the grid model, so
 * tests can name rows by key. `TearDown` destroys the grid before the base fixture tears down.
 */
#include "GridFixture.h"

#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/grid/GridModel.h"
#include "platform/ChineseFonts.h"
#include "store/QueryHelpers.h"
#include "store/udmMain.h"
#include "texts/UDevExpressToChinese.h"

#include <QApplication>

void GridTest::SetUp()
{
    ItemDatabaseTest::SetUp();
    // If the base fixture failed fatally, nothing is inserted or built, and the test body runs
    // with `grid` still null.
    if (HasFatalFailure())
        return;
    ChineseFonts::installSubstitutes();
    UDevExpressToChinese();
    addCategory(QStringLiteral("C"), QStringLiteral("数学"));
    addNode(QStringLiteral("N"), QStringLiteral("C"), QStringLiteral("第一章"));
    for (const Item &item : items()) {
        // Every item goes into node N with an empty NeiRong; the level is passed through `%D`, the
        // other values through `%s`.
        RunSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                        "values(%s,%s,%s,%D,%s,%s,%s)"),
                         {item.id, "N", item.date, item.level, item.topic, item.keywords, ""}));
    }

    grid = std::make_unique<DataGrid>();
    // This column stays hidden, but it is the only way `shownKeys` and `keyOfSource` identify a
    // row.
    colKey = grid->addColumn(QStringLiteral("colKey"), QStringLiteral("TiMuID"));
    colKey->setVisible(false);
    colNumber = grid->addColumn(QStringLiteral("colNumber"));
    colNumber->setCaption(QStringLiteral("*"));
    colNumber->setWidth(20);
    colNumber->setSortable(false);
    colNumber->setFocusable(false);
    // Numbers follow the display row, not the source row: display row 0 shows "1", so after
    // sorting or filtering the numbers still run 1, 2, 3 from the top.
    colNumber->setDisplayTextHook([](int displayRow, int) { return QString::number(displayRow + 1); });
    colCheck = grid->addColumn(QStringLiteral("colCheck"));
    colCheck->setCaption(QStringLiteral("选取"));
    colCheck->setKind(GridColumn::Kind::CheckBox);
    colCheck->setWidth(40);
    colLevel = grid->addColumn(QStringLiteral("colLevel"), QStringLiteral("level_TiMu"));
    colLevel->setCaption(QStringLiteral("层级"));
    colLevel->setKind(GridColumn::Kind::Spin);
    // Spin values are kept within 1 to 100; the items use levels 1, 2, 3 and 12.
    colLevel->setRange(1, 100);
    colLevel->setEditable(true);
    colLevel->setWidth(39);
    colDate = grid->addColumn(QStringLiteral("colDate"), QStringLiteral("RiQi"));
    colDate->setCaption(QStringLiteral("日期"));
    colDate->setEditable(true);
    colDate->setWidth(48);
    colTopic = grid->addColumn(QStringLiteral("colTopic"), QStringLiteral("Topic"));
    colTopic->setCaption(QStringLiteral("标题"));
    colTopic->setEditable(true);
    colTopic->setWidth(159);
    colTopic->setFooterCountFormat(QStringLiteral("共：0题"));
    colKeywords = grid->addColumn(QStringLiteral("colKeywords"), QStringLiteral("Keywords"));
    colKeywords->setCaption(QStringLiteral("关键字"));
    colKeywords->setEditable(true);
    colKeywords->setWidth(117);
    colButtons = grid->addColumn(QStringLiteral("colButtons"));
    colButtons->setCaption(QStringLiteral("操作"));
    colButtons->setKind(GridColumn::Kind::Buttons);
    colButtons->setButtons({QStringLiteral("编辑"), QStringLiteral("删除")});
    colButtons->setWidth(71);
    grid->setMultiSelect(true);
    grid->setFooterVisible(true);
    grid->setFilterRowVisible(true);
    grid->setFilterRowHint(QStringLiteral("单击此处输入检索条件，%代表任意字符"));
    grid->setColumnAutoWidth(true);
    grid->setDataSource(dmMain->dsModule);
    grid->resize(640, 420);
    // The grid is bound and sized before the first load, so the query's first reopen is shown by a
    // finished grid.
    load();
}

void GridTest::TearDown()
{
    // The grid goes first, so it no longer exists when the base fixture's teardown runs.
    grid.reset();
    ItemDatabaseTest::TearDown();
}

QList<GridTest::Item> GridTest::items() const
{
    // The eight items differ in ways the filters test: "Abc"/"abc" differ only in case, "a_c"
    // holds an underscore, "百分之50%" ends in a percent sign, K08 has empty texts, and K01, K03 and
    // K07 share a date.
    return {
        {"K01", 3, "2013-03-07", "二次函数", "函数,抛物线"},
        {"K02", 1, "2013-03-08", "Abc", "字母"},
        {"K03", 2, "2013-03-07", "abc", ""},
        {"K04", 12, "2013-04-01", "一元二次方程", "方程"},
        {"K05", 2, "2013-05-20", "a_c", "下划线"},
        {"K06", 1, "2014-01-01", "百分之50%", "百分号"},
        {"K07", 3, "2013-03-07", "勾股定理", "三角形"},
        {"K08", 1, "2013-03-09", "", ""},
    };
}

void GridTest::load(const QString &sql)
{
    ReOpenQuery(dmMain->qryModule, sql);
}

QStringList GridTest::shownKeys() const
{
    QStringList keys;
    // `sourceRow` maps each displayed row back to its source row, so the list follows the
    // displayed order after any sort or filter.
    for (int row = 0; row < grid->model()->displayedCount(); ++row)
        keys.append(grid->model()->value(grid->model()->sourceRow(row), colKey).toString());
    return keys;
}

QString GridTest::keyOfSource(int sourceRow) const
{
    // Takes a source row, not a displayed one, so it ignores any sort or filter.
    return grid->model()->value(sourceRow, colKey).toString();
}
