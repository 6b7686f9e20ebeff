#include "app/ArchiveChooser.h"

#include "platform/QtPrompts.h"
#include "texts/TextFormat.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString chooseArchive(QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(QFileInfo(documents).isDir() ? documents : QDir::homePath());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    dialog.setNameFilter(qtFileFilter(QStringLiteral("备份文件|*.zip")));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QtPrompts::prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
