/*
 * Builds and runs the program's modal boxes and file dialogs with Qt widgets. messageBox and
 * inputQuery first pick a parent through dialogParent, then build the widget with makeMessageBox
 * or makeInputDialog, and standAlone keeps parentless boxes on top. The answer is read back from
 * the pressed button's object name or from the dialog's text. choosePictureFile remembers the
 * chosen folder in a static for the rest of the run, and prepareFileDialog widens the dialog after
 * each folder listing so its columns fit.
 */
#include "platform/QtPrompts.h"

#include "texts/DialogButtonTexts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTreeView>

namespace {

QWidget *activeDialogParent()
{
    // The active window is preferred over the active modal widget, and the result is still nullptr
    // when that window is minimised or hidden.
    return QtPrompts::dialogParent(QApplication::activeWindow(), QApplication::activeModalWidget());
}

// A box of its own, without a window under it, must not open behind other programs.
void standAlone(QWidget *dialog, QWidget *parent)
{
    if (!parent)
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
}

QMessageBox::Icon toQtIcon(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Error:
        return QMessageBox::Critical;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the enum's named cases.
    return QMessageBox::NoIcon;
}

// Names a folder's type in Chinese; a file's type is the desktop's name for its kind, already in the
// user's language.
class ChineseFileTypes : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        return info.isDir() ? QStringLiteral("文件夹") : QFileIconProvider::type(info);
    }
};

// The folder of the last picture chosen in this run.
QString &lastPictureFolder()
{
    // Lives for the whole process and starts empty, so the first dialog of a run falls through to
    // the pictures folder.
    static QString folder;
    return folder;
}

QString pictureStartFolder()
{
    // The candidates are tried in order, and each must still exist as a folder; a remembered
    // folder that was deleted since is skipped.
    for (const QString &folder : {lastPictureFolder(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

} // namespace

std::unique_ptr<QMessageBox> QtPrompts::makeMessageBox(const QString &title, const QString &text, Icon icon,
                                                       Buttons buttons, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    standAlone(box.get(), parent);
    box->setWindowTitle(title);
    // The program's texts break lines with "\r" or "\r\n"; the box breaks them only at "\n".
    QString shown = text;
    // "\r\n" is replaced before a lone "\r"; done the other way round, each pair would become two
    // line breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setText(shown);
    box->setIcon(toQtIcon(icon));
    if (buttons == Buttons::YesNo) {
        QPushButton *yes = box->addButton(standardButtonText(QDialogButtonBox::Yes), QMessageBox::YesRole);
        // messageBox identifies the answer by this object name, so it must match the string
        // compared there.
        yes->setObjectName(QStringLiteral("yes"));
        QPushButton *no = box->addButton(standardButtonText(QDialogButtonBox::No), QMessageBox::NoRole);
        no->setObjectName(QStringLiteral("no"));
        // The first button is the default, so a learner who answers by the keyboard goes on with Enter and
        // stops with Esc.
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
    } else {
        QPushButton *ok = box->addButton(standardButtonText(QDialogButtonBox::Ok), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("ok"));
        box->setDefaultButton(ok);
        // Esc also presses OK, so leaving the box by keyboard counts the same as confirming it.
        box->setEscapeButton(ok);
    }
    return box;
}

QWidget *QtPrompts::dialogParent(QWidget *activeWindow, QWidget *activeModal)
{
    QWidget *parent = activeWindow ? activeWindow : activeModal;
    if (!parent)
        return nullptr;
    // A transient box of a minimised window is minimised with it on X11.
    const QWidget *window = parent->window();
    // The check is made on the top-level window, since a box parented to a child of a minimised or
    // hidden window would not be seen.
    if (window->isMinimized() || !window->isVisible())
        return nullptr;
    return parent;
}

int QtPrompts::messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons)
{
    std::unique_ptr<QMessageBox> box = makeMessageBox(title, text, icon, buttons, activeDialogParent());
    box->exec();
    // With only an OK button, every way of closing the box means OK.
    if (buttons == Buttons::Ok)
        return IdOk;
    const QAbstractButton *pressed = box->clickedButton();
    // Anything but the button named "yes", including no clicked button at all, counts as IdNo.
    return pressed && pressed->objectName() == QLatin1String("yes") ? IdYes : IdNo;
}

std::unique_ptr<QInputDialog> QtPrompts::makeInputDialog(const QString &caption, const QString &prompt,
                                                         const QString &value, QWidget *parent)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(caption);
    dialog->setLabelText(prompt);
    dialog->setTextValue(value);
    dialog->setOkButtonText(standardButtonText(QDialogButtonBox::Ok));
    dialog->setCancelButtonText(standardButtonText(QDialogButtonBox::Cancel));
    return dialog;
}

bool QtPrompts::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QWidget *parent = activeDialogParent();
    std::unique_ptr<QInputDialog> dialog = makeInputDialog(caption, prompt, value, parent);
    // makeInputDialog sets no stay-on-top flag, so it is added here when the dialog has no parent.
    standAlone(dialog.get(), parent);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // value is written only on acceptance, so a cancelled query leaves the caller's default
    // untouched.
    value = dialog->textValue();
    return true;
}

void QtPrompts::prepareFileDialog(QFileDialog &dialog)
{
    // The provider is static so it outlives every dialog that points to it, since the dialog does
    // not take ownership of it.
    static ChineseFileTypes types;
    dialog.setIconProvider(&types);
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *model = dialog.findChild<QFileSystemModel *>();
    // The tree view and model are looked up by object name and by type; when either one is absent,
    // the dialog only gets the icon provider.
    if (!view || !model)
        return;
    // This runs after every folder load, so the widths follow the texts of the folder now shown.
    // The dialog is the connection's context, so the connection ends when the dialog is destroyed.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, view] {
        QHeaderView *header = view->header();
        int columns = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            // Column 0, the names, keeps its width; only the other columns are fitted to their
            // contents, but every visible column counts toward the total.
            if (column > 0)
                view->resizeColumnToContents(column);
            columns += header->sectionSize(column);
        }
        // What the dialog needs besides the list's columns stays as it is; the list grows to hold them.
        const int room = view->viewport()->width() - view->verticalScrollBar()->sizeHint().width();
        // Example: columns totalling 700 in a 620-pixel viewport with a 20-pixel scroll bar leave
        // a room of 600, so the dialog grows by 100. It is never made narrower.
        if (columns > room)
            dialog.resize(dialog.width() + columns - room, dialog.height());
    });
}

QString QtPrompts::choosePictureFile(bool save, const QString &filter)
{
    QFileDialog dialog(QApplication::activeWindow(), QString(), pictureStartFolder(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = dialog.selectedFiles().constFirst();
    // The folder is remembered only on acceptance, for saving as well as opening.
    lastPictureFolder() = QFileInfo(file).absolutePath();
    return file;
}
