// The data grid over the item list: filtering, sorting, focus shared with the query, in-place edits that
// reach the database, the check column, buttons and the pop-up.

#include "Contrast.h"
#include "GridFixture.h"
#include "QtPrinters.h"
#include "SavedLook.h"

#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/TdxSkinController.h"
#include "store/QueryHelpers.h"
#include "store/udmMain.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QStringList keys(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *key : list)
        result.append(QString::fromUtf8(key));
    return result;
}

// Typing as a keyboard would, also characters QTest has no key for.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The open editor of a kind among a widget's children; closed ones linger until deleted.
template <typename Editor>
Editor *openEditor(QWidget *parent)
{
    for (Editor *editor : parent->findChildren<Editor *>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// The colour that covers most of what stands out from `face` in `area`: the ink of a picture drawn on it.
QColor inkOf(const QImage &image, const QRect &area, const QColor &face)
{
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Contrast(QColor(image.pixel(x, y)), face) >= 1.2)
                ++counts[image.pixel(x, y)];
    QRgb ink = face.rgb();
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            ink = it.key(), most = it.value();
    return QColor(ink);
}

class DataGridTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        grid->show();
        QApplication::processEvents();
    }

    QTableView *view() const { return grid->tableView(); }
    QPoint cellCentre(int displayRow, const GridColumn *column) const
    {
        return view()->visualRect(grid->model()->index(displayRow, column->index())).center();
    }
    void click(int displayRow, const GridColumn *column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, cellCentre(displayRow, column));
    }
    QPoint filterCell(const GridColumn *column) const
    {
        const QHeaderView *header = grid->header();
        const int rowHeight = view()->verticalHeader()->defaultSectionSize();
        return QPoint(header->sectionViewportPosition(column->index()) + 6, header->height() - rowHeight / 2);
    }
    QPoint headerCaption(const GridColumn *column) const
    {
        const QHeaderView *header = grid->header();
        return QPoint(header->sectionViewportPosition(column->index()) + 6, 6);
    }
    QPoint filterButton(const GridColumn *column) const
    {
        const QHeaderView *header = grid->header();
        return QPoint(header->sectionViewportPosition(column->index()) + header->sectionSize(column->index()) - 8, 8);
    }
    QString stored(const QString &field, const QString &key) const
    {
        return scalar(QStringLiteral("select %1 from TiMu where TiMuID='%2'").arg(field, key)).toString();
    }
    TUniQuery *query() const { return dmMain->qryModule; }
};

