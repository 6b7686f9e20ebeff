// The desktop's default programs, asked through its own tool in folders of the test's making.

#include "platform/DesktopPrograms.h"

#include "platform/DocxWriter.h"

#include "TestFiles.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The desktop's settings and programs for the length of a test: none but those the test writes.
class DesktopFolders
{
public:
    DesktopFolders()
    {
        for (const char *name : Names) {
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        for (const char *folder : {"config", "data/applications", "system"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder)));
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("system")).toUtf8());
    }
    ~DesktopFolders()
    {
        for (const Saved &s : std::as_const(m_saved)) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    static constexpr const char *Names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP",
                                            "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"};
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir m_dir;
    QList<Saved> m_saved;
};

} // namespace

TEST(DesktopPrograms, TheDesktopSaysWhetherAProgramOpensTheDocument)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "the desktop's xdg-mime tool is not installed";
    const QString type = QString::fromLatin1(DocxWriter::mimeType());
    DesktopFolders desktop;

    EXPECT_FALSE(DesktopPrograms::HasProgramFor(type));

    WriteFileBytes(desktop.file(QStringLiteral("data/applications/writer.desktop")),
                   "[Desktop Entry]\nType=Application\nName=Writer\nExec=writer %f\nMimeType=" + type.toLatin1() + ";\n");
    WriteFileBytes(desktop.file(QStringLiteral("config/mimeapps.list")),
                   "[Default Applications]\n" + type.toLatin1() + "=writer.desktop\n");
    EXPECT_TRUE(DesktopPrograms::HasProgramFor(type));

    DesktopPrograms::setAnswer([](const QString &) { return false; });
    EXPECT_FALSE(DesktopPrograms::HasProgramFor(type));
    DesktopPrograms::setAnswer({});
    EXPECT_TRUE(DesktopPrograms::HasProgramFor(type));
}
