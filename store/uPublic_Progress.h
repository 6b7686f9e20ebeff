#pragma once

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QProgressBar;

// The one progress window of the program: a hint line and a bar that batch operations advance one step
// per item.
//
// While it shows, a batch is running: painting and timers go on at every step, but clicks and keys aimed at
// other windows, and hot keys, are dropped, so that nothing the user did meanwhile (a second save, a delete) runs on items
// the batch is changing, neither during the batch nor after it, and other windows close only once it has
// ended. A message box that a step opens can still be answered. Hiding, closing or destroying the window
// ends the batch.
class TfrmPublic_Progress : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmPublic_Progress(QWidget *parent = nullptr);
    ~TfrmPublic_Progress() override;

    void init(const QString &h, double maximum);
    void setPHint(const QString &hint);
    void StepIt();
    // For work whose length is not known: the bar moves to and fro while KeepPainting is called.
    void InitBusy(const QString &h);
    void KeepPainting();

    // The highest position the bar has reached in this batch, which it marks; and where the mark stands,
    // in the bar's coordinates (empty while the bar is busy).
    int peak() const;
    QRect peakRect() const;

    QFrame *bvl1;
    QLabel *lblHint;
    QProgressBar *pBarMain;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class InputDropper;
    class PeakBar;

    PeakBar *bar() const;
    void setBarMaximum(int maximum);
    void letPendingMessagesRun();
    void repaintNow();
    void endBatch();

    std::unique_ptr<InputDropper> m_inputDropper;
};

extern TfrmPublic_Progress *frmPublic_Progress;

// The progress window for the length of one command, when the program has one: a bar that follows the share
// of the work done, or a busy bar that moves while keepPainting is called. Hidden again however the command
// ends.
class ProgressShown
{
public:
    explicit ProgressShown(const QString &hint, bool busy = false);
    ~ProgressShown();
    ProgressShown(const ProgressShown &) = delete;
    ProgressShown &operator=(const ProgressShown &) = delete;

    // `share` of the work is done, from 0 to 1.
    void advance(double share);
    void keepPainting();

private:
    int m_steps = 0;
};
