// The main window's commands around the item database and its pages: the export to a document, backup,
// restore and compaction through the file dialogs, the skins kept across a restart, the link pages, and one
// command for each key.

#include "DocxPackage.h"
#include "ItemDatabaseFixture.h"
#include "OpenedAddresses.h"
#include "ScriptedChooser.h"
#include "TestFiles.h"

#include "app/ItemListPage.h"
#include "app/uZorventMain.h"
#include "app/ufraJiHua.h"
#include "components/db/CheckColumnModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridColumn.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TRzTabSheet.h"
#include "components/widgets/TWebBrowser.h"
#include "components/widgets/TcxDBTreeList.h"
#include "components/widgets/TcxLookupComboBox.h"
#include "components/widgets/TdxSkinController.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "platform/DesktopPrograms.h"
#include "platform/PictureCodec.h"
#include "store/DatabaseArchive.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"
#include "store/ufraNav.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// Skin file names in the order of the skin buttons: the skin test pairs index 0 with btnBlue, 1
// with btnSilver, 2 with btnBlack and 3 with btnCaramel, so the two lists must keep the same
// order.
const char *const Skins[] = {"Office2010Blue.skinres", "Office2010Silver.skinres", "Office2010Black.skinres",
                             "Caramel.skinres"};

// The user's home and configuration folders for the length of a test: exports go to its documents folder.
class UserFolders
{
public:
    // Keeps the values HOME and XDG_CONFIG_HOME had before the test, so the destructor can put
    // them back for the tests that follow.
    explicit UserFolders(const QString &home)
        : m_home(qgetenv("HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.toUtf8());
        // The configuration folder goes under the same test home, so settings the window writes
        // during the test land in the temporary tree and not in the real user's.
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    }
    ~UserFolders()
    {
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }

private:
    QByteArray m_home;
    QByteArray m_config;
};

// Each test gets a fresh item database from ItemDatabaseTest, copies of the shipped skins and
// pages in its home, and the application look saved, so that TearDown can undo what the skin
// commands change.
class MainWindowHousekeeping : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        // The shipped skins and .mht pages are copied into the test home's Custom folder, so a
        // test can delete one (the skin test removes Caramel) without touching the program folder.
        QDir().mkpath(home.file(QStringLiteral("Custom")));
        const QDir shipped(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom"));
        for (const QString &name : shipped.entryList({"*.skinres", "*.mht"}, QDir::Files))
            QFile::copy(shipped.filePath(name), home.file(QStringLiteral("Custom/") + name));
        savedPalette = QApplication::palette();
        savedStyleSheet = qApp->styleSheet();
        savedStyle = QApplication::style()->name();

        addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
        addCategory(QStringLiteral("c2"), QStringLiteral("语文"));
        addNode(QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("代数"));
        addNode(QStringLiteral("n2"), QStringLiteral("c1"), QStringLiteral("几何"));
        addNode(QStringLiteral("n3"), QStringLiteral("c2"), QStringLiteral("古文"));
        addItem(QStringLiteral("t1"), QStringLiteral("n1"), QStringLiteral("乘法公式"));
        addItem(QStringLiteral("t2"), QStringLiteral("n1"), QStringLiteral("因式分解"));
        addItem(QStringLiteral("t3"), QStringLiteral("n1"), QStringLiteral("一元二次方程"));
        addItem(QStringLiteral("t4"), QStringLiteral("n3"), QStringLiteral("出师表"));
        addPicture(QStringLiteral("p2"), QStringLiteral("t2"), 0, PictureCodec::encodePng(picture()));
        // The doubled quotes inside the SQL literal store IDS as the key with its own single
        // quotes around it, 't1'.
        RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('j1','期中复习','2013-03-07','''t1''')"));
        // The saved current category and node make the window open on c1 and n1, so the list
        // starts with t1, t2 and t3.
        IniOptions->setConstCurFenLeiID(QStringLiteral("c1"));
        IniOptions->setConstCurMuLuID(QStringLiteral("n1"));
    }

