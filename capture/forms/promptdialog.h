#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;

// The hint window that tells the user what a capture mode expects. It lives inside the capture form
// (a window of its own could not be kept above a form that bypasses the window manager) and goes with
// it; F8 on the form closes it earlier.
class TfrmPosition : public QFrame
{
    Q_OBJECT

public:
    explicit TfrmPosition(QWidget *captureForm);
    ~TfrmPosition() override;

    QLabel *Label1 = nullptr;

    // Shows `prompt` in Label1, which grows downwards when the text needs more lines than it has room
    // for.
    void setPrompt(const QString &prompt);
    // The text of the title strip.
    void setCaption(const QString &caption);

    // The hint window that is open, if any; cleared as soon as it is freed.
    static TfrmPosition *openWindow();
    // Frees the open hint window; nothing when there is none.
    static void closeOpenWindow();

    // Puts it near the top-right corner of the capture form.
    void placeInForm();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QPointer<TfrmPosition> s_openWindow;
    QLabel *m_caption = nullptr;
};
