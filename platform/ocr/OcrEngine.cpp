#include "platform/ocr/OcrEngine.h"

#include "platform/ProgIdRegistry.h"
#include "platform/ocr/OcrPage.h"
#include "platform/ocr/OcrPicture.h"
#include "platform/ocr/OcrText.h"
#include "platform/ocr/TesseractHandles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRect>
#include <QStringList>

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <system_error>
#include <thread>

struct OcrEngine::TessApi
{
    TessBaseApiPtr api;
};

// A text line as the page's layout finds it, in page pixels.
struct OcrEngine::LayoutLine
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool startsParagraph = false; // also true at the start of every block
    bool startsBlock = false;
};

namespace {

// The data folder: the one TESSDATA_PREFIX names, else the first of the Debian packages' folders that
// exists. Named to the engine explicitly, so that what is checked is what starts.
QString dataFolder()
{
    if (qEnvironmentVariableIsSet("TESSDATA_PREFIX"))
        return qEnvironmentVariable("TESSDATA_PREFIX");
    for (const char *folder : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                               "/usr/share/tessdata"}) {
        if (QFileInfo(QString::fromLatin1(folder)).isDir())
            return QString::fromLatin1(folder);
    }
    return QString();
}

QString modelFile(const QString &folder, const QString &model)
{
    return folder + QLatin1Char('/') + model + QStringLiteral(".traineddata");
}

// Debian's model of the whole Han script (HanS) reads study material no better than chi_sim (a third
// of a point over six fonts, worse on some pictures) and a tenth slower, so chi_sim it is.
QString modelFor(OcrLanguage language)
{
    return language == OcrLanguage::English ? QStringLiteral("eng") : QStringLiteral("chi_sim");
}

// What tells one data file from another with the same name: a start that failed for it is not tried
// by the installation check again until the file changes.
QString fileStamp(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() == 0)
        return QString();
    return QStringLiteral("%1:%2:%3").arg(file).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

struct EngineCache
{
    std::mutex mutex;
    std::map<OcrLanguage, std::shared_ptr<OcrEngine>> engines;
    std::map<OcrLanguage, int> starts;
    std::map<OcrLanguage, bool> missingForTesting;
    std::map<QString, bool> failedStarts; // by file stamp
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

// An instance reads a line across a screen region in about a seventh of a second, and a region holds
// up to nine lines: five instances read it in two rounds instead of three. More only add memory
// (fifty megabytes each) for pages a learner rarely selects.
constexpr unsigned MaxWorkers = 5;

unsigned workersToStart()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, MaxWorkers);
}

// Runs on the starting threads too, where an escaping exception would end the program: an instance
// that cannot be had (memory) is simply not started.
TessBaseApiPtr startedApi(const std::string &folder, const std::string &model) noexcept
{
    try {
        TessBaseApiPtr api(new tesseract::TessBaseAPI);
        if (api->Init(folder.empty() ? nullptr : folder.c_str(), model.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
            return nullptr;
        // Keep the engine's diagnostics (tiny or empty pages) out of the program's output.
        api->SetVariable("debug_file", "/dev/null");
        return api;
    } catch (...) {
        return nullptr;
    }
}

// Starts `count` instances side by side, so that they take about the time of one; those that cannot
// be had (memory, threads) are left out.
std::vector<TessBaseApiPtr> startedApis(std::size_t count, const std::string &folder, const std::string &model)
{
    std::vector<TessBaseApiPtr> started(count);
    if (count == 0)
        return started;
    {
        std::vector<std::jthread> starting;
        try {
            for (std::size_t i = 1; i < count; ++i)
                starting.emplace_back([&started, i, &folder, &model] { started[i] = startedApi(folder, model); });
        } catch (const std::system_error &) {
            // No more threads to be had: the team is as large as the threads that did start.
        }
        started[0] = startedApi(folder, model);
    }
    std::erase_if(started, [](const TessBaseApiPtr &api) { return !api; });
    return started;
}

// A line read by one instance: its page text ("\n" ended) and its words.
struct ReadLine
{
    QString text;
    QStringList words;
};

// The lines read in one piece of the page, and whether the engine read it at all.
struct ReadPiece
{
    bool recognised = false;
    std::vector<ReadLine> lines;
};

// The words of the page or piece in `api`, line by line. With `keep` a line is taken only when it
// belongs to the piece (lines of neighbours reaching into the piece are read by their own piece).
template<typename Keep>
std::vector<ReadLine> readLines(tesseract::TessBaseAPI &api, Keep keep)
{
    std::vector<ReadLine> lines;
    TessResultIteratorPtr it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD))
        return lines;
    bool kept = false;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
            kept = keep(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
            if (kept)
                lines.push_back({utf8Text(TessTextPtr(it->GetUTF8Text(tesseract::RIL_TEXTLINE))), {}});
        }
        if (!kept)
            continue;
        const QString word = utf8Text(TessTextPtr(it->GetUTF8Text(tesseract::RIL_WORD)));
        // Specks between lines come back as words of blanks; kept, each would be a line of its own.
        if (!word.trimmed().isEmpty())
            lines.back().words.append(word);
    } while (it->Next(tesseract::RIL_WORD));
    return lines;
}

