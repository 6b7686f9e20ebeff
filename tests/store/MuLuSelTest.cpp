// The catalogue picker: its look, OK, Cancel and the close box, and the two settings it hands its choice on
// through.

#include "NavFixture.h"
#include "NavSupport.h"

#include "DialogChecks.h"
#include "ModalDialogs.h"

#include "components/db/TUniQuery.h"
#include "components/widgets/TcxDBTreeList.h"
#include "components/widgets/TcxLookupComboBox.h"
#include "store/uMuLu_Sel.h"
#include "store/ufraNav.h"

#include <QPushButton>

#include <functional>

namespace {

class MuLuSelTest : public NavTest
{
protected:
    void SetUp() override
    {
        NavTest::SetUp();
        addCategory(QStringLiteral("k1"), QStringLiteral("语文"));
        addCategory(QStringLiteral("k2"), QStringLiteral("数学"));
        addCategory(QStringLiteral("k3"), QStringLiteral("空的"));
        for (const char *node : {"n1", "n2", "n3"})
            addNode(QString::fromLatin1(node), QStringLiteral("-1"), QStringLiteral("k1"));
        addNode(QStringLiteral("m1"), QStringLiteral("-1"), QStringLiteral("k2"));
        reopenCategories();
        IniOptions->setConstCurFenLeiID(QStringLiteral("k1"));
        IniOptions->setConstCurMuLuID(QStringLiteral("before"));
    }

    // SelectMuLuID with `act` run on the open picker.
    QString select(const std::function<void(TfrmMuLu_Sel *)> &act)
    {
        return WhileShown(frmMuLu_Sel, act, [] { return SelectMuLuID(); });
    }
};

} // namespace

TEST_F(MuLuSelTest, LooksAsDesigned)
{
    TfrmMuLu_Sel dialog;
    ExpectPickerLook(dialog, QStringLiteral("选取存储目录"), QSize(396, 352), dialog.pnl1, dialog.btnOK, dialog.btnCancel);
    EXPECT_FALSE(dialog.fraNav_Sel->treeLstMuLu->MultiSelect());
    EXPECT_EQ(dialog.fraNav_Sel->CurFenLeiID(), QStringLiteral("k1"));
    EXPECT_EQ(dialog.fraNav_Sel->lookupFenLei->currentText(), QStringLiteral("语文"));
}

TEST_F(MuLuSelTest, OkReturnsTheFocusedNodeAndStoresBothSettings)
{
    const QString chosen = select([](TfrmMuLu_Sel *dialog) {
        dialog->fraNav_Sel->setCurMuLuID(QStringLiteral("n2"));
        dialog->btnOK->click();
    });
    EXPECT_EQ(chosen, QStringLiteral("n2"));
    EXPECT_EQ(IniOptions->ConstCurMuLuID(), QStringLiteral("n2"));
    EXPECT_EQ(IniOptions->ConstCurFenLeiID(), QStringLiteral("k1"));
    // The node stays the catalogue's current one for the window that asked.
    EXPECT_EQ(dmMain->qryJieGou->FieldByName(QStringLiteral("MuLuID")).AsString(), QStringLiteral("n2"));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(MuLuSelTest, OkOnAnEmptyCatalogueReturnsAndStoresEmptyText)
{
    IniOptions->setConstCurFenLeiID(QStringLiteral("k3"));
    const QString chosen = select([](TfrmMuLu_Sel *dialog) { dialog->btnOK->click(); });
    EXPECT_EQ(chosen, QString());
    EXPECT_EQ(IniOptions->ConstCurMuLuID(), QString());
    EXPECT_EQ(IniOptions->ConstCurFenLeiID(), QStringLiteral("k3"));
}

TEST_F(MuLuSelTest, CancelAndTheCloseBoxReturnNothingAndKeepTheNodeSetting)
{
    const std::function<void(TfrmMuLu_Sel *)> endings[] = {
        [](TfrmMuLu_Sel *dialog) { dialog->btnCancel->click(); },
        [](TfrmMuLu_Sel *dialog) { dialog->close(); },
    };
    for (const auto &end : endings) {
        const QString chosen = select([&end](TfrmMuLu_Sel *dialog) {
            dialog->fraNav_Sel->setCurMuLuID(QStringLiteral("n3"));
            end(dialog);
        });
        EXPECT_EQ(chosen, QString());
        EXPECT_EQ(IniOptions->ConstCurMuLuID(), QStringLiteral("before"));
    }
}

TEST_F(MuLuSelTest, ACategoryChosenInsideIsKeptEvenOnCancelAndShownByTheMainFrame)
{
    auto main = makeFrame(true);
    main->setCurFenLeiID(QStringLiteral("k1"));
    select([](TfrmMuLu_Sel *dialog) {
        emit dialog->fraNav_Sel->lookupFenLei->activated(1); // 数学
        dialog->btnCancel->click();
    });
    EXPECT_EQ(IniOptions->ConstCurFenLeiID(), QStringLiteral("k2"));
    EXPECT_EQ(IniOptions->ConstCurMuLuID(), QStringLiteral("before"));
    EXPECT_EQ(TreeShape(main->treeLstMuLu), QStringList({"m1@"}));
    EXPECT_EQ(main->CurFenLeiID(), QStringLiteral("k2"));
    EXPECT_EQ(main->lookupFenLei->currentText(), QStringLiteral("数学"));
}

TEST_F(MuLuSelTest, AnUnknownCategoryOpensWithAnEmptyTreeAndNoName)
{
    IniOptions->setConstCurFenLeiID(QStringLiteral("nowhere"));
    TfrmMuLu_Sel dialog;
    EXPECT_EQ(dialog.fraNav_Sel->lookupFenLei->currentIndex(), -1);
    EXPECT_EQ(dialog.fraNav_Sel->lookupFenLei->currentText(), QString());
    EXPECT_TRUE(TreeShape(dialog.fraNav_Sel->treeLstMuLu).isEmpty());
    EXPECT_EQ(dialog.fraNav_Sel->CurMuLuID(), QString());
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(MuLuSelTest, EveryOpeningStartsOnTheFirstNode)
{
    for (int opening = 0; opening < 2; ++opening) {
        const QString chosen = select([](TfrmMuLu_Sel *dialog) {
            EXPECT_EQ(dialog->fraNav_Sel->CurMuLuID(), QStringLiteral("n1"));
            dialog->fraNav_Sel->setCurMuLuID(QStringLiteral("n3"));
            dialog->btnOK->click();
        });
        EXPECT_EQ(chosen, QStringLiteral("n3"));
    }
}
