// The check column in front of a table: its values follow the rows and go with a reset.

#include "components/db/CheckColumnModel.h"

#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

QList<QStandardItem *> row(const QString &text)
{
    return {new QStandardItem(text)};
}

QStringList checkedTexts(const CheckColumnModel &model)
{
    QStringList texts;
    for (int r : model.checkedRows())
        texts.append(model.index(r, 1).data().toString());
    return texts;
}

} // namespace

TEST(CheckColumnModel, ChecksFollowTheirRowsAndAResetClearsThem)
{
    QStandardItemModel source;
    for (const char *text : {"a", "b", "c", "d"})
        source.appendRow(row(QString::fromLatin1(text)));
    CheckColumnModel model;
    model.setSourceModel(&source);
    ASSERT_EQ(model.columnCount(), 2);
    model.setHeaderData(CheckColumnModel::CheckColumn, Qt::Horizontal, QStringLiteral("#"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

    model.setCheckValue(1, 1);
    model.setCheckValue(3, 1);
    source.insertRow(0, row(QStringLiteral("new")));
    source.removeRow(2); // b
    EXPECT_EQ(checkedTexts(model), QStringList({"d"}));
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.index(3, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // A check changed in a view is announced; one set by the program is not.
    QSignalSpy edits(&model, &CheckColumnModel::checkEdited);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(checkedTexts(model), QStringList({"new", "d"}));
    // The source's cells stay editable through the model.
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("A")));
    EXPECT_EQ(source.item(1)->text(), QStringLiteral("A"));

    source.setRowCount(2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(checkedTexts(model), QStringList({"new"}));
    source.clear();
    source.appendRow(row(QStringLiteral("x")));
    EXPECT_TRUE(model.checkedRows().isEmpty());
    EXPECT_EQ(edits.count(), 1);
}

TEST(CheckColumnModel, CheckingEveryRowIsOneChangeNotice)
{
    QStandardItemModel source;
    for (int i = 0; i < 1000; ++i)
        source.appendRow(row(QString::number(i)));
    CheckColumnModel model;
    model.setSourceModel(&source);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setAllChecks(1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.checkedRows().size(), 1000);
    model.setAllChecks(0);
    EXPECT_TRUE(model.checkedRows().isEmpty());
}
