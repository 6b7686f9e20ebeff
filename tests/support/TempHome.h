#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: ZORVENT_HOME points at it while the object lives.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    QString path() const; // with a trailing "/"
    QString file(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
