// Qt's own file dialogs as the program shows them: in Chinese, with every column readable, starting where
// the learner keeps pictures.

#include "ChildRun.h"

#include "platform/ChineseFonts.h"
#include "platform/QtPrompts.h"
#include "texts/UDevExpressToChinese.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

void writeFile(const QString &name, qsizetype size)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// Answers the next file dialog from the event loop: `check` sees it, then it picks `file`, or is cancelled
// when `file` is empty.
void answerNextDialog(const std::function<void(QFileDialog *)> &check, const QString &file)
{
    QTimer::singleShot(0, [check, file] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerNextDialog(check, file);
            return;
        }
        check(dialog);
        if (file.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept(); // as its open button does
        }
    });
}

} // namespace

// Under a Chinese locale: a folder's type is "文件夹", and the size, type and date columns are as wide as
// their headers and texts, all beside the names within the dialog.
TEST(FileDialogs, FoldersAreNamedInChineseAndEveryColumnShowsWhole)
{
    if (!RunsInChild({QStringLiteral("LANG=zh_CN.UTF-8"), QStringLiteral("LC_ALL=zh_CN.UTF-8")}))
        return;
    // The program's Chinese texts of Qt's dialogs, and its font for its windows: "宋体" 13 pixels high.
    InstallQtChineseTranslations(*QCoreApplication::instance());
    ChineseFonts::installSubstitutes();
    QFont font(ChineseFonts::SongTi);
    font.setPixelSize(13);
    QApplication::setFont(font);
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("第一章")));
    writeFile(folder.filePath(QStringLiteral("光的反射.png")), 123456);
    writeFile(folder.filePath(QStringLiteral("平面镜成像的特点与应用.png")), 98765432);

    QFileDialog dialog(nullptr, QString(), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QtPrompts::prepareFileDialog(dialog);
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 3; }));
    QTest::qWait(100);
    QApplication::processEvents();

    QAbstractItemModel *model = view->model();
    QHeaderView *header = view->header();
    bool sawFolder = false;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        if (model->index(row, 0, view->rootIndex()).data().toString() == QStringLiteral("第一章")) {
            EXPECT_EQ(model->index(row, 2, view->rootIndex()).data().toString(), QStringLiteral("文件夹"));
            sawFolder = true;
        }
    }
    EXPECT_TRUE(sawFolder);
    int columns = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        columns += header->sectionSize(column);
        if (column == 0)
            continue;
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption)) << qPrintable(caption);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QString text = model->index(row, column, view->rootIndex()).data().toString();
            EXPECT_GE(header->sectionSize(column), view->fontMetrics().horizontalAdvance(text) + 6) << qPrintable(text);
        }
    }
    EXPECT_LE(columns, view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

// A picture dialog starts in the pictures folder that the desktop names, and then in the folder of the
// last picture chosen; without a pictures folder, in the home folder.
TEST(FileDialogs, PictureDialogsStartInThePicturesFolderThenTheLastOneUsed)
{
    QTemporaryDir home;
    const QString pictures = home.filePath(QStringLiteral("图片"));
    const QString other = home.filePath(QStringLiteral("课本"));
    QDir().mkpath(pictures);
    QDir().mkpath(other + QStringLiteral("/config"));
    QFile dirs(other + QStringLiteral("/config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(QStringLiteral("XDG_PICTURES_DIR=\"%1\"\n").arg(pictures).toUtf8());
    dirs.close();
    writeFile(other + QStringLiteral("/第一页.png"), 10);
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other + QStringLiteral("/config")));

    QStringList startedIn;
    const auto note = [&startedIn](QFileDialog *dialog) { startedIn.append(dialog->directory().absolutePath()); };
    answerNextDialog(note, QString());
    EXPECT_EQ(QtPrompts::choosePictureFile(false, QStringLiteral("图片 (*.png)")), QString());
    answerNextDialog(note, other + QStringLiteral("/第一页.png"));
    EXPECT_EQ(QtPrompts::choosePictureFile(false, QStringLiteral("图片 (*.png)")), other + QStringLiteral("/第一页.png"));
    answerNextDialog(note, QString());
    QtPrompts::choosePictureFile(true, QStringLiteral("PNG 图片 (*.png)"));
    EXPECT_EQ(startedIn, QStringList({pictures, pictures, other}));

    qputenv("XDG_CONFIG_HOME", previous);
}
