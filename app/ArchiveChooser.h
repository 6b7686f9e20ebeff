#pragma once

#include <QFileDialog>
#include <QString>

// A file dialog for a backup archive ("备份文件|*.zip"): ".zip" added to a name without it, and an archive of
// the chosen name replaced without asking. It opens in the documents folder, as the desktop's own dialogs
// do, rather than in whatever folder the program was started from. Empty when the learner cancels.
QString chooseArchive(QFileDialog::AcceptMode mode);
