#include "OpenedAddresses.h"

#include "platform/DesktopPrograms.h"

#include <QDesktopServices>

namespace {
const char *const Schemes[] = {"file", "http", "https"};
}

OpenedAddresses::OpenedAddresses()
{
    // Whatever programs this machine has, the desktop opens every document.
    DesktopPrograms::setAnswer([](const QString &) { return true; });
    for (const char *scheme : Schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedAddresses::~OpenedAddresses()
{
    DesktopPrograms::setAnswer({});
    for (const char *scheme : Schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void OpenedAddresses::open(const QUrl &url)
{
    urls.append(url);
}
