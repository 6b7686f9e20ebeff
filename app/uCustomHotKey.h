#pragma once

#include <QDialog>

class CaptureHotKeys;
class HotKeyEdit;
class QPushButton;

// The hot-key dialog: the key combinations of the five capture hot keys, one editor each, read from the
// settings when it opens and written back only on OK. "恢复默认" puts the default keys into the editors;
// the close box and Esc end it with Cancel and leave the settings as they were. Combinations are not
// checked against each other: a combination given twice fails to register the second time.
class TfrmCustomHotKey : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCustomHotKey(QWidget *parent = nullptr);

    void RestoreDefault();
    void btnRestoreDefaultClick();
    void btnOKClick();

    HotKeyEdit *hotKeyTiMu;
    HotKeyEdit *hotKeyDaAn;
    HotKeyEdit *hotKeyRestore;
    HotKeyEdit *hotKeyCTiMu;
    HotKeyEdit *hotKeyCDaAn;
    QPushButton *btnRestoreDefault;
    QPushButton *btnOK;

private:
    void FormCreate();
};

// Runs the dialog owned by `owner`. While it is open the hot keys are given back, so that they can be typed
// into it; on OK they are registered from the new settings, and those that cannot be are named in one
// warning; on Cancel the old ones are taken again. True on OK. Without hot keys (null) only the dialog runs.
bool ShowCustomHotKey(QWidget *owner, CaptureHotKeys *hotKeys);
