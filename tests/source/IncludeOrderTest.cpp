#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

// The folders build on each other from the bottom up: texts, platform, components/db, components/widgets,
// then store and capture side by side, editing, app. A file may include headers of its own folder and of
// the folders below it, never of one above it or of its sibling: otherwise the lower folders can no longer
// be built, tested or reused without the upper ones.

namespace {

// A folder's floor in the order; store and capture share one and so cannot include each other.
const QList<QPair<QString, int>> &floors()
{
    static const QList<QPair<QString, int>> table = {
        {QStringLiteral("texts"), 0},
        {QStringLiteral("platform"), 1},
        {QStringLiteral("components/db"), 2},
        {QStringLiteral("components/widgets"), 3},
        {QStringLiteral("store"), 4},
        {QStringLiteral("capture"), 4},
        {QStringLiteral("editing"), 5},
        {QStringLiteral("app"), 6},
    };
    return table;
}

// The folder of the order that `path` (relative to the source tree) lies in; empty for a path outside it.
QString folderOf(const QString &path)
{
    for (const auto &[folder, floor] : floors()) {
        if (path.startsWith(folder + QLatin1Char('/')))
            return folder;
    }
    return {};
}

int floorOf(const QString &folder)
{
    for (const auto &[name, floor] : floors()) {
        if (name == folder)
            return floor;
    }
    return -1;
}

// Whether a file of `from` may include the header at `included` (both relative to the source tree).
// A header outside the ordered folders (a system or library header) is always allowed.
bool mayInclude(const QString &from, const QString &included)
{
    const QString fromFolder = folderOf(from);
    const QString toFolder = folderOf(included);
    if (fromFolder.isEmpty() || toFolder.isEmpty() || fromFolder == toFolder)
        return true;
    return floorOf(toFolder) < floorOf(fromFolder);
}

struct TreeScan {
    int includes = 0;
    QStringList unordered;  // files in a top folder of the order but in none of its listed folders
    QStringList violations; // "file:line: #include ..."
};

TreeScan scanSourceTree()
{
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    const QString root = QStringLiteral(ZORVENT_SOURCE_DIR);
    TreeScan scan;
    QStringList topFolders;
    for (const auto &[folder, floor] : floors())
        topFolders += folder.section(QLatin1Char('/'), 0, 0);
    topFolders.removeDuplicates();
    for (const QString &top : std::as_const(topFolders)) {
        QDirIterator it(root + QLatin1Char('/') + top, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = file.mid(root.size() + 1);
            if (folderOf(relative).isEmpty()) {
                scan.unordered += relative;
                continue;
            }
            QFile source(file);
            if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
                scan.violations += relative + QStringLiteral(": cannot be read");
                continue;
            }
            int lineNumber = 0;
            while (!source.atEnd()) {
                const QString line = QString::fromUtf8(source.readLine()).trimmed();
                ++lineNumber;
                const QRegularExpressionMatch match = includeLine.match(line);
                if (!match.hasMatch())
                    continue;
                ++scan.includes;
                if (!mayInclude(relative, match.captured(1)))
                    scan.violations += QStringLiteral("%1:%2: %3").arg(relative).arg(lineNumber).arg(line);
            }
        }
    }
    return scan;
}

} // namespace

TEST(IncludeOrder, FoldersIncludeOnlyTheirOwnAndThoseBelow)
{
    struct Case {
        const char *from;
        const char *included;
        bool allowed;
    };
    const Case cases[] = {
        {"store/ufraNav.cpp", "store/uWinPublic.h", true},
        {"platform/x11/X11Display.cpp", "platform/x11/X11ErrorTrap.h", true},
        {"platform/IniFile.cpp", "texts/TextFormat.h", true},
        {"components/widgets/TRzPageControl.cpp", "components/db/TUniQuery.h", true},
        {"store/udmMain.cpp", "components/widgets/TRzTabSheet.h", true},
        {"editing/uOCR.cpp", "store/uWinPublic.h", true},
        {"editing/uOCR.cpp", "capture/KioCapture.h", true},
        {"app/uPlayContent.cpp", "editing/ufraCaptureItem.h", true},
        {"app/uPlayContent.cpp", "sqlite3.h", true},
        // Upwards.
        {"texts/TextFormat.cpp", "platform/IniFile.h", false},
        {"platform/Prompts.cpp", "components/db/EDatabaseError.h", false},
        {"components/db/SqlFormat.cpp", "store/uWinPublic.h", false},
        {"components/db/DBTreeModel.cpp", "components/widgets/TRzTabSheet.h", false},
        {"components/widgets/TRzTabSheet.h", "editing/uOCR.h", false},
        {"store/uCLS_TiMu.cpp", "editing/ufraCaptureItem.h", false},
        {"editing/uOCR.cpp", "app/uZorventMain.h", false},
        // Sideways.
        {"store/uWinPublic.cpp", "capture/KioCapture.h", false},
        {"capture/KioCapture.cpp", "store/uWinPublic.h", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mayInclude(QString::fromLatin1(c.from), QString::fromLatin1(c.included)), c.allowed)
            << c.from << " includes " << c.included;
}

TEST(IncludeOrder, TheSourceTreeKeepsIt)
{
    const TreeScan scan = scanSourceTree();
    // A scan that found next to nothing read the wrong tree and would pass whatever it holds.
    EXPECT_GT(scan.includes, 200);
    EXPECT_TRUE(scan.unordered.isEmpty()) << "files in no folder of the order:\n"
                                          << scan.unordered.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(scan.violations.isEmpty()) << "includes that reach up or sideways:\n"
                                           << scan.violations.join(QLatin1Char('\n')).toStdString();
}