// Full-width marks in the Chinese text and in its words alike: the line's words are set side by side
// as the engine sets them, changed together (so that a bracket opened in one word closes in another),
// and cut back at the same places, as each change keeps the length.
void useChinesePunctuation(OcrLayout &layout)
{
    layout.text = OcrText::withChinesePunctuation(layout.text);
    for (qsizetype first = 0; first < layout.words.size();) {
        qsizetype end = first;
        QString line;
        while (end < layout.words.size() && layout.words[end].lineId == layout.words[first].lineId) {
            if (end > first)
                line += u' ';
            line += layout.words[end].text;
            ++end;
        }
        line = OcrText::withChinesePunctuation(line);
        qsizetype at = 0;
        for (qsizetype k = first; k < end; ++k) {
            layout.words[k].text = line.mid(at, layout.words[k].text.size());
            at += layout.words[k].text.size() + 1;
        }
        first = end;
    }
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
    for (TessBaseApiPtr &api : startedApis(workersToStart(), m_dataFolder, m_model)) {
        auto worker = std::make_unique<TessApi>();
        worker->api = std::move(api);
        m_workers.push_back(std::move(worker));
    }
    return !m_workers.empty();
}

int OcrEngine::workerCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_workers.size());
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
    const QString folder = dataFolder();
    const QString model = modelFor(language);
    engine->m_dataFolder = folder.toStdString();
    engine->m_model = model.toStdString();
    ++c.starts[language];
    const QString stamp = fileStamp(modelFile(folder, model));
    if (!engine->start()) {
        if (!stamp.isEmpty())
            c.failedStarts[stamp] = true;
        return nullptr;
    }
    c.failedStarts.erase(stamp);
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
    {
        std::map<OcrLanguage, std::shared_ptr<OcrEngine>> ending;
        {
            EngineCache &c = cache();
            std::lock_guard lock(c.mutex);
            ending.swap(c.engines);
            c.endsWithApplication = false;
        }
        if (ending.empty())
            return;
        // Destroyed here, outside the lock; a recognition still running keeps its engine until it returns.
    }
    // An instance's memory is mostly many small blocks, which stay with the process unless trimmed.
    malloc_trim(0);
}

void OcrEngine::abandonAtExit(std::shared_ptr<OcrEngine> engine)
{
    if (!engine)
        return;
    for (const std::unique_ptr<TessApi> &worker : engine->m_workers)
        static_cast<void>(worker->api.release()); // deliberately not ended, see ~EngineCache
}

bool OcrEngine::isInstalled()
{
    EngineCache &c = cache();
    std::lock_guard lock(c.mutex);
    if (c.engineFailureForTesting)
        return false;
    const QString folder = dataFolder();
    for (const OcrLanguage language : {OcrLanguage::SimplifiedChinese, OcrLanguage::English}) {
        if (c.missingForTesting[language])
            return false;
        // A started engine answers for itself; otherwise the data must be there and not known to fail.
        if (c.engines.count(language))
            continue;
        const QString stamp = fileStamp(modelFile(folder, modelFor(language)));
        if (stamp.isEmpty() || c.failedStarts.count(stamp))
            return false;
    }
    return true;
}

