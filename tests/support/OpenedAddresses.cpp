#include "OpenedAddresses.h"

#include <QDesktopServices>

namespace {
const char *const Schemes[] = {"file", "http", "https"};
}

OpenedAddresses::OpenedAddresses()
{
    for (const char *scheme : Schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedAddresses::~OpenedAddresses()
{
    for (const char *scheme : Schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void OpenedAddresses::open(const QUrl &url)
{
    urls.append(url);
}
