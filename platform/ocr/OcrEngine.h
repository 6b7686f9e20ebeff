#pragma once

#include "platform/ocr/OcrLayout.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

struct Pix;
namespace tesseract {
class TessBaseAPI;
}

// The started Tesseract engine of one language. Starting costs a tenth of a second and tens of
// megabytes, so each language is started once, on first use, and kept for the life of the program;
// every recognition in that language reuses it. Recognition time grows with the number of characters,
// so the engine is a small team of Tesseract instances, started together, that read the lines of one
// page side by side. An engine serves one recognition at a time (Tesseract is not re-entrant per
// instance); callers on other threads wait for it.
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

    // True when the engine starts with both Simplified Chinese and English: this is what the program
    // calls "the recognition server is installed". Registered under the name "MODI.Document".
    static bool isInstalled();
    static const char *progId();

    // Recognises the whole 8-bit gray page. `resolution` is the page's pixels per inch as far as it is
    // known; it steers the engine's size limits. Returns false when the engine gives up on the page.
    bool recognize(Pix *page, int resolution, OcrLayout &layout);

    OcrLanguage language() const { return m_language; }
    // How many Tesseract instances read one page side by side.
    int workerCount() const { return int(m_workers.size()); }

    // Ends every started engine; the next use starts it again. Runs by itself when the application
    // object is destroyed.
    static void endAll();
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
    static bool linesStandApart(const std::vector<LayoutLine> &lines);
    bool recognizeWhole(OcrLayout &layout);
    bool recognizeShared(Pix *page, int resolution, const std::vector<LayoutLine> &lines, OcrLayout &layout);

    OcrLanguage m_language;
    // The first also finds the page's lines; all of them read lines.
    std::vector<std::unique_ptr<TessApi>> m_workers;
    std::mutex m_mutex;
};
