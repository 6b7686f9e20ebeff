#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRegularExpression>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

class ZipWriter;

// Writes a word-processor document in the Office Open XML format (.docx) that the common word processors
// open without a repair prompt: A4 pages with margins of our choice, paragraphs of text runs, inline PNG
// pictures, and centred page numbers in the footer of every page. This is our stand-in for the word
// processor's automation server "Word.Application", which it registers as installed.
//
// Pictures are stored in the document with their bytes unchanged; only their PNG header is read, for the
// size they show at. Their bytes are fetched a few at a time while commit() writes, and the paragraphs wait
// in temporary files beside the document, so that a document of many pictures needs no more memory than
// one of few.
class DocxWriter
{
public:
    struct Font {
        QString family;        // empty: the document's default
        double pointSize = 0;  // 0: the document's default
        QColor color;          // invalid: automatic
        bool bold = false;
    };
    struct Run {
        QString text; // line breaks become breaks inside the paragraph; tabs become tab stops
        Font font;
    };
    enum class Alignment { Left, Centre };
    // Whether the paragraph stays on the page of the paragraph after it.
    enum class Keep { Free, WithNext };

    // The automation server's name under which the writer is registered as installed.
    static constexpr const char *progId() { return "Word.Application"; }
    // The type of the documents it writes, under which the desktop knows the programs that open them.
    static constexpr const char *mimeType()
    {
        return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    }

    // The parts a writer stopped by force leaves beside its document (the document's text and its
    // relationships, deflated as they grow), for clearing them away: the pattern of their names, and whether
    // `file` under such a name is one of them (empty, or deflated XML) rather than a file of the learner's.
    static QRegularExpression leftoverPartNames();
    static bool isLeftoverPart(QIODevice &file);

    // A4 portrait, margins of 72 points, the document's default font 宋体 10.5 points.
    explicit DocxWriter(const QString &fileName);
    ~DocxWriter();

    DocxWriter(const DocxWriter &) = delete;
    DocxWriter &operator=(const DocxWriter &) = delete;

    void setTitle(const QString &title);                 // the document's title property
    void setMargins(double points);                      // the same on all four sides
    void setDefaultFont(const QString &family, double pointSize);

    void addParagraph(const QList<Run> &runs, Alignment alignment = Alignment::Left, Keep keep = Keep::Free);
    void addParagraph(const QString &text, const Font &font, Alignment alignment = Alignment::Left);
    void addEmptyParagraph();

    // Adds a picture in a paragraph of its own, shown at its pixel size at 96 dpi and scaled down, never up,
    // to fit the text area. `head` holds at least the picture's first 33 bytes, `size` is its whole length
    // and `load` gives its bytes (what it raises fails the commit). The loaders are called by commit(), on
    // its own thread and in the order the pictures were added, while another thread writes the pictures
    // before them. Returns false, and adds nothing, when `head` is not the start of a PNG file.
    bool addPicture(const QByteArray &head, qint64 size, std::function<QByteArray()> load);
    // The same for bytes at hand.
    bool addPicture(const QByteArray &png);

    // Called on the thread of commit() with the share done, from 0 to 1, while commit() writes.
    void setProgress(std::function<void(double)> progress) { m_progress = std::move(progress); }

    // Writes the document to a temporary file beside the target and renames it into place; once. Raises
    // ZipError (with what a picture loader raised as its message; the paragraphs' file that could not be
    // written says why); the target is then unchanged and no temporary file is left. What the progress
    // function raises stops the commit the same way and is raised as it is.
    void commit();

    // The pixel size a PNG file's header declares; an empty size when `head` does not start with a PNG
    // signature and a well-formed header chunk (length, type, checksum, sizes from 1 to 2^31 - 1).
    static QSize pngSize(const QByteArray &head);
    // `text` with the characters that XML 1.0 cannot hold removed (control characters other than tab, line
    // feed and carriage return, U+FFFE, U+FFFF and lone surrogates).
    static QString xmlSafe(const QString &text);

private:
    struct Picture {
        int number = 0; // from 1: names the media part, its relationship and its drawing
        qint64 size = 0;
        std::function<QByteArray()> load;
    };
    class HandOver;
    class GrowingPart;
    void writePictures(ZipWriter &zip);
    QByteArray bodyEnd() const;
    QByteArray stylesXml() const;
    QByteArray coreXml() const;

    QString m_fileName;
    QString m_title;
    double m_margins = 72;
    QString m_defaultFamily;
    double m_defaultSize = 10.5;
    std::unique_ptr<GrowingPart> m_body;          // the document part: its paragraphs as they come
    std::unique_ptr<GrowingPart> m_relationships; // the document part's relationships: its pictures
    QList<Picture> m_pictures;
    std::function<void(double)> m_progress;
};
