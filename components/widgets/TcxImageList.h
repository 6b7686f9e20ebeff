#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>

class QPalette;

// The pictures of the windows' buttons, actions, menus and tabs, by index. They come from the desktop's
// icon theme (Breeze, drawn from SVG), so they stay sharp at every display scale. Every index from 0 to
// Count() - 1 gives a picture, also on a machine without the theme (then the style's own pictures stand
// in); an index outside gives a null one.
class TcxImageList : public QObject
{
    Q_OBJECT

public:
    // The named pictures at the start of every list; the indexes never change.
    enum Glyph {
        Capture,
        NewItem,
        Save,
        Open,
        Delete,
        Edit,
        Play,
        Straighten,
        Blank,
        Crop,
        Fill,
        Eraser,
        Board,
        Line,
        Text,
        Select,
        Copy,
        Paste,
        Undo,
        Redo,
        Recognise,
        Plan,
        Category,
        Export,
        Backup,
        Help,
        Skin,
        Link,
        SaveAll,
        ClearAll,
        Remove,
        OpenPicture,
        SavePicture,
        Restore,
        Optimise,
        HotKey,
        SelectAll,
        SelectNone,
        Keywords,
        MoveToNode,
        Previous,
        Next,
        PolyLine,
        Lasso,
        Polygon,
        MagicWand,
        SelectObject,
        DeleteObject,
        StraightenAll,
        BlankSettings,
        BlankSelection,
        BlankInverse,
        Introduction,
        Guide,
        Video,
        Contact,
        WebSite,
        ListMode,
        CardMode,
        ClearFilter,
        GlyphCount
    };

    TcxImageList(int size, int count, QObject *parent = nullptr);

    int Width() const { return m_size; }
    int Height() const { return m_size; }
    int Count() const { return m_count; }

    // The picture at the list's size, drawn for a screen of the given scale.
    QPixmap pixmap(int index, qreal devicePixelRatio = 1.0) const;
    // The picture as an icon that draws itself anew at every size and scale.
    QIcon icon(int index) const;

    // The icon theme the pictures come from: the light Breeze for a light skin, its dark sibling for a dark
    // one, so that the pictures stand out from the window behind them.
    static void UseThemeFor(const QPalette &palette);
    static QString ThemeFor(const QPalette &palette);

private:
    int m_size;
    int m_count;
    mutable QHash<int, QIcon> m_cache;
};
