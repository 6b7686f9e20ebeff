#pragma once

#include "platform/ocr/OcrLayout.h"

#include <QRect>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

struct Pix;
namespace tesseract {
class TessBaseAPI;
}
namespace OcrPage {
struct Prepared;
}

// The started Tesseract engine of one language. Starting costs a tenth of a second and tens of
// megabytes per instance, so each language is started on first use and kept while the learner reads
// (every recognition in that language reuses it) until `endAll` lets it go. Recognition time grows
// with the number of characters, so the engine is a small team of Tesseract instances, started
// together, that read the lines of one page side by side. An engine serves one recognition at a time
// (Tesseract is not re-entrant per instance); callers on other threads wait for it.
class OcrEngine
{
public:
    ~OcrEngine();
    OcrEngine(const OcrEngine &) = delete;
    OcrEngine &operator=(const OcrEngine &) = delete;

    // The started engine of `language`, or nullptr when Tesseract or the language's data cannot start.
    // A failed start is tried again on the next call (the data may have been installed meanwhile).
    // Safe from any thread.
    static std::shared_ptr<OcrEngine> forLanguage(OcrLanguage language);

    // True when the data of both Simplified Chinese and English is there and has not failed to start:
    // this is what the program calls "the recognition server is installed". Looks at files only, so it
    // costs next to nothing and starts no engine. Registered under the name "MODI.Document".
    static bool isInstalled();
    static const char *progId();

    // Recognises the whole 8-bit gray page. `resolution` is the page's pixels per inch as far as it is
    // known; it steers the engine's size limits. Returns false when the engine gives up on the page.
    bool recognize(Pix *page, int resolution, OcrLayout &layout);

    OcrLanguage language() const { return m_language; }
    // How many Tesseract instances read one page side by side.
    int workerCount() const;

    // What the last recognition did: how many lines it cut out of the page, and how many of the team's
    // instances read them.
    struct Reading
    {
        int lines = 0;
        int instances = 0;
    };
    Reading lastReading() const;

    // Ends every started engine and hands its memory back to the system; the next use starts it
    // again. Runs by itself when the application object is destroyed.
    static void endAll();
    // How many Tesseract instances all engines hold together.
    static int instanceCount();
    // For the end of the process only: lets the engine go without ending it.
    static void abandonAtExit(std::shared_ptr<OcrEngine> engine);

    // How many times the engine of `language` has been started in this process.
    static int startCount(OcrLanguage language);

    // Test hooks: make every engine, or the data of one language, fail to start as if it were not
    // installed. Engines already started are kept and come back when the failure is lifted.
    static void setEngineFailureForTesting(bool fail);
    static void setLanguageMissingForTesting(OcrLanguage language, bool missing);
    static void resetTestingFailures();

private:
    explicit OcrEngine(OcrLanguage language);
    bool start();

    struct TessApi;
    struct LayoutLine;
    std::vector<LayoutLine> linesOf(const OcrPage::Prepared &page);
    std::vector<LayoutLine> analyseLayout(const OcrPage::Prepared &page);
    static bool agreesWithBands(std::vector<LayoutLine> &lines, const std::vector<LayoutLine> &bands, Pix *text);
    bool recognizeLines(const OcrPage::Prepared &page, const std::vector<LayoutLine> &lines, OcrLayout &layout);
    static QRect pieceOf(const std::vector<LayoutLine> &lines, std::size_t i, int margin, int pageWidth, int pageHeight);

    OcrLanguage m_language;
    std::string m_dataFolder;
    std::string m_model;
    // The first also finds the page's layout; all of them read lines.
    std::vector<std::unique_ptr<TessApi>> m_workers;
    Reading m_lastReading;
    mutable std::mutex m_mutex;
};
