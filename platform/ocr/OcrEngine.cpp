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

// A line read by one instance: its text as the engine sets it (words apart where it sees a space) and
// its words.
struct ReadLine
{
    QString text;
    QStringList words;
};

// The line that `api` has just read.
ReadLine readLine(tesseract::TessBaseAPI &api)
{
    ReadLine line;
    line.text = trimTrailingBreaks(utf8Text(TessTextPtr(api.GetUTF8Text())));
    TessResultIteratorPtr it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD))
        return line;
    do {
        const QString word = utf8Text(TessTextPtr(it->GetUTF8Text(tesseract::RIL_WORD)));
        // Specks come back as words of blanks.
        if (!word.trimmed().isEmpty())
            line.words.append(word);
    } while (it->Next(tesseract::RIL_WORD));
    return line;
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

// The instances start and read on threads of their own, and the C library gives each new thread a
// pool of memory of its own, up to eight per core; what is freed at the end of a pool stays with the
// process. After a dialog closed, 25 to 100 MB stayed that way. Two pools between all the program's
// threads keep it under 20 MB, and the team's instances wait for each other no more often than with a
// pool each (one pool for all made them wait seven times as often). Set as the program loads, before
// any thread is made: a thread keeps the pool it was first given.
[[maybe_unused]] const bool poolsShared = [] {
#ifdef M_ARENA_MAX
    return mallopt(M_ARENA_MAX, 2) == 1;
#else
    return false;
#endif
}();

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

OcrEngine::Reading OcrEngine::lastReading() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReading;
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
    // Tesseract keeps the dictionaries of ended engines in a cache of its own for the next start, which
    // loads them again in no time.
    tesseract::TessBaseAPI::ClearPersistentCache();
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
    m_lastReading = Reading();
    // Level lines at the height the engine reads best, the light even and rules and pictures taken
    // out: the learner's picture is never changed, only the engine's copy.
    const OcrPage::Prepared prepared = OcrPage::prepare(page, resolution, OcrPicture::MaxEnlargedPixels);
    if (!prepared.pix)
        return false;
    keepRecognitionOnOneThread();
    const bool recognised = recognizeLines(prepared, linesOf(prepared), layout);
    if (recognised && m_language == OcrLanguage::SimplifiedChinese)
        useChinesePunctuation(layout);
    return recognised;
}

// The lines of the page in reading order. The bands of rows that hold text are the lines of a page of
// one column, and paragraphs start where the space between them grows. Where a band holds pieces of
// text far apart (columns, a table) the engine's layout, which knows columns and blocks side by side,
// is asked, and taken where it agrees with the bands: each of its lines lies on one band, pieces of one
// band that it split are one line again, and together its lines hold the page's text. A layout that
// loses text (a column of short table cells), joins lines (an underline, touching lines) or overlaps
// itself is not taken: the bands are read across.
std::vector<OcrEngine::LayoutLine> OcrEngine::linesOf(const OcrPage::Prepared &page)
{
    std::vector<LayoutLine> bands;
    std::vector<int> spaces;
    bool apart = false;
    for (const QRect &band : page.lines) {
        if (!bands.empty())
            spaces.push_back(band.top() - bands.back().bottom);
        bands.push_back({band.left(), band.top(), band.right() + 1, band.bottom() + 1, false, false});
        apart = apart || 2 * OcrPage::widestGap(page.text.get(), band) > 3 * band.height();
    }
    if (apart) {
        std::vector<LayoutLine> found = analyseLayout(page);
        if (agreesWithBands(found, bands, page.text.get()))
            return found;
    }
    if (!spaces.empty()) {
        std::vector<int> sorted = spaces;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const int typical = std::max(1, sorted[sorted.size() / 2]);
        for (std::size_t i = 1; i < bands.size(); ++i)
            bands[i].startsParagraph = 2 * spaces[i - 1] > 3 * typical + page.lineHeight / 2;
    }
    return bands;
}

// The text lines of the page's layout, in page pixels.
std::vector<OcrEngine::LayoutLine> OcrEngine::analyseLayout(const OcrPage::Prepared &page)
{
    std::vector<LayoutLine> lines;
    tesseract::TessBaseAPI &api = *m_workers.front()->api;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(page.pix.get());
    api.SetSourceResolution(page.resolution);
    if (std::unique_ptr<tesseract::PageIterator> it{api.AnalyseLayout()}; it && !it->Empty(tesseract::RIL_TEXTLINE)) {
        bool blockStarts = true;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_BLOCK))
                blockStarts = true;
            // Pictures and rules the layout found are no lines.
            if (!PTIsTextType(it->BlockType()))
                continue;
            LayoutLine line;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom);
            line.startsBlock = blockStarts;
            line.startsParagraph = blockStarts || it->IsAtBeginningOf(tesseract::RIL_PARA);
            blockStarts = false;
            lines.push_back(line);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}

