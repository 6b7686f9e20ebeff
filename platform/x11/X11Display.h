#pragma once

#include <memory>

typedef struct _XDisplay Display;

// A connection to the X server. Either borrowed from Qt's xcb platform (never closed by us) or opened
// by us and closed when the last copy goes.
class X11Display
{
public:
    X11Display() = default;

    // Qt's own connection while the application runs on the xcb platform; otherwise an invalid object.
    static X11Display application();
    // A private connection to `name` (nullptr: $DISPLAY). Invalid when the server cannot be reached.
    static X11Display open(const char *name = nullptr);
    // Qt's connection when there is one, a private connection otherwise.
    static X11Display applicationOrOpen();

    bool isValid() const { return m_display != nullptr; }
    Display *get() const { return m_display; }
    operator Display *() const { return m_display; }

    int defaultScreen() const;
    unsigned long rootWindow() const;

    // Sends everything buffered and waits until the server has handled it.
    void sync() const;

private:
    Display *m_display = nullptr;
    std::shared_ptr<Display> m_owned;
};