    void TearDown() override
    {
        // The window is destroyed before the base TearDown, while the database it shows still
        // exists. The look is restored afterwards, so a skin chosen in one test does not carry
        // into the next.
        window.reset();
        ItemDatabaseTest::TearDown();
        qApp->setStyleSheet(savedStyleSheet);
        QApplication::setStyle(savedStyle);
        QApplication::setPalette(savedPalette);
    }

    // A 120x80 white image with a one-pixel black line along row 40, from x=10 to x=109. Tests
    // compare its PNG encoding byte for byte with what was stored, so it must come out the same on
    // every call.
    static QImage picture()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = 10; x < 110; ++x)
            image.setPixel(x, 40, qRgb(0, 0, 0));
        return image;
    }

    TfrmZorventMain &open()
    {
        // Assigning a new window destroys any earlier one first, which is how the skin test opens
        // a second window after a restart. The short wait lets the events queued by show() run
        // before the test acts.
        window = std::make_unique<TfrmZorventMain>();
        window->show();
        QTest::qWait(20);
        return *window;
    }

    GridColumn *column(const char *name) const { return window->grdTiLuList->column(QString::fromLatin1(name)); }

    // The list's source row of an item key.
    int rowOf(const QString &key) const
    {
        // Searches the model's records by the TiMuID column and returns a source row, not a
        // display row. It gives -1 when the key is not listed, which the restore test relies on
        // for t9.
        GridModel *model = window->grdTiLuList->model();
        for (int row = 0; row < model->recordCount(); ++row) {
            if (model->value(row, column("bandViewTiMuListTiMuID")).toString() == key)
                return row;
        }
        return -1;
    }

    // Types into a cell of the list and leaves the editor open, as a learner who goes straight to a command.
    void typeIntoCell(const QString &key, const char *columnName, const QString &text)
    {
        DataGrid *grid = window->grdTiLuList;
        QTableView *view = grid->tableView();
        // The source row is mapped to a display row first, because the list may be sorted: the
        // export test sorts by topic descending before it types.
        view->edit(grid->model()->index(grid->model()->displayRow(rowOf(key)), column(columnName)->index()));
        QLineEdit *editor = nullptr;
        // The cell editor is taken to be the visible QLineEdit inside the viewport. If several are
        // visible, the last one found wins.
        for (QLineEdit *e : view->viewport()->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                editor = e;
        }
        // ASSERT_NE returns only from this helper, so on failure the calling test goes on with
        // nothing typed.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
    }

    void check(const QStringList &keys)
    {
        std::vector<int> rows;
        for (const QString &key : keys)
            rows.push_back(rowOf(key));
        // Sets the selection column to 1 on every given row in one call. Rows not listed keep the
        // value they had, so callers first clear all rows with Sel_AllTiMu(0).
        window->grdTiLuList->model()->setValues(column("grdColSel"), rows, 1);
    }

    QStringList texts() const
    {
        // Collects the texts of every prompt shown since prompts.shown was last cleared, in the
        // order they were shown.
        QStringList all;
        for (const auto &box : prompts.shown)
            all << box.text;
        return all;
    }

    QString topic(const QString &key) const
    {
        // Reads the stored Topic from the database rather than from the grid. The export test uses
        // this to prove that text typed into an open cell was saved.
        return scalar(FormatSQL(QStringLiteral("select Topic from TiMu where TiMuID=%s"), {key})).toString();
    }

    std::unique_ptr<TfrmZorventMain> window;
    QPalette savedPalette;
    QString savedStyleSheet;
    QString savedStyle;
};

// The keywords of an item in a database file other than the program's.
QString keywordsIn(const QString &file, const QString &item)
{
    // Opens a second, separate connection, set up through useItemDatabaseCipher before the file is
    // named and opened. It returns the first field of the first row, which lets the test read the
    // safety copy the restore leaves beside the database.
    TUniConnection connection;
    useItemDatabaseCipher(connection);
    connection.setDatabase(file);
    connection.Open();
    TUniQuery query;
    query.setConnection(&connection);
    query.setSQL(FormatSQL(QStringLiteral("select Keywords from TiMu where TiMuID=%s"), {item}));
    query.Open();
    return query.Fields(0).AsString();
}

