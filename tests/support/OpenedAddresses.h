#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes what the program hands to the desktop while it lives (documents to open with their programs, web
// addresses for the browser) and keeps it, instead of starting other programs. Meanwhile the desktop has a
// program for every document.
class OpenedAddresses : public QObject
{
    Q_OBJECT

public:
    OpenedAddresses();
    ~OpenedAddresses() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);
};