// Each filter keeps all eight loaded rows in load order; it only changes what shows, numbered from 1.
TEST_F(DataGridTest, FilterRowNarrowsTheShownRowsOnly)
{
    struct Case {
        GridColumn *column;
        const char *typed;
        QStringList shown;
    };
    const Case cases[] = {
        {colTopic, "abc", keys({"K02", "K03"})},
        {colTopic, "a_c", keys({"K02", "K03", "K05"})},
        {colTopic, "%函数%", keys({"K01"})},
        {colTopic, "%方程", keys({"K04"})},
        {colTopic, "百分之50%", keys({"K06"})},
        {colKeywords, "%形", keys({"K07"})},
        {colLevel, "2", keys({"K03", "K05"})},
        {colLevel, "12", keys({"K04"})},
        {colLevel, "1%", keys({"K01", "K02", "K03", "K04", "K05", "K06", "K07", "K08"})},
        {colDate, "2013-03-07", keys({"K01", "K03", "K07"})},
        {colTopic, "", keys({"K01", "K02", "K03", "K04", "K05", "K06", "K07", "K08"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.column->caption().toStdString() << " " << c.typed);
        grid->model()->clearFilter();
        grid->setFilterRowText(c.column, QString::fromUtf8(c.typed));
        EXPECT_EQ(shownKeys(), c.shown);
        EXPECT_EQ(grid->model()->recordCount(), 8);
        EXPECT_EQ(keyOfSource(0), "K01");
        EXPECT_EQ(keyOfSource(7), "K08");
        EXPECT_EQ(grid->footerText(colTopic), QStringLiteral("共：%1题").arg(c.shown.size()));
        for (int row = 0; row < c.shown.size(); ++row)
            EXPECT_EQ(grid->model()->displayText(row, colNumber), QString::number(row + 1));
    }

    // Conditions on two columns both hold.
    grid->model()->clearFilter();
    grid->setFilterRowText(colDate, QStringLiteral("2013-03-07"));
    grid->setFilterRowText(colLevel, QStringLiteral("3"));
    EXPECT_EQ(shownKeys(), keys({"K01", "K07"}));
}

// The filter reads a column's values once and keeps them while the rows stay as they are; every change of
// the rows (an edit, a new row, a deleted one, a reload) is seen by the next filter, row for row.
TEST_F(DataGridTest, TheNextFilterSeesEveryChangeOfTheRows)
{
    const auto filtered = [this](const char *typed) {
        grid->setFilterRowText(colTopic, QString());
        grid->setFilterRowText(colTopic, QString::fromUtf8(typed));
        return shownKeys();
    };
    grid->model()->prepareFilter(colTopic);
    EXPECT_EQ(filtered("%函数%"), keys({"K01"}));

    query()->setRecNo(2);
    query()->Edit();
    query()->setFieldValue(query()->FieldIndex(QStringLiteral("Topic")), QStringLiteral("函数的图像"));
    query()->Post();
    EXPECT_EQ(filtered("%函数%"), keys({"K01", "K02"}));

    query()->Append();
    query()->setFieldValue(query()->FieldIndex(QStringLiteral("TiMuID")), QStringLiteral("K09"));
    query()->setFieldValue(query()->FieldIndex(QStringLiteral("MuLuID")), QStringLiteral("N"));
    query()->setFieldValue(query()->FieldIndex(QStringLiteral("Topic")), QStringLiteral("反函数"));
    query()->Post();
    EXPECT_EQ(filtered("%函数%"), keys({"K01", "K02", "K09"}));

    query()->setRecNo(1);
    query()->Delete();
    EXPECT_EQ(filtered("%函数%"), keys({"K02", "K09"}));
    EXPECT_EQ(filtered("abc"), keys({"K03"})) << "the rows after the deleted one keep their own values";

    load(QStringLiteral("select * from TiMu order by TiMuID desc"));
    EXPECT_EQ(filtered("%函数%"), keys({"K09", "K02"}));
    EXPECT_EQ(filtered("%"), keys({"K09", "K08", "K07", "K06", "K05", "K04", "K03", "K02"}));
}

// Typed into the filter row: Enter applies and stays in the cell, leaving the cell applies, Esc leaves the
// filter as it was. The row shows the hint until a cell holds a condition.
TEST_F(DataGridTest, FilterRowCellAppliesOnEnterOrWhenLeft)
{
    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, filterCell(colTopic));
    auto *editor = openEditor<QLineEdit>(grid->header()->viewport());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    typeText(editor, QStringLiteral("%函数%"));
    EXPECT_EQ(shownKeys().size(), 8) << "applied before Enter";
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(shownKeys(), keys({"K01"}));
    EXPECT_TRUE(editor->isVisible());

    editor->clear();
    typeText(editor, QStringLiteral("a_c"));
    view()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(shownKeys(), keys({"K02", "K03", "K05"}));
    EXPECT_EQ(grid->filterRowText(colTopic), QStringLiteral("a_c"));

    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, filterCell(colLevel));
    editor = openEditor<QLineEdit>(grid->header()->viewport());
    ASSERT_NE(editor, nullptr);
    typeText(editor, QStringLiteral("x2"));
    EXPECT_EQ(editor->text(), QStringLiteral("2")) << "the level cell takes digits only";
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(shownKeys(), keys({"K02", "K03", "K05"}));
    EXPECT_EQ(grid->filterRowText(colLevel), QString());

    // Not on a column without filtering.
    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, filterCell(colCheck));
    QApplication::processEvents();
    EXPECT_EQ(openEditor<QLineEdit>(grid->header()->viewport()), nullptr);
}

