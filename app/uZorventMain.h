#pragma once

#include <QMainWindow>

// The main window of the program.
class TfrmZorventMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmZorventMain(QWidget *parent = nullptr);
    ~TfrmZorventMain() override;

protected:
    void showEvent(QShowEvent *event) override;
};
