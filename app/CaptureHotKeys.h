#pragma once

#include "platform/x11/X11HotKeys.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QString>

// The five global hot keys that capture from anywhere, with their combinations from the settings. The main
// window holds one, registers the keys when it is created and runs the command of a key when
// `hotKeyPressed` comes. Without an X11 session none of them is registered and nothing else changes.
class CaptureHotKeys : public QObject
{
    Q_OBJECT

public:
    // In the order in which they are registered and tested.
    enum Id { C_TiMu_ID = 1, C_Annex_ID, Ctrl_TiMu_ID, Restore_Window, Replace_CurImg };
    static constexpr Id Ids[] = {C_TiMu_ID, C_Annex_ID, Ctrl_TiMu_ID, Restore_Window, Replace_CurImg};

    // The setting that holds the key's combination as text ("F2", "Ctrl+F2"), and its default.
    static QString setting(Id id);
    static void setSetting(Id id, const QString &text);
    static QKeyCombination defaultKey(Id id);

    explicit CaptureHotKeys(QObject *parent = nullptr);

    bool isAvailable() const { return m_keys.isAvailable(); }

    // Registers the five keys from the settings, in order, after giving back what was registered before.
    // The keys that are set but could not be registered: taken by another program or by an earlier one of
    // the five (or all of them without X11). A setting without a combination registers nothing.
    QList<Id> RegisterMyHotKeys();
    void UnregisterMyHotKeys();
    bool isRegistered(Id id) const { return m_keys.isRegistered(id); }

    // While the hot-key dialog is open the keys are given back, so that they can be typed into it.
    void suspend() { m_keys.suspend(); }
    QList<Id> resume();
    bool isSuspended() const { return m_keys.isSuspended(); }

signals:
    void hotKeyPressed(int id);

private:
    X11HotKeys m_keys;
};
