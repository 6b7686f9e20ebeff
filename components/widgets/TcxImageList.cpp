/*
 * Turns glyph indices into icons. Indices below GlyphCount come from a table of named pictures,
 * and higher ones cycle through twelve further pictures. For each picture, loadIcon tries its
 * names against SVG files of the current icon theme, found by themeFile and cached there. The
 * first name found gets a ThemeIconEngine, which picks the SVG for a design size each time it
 * draws; with no name found, the style's standard icon is used. TcxImageList caches one icon per
 * index and centres a pixmap that comes out smaller than the list size on a canvas of that size.
 * When no theme is set, the constructor chooses breeze or breeze-dark from the palette.
 */
#include "components/widgets/TcxImageList.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QStandardPaths>
#include <QStyle>

#include <array>

namespace {

struct Picture {
    // Names from the freedesktop icon naming list and from the theme, the first one the theme has wins.
    std::initializer_list<const char *> names;
    // Without any icon theme on the machine.
    QStyle::StandardPixmap fallback;
};

// The caller keeps glyph within 0 to GlyphCount-1, since nothing here checks it. Entries follow
// the glyph order given in the trailing comments, so glyph 2 gives the document-save picture.
const Picture &namedPicture(int glyph)
{
    static const std::array<Picture, TcxImageList::GlyphCount> pictures = {{
        {{"camera-photo"}, QStyle::SP_DesktopIcon},                                           // Capture
        {{"document-new"}, QStyle::SP_FileIcon},                                           // NewItem
        {{"document-save"}, QStyle::SP_DialogSaveButton},                                  // Save
        {{"document-open"}, QStyle::SP_DialogOpenButton},                                  // Open
        {{"edit-delete"}, QStyle::SP_TrashIcon},                                           // Delete
        {{"document-edit"}, QStyle::SP_FileDialogDetailedView},                            // Edit
        {{"media-playback-start"}, QStyle::SP_MediaPlay},                                  // Play
        {{"object-rotate-right", "transform-rotate"}, QStyle::SP_BrowserReload},           // Straighten
        {{"color-management", "edit-image"}, QStyle::SP_DialogResetButton},                // Blank
        {{"transform-crop", "ratiocrop"}, QStyle::SP_TitleBarNormalButton},                // Crop
        {{"color-fill", "fill-color"}, QStyle::SP_DriveFDIcon},                            // Fill
        {{"draw-eraser"}, QStyle::SP_DialogDiscardButton},                                 // Eraser
        {{"draw-rectangle"}, QStyle::SP_TitleBarMaxButton},                                // Board
        {{"draw-line"}, QStyle::SP_ArrowRight},                                            // Line
        {{"draw-text"}, QStyle::SP_FileDialogInfoView},                                    // Text
        {{"select-rectangular", "edit-select"}, QStyle::SP_DialogApplyButton},             // Select
        {{"edit-copy"}, QStyle::SP_FileDialogNewFolder},                                   // Copy
        {{"edit-paste"}, QStyle::SP_FileDialogContentsView},                               // Paste
        {{"edit-undo"}, QStyle::SP_ArrowBack},                                             // Undo
        {{"edit-redo"}, QStyle::SP_ArrowForward},                                          // Redo
        {{"document-scan", "scanner"}, QStyle::SP_FileDialogDetailedView},                 // Recognise
        {{"view-calendar-list", "view-calendar"}, QStyle::SP_FileDialogListView},          // Plan
        {{"folder-documents", "folder"}, QStyle::SP_DirIcon},                              // Category
        {{"document-export", "x-office-document"}, QStyle::SP_FileLinkIcon},               // Export
        {{"backup", "document-save-as"}, QStyle::SP_DriveHDIcon},                          // Backup
        {{"help-contents"}, QStyle::SP_DialogHelpButton},                                  // Help
        {{"preferences-desktop-color", "color-management"}, QStyle::SP_DesktopIcon},      // Skin
        {{"link", "insert-link"}, QStyle::SP_FileLinkIcon},                                // Link
        {{"document-save-all"}, QStyle::SP_DialogSaveButton},                              // SaveAll
        {{"edit-clear-all"}, QStyle::SP_DialogResetButton},                                // ClearAll
        {{"document-close", "list-remove"}, QStyle::SP_DialogCloseButton},                 // Remove
        {{"insert-image", "image-x-generic"}, QStyle::SP_DialogOpenButton},                // OpenPicture
        {{"document-save-as"}, QStyle::SP_DialogSaveButton},                               // SavePicture
        {{"document-revert", "archive-extract"}, QStyle::SP_DialogOpenButton},             // Restore
        {{"database-index", "run-build"}, QStyle::SP_BrowserReload},                       // Optimise
        {{"configure-shortcuts"}, QStyle::SP_ComputerIcon},                                // HotKey
        {{"edit-select-all"}, QStyle::SP_DialogYesButton},                                 // SelectAll
        {{"edit-select-none"}, QStyle::SP_DialogNoButton},                                 // SelectNone
        {{"edit-find-replace", "tag"}, QStyle::SP_FileDialogInfoView},                       // Keywords
        {{"edit-move", "go-jump"}, QStyle::SP_ArrowRight},                                 // MoveToNode
        {{"go-previous"}, QStyle::SP_ArrowLeft},                                           // Previous
        {{"go-next"}, QStyle::SP_ArrowRight},                                              // Next
        {{"draw-polyline"}, QStyle::SP_ArrowRight},                                        // PolyLine
        {{"edit-select-lasso"}, QStyle::SP_DialogApplyButton},                             // Lasso
        {{"draw-polygon"}, QStyle::SP_DialogApplyButton},                                  // Polygon
        {{"tools-wizard"}, QStyle::SP_DialogApplyButton},                                  // MagicWand
        {{"edit-select"}, QStyle::SP_ArrowUp},                                             // SelectObject
        {{"edit-delete-shred", "edit-delete"}, QStyle::SP_TrashIcon},                      // DeleteObject
        {{"transform-rotate", "object-rotate-right"}, QStyle::SP_BrowserReload},           // StraightenAll
        {{"configure"}, QStyle::SP_FileDialogDetailedView},                                // BlankSettings
        {{"edit-opacity", "color-management"}, QStyle::SP_DialogResetButton},              // BlankSelection
        {{"edit-select-invert"}, QStyle::SP_DialogResetButton},                            // BlankInverse
        {{"documentinfo", "help-about"}, QStyle::SP_MessageBoxInformation},                // Introduction
        {{"documentation", "view-list-text"}, QStyle::SP_FileDialogContentsView},          // Guide
        {{"camera-video", "media-playlist-play"}, QStyle::SP_MediaPlay},                   // Video
        {{"mail-message", "contact-new"}, QStyle::SP_MessageBoxQuestion},                  // Contact
        {{"globe", "internet-web-browser"}, QStyle::SP_DriveNetIcon},                      // WebSite
        {{"view-list-details"}, QStyle::SP_FileDialogDetailedView},                        // ListMode
        {{"document-preview"}, QStyle::SP_FileDialogContentsView},                         // CardMode
        {{"edit-clear"}, QStyle::SP_LineEditClearButton},                                  // ClearFilter
    }};
    return pictures[size_t(glyph)];
}

// The pictures after the named ones: the list repeats these, so every index shows something.
const std::array<Picture, 12> &furtherPictures()
{
    static const std::array<Picture, 12> pictures = {{
        {{"document-properties"}, QStyle::SP_FileIcon},
        {{"folder"}, QStyle::SP_DirIcon},
        {{"view-refresh"}, QStyle::SP_BrowserReload},
        {{"edit-find"}, QStyle::SP_FileDialogContentsView},
        {{"bookmark-new"}, QStyle::SP_FileLinkIcon},
        {{"view-sort-ascending"}, QStyle::SP_ArrowUp},
        {{"view-sort-descending"}, QStyle::SP_ArrowDown},
        {{"dialog-ok"}, QStyle::SP_DialogOkButton},
        {{"dialog-cancel"}, QStyle::SP_DialogCancelButton},
        {{"list-add"}, QStyle::SP_FileDialogNewFolder},
        {{"document-print"}, QStyle::SP_ComputerIcon},
        {{"configure"}, QStyle::SP_FileDialogDetailedView},
    }};
    return pictures;
}

// Indices past the named glyphs wrap over the further pictures. For example, index GlyphCount+13
// gives (13 % 12) = 1, the folder picture. icon() has already rejected negative indices.
const Picture &pictureAt(int index)
{
    if (index < TcxImageList::GlyphCount)
        return namedPicture(index);
    const auto &further = furtherPictures();
    return further[size_t(index - TcxImageList::GlyphCount) % further.size()];
}

// The drawing of an icon of the current theme: the file of the theme (or of the themes it builds on) drawn
// for the size nearest the one asked for. Breeze draws most action icons for 16 and 22 pixels only, and
// Qt's theme loader would not enlarge those for a 32-pixel button; drawn from SVG at any size they stay
// sharp.
QString themeFile(const QString &theme, const QString &name, int size)
{
    // Keyed by theme, name and size, and kept for the life of the program. Misses are stored as
    // empty strings, so a name the themes lack is searched on disk only once per theme and size.
    static QHash<QString, QString> found;
    const QString key = theme + QLatin1Char('/') + name + QLatin1Char('@') + QString::number(size);
    auto it = found.constFind(key);
    if (it != found.constEnd())
        return *it;

    static const char *const contexts[] = {"actions", "apps", "places", "devices", "mimetypes",
                                           "categories", "status", "preferences", "emblems"};
    // The folder drawn for the size asked for first, then the nearest larger, then smaller ones.
    QList<int> folders = {16, 22, 24, 32, 48, 64};
    // Smaller folders count double, so a larger drawing wins over an equally near smaller one, and
    // stable_sort keeps ties in ascending order. For size 22 the distances are 22:0, 24:2, 32:10,
    // 16:12, 48:26 and 64:42, giving the order 22, 24, 32, 16, 48, 64.
    std::stable_sort(folders.begin(), folders.end(), [size](int a, int b) {
        const auto distance = [size](int folder) { return folder >= size ? folder - size : 2 * (size - folder); };
        return distance(a) < distance(b);
    });
    // The current theme is searched first, then breeze and hicolor as fallbacks. removeDuplicates
    // stops a theme from being searched twice when the current theme is one of those two.
    QStringList themes = {theme, QStringLiteral("breeze"), QStringLiteral("hicolor")};
    themes.removeDuplicates();
    QString result;
    // Theme is the outer loop, so a file of the current theme at a farther size beats a fallback
    // theme's file at the exact size. Within a theme, the earlier search path wins, then the
    // nearer size, then the earlier context.
    for (const QString &t : themes) {
        for (const QString &base : QIcon::themeSearchPaths()) {
            for (int folder : folders) {
                for (const char *context : contexts) {
                    // Only SVG files laid out as base/theme/context/size/name.svg are matched. A
                    // theme that keeps other formats or another folder layout yields no file here.
                    const QString file = QStringLiteral("%1/%2/%3/%4/%5.svg")
                                             .arg(base, t, QLatin1String(context)).arg(folder).arg(name);
                    if (QFileInfo::exists(file)) {
                        result = file;
                        break;
                    }
                }
                if (!result.isEmpty())
                    break;
            }
            if (!result.isEmpty())
                break;
        }
        if (!result.isEmpty())
            break;
    }
    // The empty result of a miss is cached as well.
    found.insert(key, result);
    return result;
}

// Sizes the themes draw for; any other size is drawn from the nearest of them.
int designSize(const QSize &size)
{
    // Example: a 24×24 request gives 22, a 16×40 request gives 16, and anything 28 or more gives
    // 32.
    const int side = qMin(size.width(), size.height());
    return side < 20 ? 16 : side < 28 ? 22 : 32;
}

class ThemeIconEngine : public QIconEngine
{
public:
    explicit ThemeIconEngine(const QString &name)
        : m_name(name)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The SVG scales to the rect, centred, so no enlargement of a small bitmap takes place.
        drawing(rect.size()).paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawing(size).pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // `size` counts device pixels; the drawing is chosen for the size the learner sees.
        QPixmap result = drawing(size / qMax(scale, 1.0)).pixmap(size, mode, state);
        result.setDevicePixelRatio(scale);
        return result;
    }

