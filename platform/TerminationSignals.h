#pragma once

#include <QObject>

class QSocketNotifier;

// A logout or `kill` ends the program through the same orderly shut-down as closing the main window, so the
// settings and the window's layout are still written. Signals arrive on a pipe and are turned into a
// Qt signal inside the event loop, where it is safe to act on them.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
