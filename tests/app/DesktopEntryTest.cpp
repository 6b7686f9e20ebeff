// `make install`: the program's entry and icon in the user's application menu, starting the program from its
// folder, wherever that folder is.

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString entryValue(const QString &entry, const QString &key)
{
    for (const QString &line : entry.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// A string value of an entry as the desktop reads it: "\\" is one backslash, "\s" a blank.
QString unescapeValue(const QString &value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            result += next == QLatin1Char('s') ? QChar(' ') : next == QLatin1Char('n') ? QChar('\n') : next;
        } else {
            result += value[i];
        }
    }
    return result;
}

// The program that an Exec value starts: its first argument, unquoted, "%%" read as "%".
QString execProgram(const QString &exec)
{
    const QString value = unescapeValue(exec);
    QString program;
    if (!value.startsWith(QLatin1Char('"')))
        return value.section(QLatin1Char(' '), 0, 0);
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
            program += value[++i];
        else if (value[i] == QLatin1Char('"'))
            break;
        else
            program += value[i];
    }
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

int runInstall(const QString &programFolder, const QString &dataHome, QString *output)
{
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    install.setProcessEnvironment(env);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ZORVENT_SOURCE_DIR "/tools/install-desktop-entry.sh"), {programFolder});
    install.waitForFinished(30000);
    *output = QString::fromUtf8(install.readAll());
    return install.exitStatus() == QProcess::NormalExit ? install.exitCode() : -1;
}

} // namespace

TEST(DesktopEntry, PutsAnEntryThatStartsTheProgramFromItsFolderAndTheIcon)
{
    QTemporaryDir root;
    const QString folders[] = {
        QStringLiteral(ZORVENT_PROGRAM_DIR),
        // Blanks, quotes, dollars, backquotes, percent signs and backslashes in the folder's name.
        root.filePath(QStringLiteral("学习 资料/Zor\"vent $HOME `x` 100% a\\b")),
    };
    for (const QString &folder : folders) {
        if (folder != folders[0]) {
            ASSERT_TRUE(QDir().mkpath(folder));
            WriteFileBytes(folder + QStringLiteral("/prjZorvent"), "#!/bin/sh\n");
            QFile::setPermissions(folder + QStringLiteral("/prjZorvent"), QFile::ReadOwner | QFile::ExeOwner);
        }
        const QString dataHome = root.filePath(QStringLiteral("data"));
        QString output;
        ASSERT_EQ(runInstall(folder, dataHome, &output), 0) << output.toStdString();

        const QString entry = QString::fromUtf8(FileBytes(dataHome + QStringLiteral("/applications/zorvent.desktop")));
        ASSERT_FALSE(entry.isEmpty());
        EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
        EXPECT_EQ(entryValue(entry, QStringLiteral("Type")), QStringLiteral("Application"));
        EXPECT_EQ(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("zorvent"));
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        EXPECT_EQ(execProgram(entryValue(entry, QStringLiteral("Exec"))), canonical + QStringLiteral("/prjZorvent"));
        EXPECT_EQ(unescapeValue(entryValue(entry, QStringLiteral("Path"))), canonical);
        EXPECT_TRUE(QFileInfo::exists(dataHome + QStringLiteral("/icons/hicolor/scalable/apps/zorvent.svg")));

        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty()) {
            QProcess validate;
            validate.setProcessChannelMode(QProcess::MergedChannels);
            validate.start(validator, {dataHome + QStringLiteral("/applications/zorvent.desktop")});
            validate.waitForFinished(30000);
            EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        }
    }
}

TEST(DesktopEntry, AFolderWithoutTheProgramIsRefusedAndNothingIsWritten)
{
    QTemporaryDir root;
    const QString dataHome = root.filePath(QStringLiteral("data"));
    QString output;
    EXPECT_NE(runInstall(root.path(), dataHome, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("build it first"))) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataHome + QStringLiteral("/applications/zorvent.desktop")));
}