int OcrEngine::instanceCount()
{
    std::vector<std::shared_ptr<OcrEngine>> engines;
    {
        EngineCache &c = cache();
        std::lock_guard lock(c.mutex);
        for (const auto &[language, engine] : c.engines)
            engines.push_back(engine);
    }
    int count = 0;
    for (const std::shared_ptr<OcrEngine> &engine : engines)
        count += engine->workerCount();
    return count;
}

bool OcrEngine::recognize(Pix *page, int resolution, OcrLayout &layout)
{
    layout = OcrLayout();
    if (!page)
        return false;
    std::lock_guard lock(m_mutex);
    // Level lines at the height the engine reads best: the layout then finds the lines a leaning page
    // has (instead of columns of line pieces), and the team can share them.
    const OcrPage::Prepared prepared = OcrPage::prepare(page, resolution, OcrPicture::MaxEnlargedPixels);
    if (!prepared.pix)
        return false;
    Pix *pix = prepared.pix.get();
    keepRecognitionOnOneThread();
    tesseract::TessBaseAPI &api = *m_workers.front()->api;
    // The learner's picture is never turned: only the engine's copy is straightened.
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // The team's lines are found on a smaller copy, as the layout costs by the pixel; they are read at
    // full size. A lone instance reads the page whole and finds its layout there.
    const double layoutScale = m_workers.size() > 1 && prepared.lineHeight > 0
                                   ? std::min(1.0, double(OcrPage::LayoutLineHeight) / prepared.lineHeight)
                                   : 1.0;
    const PixPtr layoutPix(layoutScale < 0.8 ? pixScaleAreaMap(pix, float(layoutScale), float(layoutScale)) : nullptr);
    if (layoutPix) {
        const int layoutResolution = std::max(1, int(std::lround(prepared.resolution * layoutScale)));
        pixSetResolution(layoutPix.get(), layoutResolution, layoutResolution);
        api.SetImage(layoutPix.get());
        api.SetSourceResolution(layoutResolution);
    } else {
        api.SetImage(pix);
        api.SetSourceResolution(prepared.resolution);
    }

    // Finding the lines is a small part of the work; reading them is the rest, and that is shared.
    std::vector<LayoutLine> lines;
    if (std::unique_ptr<tesseract::PageIterator> it{api.AnalyseLayout()}; it && !it->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            LayoutLine line;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom);
            line.startsBlock = it->IsAtBeginningOf(tesseract::RIL_BLOCK);
            line.startsParagraph = line.startsBlock || it->IsAtBeginningOf(tesseract::RIL_PARA);
            if (layoutPix) {
                line.left = int(std::floor(line.left / layoutScale));
                line.top = int(std::floor(line.top / layoutScale));
                line.right = std::min(pixGetWidth(pix), int(std::ceil(line.right / layoutScale)));
                line.bottom = std::min(pixGetHeight(pix), int(std::ceil(line.bottom / layoutScale)));
            }
            lines.push_back(line);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    const bool shared = m_workers.size() > 1 && lines.size() > 1 && linesStandApart(lines);
    if (!shared && layoutPix) {
        // Read whole, the page is read at full size, its layout found again there.
        api.SetImage(pix);
        api.SetSourceResolution(prepared.resolution);
    }
    const bool recognised = shared ? recognizeShared(pix, prepared.resolution, lines, layout) : recognizeWhole(layout);
    // Drop the page and its results now rather than holding them until the next recognition.
    api.Clear();
    if (recognised && m_language == OcrLanguage::SimplifiedChinese)
        useChinesePunctuation(layout);
    return recognised;
}

// Lines are cut out by their boxes. The boxes of a leaning page (a scan not yet straightened) overlap
// their neighbours, and a cut line then holds pieces of the lines above and below, which the instance
// reads as lines of garbage; such a page is read whole, as the engine reads a leaning page well.
bool OcrEngine::linesStandApart(const std::vector<LayoutLine> &lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t k = i + 1; k < lines.size(); ++k) {
            const LayoutLine &a = lines[i];
            const LayoutLine &b = lines[k];
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                return false;
        }
    }
    return true;
}