QString loadedStyleSheet(const QString &skinFile)
{
    // A fresh skin controller loads the file on its own. The style sheet it produces is the value
    // qApp's style sheet must equal once that skin has been applied.
    TdxSkinController skin;
    skin.LoadFromFile(skinFile);
    return skin.LoadedStyleSheet();
}

} // namespace

// The listed or the checked items in the order the list loaded them, whatever its sort shows, with what was
// typed into a cell and not yet stored; the document opens with the desktop's program.
TEST_F(MainWindowHousekeeping, ExportWritesTheListedItemsInLoadOrderAndOpensTheDocument)
{
    UserFolders user(home.path() + QStringLiteral("user"));
    // OpenedAddresses records the addresses handed to the desktop, so the test can check them
    // without anything being opened.
    OpenedAddresses opened;
    TfrmZorventMain &w = open();
    ASSERT_EQ(w.grdTiLuList->model()->recordCount(), 3);
    // The load order is read before the sort. GetSelTiMuIDs(0, false) gives all three keys in that
    // order; the descending sort on the next line then makes the display order differ from it.
    const QStringList loadOrder = w.listPage->GetSelTiMuIDs(0, false);
    ASSERT_EQ(loadOrder.size(), 3);
    w.grdTiLuList->model()->sortBy(column("bandViewTiMuListTopic"), Qt::DescendingOrder);

    // For Ctrl+E the checked items are given in reverse load order, loadOrder[2] then
    // loadOrder[0], and are expected in load order, loadOrder[0] then loadOrder[2]. Ctrl+Alt+E
    // writes all three listed items even though only loadOrder[1] is checked.
    const struct {
        QKeySequence key;
        QStringList checked;
        QStringList items; // in load order
    } cases[] = {
        {QKeySequence(QStringLiteral("Ctrl+E")), {loadOrder[2], loadOrder[0]}, {loadOrder[0], loadOrder[2]}},
        {QKeySequence(QStringLiteral("Ctrl+Alt+E")), {loadOrder[1]}, loadOrder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        opened.urls.clear();
        // Unchecks every row first, so each case's checks do not add to the previous case's.
        w.listPage->Sel_AllTiMu(0);
        check(c.checked);
        // The typed text ends with the shortcut's own text, so each case looks for its own edit
        // and not the one left by the previous case.
        const QString typed = QStringLiteral("改过的标题") + c.key.toString();
        typeIntoCell(c.items[0], "bandViewTiMuListTopic", typed);
        QTest::keySequence(&w, c.key);

        // The database is read after the shortcut has run. A match proves the open editor was
        // committed before the document was written.
        EXPECT_EQ(topic(c.items[0]), typed) << "the open cell is stored first";
        ASSERT_EQ(opened.urls.size(), 1);
        const QString file = opened.urls[0].toLocalFile();
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(home.path() + QStringLiteral("user/Documents")).absolutePath());
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("背诵内容-")));
        const DocxPackage document = DocxPackage::read(file);
        EXPECT_TRUE(document.problems.isEmpty()) << document.problems.join(QLatin1Char('\n')).toStdString();
        // Only the paragraphs that start like an item heading are compared. The expected headings
        // are numbered from 1 with each item's stored topic, so for Ctrl+E heading 1 carries the
        // topic of loadOrder[0] and heading 2 the topic of loadOrder[2].
        QStringList heads;
        for (const QString &text : document.texts()) {
            if (text.startsWith(QStringLiteral("第")))
                heads << text;
        }
        QStringList expected;
        for (int i = 0; i < c.items.size(); ++i)
            expected << QStringLiteral("第%1题：%2").arg(i + 1).arg(topic(c.items[i]));
        EXPECT_EQ(heads, expected);
    }

    // Nothing checked: nothing to write.
    opened.urls.clear();
    // With every row unchecked, the export-selected command shows exactly one prompt and hands
    // nothing to the desktop.
    prompts.shown.clear();
    w.listPage->Sel_AllTiMu(0);
    w.actExport_Sel->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("没有要输出的内容！")});
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST_F(MainWindowHousekeeping, AnExportThatCannotBeWrittenSaysWhyAndOpensNothing)
{
    // A home folder that cannot be made: it would lie inside a file.
    WriteFileBytes(home.file(QStringLiteral("plain-file")), "x");
    // The home folder lies beneath a plain file, so creating its Documents folder must fail. The
    // export then shows one Error prompt with the failure prefix and opens nothing.
    UserFolders user(home.file(QStringLiteral("plain-file/home")));
    OpenedAddresses opened;
    TfrmZorventMain &w = open();
    w.actExport_All->trigger();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.startsWith(QStringLiteral("输出失败："))) << prompts.shown[0].text.toStdString();
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);
    EXPECT_TRUE(opened.urls.isEmpty());
}

