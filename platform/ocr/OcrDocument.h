#pragma once

#include "platform/ocr/OcrLayout.h"

#include <QImage>

#include <memory>

struct Pix;

// A document holding one picture, made from a picture in memory (no file passes through the disk),
// that can be recognised in one language after another. Not tied to a thread: a worker may own it.
class OcrDocument
{
public:
    enum class Status {
        NotRecognised, // nothing tried yet
        Recognised,    // the engine read the page; the layout may still hold no text
        EngineMissing, // the engine or the language's data did not start
        Failed,        // the engine gave up on the page (or the picture was empty)
    };

    // The picture as captured, any format; `resolution` in pixels per inch (a screen shot enlarged three
    // times is 288).
    explicit OcrDocument(const QImage &picture, int resolution = 288);
    ~OcrDocument();
    OcrDocument(const OcrDocument &) = delete;
    OcrDocument &operator=(const OcrDocument &) = delete;

    bool isNull() const;
    QSize size() const;

    // Reads the whole picture in `language`, replacing the layout of an earlier recognition.
    Status recognize(OcrLanguage language);
    Status status() const { return m_status; }
    const OcrLayout &layout() const { return m_layout; }

private:
    struct Page;
    std::unique_ptr<Page> m_page;
    int m_resolution;
    Status m_status = Status::NotRecognised;
    OcrLayout m_layout;
};
