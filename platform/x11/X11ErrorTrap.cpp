#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace {
X11ErrorTrap *innermostTrap = nullptr;
}

struct X11ErrorTrapAccess
{
    static int handler(Display *display, XErrorEvent *event)
    {
        // Errors of a display that no trap watches are dropped as Qt's own handler would.
        for (X11ErrorTrap *trap = innermostTrap; trap; trap = trap->m_outer) {
            if (trap->m_display == display) {
                if (trap->m_errorCode == 0)
                    trap->m_errorCode = event->error_code;
                break;
            }
        }
        return 0;
    }
};

X11ErrorTrap::X11ErrorTrap(Display *display)
    : m_display(display)
    , m_outer(innermostTrap)
{
    // Errors of requests made before the trap belong to whoever made them.
    XSync(m_display, False);
    auto previous = XSetErrorHandler(&X11ErrorTrapAccess::handler);
    m_previousHandler = reinterpret_cast<int (*)(Display *, void *)>(previous);
    innermostTrap = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(m_display, False);
    innermostTrap = m_outer;
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previousHandler));
}

bool X11ErrorTrap::failed()
{
    XSync(m_display, False);
    return m_errorCode != 0;
}