// The header's value list: all, blanks, non-blanks and every distinct value; the filter box says what is
// set, switches it off and on and drops it.
TEST_F(DataGridTest, ValueListAndFilterBox)
{
    EXPECT_FALSE(grid->filterBox()->isVisible());
    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, filterButton(colKeywords));
    auto *list = qobject_cast<QListView *>(QApplication::activePopupWidget()
                                                ? QApplication::activePopupWidget()->findChild<QListView *>()
                                                : nullptr);
    ASSERT_NE(list, nullptr) << "no value list";
    QStringList entries;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        entries.append(list->model()->index(row, 0).data().toString());
    EXPECT_EQ(entries.mid(0, 3), QStringList({"(全部显示)", "(空白)", "(非空白)"}));
    EXPECT_EQ(entries.size(), 3 + 6);
    EXPECT_TRUE(entries.contains(QStringLiteral("函数,抛物线")));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(shownKeys(), keys({"K03", "K08"}));
    EXPECT_TRUE(grid->filterBox()->isVisible());
    const auto *text = grid->filterBox()->findChild<QLabel *>(QStringLiteral("gridFilterText"));
    EXPECT_EQ(text->text(), QStringLiteral("[关键字] 为空"));

    grid->setFilterRowText(colLevel, QStringLiteral("2"));
    EXPECT_EQ(shownKeys(), keys({"K03"}));
    EXPECT_EQ(text->text(), QStringLiteral("[层级] 等于 2 并且 [关键字] 为空"));

    auto *enabled = grid->filterBox()->findChild<QAbstractButton *>(QStringLiteral("gridFilterEnabled"));
    enabled->click();
    EXPECT_EQ(shownKeys().size(), 8);
    enabled->click();
    EXPECT_EQ(shownKeys(), keys({"K03"}));

    grid->filterBox()->findChild<QToolButton *>(QStringLiteral("gridFilterClear"))->click();
    EXPECT_EQ(shownKeys().size(), 8);
    EXPECT_FALSE(grid->filterBox()->isVisible());
    EXPECT_EQ(grid->filterRowText(colLevel), QString());

    // A chosen value is an equality, shown in the filter row; "(全部显示)" drops it.
    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, filterButton(colLevel));
    list = QApplication::activePopupWidget()->findChild<QListView *>();
    EXPECT_EQ(list->model()->index(3, 0).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(list->model()->index(6, 0).data().toString(), QStringLiteral("12"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(6, 0)).center());
    EXPECT_EQ(shownKeys(), keys({"K04"}));
    EXPECT_EQ(grid->filterRowText(colLevel), QStringLiteral("12"));
    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, filterButton(colLevel));
    list = QApplication::activePopupWidget()->findChild<QListView *>();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(shownKeys().size(), 8);
}

