#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>

// The pictures of the windows' buttons, actions, menus and tabs, by index. The first pictures are drawn by
// the program itself (see Glyph); the rest come from the current style's standard icons. Every index from
// 0 to Count() - 1 gives a picture; an index outside gives a null one.
class TcxImageList : public QObject
{
    Q_OBJECT

public:
    // Our own pictures, at the start of every list.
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
        GlyphCount
    };

    TcxImageList(int size, int count, QObject *parent = nullptr);

    int Width() const { return m_size; }
    int Height() const { return m_size; }
    int Count() const { return m_count; }

    QPixmap pixmap(int index) const;
    QIcon icon(int index) const;

private:
    QPixmap render(int index) const;

    int m_size;
    int m_count;
    mutable QHash<int, QPixmap> m_cache;
};