    // Any size can be drawn from the SVG, so the size asked for is the size given.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QString iconName() override { return m_name; }
    QString key() const override { return QStringLiteral("ZorventThemeIcon"); }
    QIconEngine *clone() const override { return new ThemeIconEngine(m_name); }
    // Probes at 22, as loadIcon does, under whichever theme is current at the moment of the call.
    bool isNull() override { return themeFile(QIcon::themeName(), m_name, 22).isEmpty(); }

private:
    // The file is looked up again under the current theme on every draw, so a theme change yields
    // a new path. Each path then gets its own cached QIcon in m_drawings.
    QIcon drawing(const QSize &size) const
    {
        const int design = designSize(size);
        const QString file = themeFile(QIcon::themeName(), m_name, design);
        auto it = m_drawings.constFind(file);
        if (it != m_drawings.constEnd())
            return *it;
        const QIcon icon(file);
        m_drawings.insert(file, icon);
        return icon;
    }

    QString m_name;
    mutable QHash<QString, QIcon> m_drawings;
};

// Names are probed at the 22 design size only. A name the theme has only at other sizes still
// matches, because themeFile tries every size folder.
QIcon loadIcon(const Picture &picture)
{
    for (const char *name : picture.names) {
        const QString themeName = QString::fromLatin1(name);
        if (!themeFile(QIcon::themeName(), themeName, 22).isEmpty())
            return QIcon(new ThemeIconEngine(themeName));
    }
    // Without an application style there is nothing to fall back on, and a null icon is returned.
    if (QApplication::style())
        return QApplication::style()->standardIcon(picture.fallback);
    return {};
}

} // namespace