// In every skin a check box of the grid is outlined as the skin outlines every check box, and the button
// that drops the filter stands out from the filter box.
TEST_F(DataGridTest, ChecksAndTheFilterBoxStandOutInEverySkin)
{
    grid->setFilterRowText(colLevel, QStringLiteral("1"));
    const SavedLook saved;
    const QString folder = QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom/");
    const QStringList skins = QDir(folder).entryList({QStringLiteral("*.skinres")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(skins.isEmpty());
    for (const QString &skin : skins) {
        SCOPED_TRACE(skin.toStdString());
        dmMain->skinMain->LoadFromFile(folder + skin);
        dmMain->skinMain->setUseSkins(true);
        QApplication::processEvents();
        const QImage image = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = image.devicePixelRatio();
        const auto inImage = [ratio](const QRect &r) {
            return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
        };

        // An unchecked box on a row that is not selected, against a box the style draws on the same cell.
        const QModelIndex unchecked = grid->model()->index(1, colCheck->index());
        ASSERT_FALSE(view()->selectionModel()->isSelected(unchecked));
        const QRect cell(view()->viewport()->mapTo(grid.get(), view()->visualRect(unchecked).topLeft()),
                         view()->visualRect(unchecked).size());
        QStyleOptionButton check;
        check.rect = view()->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &check, view());
        check.state = QStyle::State_Enabled | QStyle::State_Off;
        check.palette = view()->palette();
        const QColor behind = dominant(image, inImage(cell));
        QImage alone(check.rect.size() * ratio, QImage::Format_RGB32);
        alone.setDevicePixelRatio(ratio);
        alone.fill(behind);
        {
            QPainter painter(&alone);
            view()->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter, view());
        }
        QRect box = check.rect;
        box.moveCenter(cell.center());
        const double asDrawn = Contrast(strongest(alone, alone.rect(), behind), behind);
        EXPECT_GE(Contrast(strongest(image, inImage(box), behind), behind), 0.9 * asDrawn);

        // The button's picture against the box behind it.
        const QWidget *clear = grid->filterBox()->findChild<QWidget *>(QStringLiteral("gridFilterClear"));
        ASSERT_TRUE(clear && clear->isVisible());
        const QRect button(clear->mapTo(grid.get(), QPoint(0, 0)), clear->size());
        const QColor face = dominant(image, inImage(button));
        const QColor ink = inkOf(image, inImage(button), face);
        EXPECT_GE(Contrast(ink, face), 3.0) << ink.name().toStdString() << " on " << face.name().toStdString();
    }
}

// However long a filter, the filter box reads it out within the grid's width: the grid never grows for it.
TEST_F(DataGridTest, ALongFilterFitsTheGridsWidth)
{
    const QString longText = QString(300, QChar(0x6C49)) + QStringLiteral("%");
    grid->setFilterRowText(colTopic, longText);
    grid->setFilterRowText(colKeywords, longText);
    QApplication::processEvents();
    ASSERT_TRUE(grid->filterBox()->isVisible());
    EXPECT_LT(grid->minimumSizeHint().width(), grid->width());
    EXPECT_LT(grid->filterBox()->minimumSizeHint().width(), grid->width());
    const auto *text = grid->filterBox()->findChild<QLabel *>(QStringLiteral("gridFilterText"));
    EXPECT_EQ(text->text(), grid->model()->filterDescription());
    EXPECT_LE(text->geometry().right(), grid->filterBox()->contentsRect().right());
}

// Each entry of a value list chooses rows of its own, and together they reach every row with a value: texts
// that differ only in the case of Latin letters share an entry, any other difference gets one of its own.
TEST_F(DataGridTest, EveryValueCanBeChosenFromTheValueList)
{
    const QStringList keywords = {"Éa", "éa", "ÉA", "Дом", "дом", "abc", "ABC", ""};
    for (int row = 0; row < keywords.size(); ++row)
        RunSQL(FormatSQL(QStringLiteral("update TiMu set Keywords=%s where TiMuID=%s"),
                         {keywords[row], QStringLiteral("K%1").arg(row + 1, 2, 10, QLatin1Char('0'))}));
    load();
    const QList<QVariant> entries = grid->model()->distinctValues(colKeywords);
    QList<int> chosenBy(keywords.size(), 0);
    for (const QVariant &entry : entries) {
        SCOPED_TRACE(entry.toString().toStdString());
        const ColumnFilter equal{ColumnFilter::Operator::Equal, entry};
        int rows = 0;
        for (int source = 0; source < grid->model()->recordCount(); ++source) {
            if (equal.matches(grid->model()->value(source, colKeywords), colKeywords->valueKind())) {
                ++chosenBy[source];
                ++rows;
            }
        }
        EXPECT_GT(rows, 0);
    }
    EXPECT_EQ(entries.size(), 5);
    EXPECT_EQ(chosenBy, QList<int>({1, 1, 1, 1, 1, 1, 1, 0}));
}

