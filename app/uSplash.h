#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The splash window: the picture "Custom/face.png" of the executable's folder, shown modally for three
// seconds or until it is clicked.
class TfrmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    QLabel *img1;
    QTimer *tmr1;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void FormCreate();
    void tmr1Timer();
    void img1Click();
};
