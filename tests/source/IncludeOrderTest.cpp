#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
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

// The C libraries the program links, each with the headers it is known by and the folders whose files may
// include them; every other folder reaches the library through our layers over it. A header's name ending
// in "/" stands for all headers of that folder.
struct CLibrary {
    const char *name;
    QStringList headers;
    QStringList folders;
};

const QList<CLibrary> &cLibraries()
{
    static const QList<CLibrary> table = {
        {"SQLite (SQLCipher)", {"sqlite3.h", "sqlite3ext.h", "sqlcipher/"}, {"components/db"}},
        {"X11", {"X11/", "xcb/"}, {"platform/x11"}},
        {"Tesseract", {"tesseract/"}, {"platform/ocr"}},
        {"Leptonica", {"leptonica/"}, {"platform", "platform/ocr"}},
        {"libpng", {"png.h", "pngconf.h"}, {"platform/codec"}},
        {"libjpeg", {"jpeglib.h", "jerror.h", "jconfig.h", "jmorecfg.h"}, {"platform/codec"}},
        {"OpenJPEG", {"openjpeg.h", "openjpeg-2.5/"}, {"platform/codec"}},
        {"zlib", {"zlib.h", "zconf.h"}, {"platform", "platform/codec"}},
        {"libzip", {"zip.h", "zipconf.h"}, {"platform"}},
    };
    return table;
}

// The library a header written between <> belongs to; none for the standard library, Qt and the system.
const CLibrary *libraryOf(const QString &header)
{
    for (const CLibrary &library : cLibraries()) {
        for (const QString &name : library.headers) {
            if (name.endsWith(QLatin1Char('/')) ? header.startsWith(name) : header == name)
                return &library;
        }
    }
    return nullptr;
}

// Whether the file at `from` may see `header` of a C library: its own folder must be one of the library's,
// a subfolder is not enough.
bool mayIncludeLibrary(const QString &from, const QString &header)
{
    const CLibrary *library = libraryOf(header);
    return !library || library->folders.contains(from.section(QLatin1Char('/'), 0, -2));
}

struct Include {
    QString header;
    bool system = false; // written between <>
    int line = 0;
};

struct TreeScan {
    int includes = 0;
    QStringList unordered;  // files in a top folder of the order but in none of its listed folders
    QStringList violations; // "file:line: #include ..."
    QHash<QString, QList<Include>> files; // every include of every file, by the file's path
};

TreeScan scanSourceTree()
{
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re"));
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
                const bool system = match.captured(1) == QLatin1String("<");
                scan.files[relative].append({match.captured(2), system, lineNumber});
                if (system)
                    continue;
                ++scan.includes;
                if (!mayInclude(relative, match.captured(2)))
                    scan.violations += QStringLiteral("%1:%2: %3").arg(relative).arg(lineNumber).arg(line);
            }
        }
    }
    return scan;
}

// The headers of C libraries that `file` sees, written straight into it or into one of our headers it
// includes at any depth, each with the way it gets there.
QHash<QString, QString> librariesSeen(const TreeScan &scan, const QString &file, QHash<QString, QHash<QString, QString>> &memo,
                                      QStringList &visiting)
{
    if (const auto known = memo.constFind(file); known != memo.constEnd())
        return *known;
    QHash<QString, QString> seen;
    visiting.append(file);
    for (const Include &include : scan.files.value(file)) {
        if (include.system) {
            if (libraryOf(include.header))
                seen.insert(include.header, QStringLiteral("%1:%2").arg(file).arg(include.line));
        } else if (scan.files.contains(include.header) && !visiting.contains(include.header)) {
            const QHash<QString, QString> further = librariesSeen(scan, include.header, memo, visiting);
            for (auto it = further.constBegin(); it != further.constEnd(); ++it)
                seen.insert(it.key(), QStringLiteral("%1:%2 via %3").arg(file).arg(include.line).arg(it.value()));
        }
    }
    visiting.removeLast();
    memo.insert(file, seen);
    return seen;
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

TEST(IncludeOrder, CLibrariesStayInTheFoldersOfTheirLayers)
{
    struct Case {
        const char *from;
        const char *header;
        bool allowed;
    };
    const Case cases[] = {
        {"components/db/SqliteStatement.cpp", "sqlite3.h", true},
        {"platform/x11/X11Display.cpp", "X11/Xlib.h", true},
        {"platform/x11/X11HotKeys.cpp", "xcb/xproto.h", true},
        {"platform/ocr/TesseractHandles.h", "tesseract/baseapi.h", true},
        {"platform/codec/PngCodec.cpp", "png.h", true},
        {"platform/DocxWriter.cpp", "zlib.h", true},
        {"store/uCLS_TiMu.cpp", "QString", true},
        {"app/uZorventMain.cpp", "memory", true},
        {"store/WordExport.cpp", "sqlite3.h", false},
        {"components/widgets/grid/DataGrid.cpp", "sqlite3.h", false},
        {"capture/screens/X11CaptureScreen.cpp", "X11/Xlib.h", false},
        {"platform/X11Helpers.cpp", "X11/Xutil.h", false}, // the library's folder, not a parent of it
        {"platform/x11/sub/Helper.cpp", "X11/Xlib.h", false}, // nor one below it
        {"editing/uOCR.cpp", "tesseract/baseapi.h", false},
        {"editing/imageops/Straighten.cpp", "leptonica/allheaders.h", false},
        {"platform/ZipArchive.cpp", "png.h", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mayIncludeLibrary(QString::fromLatin1(c.from), QString::fromLatin1(c.header)), c.allowed)
            << c.from << " includes <" << c.header << ">";
}

// Through one of our headers too: a header of components/db that included <sqlite3.h> would hand the
// library to every folder above.
TEST(IncludeOrder, NoFileOutsideALibrarysFoldersSeesItsHeaders)
{
    const TreeScan scan = scanSourceTree();
    QHash<QString, QHash<QString, QString>> memo;
    QStringList visiting;
    QStringList strays;
    QSet<QString> librariesMet;
    for (auto file = scan.files.constBegin(); file != scan.files.constEnd(); ++file) {
        const QHash<QString, QString> seen = librariesSeen(scan, file.key(), memo, visiting);
        for (auto header = seen.constBegin(); header != seen.constEnd(); ++header) {
            librariesMet.insert(QString::fromUtf8(libraryOf(header.key())->name));
            if (!mayIncludeLibrary(file.key(), header.key()))
                strays += QStringLiteral("%1 sees <%2>: %3").arg(file.key(), header.key(), header.value());
        }
    }
    // Every library of the table is found where it belongs; a scan that met none read the wrong tree.
    EXPECT_EQ(librariesMet.size(), cLibraries().size());
    strays.sort();
    EXPECT_TRUE(strays.isEmpty()) << "C library headers outside their folders:\n" << strays.join(QLatin1Char('\n')).toStdString();
}