// A click on a header sorts by it, a second one turns the order round, Ctrl with a click goes back to load
// order. Equal values keep their load order, blanks come first, numbers sort as numbers; the focused row and
// the selection stay on their rows.
TEST_F(DataGridTest, HeaderClicksSortAndKeepFocusAndSelection)
{
    click(2, colTopic);                                     // K03
    click(5, colTopic, Qt::ControlModifier);                // K06
    ASSERT_EQ(grid->focusedSourceRow(), 5);

    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, headerCaption(colLevel));
    EXPECT_EQ(shownKeys(), keys({"K02", "K06", "K08", "K03", "K05", "K01", "K07", "K04"}));
    EXPECT_EQ(grid->focusedSourceRow(), 5);
    EXPECT_EQ(grid->focusedDisplayRow(), 1);
    EXPECT_EQ(query()->RecNo(), 6);
    EXPECT_EQ(grid->selectedSourceRows(), std::vector<int>({5, 2}));
    EXPECT_EQ(grid->model()->displayText(0, colNumber), QStringLiteral("1"));

    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, headerCaption(colLevel));
    EXPECT_EQ(shownKeys(), keys({"K04", "K01", "K07", "K03", "K05", "K02", "K06", "K08"}));
    EXPECT_TRUE(grid->header()->isSortIndicatorShown());
    EXPECT_EQ(grid->header()->sortIndicatorSection(), colLevel->index());
    EXPECT_EQ(grid->header()->sortIndicatorOrder(), Qt::DescendingOrder);

    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, headerCaption(colTopic));
    EXPECT_EQ(shownKeys().first(), "K08") << "the blank title first";

    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, headerCaption(colDate));
    EXPECT_EQ(shownKeys(), keys({"K01", "K03", "K07", "K02", "K08", "K04", "K05", "K06"}))
        << "equal dates keep their load order";

    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::ControlModifier, headerCaption(colDate));
    EXPECT_EQ(shownKeys(), keys({"K01", "K02", "K03", "K04", "K05", "K06", "K07", "K08"}));

    // Columns without sorting ignore the click; the click is still told.
    QSignalSpy headerClicks(grid.get(), &DataGrid::headerClicked);
    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, Qt::NoModifier, headerCaption(colCheck));
    EXPECT_EQ(shownKeys().first(), "K01");
    ASSERT_EQ(headerClicks.size(), 1);
    EXPECT_EQ(headerClicks.at(0).at(0).value<GridColumn *>(), colCheck);
}

// The grid's focused row and the query's current row follow each other, also through a filter that hides
// the current row, and every reload tells the focused row again.
TEST_F(DataGridTest, FocusFollowsTheQueryBothWays)
{
    QSignalSpy focus(grid.get(), &DataGrid::focusedRowChanged);
    click(3, colTopic);
    EXPECT_EQ(query()->RecNo(), 4);
    ASSERT_EQ(focus.size(), 1);
    EXPECT_EQ(focus.takeFirst().at(0).toInt(), 3);

    query()->setRecNo(7);
    EXPECT_EQ(grid->focusedSourceRow(), 6);
    EXPECT_EQ(focus.takeFirst().at(0).toInt(), 6);

    grid->setFilterRowText(colLevel, QStringLiteral("2"));
    EXPECT_EQ(grid->focusedDisplayRow(), 0) << "the first shown row takes the hidden one's place";
    EXPECT_EQ(query()->RecNo(), 3);
    EXPECT_EQ(focus.takeFirst().at(0).toInt(), 2);

    grid->model()->clearFilter();
    load();
    ASSERT_EQ(focus.size(), 1) << "a reload is told even when the row number stays";
    EXPECT_EQ(focus.takeFirst().at(0).toInt(), 0);

    load(QStringLiteral("select * from TiMu where TiMuID is null"));
    ASSERT_EQ(focus.size(), 1);
    EXPECT_EQ(focus.takeFirst().at(0).toInt(), -1);
    EXPECT_EQ(grid->footerText(colTopic), QStringLiteral("共：0题"));
}

