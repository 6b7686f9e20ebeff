#pragma once

#include "platform/x11/X11Display.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <functional>
#include <memory>

// A part of the screen that the X server copies into memory of its own and keeps as it was. A window shows
// it as its background, which the server paints by itself wherever the window is uncovered: no picture of
// the size of a monitor travels from the program to the server, and the window shows the whole picture the
// moment it appears.
//
// Without a compositing manager the screen is not even copied before the window appears: the window then
// paints nothing at its map and keeps showing what the screen showed under it, which from that moment no
// other window can draw over; the copy is made from the screen right after. Under a compositing manager,
// where a window shows nothing of the screen until it is painted, the copy is made at once and painted at
// the map. GUI thread only.
class X11ServerPicture
{
public:
    // Keeps `rect` of the root window (device pixels). Invalid when the server cannot hold the copy.
    X11ServerPicture(X11Display display, const QRect &rect);
    ~X11ServerPicture();
    X11ServerPicture(const X11ServerPicture &) = delete;
    X11ServerPicture &operator=(const X11ServerPicture &) = delete;

    bool isValid() const { return m_pixmap != 0; }
    QSize size() const { return m_size; }

    // Copies the screen now, where it was not copied yet: for a picture that must show the screen as it is
    // before anything else comes on it (a dialog before the window is shown).
    void freezeNow();
    // `part` of the picture (from its corner) as Format_RGB32, opaque; black beyond the picture. Null when
    // the server cannot give it.
    QImage read(const QRect &part);

    // Shows the picture in a window of its own inside `parent`, which covers the same area: at its corner,
    // under every other child of `parent`, mapped with it. `exposed` is told the area that the server has
    // painted with the picture again (where a window over it went away), so that what was drawn over the
    // picture there can be drawn again; the exposures come through Qt's connection, which must then be the
    // picture's display. False when the window cannot be made.
    bool showIn(unsigned long parent, std::function<void(const QRect &)> exposed);
    // To be called right after `parent` was asked to map: where the screen was not copied yet, it is now.
    void parentMapped();
    unsigned long window() const { return m_window; }

    // Draws `image` with its corner at `at` over the shown picture; restore() or an exposure paints the
    // picture there again.
    void draw(const QImage &image, const QPoint &at);
    // Paints the picture again over `region`.
    void restore(const QRegion &region);

private:
    class ExposeFilter;

    bool compositingManagerRuns() const;

    X11Display m_display;
    X11ScreenGrabber m_reader;
    QSize m_size;
    QRect m_rect;
    bool m_copied = false;
    unsigned long m_pixmap = 0;
    unsigned long m_window = 0;
    void *m_gc = nullptr;
    std::unique_ptr<ExposeFilter> m_exposeFilter;
};
