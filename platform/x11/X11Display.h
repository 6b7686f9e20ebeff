#pragma once

#include <memory>

typedef struct _XDisplay Display;
class X11ShmPool;

// A connection to the X server. Either Qt's own (never closed by us) or one opened by us and closed
// when the last copy goes. Copies share the connection and what hangs on it.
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

    bool isValid() const { return m_connection != nullptr; }
    Display *get() const;
    operator Display *() const { return get(); }

    int defaultScreen() const;
    unsigned long rootWindow() const;

    // Sends everything buffered and waits until the server has handled it.
    void sync() const;

    // The shared memory kept for screen grabs on this connection.
    std::shared_ptr<X11ShmPool> shmPool() const;

    struct Connection;

private:
    std::shared_ptr<Connection> m_connection;
};