// A change typed into a cell puts the row into edit state at once; it reaches the database when the focus
// leaves the row, when the query is posted with the editor still open, and before a reload.
TEST_F(DataGridTest, InPlaceEditsArePostedAndNeverLost)
{
    click(0, colTopic);
    click(0, colTopic);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    auto *editor = openEditor<QLineEdit>(view()->viewport());
    ASSERT_NE(editor, nullptr) << "no editor on the second click";
    editor->selectAll();
    typeText(editor, QStringLiteral("二次函数的图像"));
    EXPECT_EQ(query()->State(), DataSetState::Edit);
    click(1, colTopic);
    EXPECT_EQ(query()->State(), DataSetState::Browse);
    EXPECT_EQ(stored("Topic", "K01"), QStringLiteral("二次函数的图像"));

    // "Save" with the editor still open.
    QTest::keyClick(view(), Qt::Key_F2);
    editor = openEditor<QLineEdit>(view()->viewport());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeText(editor, QStringLiteral("ABC"));
    PostDataSet(query());
    EXPECT_EQ(stored("Topic", "K02"), QStringLiteral("ABC"));
    EXPECT_FALSE(grid->isEditing());

    // A reload with a change typed but not posted.
    click(2, colKeywords);
    QTest::keyClick(view(), Qt::Key_F2);
    editor = openEditor<QLineEdit>(view()->viewport());
    ASSERT_NE(editor, nullptr);
    typeText(editor, QStringLiteral("字母"));
    load();
    EXPECT_EQ(stored("Keywords", "K03"), QStringLiteral("字母"));

    // Esc, then Esc again: the editor's text and the row's other changes are dropped.
    click(3, colTopic);
    QTest::keyClick(view(), Qt::Key_F2);
    editor = openEditor<QLineEdit>(view()->viewport());
    ASSERT_NE(editor, nullptr);
    typeText(editor, QStringLiteral("X"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(query()->State(), DataSetState::Browse);
    click(4, colTopic);
    EXPECT_EQ(stored("Topic", "K04"), QStringLiteral("一元二次方程"));
}

// An editor opened on a cell and left without a change writes nothing, not even an empty text for a missing
// value: the row is not put into edit state and the database keeps what it had.
TEST_F(DataGridTest, AnEditorLeftUnchangedWritesNothing)
{
    RunSQL(QStringLiteral("update TiMu set Keywords=null, RiQi=null where TiMuID='K08'"));
    load();
    QSignalSpy written(query(), &TUniQuery::rowChanged);
    for (GridColumn *column : {colKeywords, colDate, colTopic, colLevel}) {
        SCOPED_TRACE(column->caption().toStdString());
        click(7, column);
        QTest::keyClick(view(), Qt::Key_F2);
        ASSERT_TRUE(grid->isEditing());
        click(6, colTopic);
        EXPECT_FALSE(grid->isEditing());
        EXPECT_EQ(query()->State(), DataSetState::Browse);
    }
    EXPECT_EQ(written.count(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu where TiMuID='K08' and Keywords is null and RiQi is null")).toInt(), 1);
}

// The level's buttons step the value within its range; an editor that merely passes a stored value outside
// the range leaves it alone.
TEST_F(DataGridTest, LevelButtonsStepWithinTheRange)
{
    const QRect cell = view()->visualRect(grid->model()->index(0, colLevel->index()));
    const QPoint up(cell.right() - 3, cell.top() + 3);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, up);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, up);
    EXPECT_EQ(grid->model()->value(0, colLevel).toInt(), 5);
    EXPECT_EQ(query()->State(), DataSetState::Edit);
    PostDataSet(query());
    EXPECT_EQ(stored("Level_TiMu", "K01"), QStringLiteral("5"));

    const QRect second = view()->visualRect(grid->model()->index(1, colLevel->index()));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(second.right() - 3, second.bottom() - 3));
    EXPECT_EQ(grid->model()->value(1, colLevel).toInt(), 1);

    RunSQL(QStringLiteral("update TiMu set Level_TiMu=0 where TiMuID='K08'"));
    load();
    click(7, colLevel);
    QTest::keyClick(view(), Qt::Key_F2);
    ASSERT_NE(openEditor<QSpinBox>(view()->viewport()), nullptr);
    click(6, colTopic);
    EXPECT_EQ(stored("Level_TiMu", "K08"), QStringLiteral("0"));
}

// The check column: a click checks and unchecks at once and is told; all rows are set in one go; checks
// belong to their rows whatever the sort, and a reload forgets them.
TEST_F(DataGridTest, CheckColumnLivesInTheGrid)
{
    QSignalSpy changed(grid.get(), &DataGrid::valueChanged);
    click(1, colCheck);
    EXPECT_EQ(grid->model()->value(1, colCheck), QVariant(1));
    EXPECT_EQ(grid->focusedSourceRow(), 1);
    click(1, colCheck);
    EXPECT_EQ(grid->model()->value(1, colCheck), QVariant(0));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(grid->model()->value(2, colCheck), QVariant()) << "never set: missing";

    QSignalSpy cells(grid->model(), &QAbstractItemModel::dataChanged);
    grid->model()->setAllValues(colCheck, 1);
    EXPECT_EQ(cells.size(), 1);
    EXPECT_EQ(changed.size(), 2) << "setting by program is no user change";

    grid->model()->setValues(colCheck, {0, 3}, 0);
    grid->model()->sortBy(colLevel, Qt::DescendingOrder);
    for (int source = 0; source < 8; ++source)
        EXPECT_EQ(grid->model()->value(source, colCheck), QVariant(source == 0 || source == 3 ? 0 : 1));
    EXPECT_EQ(grid->model()->index(grid->model()->displayRow(3), colCheck->index()).data(Qt::CheckStateRole),
              QVariant(Qt::Unchecked));

    load();
    for (int source = 0; source < 8; ++source)
        EXPECT_EQ(grid->model()->value(source, colCheck), QVariant());
}

// A row deleted from the query leaves the grid; the rows after it keep their checks.
TEST_F(DataGridTest, DeletedRowTakesOnlyItsOwnCheck)
{
    grid->model()->setValues(colCheck, {2, 5}, 1);
    grid->model()->sortBy(colLevel, Qt::AscendingOrder);
    query()->setRecNo(3); // K03
    query()->Delete();
    EXPECT_EQ(grid->model()->recordCount(), 7);
    EXPECT_FALSE(shownKeys().contains("K03"));
    EXPECT_EQ(shownKeys().size(), 7);
    for (int source = 0; source < 7; ++source)
        EXPECT_EQ(grid->model()->value(source, colCheck).isValid(), keyOfSource(source) == "K06") << source;
    EXPECT_EQ(grid->footerText(colTopic), QStringLiteral("共：7题"));
}

TEST_F(DataGridTest, ButtonsAndMultipleSelection)
{
    QSignalSpy buttons(grid.get(), &DataGrid::buttonClicked);
    const QRect cell = view()->visualRect(grid->model()->index(4, colButtons->index()));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 4, cell.center().y()));
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.at(0).at(1).toInt(), 1);
    EXPECT_EQ(buttons.at(0).at(2).toInt(), 4);
    EXPECT_EQ(grid->focusedSourceRow(), 4);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 4, cell.center().y()));
    EXPECT_EQ(buttons.at(1).at(1).toInt(), 0);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(buttons.size(), 3) << "Enter presses the default button";
    EXPECT_EQ(buttons.at(2).at(1).toInt(), 0);

    QSignalSpy selection(grid.get(), &DataGrid::selectionChanged);
    click(1, colTopic);
    click(3, colTopic, Qt::ShiftModifier);
    click(6, colDate, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedSourceRows(), std::vector<int>({1, 2, 3, 6}));
    EXPECT_GE(selection.size(), 3);
    EXPECT_EQ(grid->focusedSourceRow(), 6);

    // The row number column takes no focus: a click focuses its row, the keyboard steps over it.
    click(2, colNumber);
    EXPECT_EQ(grid->focusedSourceRow(), 2);
    EXPECT_NE(view()->currentIndex().column(), colNumber->index());
    click(2, colCheck);
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_EQ(view()->currentIndex().column(), colCheck->index());
}