TcxImageList::TcxImageList(int size, int count, QObject *parent)
    : QObject(parent)
    , m_size(size)
    , m_count(count)
{
    // Only an empty or hicolor theme is replaced, so a theme already chosen by the desktop or the
    // program is kept.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        UseThemeFor(QApplication::palette());
}

QIcon TcxImageList::icon(int index) const
{
    // An out-of-range index gives a null icon, which pixmap() turns into a null pixmap.
    if (index < 0 || index >= m_count)
        return {};
    auto it = m_cache.constFind(index);
    if (it != m_cache.constEnd())
        return *it;
    // A theme icon looks itself up again when the theme changes, so the cached one follows the skin.
    const QIcon result = loadIcon(pictureAt(index));
    m_cache.insert(index, result);
    return result;
}

QPixmap TcxImageList::pixmap(int index, qreal devicePixelRatio) const
{
    const QIcon picture = icon(index);
    if (picture.isNull())
        return {};
    const QSize size(m_size, m_size);
    QPixmap result = picture.pixmap(size, devicePixelRatio);
    // A pixmap already at the list size in device-independent pixels is returned as it is.
    if (result.deviceIndependentSize().toSize() == size)
        return result;
    // A picture that has no drawing of this size comes out smaller: it is centred on a list-sized one.
    QPixmap framed(size * devicePixelRatio);
    framed.setDevicePixelRatio(devicePixelRatio);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    // QIcon::paint centres the picture in the rect, so a 22-pixel drawing sits with a 5-pixel
    // margin on each side of a 32-pixel canvas.
    picture.paint(&painter, QRect(QPoint(), size));
    return framed;
}

QString TcxImageList::ThemeFor(const QPalette &palette)
{
    // Lightness runs from 0 to 255. A window colour below the middle counts as dark and gets the
    // dark theme.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
}

void TcxImageList::UseThemeFor(const QPalette &palette)
{
    // Not every Qt platform looks where the desktop keeps its icon themes (the offscreen one does not).
    QStringList searchPaths = QIcon::themeSearchPaths();
    // Each generic data folder gets an icons subfolder added to the search paths unless it is
    // already listed.
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    bool added = false;
    for (const QString &folder : dataFolders) {
        const QString icons = folder + QStringLiteral("/icons");
        if (!searchPaths.contains(icons)) {
            searchPaths.append(icons);
            added = true;
        }
    }
    // The search paths are reset only when a folder was added, leaving an unchanged list alone.
    if (added)
        QIcon::setThemeSearchPaths(searchPaths);
    const QString theme = ThemeFor(palette);
    // A fallback theme is set only when none is set, so an existing choice stays.
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    // The theme is set only when it differs from the current one, so repeated calls with the same
    // palette change nothing.
    if (QIcon::themeName() != theme)
        QIcon::setThemeName(theme);
}
