#include "platform/ocr/OcrEngine.h"

#include "platform/ProgIdRegistry.h"
#include "platform/ocr/TesseractHandles.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <map>

struct OcrEngine::TessApi
{
    TessBaseApiPtr api;
};

namespace {

const char *tesseractLanguage(OcrLanguage language)
{
    switch (language) {
    case OcrLanguage::SimplifiedChinese:
        return "chi_sim";
    case OcrLanguage::English:
        return "eng";
    }
    return "eng";
}

struct EngineCache
{
    std::mutex mutex;
    std::map<OcrLanguage, std::shared_ptr<OcrEngine>> engines;
    std::map<OcrLanguage, int> starts;
    std::map<OcrLanguage, bool> missingForTesting;
    bool engineFailureForTesting = false;
    bool endsWithApplication = false;

    ~EngineCache()
    {
        // Reached only when no application ended the engines first. Tesseract's own caches were made
        // after this one and are gone by now; ending an engine would read them, so the process's exit
        // takes the engines instead.
        for (auto &[language, engine] : engines)
            OcrEngine::abandonAtExit(std::move(engine));
    }
};

EngineCache &cache()
{
    static EngineCache instance;
    return instance;
}

QString utf8Text(TessTextPtr text)
{
    return text ? QString::fromUtf8(text.get()) : QString();
}

// The engine's page text ends every line with "\n" and separates blocks by an empty line; the
// trailing line breaks are not part of what was read.
QString trimTrailingBreaks(QString text)
{
    while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
        text.chop(1);
    return text;
}

// Tesseract spreads each line over an OpenMP team whose threads spin while they wait. On a desktop
// where other programs keep the cores busy a half-second page then takes a minute, so recognition
// runs on the calling thread alone. Looked up at run time: OpenMP comes in with Tesseract, if at all.
void keepRecognitionOnOneThread()
{
    using SetMaxActiveLevels = void (*)(int);
    static const auto setMaxActiveLevels =
        reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

// The recognition server's place in the registry of installed servers. Linked in with the engine, so
// that whoever can open the recognition dialog also finds the server registered.
[[maybe_unused]] const bool registered = [] {
    ProgIdRegistry::registerProgId(QString::fromLatin1(OcrEngine::progId()), &OcrEngine::isInstalled);
    return true;
}();

} // namespace

OcrEngine::OcrEngine(OcrLanguage language)
    : m_language(language)
{
}

OcrEngine::~OcrEngine() = default;

const char *OcrEngine::progId()
{
    return "MODI.Document";
}

bool OcrEngine::start()
{
    TessBaseApiPtr api(new tesseract::TessBaseAPI);
    // The default data folder of the Debian packages unless TESSDATA_PREFIX names another one.
    if (api->Init(nullptr, tesseractLanguage(m_language), tesseract::OEM_LSTM_ONLY) != 0)
        return false;
    // Keep the engine's diagnostics (tiny or empty pages) out of the program's output.
    api->SetVariable("debug_file", "/dev/null");
    // The learner reads pictures as they were captured: the page is neither turned nor straightened.
    api->SetPageSegMode(tesseract::PSM_AUTO);
    m_api = std::make_unique<TessApi>();
    m_api->api = std::move(api);
    return true;
}

std::shared_ptr<OcrEngine> OcrEngine::forLanguage(OcrLanguage language)
{
    EngineCache &c = cache();
    std::lock_guard lock(c.mutex);
    if (c.engineFailureForTesting || c.missingForTesting[language])
        return nullptr;
    auto it = c.engines.find(language);
    if (it != c.engines.end())
        return it->second;
    std::shared_ptr<OcrEngine> engine(new OcrEngine(language));
    ++c.starts[language];
    if (!engine->start())
        return nullptr;
    c.engines.emplace(language, engine);
    // Engines end with the application, while Tesseract's own caches still exist.
    if (!c.endsWithApplication && QCoreApplication::instance()) {
        qAddPostRoutine(&OcrEngine::endAll);
        c.endsWithApplication = true;
    }
    return engine;
}

void OcrEngine::endAll()
{
    std::map<OcrLanguage, std::shared_ptr<OcrEngine>> ending;
    {
        EngineCache &c = cache();
        std::lock_guard lock(c.mutex);
        ending.swap(c.engines);
        c.endsWithApplication = false;
    }
    // Destroyed here, outside the lock; a recognition still running keeps its engine until it returns.
}

void OcrEngine::abandonAtExit(std::shared_ptr<OcrEngine> engine)
{
    if (engine && engine->m_api)
        static_cast<void>(engine->m_api->api.release()); // deliberately not ended, see ~EngineCache
}

bool OcrEngine::isInstalled()
{
    return forLanguage(OcrLanguage::SimplifiedChinese) && forLanguage(OcrLanguage::English);
}

bool OcrEngine::recognize(Pix *page, int resolution, OcrLayout &layout)
{
    layout = OcrLayout();
    if (!page)
        return false;
    std::lock_guard lock(m_mutex);
    keepRecognitionOnOneThread();
    tesseract::TessBaseAPI &api = *m_api->api;
    api.SetImage(page);
    api.SetSourceResolution(resolution);
    const int status = api.Recognize(nullptr);
    if (status == 0) {
        layout.text = trimTrailingBreaks(utf8Text(TessTextPtr(api.GetUTF8Text())));
        TessResultIteratorPtr it(api.GetIterator());
        if (it && !it->Empty(tesseract::RIL_WORD)) {
            int lineId = -1;
            do {
                if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                    ++lineId;
                const QString word = utf8Text(TessTextPtr(it->GetUTF8Text(tesseract::RIL_WORD)));
                if (!word.isEmpty())
                    layout.words.append(OcrWord{word, qMax(lineId, 0)});
            } while (it->Next(tesseract::RIL_WORD));
        }
    }
    // Drop the page and its results now rather than holding them until the next recognition.
    api.Clear();
    return status == 0;
}

int OcrEngine::startCount(OcrLanguage language)
{
    EngineCache &c = cache();
    std::lock_guard lock(c.mutex);
    return c.starts[language];
}

void OcrEngine::setEngineFailureForTesting(bool fail)
{
    EngineCache &c = cache();
    std::lock_guard lock(c.mutex);
    c.engineFailureForTesting = fail;
}

void OcrEngine::setLanguageMissingForTesting(OcrLanguage language, bool missing)
{
    EngineCache &c = cache();
    std::lock_guard lock(c.mutex);
    c.missingForTesting[language] = missing;
}

void OcrEngine::resetTestingFailures()
{
    EngineCache &c = cache();
    std::lock_guard lock(c.mutex);
    c.engineFailureForTesting = false;
    c.missingForTesting.clear();
}
