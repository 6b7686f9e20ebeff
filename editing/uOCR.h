#pragma once

#include "platform/ocr/OcrLayout.h"
#include "platform/ocr/OcrPicture.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

#include <thread>

class QAction;
class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QPlainTextEdit;
class QToolBar;
class SelectionImageView;

// The text recognition dialog: the learner reads the text of a picture, or of a rectangle selected in
// it, in Simplified Chinese or English. Every recognition adds its text to a memo the learner can edit;
// OK hands the memo back to the item editor.
//
// Recognition runs on a worker thread while the dialog keeps painting; until it returns, the commands
// are disabled and the dialog cannot be closed, so one recognition cannot be started on top of another.
class TfrmOCR : public QDialog
{
    Q_OBJECT

public:
    // What one conversation with the recognition layer gave.
    struct Outcome
    {
        enum class Status {
            Text,          // `text` holds what was read
            Failed,        // the engine gave up, or read nothing
            EngineMissing, // the engine or the language could not start
            Error,         // something else went wrong; `text` holds the reason
        };
        Status status = Status::Failed;
        QString text;
    };

    explicit TfrmOCR(QWidget *parent = nullptr);
    ~TfrmOCR() override;

    // Takes the item's flattened picture: shows it enlarged (three times, less for very large pictures)
    // and zoomed to fit. The engine reads the picture's own pixels, the part under the selection.
    void LoadPicture(const QImage &flattened);

    // One recognition of `picture`, safe on any thread. `resolution` is the picture's pixels per inch.
    // Chinese with `keepFormat` builds the text from the words, one line per line of the picture;
    // otherwise, and always in English, the text is the engine's own page text.
    static Outcome OCR_Chinese(const QImage &picture, bool keepFormat, int resolution = 288);
    static Outcome OCR_English(const QImage &picture, bool keepFormat, int resolution = 288);
    // The words of one line joined without a separator, a "\r\n" at every change of line id.
    static QString JoinWordsByLine(const QList<OcrWord> &words);

    // The warning for a machine without the recognition engine (the item editor shows it too).
    static QString EngineMissingText();
    static QString FailedText();

    bool isRecognising() const { return m_busy; }

    SelectionImageView *imgOCR = nullptr;
    QPlainTextEdit *mmoOCR = nullptr;
    QToolBar *barOCR = nullptr;
    QButtonGroup *barItemLanguage = nullptr; // 0 Simplified Chinese, 1 English
    QCheckBox *barItemKeepFormat = nullptr;
    QAction *actOCR = nullptr;
    QAction *actOK = nullptr;
    QAction *actCancel = nullptr;

public slots:
    void actOCRExecute();
    void actOKExecute();
    void actCancelExecute();
    void reject() override;

signals:
    // Emitted when a recognition has started on the worker and when its result is in the memo.
    void recognitionStarted();
    void recognitionFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void AppendLine(const QString &text);
    void SetBusy(bool busy);
    Outcome RecognizeInWorker(const QImage &picture, int language, bool keepFormat);
    QImage PictureToRead() const;
    void StartEngine();

    bool m_busy = false;
    bool m_linesAdded = false;
    QImage m_picture; // as captured, before the enlargement the learner sees
    double m_enlargement = OcrPicture::EnlargeFactor;
    std::jthread m_starting; // starts the Chinese engine while the learner looks at the picture
};
