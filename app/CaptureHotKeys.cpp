#include "app/CaptureHotKeys.h"

#include "platform/ShortcutText.h"
#include "store/uIniOptions.h"

namespace {

struct HotKeySetting {
    CaptureHotKeys::Id id;
    QString (TIniOptions::*get)() const;
    void (TIniOptions::*set)(const QString &);
    QKeyCombination defaultKey;
};

const HotKeySetting &settingOf(CaptureHotKeys::Id id)
{
    static const HotKeySetting settings[] = {
        {CaptureHotKeys::C_TiMu_ID, &TIniOptions::ConstCapture_TiMu, &TIniOptions::setConstCapture_TiMu,
         QKeyCombination(Qt::Key_F2)},
        {CaptureHotKeys::C_Annex_ID, &TIniOptions::ConstCapture_Annex, &TIniOptions::setConstCapture_Annex,
         QKeyCombination(Qt::Key_F3)},
        {CaptureHotKeys::Ctrl_TiMu_ID, &TIniOptions::ConstCapture_CTiMu, &TIniOptions::setConstCapture_CTiMu,
         QKeyCombination(Qt::ControlModifier, Qt::Key_F2)},
        {CaptureHotKeys::Restore_Window, &TIniOptions::ConstCapture_Restore, &TIniOptions::setConstCapture_Restore,
         QKeyCombination(Qt::Key_F4)},
        {CaptureHotKeys::Replace_CurImg, &TIniOptions::ConstCapture_Replace_CurImg,
         &TIniOptions::setConstCapture_Replace_CurImg, QKeyCombination(Qt::Key_F5)},
    };
    return settings[id - CaptureHotKeys::C_TiMu_ID];
}

} // namespace

QString CaptureHotKeys::setting(Id id)
{
    return (IniOptions->*settingOf(id).get)();
}

void CaptureHotKeys::setSetting(Id id, const QString &text)
{
    (IniOptions->*settingOf(id).set)(text);
}

QKeyCombination CaptureHotKeys::defaultKey(Id id)
{
    return settingOf(id).defaultKey;
}

CaptureHotKeys::CaptureHotKeys(QObject *parent)
    : QObject(parent)
{
    connect(&m_keys, &X11HotKeys::activated, this, &CaptureHotKeys::hotKeyPressed);
}

QList<CaptureHotKeys::Id> CaptureHotKeys::RegisterMyHotKeys()
{
    UnregisterMyHotKeys();
    QList<Id> failed;
    for (Id id : Ids) {
        const QKeyCombination key = TextToShortCut(setting(id));
        if (!IsNoShortCut(key) && !m_keys.registerKey(id, key))
            failed.append(id);
    }
    return failed;
}

void CaptureHotKeys::UnregisterMyHotKeys()
{
    m_keys.unregisterAll();
}

QList<CaptureHotKeys::Id> CaptureHotKeys::resume()
{
    QList<Id> failed;
    for (int id : m_keys.resume())
        failed.append(Id(id));
    return failed;
}
