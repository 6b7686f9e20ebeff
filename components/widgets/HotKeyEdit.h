#pragma once

#include <QKeyCombination>
#include <QLineEdit>

// An editor for one hot-key combination: the learner presses the keys and the editor shows them as the
// desktop shows shortcuts ("Ctrl+F2"). Modifiers held alone show as pending ("Ctrl+"). F-keys and the
// navigation keys are taken alone or with modifiers; letters, digits and the other named keys only with
// Ctrl or Alt, so that typing cannot take them by accident. Backspace or Delete alone clear the editor; Tab,
// Esc and Enter alone go on to the dialog as usual.
class HotKeyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit HotKeyEdit(QWidget *parent = nullptr);

    // No combination is the default QKeyCombination.
    QKeyCombination shortCut() const { return m_shortCut; }
    void setShortCut(QKeyCombination shortCut);

    // Whether the editor takes `key` with `modifiers` (Shift, Ctrl and Alt; others are ignored).
    static bool accepts(Qt::Key key, Qt::KeyboardModifiers modifiers);

signals:
    void shortCutChanged(QKeyCombination shortCut);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showShortCut();

    QKeyCombination m_shortCut;
};