// A desktop without a program for the document would open nothing and say nothing: the learner is told
// where the document is.
TEST_F(MainWindowHousekeeping, AnExportNoProgramCanOpenSaysWhereTheDocumentIs)
{
    UserFolders user(home.path() + QStringLiteral("user"));
    OpenedAddresses opened;
    // Every question about a program that can handle a type is answered "none". The document is
    // still written, once, and its full path is given in a Warning prompt after a \r.
    DesktopPrograms::setAnswer([](const QString &) { return false; });
    TfrmZorventMain &w = open();
    w.actExport_All->trigger();

    const QDir documents(home.path() + QStringLiteral("user/Documents"));
    const QStringList written = documents.entryList({QStringLiteral("*.docx")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(DocxPackage::read(documents.filePath(written[0])).problems.isEmpty());
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Warning);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("没有找到能打开Word文档的程序，内容已输出到：\r%1")
                                         .arg(documents.filePath(written[0])));
    EXPECT_TRUE(opened.urls.isEmpty());
}

// Backup and restore as the learner runs them: the dialogs, a cell typed into just before, the list, the
// navigation and the items open in editor tabs afterwards.
TEST_F(MainWindowHousekeeping, BackupAndRestoreThroughTheWindow)
{
    TfrmZorventMain &w = open();
    const QString archive = home.file(QStringLiteral("备份.zip"));
    WriteFileBytes(archive, "an older file of that name");

    // Cancelled dialogs change nothing and say nothing.
    {
        // A ScriptedChooser answering with an empty string acts as a cancelled dialog, and asked
        // counts how often the dialog was shown. Each chooser lives only inside its braces, so the
        // next command meets the next chooser.
        ScriptedChooser cancelled(TfrmZorventMain::dlgSaveMain(), QString());
        w.actData_Backup->trigger();
        EXPECT_EQ(cancelled.asked, 1);
    }
    {
        ScriptedChooser cancelled(TfrmZorventMain::dlgOpenMain(), QString());
        w.actData_Restore->trigger();
        EXPECT_EQ(cancelled.asked, 1);
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(FileBytes(archive), QByteArray("an older file of that name"));

    // The list keeps its rows and current item; a second backup over the first keeps what was just typed.
    w.grdTiLuList->setFocusedDisplayRow(w.grdTiLuList->model()->displayRow(rowOf(QStringLiteral("t2"))));
    for (const bool typing : {false, true}) {
        if (typing)
            typeIntoCell(QStringLiteral("t1"), "bandViewTiMuListKeywords", QStringLiteral("备份前"));
        prompts.shown.clear();
        ScriptedChooser chosen(TfrmZorventMain::dlgSaveMain(), archive);
        w.actData_Backup->trigger();
        EXPECT_EQ(texts(), QStringList{QStringLiteral("备份完成!")});
        EXPECT_EQ(w.grdTiLuList->model()->recordCount(), 3);
        // The data module's query follows the list's current row, so it shows which item the
        // backup left current.
        EXPECT_EQ(dmMain->qryModule->FieldByName(QStringLiteral("TiMuID")).AsString(), typing ? "t1" : "t2");
    }
    EXPECT_EQ(scalar(QStringLiteral("select Keywords from TiMu where TiMuID='t1'")).toString(), QStringLiteral("备份前"));

    // Changes after the backup, and two items open for editing: one the backup has, one it lacks.
    addCategory(QStringLiteral("c3"), QStringLiteral("英语"));
    // Made after the backup, so the restore must undo each of them: the new category c3, item t9
    // with its picture p9, the renamed plan and the deleted node n2. Refreshing the list makes it
    // show 4 rows.
    addItem(QStringLiteral("t9"), QStringLiteral("n1"), QStringLiteral("备份后的新题"));
    addPicture(QStringLiteral("p9"), QStringLiteral("t9"), 0, PictureCodec::encodePng(picture()));
    RunSQL(QStringLiteral("update JiHua set MingCheng='改名的计划'"));
    RunSQL(QStringLiteral("delete from JieGou where MuLuID='n2'"));
    w.listPage->RefreshList();
    for (const QString &key : {QStringLiteral("t1"), QStringLiteral("t9")})
        w.listPage->OpenItemForEdit(key);
    ASSERT_EQ(w.myCapture->ItemCount(), 2);
    w.fraJiHuaMain->Sel_All(1);

    prompts.shown.clear();
    // Keywords typed into t3 and not yet stored when the restore starts. They must end up in the
    // safety copy of the old database, not in the restored one.
    typeIntoCell(QStringLiteral("t3"), "bandViewTiMuListKeywords", QStringLiteral("还原前"));
    {
        ScriptedChooser chosen(TfrmZorventMain::dlgOpenMain(), archive);
        w.actData_Restore->trigger();
    }
    EXPECT_EQ(texts(), QStringList{QStringLiteral("还原完成!")});
    // What was typed went into the database it was typed for, kept as the safety copy, and not into the
    // restored one.
    EXPECT_EQ(keywordsIn(DatabaseArchive::safetyCopyName(home.file(QStringLiteral("Quelmar_Zorvent.db"))),
                         QStringLiteral("t3")),
              QStringLiteral("还原前"));
    // t3 had no keywords in the backup, so the restored database shows an empty value.
    EXPECT_EQ(scalar(QStringLiteral("select Keywords from TiMu where TiMuID='t3'")).toString(), QString());

    // The list and the navigation show the restored database.
    EXPECT_EQ(w.grdTiLuList->model()->recordCount(), 3);
    // The restored list has the three items of the backup, without t9, and t1 has the keywords
    // stored before the second backup.
    EXPECT_EQ(rowOf(QStringLiteral("t9")), -1);
    EXPECT_EQ(w.grdTiLuList->model()->value(rowOf(QStringLiteral("t1")), column("bandViewTiMuListKeywords")).toString(),
              QStringLiteral("备份前"));
    QStringList categories;
    for (int i = 0; i < w.fraNav_Main->lookupFenLei->count(); ++i)
        categories << w.fraNav_Main->lookupFenLei->itemText(i);
    EXPECT_EQ(categories, (QStringList{"数学", "语文"}));
    EXPECT_EQ(w.fraNav_Main->CurFenLeiID(), QStringLiteral("c1"));
    EXPECT_EQ(w.fraNav_Main->CurMuLuID(), QStringLiteral("n1"));
    // Two tree rows, because node n2, deleted after the backup, is back beside n1.
    EXPECT_EQ(w.fraNav_Main->treeLstMuLu->model()->rowCount(), 2) << "both nodes of the category are back";
    ASSERT_EQ(w.fraJiHuaMain->tbViewJiHuaModel->rowCount(), 1);
    EXPECT_EQ(w.fraJiHuaMain->tbViewJiHuaModel->index(0, w.fraJiHuaMain->columnOf(QStringLiteral("MingCheng"))).data().toString(),
              QStringLiteral("期中复习"));
    EXPECT_TRUE(w.fraJiHuaMain->GetSelIDs().isEmpty()) << "plans come back unchecked";

    // The item the restored database has keeps its key; the other one is stored anew when it is saved.
    TfraCaptureItem *stored = w.myCapture->GetItem(0);
    // The editor tabs outlive the restore. t1 is in the restored database and keeps its key. t9 is
    // not, so its tab gets a new key and its picture page a new hint. Save(1) then stores its
    // topic and its picture bytes under the new key.
    TfraCaptureItem *lost = w.myCapture->GetItem(1);
    EXPECT_EQ(stored->ID(), QStringLiteral("t1"));
    EXPECT_NE(lost->ID(), QStringLiteral("t9"));
    EXPECT_NE(lost->pcCaptureItemImgs->Pages(0)->Hint(), QStringLiteral("p9"));
    ASSERT_TRUE(lost->Save(1));
    EXPECT_EQ(topic(lost->ID()), QStringLiteral("备份后的新题"));
    EXPECT_EQ(scalar(FormatSQL(QStringLiteral("select Pic from TuPian where TiMuID=%s"), {lost->ID()})).toByteArray(),
              PictureCodec::encodePng(picture()));

    // An archive that is no backup changes nothing and says why.
    prompts.shown.clear();
    // A file that is not an archive gives one prompt with the failure prefix and changes nothing.
    // The list still has 4 rows (the three restored items plus the one saved anew), and the tab
    // keeps its new key.
    const QString foreign = home.file(QStringLiteral("foreign.zip"));
    WriteFileBytes(foreign, "no archive at all");
    {
        ScriptedChooser chosen(TfrmZorventMain::dlgOpenMain(), foreign);
        w.actData_Restore->trigger();
    }
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.startsWith(QStringLiteral("还原失败："))) << prompts.shown[0].text.toStdString();
    EXPECT_EQ(w.grdTiLuList->model()->recordCount(), 4);
    EXPECT_EQ(w.myCapture->GetItem(1)->ID(), lost->ID());
}

