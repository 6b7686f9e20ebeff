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
    static bool linesStandApart(const std::vector<LayoutLine> &lines);
    bool recognizeWhole(OcrLayout &layout);
    bool recognizeShared(Pix *page, int resolution, const std::vector<LayoutLine> &lines, OcrLayout &layout);

    OcrLanguage m_language;
    std::string m_dataFolder;
    std::string m_model;
    // The first also finds the page's lines; all of them read lines.
    std::vector<std::unique_ptr<TessApi>> m_workers;
    mutable std::mutex m_mutex;
};
