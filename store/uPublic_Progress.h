#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

// The one progress window of the program: a hint line and a bar that batch operations advance one step
// per item.
class TfrmPublic_Progress : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmPublic_Progress(QWidget *parent = nullptr);

    void init(const QString &h, double maximum);
    void setPHint(const QString &hint);
    void StepIt();
    // For work whose length is not known: the bar moves to and fro while KeepPainting is called.
    void InitBusy(const QString &h);
    void KeepPainting();

    QFrame *bvl1;
    QLabel *lblHint;
    QProgressBar *pBarMain;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setBarMaximum(int maximum);
    void letPendingMessagesRun();
    void repaintNow();
};

extern TfrmPublic_Progress *frmPublic_Progress;
