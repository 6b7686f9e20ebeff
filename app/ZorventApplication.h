#pragma once

#include <QApplication>

#include <exception>
#include <functional>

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

// Shows an error that no handler caught.
void ShowUncaughtError(const std::exception &error);
void ShowUncaughtError();

// Runs one step and shows what it raises; true when it ran through. Start-up steps and handler boundaries
// use it so that one failing step does not take the following ones with it.
bool RunGuarded(const std::function<void()> &step);
