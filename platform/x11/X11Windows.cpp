#include "platform/x11/X11Windows.h"

#include "platform/x11/X11ErrorTrap.h"

#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using XFreeDeleter = int (*)(void *);

// The children of `window`, bottom-most first; empty when it is gone.
QList<Window> childrenOf(Display *display, Window window, Window *parent = nullptr)
{
    QList<Window> result;
    Window rootReturn = 0, parentReturn = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parentReturn, &children, &count))
        return result;
    std::unique_ptr<Window, XFreeDeleter> owned(children, XFree);
    for (unsigned int i = 0; i < count; ++i)
        result.append(children[i]);
    if (parent)
        *parent = parentReturn;
    return result;
}

bool hasWmState(Display *display, Window window)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, bytesAfter = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                          &items, &bytesAfter, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

// A viewable window that shows something (input-only windows have no pixels), and its rectangle in the
// coordinates of its parent, border included.
bool viewableRect(Display *display, Window window, QRect *rect)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    if (attributes.map_state != IsViewable || attributes.c_class == InputOnly)
        return false;
    const int border = attributes.border_width;
    *rect = QRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
    return true;
}

// The top-most viewable child of `parent` that holds `point` (in `parent`'s coordinates), with the
// point in that child's coordinates; 0 when none does.
Window childAt(Display *display, Window parent, QPoint *point, const QList<unsigned long> &skipped = {})
{
    const QList<Window> children = childrenOf(display, parent);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QRect rect;
        if (skipped.contains(*it) || !viewableRect(display, *it, &rect) || !rect.contains(*point))
            continue;
        *point -= rect.topLeft();
        return *it;
    }
    return 0;
}

bool isTopLevel(Display *display, Window window)
{
    Window parent = 0;
    childrenOf(display, window, &parent);
    return parent == DefaultRootWindow(display);
}

QByteArray propertyBytes(Display *display, Window window, const char *name, Atom *type)
{
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return {};
    int format = 0;
    unsigned long items = 0, bytesAfter = 0;
    unsigned char *data = nullptr;
    // Up to 4 MB: far more than any title holds.
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, AnyPropertyType, type, &format, &items,
                           &bytesAfter, &data)
            != Success
        || !data)
        return {};
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data, XFree);
    if (format != 8)
        return {};
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(items));
}

QString textProperty(Display *display, Window window, const char *name)
{
    Atom type = None;
    const QByteArray bytes = propertyBytes(display, window, name, &type);
    if (type == None)
        return {};
    if (type == XInternAtom(display, "UTF8_STRING", False))
        return QString::fromUtf8(bytes);
    if (type == XA_STRING)
        return QString::fromLatin1(bytes);
    // Compound text and the like: Xlib converts it.
    XTextProperty property{};
    property.value = reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.constData()));
    property.encoding = type;
    property.format = 8;
    property.nitems = bytes.size();
    char **list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) < Success || !list)
        return QString::fromLatin1(bytes);
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8(list[i]);
    XFreeStringList(list);
    return text;
}

} // namespace

bool X11WindowExists(Display *display, unsigned long window)
{
    if (!display || !window)
        return false;
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    const bool found = XGetWindowAttributes(display, window, &attributes);
    return found && !trap.failed();
}

unsigned long X11TopLevelWindow(Display *display, unsigned long window)
{
    if (!display || !window)
        return 0;
    X11ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    while (window && window != root) {
        Window parent = 0;
        if (childrenOf(display, window, &parent).isEmpty() && parent == 0)
            return 0;
        if (parent == root)
            return trap.failed() ? 0 : window;
        window = parent;
    }
    return 0;
}

unsigned long X11ClientWindow(Display *display, unsigned long window)
{
    if (!display || !window)
        return window;
    X11ErrorTrap trap(display);
    QList<Window> level{window};
    // Frames nest the client a level or two deep; a few levels are plenty.
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<Window> next;
        for (Window candidate : level) {
            if (hasWmState(display, candidate))
                return trap.failed() ? window : candidate;
            next += childrenOf(display, candidate);
        }
        level = next;
    }
    return window;
}

unsigned long X11WindowAt(Display *display, const QPoint &rootPoint, const QList<unsigned long> &skipped)
{
    if (!display)
        return 0;
    X11ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    QList<unsigned long> passed = skipped;
    for (;;) {
        QPoint point = rootPoint;
        const Window topLevel = childAt(display, root, &point, passed);
        if (!topLevel)
            return root;
        const Window client = X11ClientWindow(display, topLevel);
        if (skipped.contains(client)) {
            passed.append(topLevel);
            continue;
        }
        // Down to the deepest window there, noting whether the way passes the client window.
        Window deepest = topLevel;
        bool belowClient = false;
        bool passedClient = deepest == client;
        while (const Window child = childAt(display, deepest, &point)) {
            deepest = child;
            if (passedClient)
                belowClient = true;
            if (deepest == client)
                passedClient = true;
        }
        if (trap.failed())
            return 0;
        return belowClient ? deepest : topLevel;
    }
}

QRect X11WindowRect(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    const QRect rect(rootX, rootY, attributes.width, attributes.height);
    return trap.failed() ? QRect() : rect;
}

QRect X11WindowOuterRect(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    bool client = false;
    {
        X11ErrorTrap trap(display);
        client = hasWmState(display, window) && !trap.failed();
    }
    return X11WindowRect(display, client ? X11TopLevelWindow(display, window) : window);
}

QRect X11WindowClientRect(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    bool topLevel = false;
    {
        X11ErrorTrap trap(display);
        topLevel = isTopLevel(display, window) && !trap.failed();
    }
    return X11WindowRect(display, topLevel ? X11ClientWindow(display, window) : window);
}

QString X11WindowText(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    X11ErrorTrap trap(display);
    const Window client = X11ClientWindow(display, window);
    QString text = textProperty(display, client, "_NET_WM_NAME");
    if (text.isEmpty())
        text = textProperty(display, client, "WM_NAME");
    return trap.failed() ? QString() : text;
}

QStringList X11WindowClass(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    X11ErrorTrap trap(display);
    XClassHint hint{};
    QStringList names;
    if (XGetClassHint(display, X11ClientWindow(display, window), &hint)) {
        names << QString::fromLocal8Bit(hint.res_name) << QString::fromLocal8Bit(hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return trap.failed() ? QStringList() : names;
}