// The pop-up borrows its widget, shows it at its size and gives it back to where it was.
TEST_F(DataGridTest, PopupLendsItsWidgetAndGivesItBack)
{
    QWidget owner;
    auto *layout = new QVBoxLayout(&owner);
    layout->addWidget(new QLabel(QStringLiteral("上")));
    auto *content = new QLabel(QStringLiteral("预览内容"));
    layout->addWidget(content);
    layout->addWidget(new QLabel(QStringLiteral("下")));
    GridColumn *preview = colKeywords;
    preview->setKind(GridColumn::Kind::Popup);
    preview->setPopupWidget(content);
    preview->setPopupSize(QSize(600, 380), true);

    QSignalSpy shown(grid.get(), &DataGrid::popupShown);
    const QRect cell = view()->visualRect(grid->model()->index(3, preview->index()));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 4, cell.center().y()));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(1).toInt(), 3);
    EXPECT_EQ(grid->focusedSourceRow(), 3);
    ASSERT_TRUE(grid->popupWindow()->isVisible());
    EXPECT_EQ(grid->popupWindow()->size(), QSize(600, 380));
    EXPECT_EQ(content->window(), grid->popupWindow());

    grid->popupWindow()->close();
    EXPECT_EQ(content->parentWidget(), &owner);
    EXPECT_EQ(layout->indexOf(content), 1);

    preview->setPopupWidget(nullptr);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_FALSE(grid->popupWindow()->isVisible());
}