// A database damaged since the last run is reported once; the window still sets up its navigation, and a
// restore from a backup brings back the categories and plans to choose from.
TEST_F(MainWindowHousekeeping, ADatabaseDamagedAtStartIsReportedOnceAndARestoreBringsTheNavigationBack)
{
    const QString archive = home.file(QStringLiteral("备份.zip"));
    // The backup is taken directly through DatabaseArchive, while the database is still sound.
    DatabaseArchive::backup(*dmMain->conMain, archive);
    // The data module is destroyed first so the database file is closed. The file is then cut to
    // its first 2048 bytes, and a new data module opens the damaged file.
    dataModule.reset();
    const QString database = home.file(QStringLiteral("Quelmar_Zorvent.db"));
    WriteFileBytes(database, FileBytes(database).left(2048));
    prompts.shown.clear();
    dataModule = std::make_unique<TdmMain>();
    TfrmZorventMain &w = open();
    // Exactly one prompt for the whole of opening the data module and the window, with an Error
    // icon. The tree is still set up as multi-select with its header hidden.
    ASSERT_EQ(prompts.shown.size(), 1) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);
    EXPECT_TRUE(w.fraNav_Main->treeLstMuLu->MultiSelect());
    EXPECT_TRUE(w.fraNav_Main->treeLstMuLu->isHeaderHidden());

    prompts.shown.clear();
    {
        ScriptedChooser chosen(TfrmZorventMain::dlgOpenMain(), archive);
        w.actData_Restore->trigger();
    }
    EXPECT_EQ(texts(), QStringList{QStringLiteral("还原完成!")});
    QStringList categories;
    for (int i = 0; i < w.fraNav_Main->lookupFenLei->count(); ++i)
        categories << w.fraNav_Main->lookupFenLei->itemText(i);
    EXPECT_EQ(categories, (QStringList{"数学", "语文"}));
    EXPECT_EQ(w.fraJiHuaMain->tbViewJiHuaModel->rowCount(), 1);
    EXPECT_EQ(w.grdTiLuList->model()->recordCount(), 4);

    // A node made now belongs to the category chosen.
    w.fraNav_Main->setCurFenLeiID(QStringLiteral("c2"));
    // A new node is made under c2. The count of 2 is n3 plus the new node, and no further prompt
    // is shown.
    w.fraNav_Main->actNew_MuLu->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from JieGou where FenLeiID='c2'")).toInt(), 2);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("还原完成!")});
}

