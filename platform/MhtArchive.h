#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <stdexcept>

// Raised for a file that is not a readable web archive; the message says what is wrong in words a user
// understands.
class MhtError : public std::runtime_error
{
public:
    explicit MhtError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A web page saved as a MIME web archive (.mht): a multipart/related message whose parts are the page and
// the pictures and style sheets it shows, each under the address it had (Content-Location) or a content
// id. Parts are decoded from base64 or quoted-printable; the page's text from its character set (UTF-8,
// GB2312, GBK, GB18030, Big5 and whatever else the C library converts). A single HTML page without
// multipart wrapping is read too.
//
// Broken input raises MhtError; nothing in it makes the reader read outside the file or loop without end.
class MhtArchive
{
public:
    struct Part {
        QString contentType; // lower case, without parameters, e.g. "image/png"
        QString charset;     // lower case; empty when not given
        QString location;    // Content-Location as given
        QString contentId;   // without the angle brackets
        QByteArray body;     // decoded from its transfer encoding
    };

    static MhtArchive parse(const QByteArray &bytes);
    // Raises MhtError also when the file cannot be read.
    static MhtArchive load(const QString &fileName);

    const QList<Part> &parts() const { return m_parts; }
    // The page: the part that the archive's "type" parameter names, else the first HTML part.
    const Part &mainPart() const { return m_parts.at(m_main); }
    // The page's text, decoded from its character set.
    QString html() const;
    // The same for a browser to lay out. Raises MhtError for a page beyond what a text layout takes in
    // reasonable time and memory: over 1 MB, over 20,000 elements and lines, elements nested over 100
    // levels deep or tables over 8, table cells that, each counted twice for every table around it, pass
    // 8,192, or a word of over 500 characters that no line can break.
    QString htmlForLayout() const;
    // The page's address, against which relative addresses in it resolve.
    QUrl baseUrl() const;

    // The part an address in the page refers to: "cid:" addresses by content id; others by their
    // Content-Location, as written, resolved against the page's address, and at last by file name alone.
    // Null when no part matches.
    const Part *resource(const QUrl &url) const;

    // Text in `charset`; unknown character sets are read as UTF-8.
    static QString decodeText(const QByteArray &bytes, const QString &charset);

private:
    QList<Part> m_parts;
    int m_main = 0;
};