// Columns share the grid's width in the proportions of their widths, none narrower than its caption needs;
// widening one takes from the others.
TEST_F(DataGridTest, ColumnsFitTheWidth)
{
    const QHeaderView *header = grid->header();
    const int available = view()->viewport()->width();
    int total = 0;
    for (GridColumn *column : grid->columns())
        total += column->isVisible() ? header->sectionSize(column->index()) : 0;
    EXPECT_EQ(total, available);
    EXPECT_NEAR(double(header->sectionSize(colTopic->index())) / header->sectionSize(colKeywords->index()),
                159.0 / 117.0, 0.05);

    grid->header()->resizeSection(colTopic->index(), 300);
    QApplication::processEvents();
    total = 0;
    for (GridColumn *column : grid->columns())
        total += column->isVisible() ? header->sectionSize(column->index()) : 0;
    EXPECT_EQ(total, available);
    EXPECT_EQ(header->sectionSize(colTopic->index()), 300);
    // None so narrow that its caption is cut, not even the narrowest.
    for (GridColumn *column : grid->columns()) {
        if (column->isVisible()) {
            EXPECT_LE(header->fontMetrics().horizontalAdvance(column->caption()) + (column->isFilterable() ? 16 : 0) + 8,
                      header->sectionSize(column->index()))
                << column->caption().toStdString();
        }
    }

    grid->resize(900, 420);
    QApplication::processEvents();
    EXPECT_NEAR(double(header->sectionSize(colTopic->index())), 300.0 * view()->viewport()->width() / available, 3);
}

} // namespace