// The pictures are deleted before compaction, so the database has space to reclaim. The command
// ends with exactly one prompt.
TEST_F(MainWindowHousekeeping, CompactionSaysWhenItIsDone)
{
    TfrmZorventMain &w = open();
    RunSQL(QStringLiteral("delete from TuPian"));
    w.btnDBOptimise->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("优化完毕！")});
}

// Each skin button changes the look at once, and the program starts with the last one chosen; a skin whose
// file is missing is said and changes nothing.
TEST_F(MainWindowHousekeeping, SkinButtonsChangeTheLookAtOnceAndTheNextStartKeepsIt)
{
    TfrmZorventMain &w = open();
    const QList<QAction *> buttons = {w.btnBlue, w.btnSilver, w.btnBlack, w.btnCaramel};
    // The skins are chosen in the order 2, 0, 3, 1, so each press changes from a different skin.
    // Each one is applied at once with no prompt, stored in IniOptions, and makes qApp's style
    // sheet equal that file's loaded sheet.
    for (int tag : {2, 0, 3, 1}) {
        const QString file = QString::fromLatin1(Skins[tag]);
        SCOPED_TRACE(file.toStdString());
        buttons[tag]->trigger();
        EXPECT_TRUE(prompts.shown.isEmpty());
        EXPECT_EQ(IniOptions->SystemSkin(), file);
        EXPECT_EQ(qApp->styleSheet(), loadedStyleSheet(home.file(QStringLiteral("Custom/") + file)));
    }
    w.btnBlack->trigger();

    // Acts as a restart: the window and data module are destroyed, and the in-memory skin name and
    // style sheet are cleared. Only the stored setting can bring the black skin back when the new
    // TdmMain is made, before any window exists.
    window.reset();
    dataModule.reset();
    IniOptions->setSystemSkin(QString());
    qApp->setStyleSheet(QString());
    dataModule = std::make_unique<TdmMain>();
    EXPECT_EQ(IniOptions->SystemSkin(), QStringLiteral("Office2010Black.skinres"));
    EXPECT_EQ(qApp->styleSheet(), loadedStyleSheet(home.file(QStringLiteral("Custom/Office2010Black.skinres"))));

    TfrmZorventMain &again = open();
    // With the Caramel file deleted, its button shows one Error prompt. The stored skin and the
    // style sheet stay those of the black skin.
    QFile::remove(home.file(QStringLiteral("Custom/Caramel.skinres")));
    prompts.shown.clear();
    again.btnCaramel->trigger();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);
    EXPECT_EQ(IniOptions->SystemSkin(), QStringLiteral("Office2010Black.skinres"));
    EXPECT_EQ(qApp->styleSheet(), loadedStyleSheet(home.file(QStringLiteral("Custom/Office2010Black.skinres"))));
}

