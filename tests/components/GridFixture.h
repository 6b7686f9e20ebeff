#pragma once

#include "ItemDatabaseFixture.h"

#include "components/widgets/grid/DataGrid.h"

#include <QString>
#include <QStringList>

#include <memory>

// A data grid over the data module's item list, with columns of every kind: the key hidden, a row number,
// a check box, a spin number, texts and two buttons, as an item list has them. The database holds the
// items of `items()` in one node, loaded in that order.
class GridTest : public ItemDatabaseTest
{
protected:
    struct Item {
        QString id;
        int level;
        QString date;
        QString topic;
        QString keywords;
    };

    void SetUp() override;
    void TearDown() override;

    virtual QList<Item> items() const;
    void load(const QString &sql = QStringLiteral("select * from TiMu order by TiMuID"));

    // Keys of the displayed rows, top to bottom.
    QStringList shownKeys() const;
    QString keyOfSource(int sourceRow) const;

    std::unique_ptr<DataGrid> grid;
    GridColumn *colKey = nullptr;
    GridColumn *colNumber = nullptr;
    GridColumn *colCheck = nullptr;
    GridColumn *colLevel = nullptr;
    GridColumn *colDate = nullptr;
    GridColumn *colTopic = nullptr;
    GridColumn *colKeywords = nullptr;
    GridColumn *colButtons = nullptr;
};
