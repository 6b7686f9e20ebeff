#include "texts/DialogButtonTexts.h"
#include "texts/LibraryTextIds.h"
#include "texts/TextRegistry.h"
#include "texts/UDevExpressToChinese.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString buttonText(const QDialogButtonBox &box, QDialogButtonBox::StandardButton which)
{
    const QPushButton *button = box.button(which);
    return button ? button->text() : QStringLiteral("<missing>");
}

bool qtCatalogueInstalled()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm"));
}

} // namespace

// Start-up as the program does it, then a dialog of ours shows the registry's texts.
TEST(ChineseWidgets, ButtonBoxShowsRegistryTextsAfterStartUp)
{
    UDevExpressToChinese();
    InstallQtChineseTranslations(*QCoreApplication::instance());

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                         | QDialogButtonBox::No | QDialogButtonBox::Apply | QDialogButtonBox::Save);
    applyStandardButtonTexts(box);
    EXPECT_EQ(buttonText(box, QDialogButtonBox::Ok), QStringLiteral("确定"));
    EXPECT_EQ(buttonText(box, QDialogButtonBox::Cancel), QStringLiteral("取消"));
    EXPECT_EQ(buttonText(box, QDialogButtonBox::Yes), QStringLiteral("是(&Y)"));
    EXPECT_EQ(buttonText(box, QDialogButtonBox::No), QStringLiteral("否(&N)"));
    EXPECT_EQ(buttonText(box, QDialogButtonBox::Apply), QStringLiteral("应用(&A)"));
    // No library text for Save: Qt's own caption, in Chinese when Qt's catalogue is there.
    EXPECT_TRUE(standardButtonText(QDialogButtonBox::Save).isEmpty());
    if (qtCatalogueInstalled()) {
        EXPECT_EQ(buttonText(box, QDialogButtonBox::Save), QStringLiteral("保存"));
    }
}

TEST(ChineseWidgets, MessageBoxAndLocalRegistry)
{
    UDevExpressToChinese();
    QMessageBox message(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("删除吗?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll);
    applyStandardButtonTexts(message);
    EXPECT_EQ(message.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    EXPECT_EQ(message.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
    EXPECT_EQ(message.button(QMessageBox::YesToAll)->text(), QStringLiteral("全部是(&A)"));

    // A registry of its own, for a dialog that wants other texts.
    TextRegistry local;
    local.set(LibraryText::EditButtonOk, QStringLiteral("好"));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Close);
    applyStandardButtonTexts(box, local);
    EXPECT_EQ(buttonText(box, QDialogButtonBox::Ok), QStringLiteral("好"));
    EXPECT_EQ(buttonText(box, QDialogButtonBox::Close), QStringLiteral("Close"));
}

// Qt's own texts: the edit menu of a line edit and the standard buttons, whatever the locale.
TEST(ChineseWidgets, QtCatalogueTranslatesQtsOwnTexts)
{
    if (!qtCatalogueInstalled())
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    InstallQtChineseTranslations(*QCoreApplication::instance());
    InstallQtChineseTranslations(*QCoreApplication::instance());
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator *>().size(), 1);

    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));

    QLineEdit edit(QStringLiteral("文字"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList captions;
    for (const QAction *action : menu->actions())
        captions += action->text().section(u'\t', 0, 0); // without the shortcut
    EXPECT_TRUE(captions.contains(QStringLiteral("剪切(&T)"))) << captions.join(u'|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("复制(&C)"))) << captions.join(u'|').toStdString();
}