TEST_F(MainWindowHousekeeping, LinkButtonsShowTheirPagesAndHandWebAddressesToTheBrowser)
{
    OpenedAddresses opened;
    TfrmZorventMain &w = open();
    // The intro page is shown as soon as the window opens, without any link button being pressed.
    EXPECT_EQ(w.wbIntro->LocationURL(), home.file(QStringLiteral("Custom/intro.mht"))) << "the first page at once";
    ASSERT_EQ(w.lnkButtons.size(), 7);

    const struct {
        int tag;
        const char *page; // a file of "Custom/", or a web address
        const char *title;
    } cases[] = {
        {1, "study-method.mht", "背诵方法"}, {2, "mistakes.mht", "错题整理"}, {3, "review-plan.mht", "复习计划指南"},
        {5, "contact.mht", "联系我们"},      {0, "intro.mht", "软件简介"},   {4, "http://open.163.com/", nullptr},
        {6, "http://www.icourse163.org/", nullptr},
    };
    // The tags are visited out of order, so each local page replaces a different one. A web
    // address is handed to the desktop and leaves the shown page as it was. A local page is shown
    // in wbIntro, its plain text starts with its title, and nothing is handed to the desktop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        const QString shownBefore = w.wbIntro->LocationURL();
        opened.urls.clear();
        w.lnkButtons[c.tag]->trigger();
        if (c.title) {
            EXPECT_EQ(w.wbIntro->LocationURL(), home.file(QStringLiteral("Custom/") + QString::fromLatin1(c.page)));
            EXPECT_TRUE(w.wbIntro->toPlainText().startsWith(QString::fromUtf8(c.title)));
            EXPECT_TRUE(opened.urls.isEmpty());
        } else {
            EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QString::fromLatin1(c.page))});
            EXPECT_EQ(w.wbIntro->LocationURL(), shownBefore) << "the links page keeps its page";
        }
    }
    EXPECT_TRUE(prompts.shown.isEmpty());

    const struct {
        const char *entry;
        QString location;
    } rules[] = {
        {"http://example.org/a", QStringLiteral("http://example.org/a")},
        {"HTTP://example.org/a", home.file(QStringLiteral("Custom/HTTP://example.org/a"))},
        {"https://example.org/", home.file(QStringLiteral("Custom/https://example.org/"))},
        {"help.mht", home.file(QStringLiteral("Custom/help.mht"))},
    };
    for (const auto &r : rules)
        EXPECT_EQ(LinkLocation(QString::fromLatin1(r.entry)), r.location) << r.entry;
}

