#pragma once

#include <QApplication>


// The application object. No exception may cross Qt's event loop: whatever a handler lets escape is shown
// the way the platform's default exception dialog showed it (title "错误", the message), and the program
// goes on.
class ZorventApplication : public QApplication
{
    Q_OBJECT

public:
    ZorventApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
