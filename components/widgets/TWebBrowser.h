#pragma once

#include "platform/MhtArchive.h"

#include <QString>
#include <QTextBrowser>

#include <optional>

// The embedded browser of the help and link pages. It shows a page saved as a web archive (.mht) with the
// pictures inside it, or a plain HTML file. A page that cannot be read, or that is too large or too deeply
// nested to lay out in reasonable time and memory, shows why, in the browser itself; nothing pops up. Web addresses are not shown here: whoever navigates hands them to the desktop's browser.
class TWebBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TWebBrowser(QWidget *parent = nullptr);

    // Shows the page in `fileName`.
    void Navigate(const QString &fileName);
    // The file of the page shown; empty before the first navigation.
    QString LocationURL() const { return m_location; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    std::optional<MhtArchive> m_page;
    QString m_location;
    qint64 m_pictureBytes = 0; // what the page's pictures take so far
};