// A desktop without a browser would open nothing and say nothing: the learner is told the address, as the
// export says where its document is.
TEST_F(MainWindowHousekeeping, AWebAddressNoProgramCanOpenIsShownToTheLearner)
{
    OpenedAddresses opened;
    QStringList asked;
    DesktopPrograms::setAnswer([&asked](const QString &type) {
        asked.append(type);
        return false;
    });
    TfrmZorventMain &w = open();
    prompts.shown.clear();
    w.lnkButtons[6]->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("x-scheme-handler/http")});
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Warning);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("没有找到能打开网页的程序，请在浏览器中打开：\rhttp://www.icourse163.org/"));
    EXPECT_TRUE(opened.urls.isEmpty());
    // A page of the program folder needs no program.
    w.lnkButtons[1]->trigger();
    EXPECT_EQ(prompts.shown.size(), 1);
}

// Every key of the window runs one command, the one it names.
TEST_F(MainWindowHousekeeping, EachCommandKeyRunsItsOneCommand)
{
    // With every item deleted the list is empty, so the export and play commands find nothing to
    // work on and each says so.
    RunSQL(QStringLiteral("delete from TiMu"));
    TfrmZorventMain &w = open();
    QHash<QKeySequence, QAction *> byKey;
    // Every action with a shortcut is indexed by it. A second action with the same key fails the
    // test and names both actions.
    for (QAction *action : w.findChildren<QAction *>()) {
        if (action->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(byKey.contains(action->shortcut()))
            << action->shortcut().toString().toStdString() << ": " << action->objectName().toStdString() << " and "
            << byKey.value(action->shortcut())->objectName().toStdString();
        byKey.insert(action->shortcut(), action);
    }
    const struct {
        const char *key;
        QAction *action;
        const char *said;
    } cases[] = {
        {"Ctrl+E", w.actExport_Sel, "没有要输出的内容！"},       {"Ctrl+Alt+E", w.actExport_All, "没有要输出的内容！"},
        {"Ctrl+W", w.listPage->actPlay_Sel, "没有可播放的内容！"}, {"Ctrl+Alt+W", w.listPage->actPlay_All, "没有可播放的内容！"},
        {"Ctrl+S", w.listPage->actBatch_Save, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh spy is put on every action with a shortcut for each case. The sum of all trigger
        // counts must be exactly 1, and the key's action must be the expected one, so no key fires
        // a second command alongside its own.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (QAction *action : std::as_const(byKey))
            spies.append(std::make_shared<QSignalSpy>(action, &QAction::triggered));
        prompts.shown.clear();
        QTest::keySequence(&w, QKeySequence(QString::fromLatin1(c.key)));
        int ran = 0;
        for (const auto &spy : std::as_const(spies))
            ran += spy->count();
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(byKey.value(QKeySequence(QString::fromLatin1(c.key))), c.action);
        // Ctrl+S (batch save) with an empty list is expected to show no prompt at all.
        EXPECT_EQ(texts(), c.said ? QStringList{QString::fromUtf8(c.said)} : QStringList());
    }
}
