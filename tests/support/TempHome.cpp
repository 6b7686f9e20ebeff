#include "TempHome.h"

#include <QDir>

TempHome::TempHome()
    : m_previous(qgetenv("ZORVENT_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("ZORVENT_HOME"))
{
    QDir(m_dir.path()).mkpath(QStringLiteral("Custom"));
    qputenv("ZORVENT_HOME", m_dir.path().toUtf8());
}

TempHome::~TempHome()
{
    if (m_hadPrevious)
        qputenv("ZORVENT_HOME", m_previous);
    else
        qunsetenv("ZORVENT_HOME");
}

QString TempHome::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TempHome::file(const QString &name) const
{
    return path() + name;
}