// One instance reads the page set in it.
bool OcrEngine::recognizeWhole(OcrLayout &layout)
{
    tesseract::TessBaseAPI &api = *m_workers.front()->api;
    if (api.Recognize(nullptr) != 0)
        return false;
    layout.text = trimTrailingBreaks(utf8Text(TessTextPtr(api.GetUTF8Text())));
    int lineId = 0;
    for (const ReadLine &line : readLines(api, [](const QRect &) { return true; })) {
        for (const QString &word : line.words)
            layout.words.append(OcrWord{word, lineId});
        if (!line.words.isEmpty())
            ++lineId;
    }
    return true;
}

// Every line is cut out with the half of the gaps to its neighbours in the block and read as a block
// of its own by the next free instance; the lines are then joined in the layout's reading order, so
// the text keeps the page's lines, paragraphs and blocks.
bool OcrEngine::recognizeShared(Pix *page, int resolution, const std::vector<LayoutLine> &lines, OcrLayout &layout)
{
    const int pageWidth = pixGetWidth(page);
    const int pageHeight = pixGetHeight(page);
    std::vector<QRect> pieces(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LayoutLine &line = lines[i];
        const int margin = std::max(1, (line.bottom - line.top) / 2);
        int top = line.top - margin;
        int bottom = line.bottom + margin;
        if (i > 0 && !line.startsBlock)
            top = std::max(top, std::min(line.top, (lines[i - 1].bottom + line.top) / 2));
        if (i + 1 < lines.size() && !lines[i + 1].startsBlock)
            bottom = std::min(bottom, std::max(line.bottom, (line.bottom + lines[i + 1].top) / 2));
        pieces[i] = QRect(QPoint(std::max(0, line.left - margin), std::max(0, top)),
                          QPoint(std::min(pageWidth, line.right + margin) - 1, std::min(pageHeight, bottom) - 1));
    }

    std::vector<ReadPiece> read(lines.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](tesseract::TessBaseAPI &api) {
        try {
            keepRecognitionOnOneThread();
            api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
            for (std::size_t i = next++; i < lines.size() && !failed; i = next++) {
                const QRect piece = pieces[i];
                const LayoutLine &line = lines[i];
                const BoxPtr box(boxCreate(piece.x(), piece.y(), piece.width(), piece.height()));
                const PixPtr cut(box ? pixClipRectangle(page, box.get(), nullptr) : nullptr);
                if (!cut) {
                    failed = true;
                    break;
                }
                pixSetResolution(cut.get(), resolution, resolution);
                api.SetImage(cut.get());
                api.SetSourceResolution(resolution);
                read[i].recognised = api.Recognize(nullptr) == 0;
                if (read[i].recognised) {
                    // A line belongs to this piece when its middle lies on the line the layout found.
                    read[i].lines = readLines(api, [&](const QRect &found) {
                        const QPoint middle = found.center() + piece.topLeft();
                        return middle.x() >= line.left && middle.x() < line.right && middle.y() >= line.top
                               && middle.y() < line.bottom;
                    });
                }
                api.Clear();
                if (!read[i].recognised)
                    failed = true;
            }
        } catch (...) {
            api.Clear();
            failed = true;
        }
        api.SetPageSegMode(tesseract::PSM_AUTO);
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (std::size_t w = 1; w < m_workers.size() && w < lines.size(); ++w)
                helpers.emplace_back([&work, &api = *m_workers[w]->api] { work(api); });
        } catch (const std::system_error &) {
            // No more threads to be had: the lines are shared among the helpers that did start.
        }
        work(*m_workers.front()->api);
    }
    if (failed)
        return false;

    QString text;
    int lineId = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t k = 0; k < read[i].lines.size(); ++k) {
            const ReadLine &line = read[i].lines[k];
            if (line.words.isEmpty())
                continue;
            if (k == 0 && lines[i].startsParagraph && !text.isEmpty())
                text += u'\n';
            text += line.text;
            if (!text.endsWith(u'\n'))
                text += u'\n';
            for (const QString &word : line.words)
                layout.words.append(OcrWord{word, lineId});
            ++lineId;
        }
    }
    layout.text = trimTrailingBreaks(text);
    return true;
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
