/*
 * Takes the override variable, else the executable's folder, makes the path absolute and cleaned,
 * and adds exactly one trailing "/" so callers can append file names.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder()
{
    QString folder = qEnvironmentVariable("ZORVENT_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
