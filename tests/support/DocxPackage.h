#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A .docx file read back the way a word processor starts reading one, with libzip and Qt's XML reader:
// its parts, their content types and relationships, the body's paragraphs and the section's settings.
// Whatever breaks the package's rules is listed in `problems`, so that a test can expect none.
struct DocxPackage {
    struct Run {
        QString text;
        QString font;  // eastAsia face, empty when not set
        int halfPoints = 0;
        QString color; // RRGGBB, empty when not set
    };
    struct Paragraph {
        QList<Run> runs;
        bool centred = false;
        bool keepWithNext = false;
        QString style;
        QString markFont;      // of the paragraph mark: eastAsia face, empty when not set
        int markHalfPoints = 0;
        QString picture;   // the part a picture of the paragraph shows, e.g. "word/media/image1.png"
        qint64 cx = 0, cy = 0;
        QString text() const;
    };

    QStringList parts;                 // entry names in archive order
    QHash<QString, bool> stored;       // entry name -> written without compression
    QStringList problems;
    QList<Paragraph> paragraphs;
    QString defaultFont;                // the text's default eastAsia face and size in the styles part
    int defaultHalfPoints = 0;
    QMap<QString, QString> pageMargins; // pgMar attributes
    bool titlePage = false;             // a first page of its own (without page number)
    QStringList footerFields;           // field instructions of the default footer
    QHash<QString, QByteArray> bytes;   // every part's bytes

    static DocxPackage read(const QString &fileName);
    QStringList texts() const;          // each paragraph's text
};