bool OcrEngine::agreesWithBands(std::vector<LayoutLine> &lines, const std::vector<LayoutLine> &bands, Pix *text)
{
    // Each line on the one band it covers most of; a line over two bands joins lines.
    std::vector<int> bandOf;
    std::vector<LayoutLine> kept;
    for (const LayoutLine &line : lines) {
        int band = -1;
        for (std::size_t b = 0; b < bands.size(); ++b) {
            const int overlap = std::min(line.bottom, bands[b].bottom) - std::max(line.top, bands[b].top);
            const bool across = std::min(line.right, bands[b].right) > std::max(line.left, bands[b].left);
            if (!across || 2 * overlap <= bands[b].bottom - bands[b].top)
                continue;
            if (band >= 0)
                return false;
            band = int(b);
        }
        // A line on no band holds no text the bands know of: a speck.
        if (band < 0)
            continue;
        LayoutLine onBand = line;
        onBand.top = bands[std::size_t(band)].top;
        onBand.bottom = bands[std::size_t(band)].bottom;
        kept.push_back(onBand);
        bandOf.push_back(band);
    }
    if (kept.empty())
        return false;
    // Pieces of one band close together are one line, read where its first piece stood.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (std::size_t k = i + 1; k < kept.size();) {
            const int gap = std::max(kept[k].left - kept[i].right, kept[i].left - kept[k].right);
            const int bandHeight = kept[i].bottom - kept[i].top;
            if (bandOf[k] != bandOf[i] || 2 * gap > 3 * bandHeight) {
                ++k;
                continue;
            }
            kept[i].left = std::min(kept[i].left, kept[k].left);
            kept[i].right = std::max(kept[i].right, kept[k].right);
            kept.erase(kept.begin() + std::ptrdiff_t(k));
            bandOf.erase(bandOf.begin() + std::ptrdiff_t(k));
            k = i + 1;
        }
    }
    // No two lines on one band overlap, and together they hold nearly all the text.
    l_int32 total = 0;
    pixCountPixels(text, &total, nullptr);
    l_int32 covered = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (std::size_t k = i + 1; k < kept.size(); ++k) {
            if (bandOf[i] == bandOf[k] && kept[i].left < kept[k].right && kept[k].left < kept[i].right)
                return false;
        }
        const BoxPtr box(boxCreate(kept[i].left, kept[i].top, kept[i].right - kept[i].left, kept[i].bottom - kept[i].top));
        l_int32 inside = 0;
        if (box)
            pixCountPixelsInRect(text, box.get(), &inside, nullptr);
        covered += inside;
    }
    if (100 * qint64(covered) < 97 * qint64(total))
        return false;
    lines.swap(kept);
    return true;
}

// Every line is cut out, set on white and read as one line by the next free instance; the lines are
// then joined in reading order, so the text keeps the page's lines, paragraphs and blocks. Read as a
// block, a cut line may be taken for columns or for vertical text and come back in pieces.
bool OcrEngine::recognizeLines(const OcrPage::Prepared &page, const std::vector<LayoutLine> &lines, OcrLayout &layout)
{
    Pix *pix = page.pix.get();
    const int margin = std::max(4, page.lineHeight / 2);
    std::vector<QRect> pieces(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        pieces[i] = pieceOf(lines, i, margin, pixGetWidth(pix), pixGetHeight(pix));

    // Each instance of the team starts on a line of its own; the lines left go to whichever is free.
    const std::size_t team = std::min(m_workers.size(), lines.size());
    std::vector<ReadLine> read(lines.size());
    std::atomic<std::size_t> next{team};
    std::atomic<bool> failed{false};
    const auto work = [&](tesseract::TessBaseAPI &api, std::size_t first) {
        try {
            keepRecognitionOnOneThread();
            api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
            for (std::size_t i = first; i < lines.size() && !failed; i = next++) {
                const QRect piece = pieces[i];
                const BoxPtr box(boxCreate(piece.x(), piece.y(), piece.width(), piece.height()));
                const PixPtr cut(box ? pixClipRectangle(pix, box.get(), nullptr) : nullptr);
                // Set on white, as the engine reads a line best with some ground around it.
                const PixPtr framed(cut ? pixAddBorder(cut.get(), margin, 255) : nullptr);
                if (!framed) {
                    failed = true;
                    break;
                }
                pixSetResolution(framed.get(), page.resolution, page.resolution);
                api.SetImage(framed.get());
                api.SetSourceResolution(page.resolution);
                if (api.Recognize(nullptr) == 0)
                    read[i] = readLine(api);
                else
                    failed = true;
                api.Clear();
            }
        } catch (...) {
            api.Clear();
            failed = true;
        }
    };
    {
        std::vector<std::jthread> helpers;
        std::size_t started = std::min<std::size_t>(1, team);
        try {
            for (; started < team; ++started)
                helpers.emplace_back([&work, &api = *m_workers[started]->api, started] { work(api, started); });
        } catch (const std::system_error &) {
            // No more threads to be had: the first lines of those not started are read here.
        }
        work(*m_workers.front()->api, 0);
        for (std::size_t first = started; first < team; ++first)
            work(*m_workers.front()->api, first);
        m_lastReading = {int(lines.size()), int(started)};
    }
    if (failed)
        return false;

    QString text;
    int lineId = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (read[i].words.isEmpty())
            continue;
        if (lines[i].startsParagraph && !text.isEmpty())
            text += u'\n';
        text += read[i].text + u'\n';
        for (const QString &word : read[i].words)
            layout.words.append(OcrWord{word, lineId});
        ++lineId;
    }
    layout.text = trimTrailingBreaks(text);
    return true;
}

// The part of the page cut out to read line `i`: the line, `margin` to either side, and a few rows
// above and below that never reach the ink of another line.
QRect OcrEngine::pieceOf(const std::vector<LayoutLine> &lines, std::size_t i, int margin, int pageWidth, int pageHeight)
{
    const LayoutLine &line = lines[i];
    int above = margin / 4;
    int below = margin / 4;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const LayoutLine &other = lines[k];
        if (k == i || std::min(line.right, other.right) <= std::max(line.left, other.left))
            continue;
        if (other.bottom <= line.top)
            above = std::min(above, (line.top - other.bottom) / 2);
        if (other.top >= line.bottom)
            below = std::min(below, (other.top - line.bottom) / 2);
    }
    return QRect(QPoint(std::max(0, line.left - margin), std::max(0, line.top - above)),
                 QPoint(std::min(pageWidth, line.right + margin) - 1, std::min(pageHeight, line.bottom + below) - 1));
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
