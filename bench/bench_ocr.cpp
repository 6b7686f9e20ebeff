// Text recognition: accuracy on study material it has never seen against the tesseract command line,
// the engine's start, a snippet as a learner selects it, and a full page of text.

#include "bench/BenchMain.h"
#include "bench/OcrSamples.h"

#include "editing/uOCR.h"
#include "platform/ocr/OcrDocument.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrPicture.h"
#include "tests/support/TextPicture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <tesseract/baseapi.h>

#include <sys/resource.h>

namespace {

const QString Paragraph = QStringLiteral(
    "学习是一件快乐的事情，每天坚持30分钟。细胞是生物体结构和功能的基本单位，DNA分子的双螺旋结构由Watson和Crick"
    "提出。请在2024年6月15日之前提交第3次作业。设函数f(x)=2x+3，当x=5时，f(5)=13。光合作用把光能转化为化学能，"
    "植物的叶片中含有叶绿素。中华人民共和国成立于1949年10月1日。英语单词apple的意思是苹果，复数是apples。");

struct Page
{
    QImage image;
    QString text; // what is drawn, without line breaks
};

// A screen shot of text: the paragraph repeated over the whole picture.
Page renderPage(const QSize &size)
{
    const QStringList lines = TextPicture::pageLines(Paragraph, size);
    return {TextPicture::render(lines, size), lines.join(QString())};
}

using OcrSamples::accuracyPercent;

// One recognition as the dialog makes it: a document from the picture in memory, Chinese, the words.
void recognise(benchmark::State &state, const Page &page, const QImage &picture, int resolution)
{
    if (!OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese)) {
        state.SkipWithError("the Chinese engine does not start");
        return;
    }
    QString text;
    for (auto _ : state) {
        OcrDocument document(picture, resolution);
        if (document.recognize(OcrLanguage::SimplifiedChinese) != OcrDocument::Status::Recognised) {
            state.SkipWithError("recognition failed");
            return;
        }
        text.clear();
        for (const OcrWord &word : document.layout().words)
            text += word.text;
        benchmark::DoNotOptimize(text);
    }
    state.counters["accuracy_%"] = accuracyPercent(page.text, text);
    state.counters["engine_pixels"] = double(picture.width()) * picture.height();
    state.counters["chi_sim_starts"] = OcrEngine::startCount(OcrLanguage::SimplifiedChinese);
    state.counters["workers"] = OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese)->workerCount();
}

// The tesseract command line on the capture as the user would give it to it, on one thread like the
// program's instances (its own threads only spin on a busy desktop).
QString commandLine(const QString &file, const char *languages, double *milliseconds)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("tesseract"),
                  {file, QStringLiteral("stdout"), QStringLiteral("-l"), QString::fromLatin1(languages)});
    process.waitForFinished(120000);
    *milliseconds = double(clock.nsecsElapsed()) / 1e6;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// CPU time of all the process's threads: on a busy machine the wall time says more about the
// neighbours than about the work.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct AccuracyTotals
{
    int pictures = 0;
    double ours = 0, chiSim = 0, chiSimEng = 0;
    double worstGain = 1e9;
    QString worstPicture;
    double oursMs = 0, chiSimMs = 0;
};

AccuracyTotals &totals()
{
    static AccuracyTotals t;
    return t;
}

// One picture of the set: the dialog's path (the picture enlarged as the dialog shows it, read in
// Chinese keeping the format) against `tesseract -l chi_sim` and `-l chi_sim+eng` on the capture.
void BM_Accuracy(benchmark::State &state)
{
    const OcrSamples::Sample sample = OcrSamples::render(OcrSamples::styles().at(int(state.range(0))));
    state.SetLabel(sample.name.toStdString());
    if (!OcrSamples::missingFonts().isEmpty()) {
        const std::string missing = "fonts missing: " + OcrSamples::missingFonts().join(QStringLiteral(", ")).toStdString();
        state.SkipWithError(missing.c_str());
        return;
    }
    const QImage enlarged = OcrPicture::enlarge(sample.image);
    const int resolution = int(std::lround(96 * OcrPicture::enlargeFactor(sample.image.size())));
    QString ours;
    QElapsedTimer clock;
    double oursMs = 0;
    for (auto _ : state) {
        clock.start();
        const TfrmOCR::Outcome outcome = TfrmOCR::OCR_Chinese(enlarged, true, resolution);
        oursMs = double(clock.nsecsElapsed()) / 1e6;
        ours = outcome.text;
    }
    AccuracyTotals &t = totals();
    const double oursAccuracy = accuracyPercent(sample.truth, ours);
    state.counters["ours_%"] = oursAccuracy;
    state.counters["ours_ms"] = oursMs;
    ++t.pictures;
    t.ours += oursAccuracy;
    t.oursMs += oursMs;

    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        state.SetLabel(sample.name.toStdString() + " (no tesseract command line: install tesseract-ocr)");
        return;
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("capture.png"));
    sample.image.save(file);
    double chiSimMs = 0, chiSimEngMs = 0;
    const double chiSim = accuracyPercent(sample.truth, commandLine(file, "chi_sim", &chiSimMs));
    const double chiSimEng = accuracyPercent(sample.truth, commandLine(file, "chi_sim+eng", &chiSimEngMs));
    state.counters["cli_chi_sim_%"] = chiSim;
    state.counters["cli_chi_sim+eng_%"] = chiSimEng;
    state.counters["gain"] = oursAccuracy - chiSim;
    state.counters["cli_chi_sim_ms"] = chiSimMs;
    t.chiSim += chiSim;
    t.chiSimEng += chiSimEng;
    t.chiSimMs += chiSimMs;
    if (oursAccuracy - chiSim < t.worstGain) {
        t.worstGain = oursAccuracy - chiSim;
        t.worstPicture = sample.name;
    }
}
BENCHMARK(BM_Accuracy)->DenseRange(0, int(OcrSamples::styles().size()) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The means over the set, and the picture where the program leads least (or trails most).
void BM_AccuracyMeans(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const AccuracyTotals &t = totals();
    if (t.pictures == 0) {
        state.SkipWithError("no pictures read");
        return;
    }
    state.SetLabel(("least gain on " + t.worstPicture).toStdString());
    state.counters["ours_%"] = t.ours / t.pictures;
    state.counters["ours_ms"] = t.oursMs / t.pictures;
    state.counters["cli_chi_sim_%"] = t.chiSim / t.pictures;
    state.counters["cli_chi_sim+eng_%"] = t.chiSimEng / t.pictures;
    state.counters["gain"] = (t.ours - t.chiSim) / t.pictures;
    state.counters["least_gain"] = t.worstGain;
    state.counters["cli_chi_sim_ms"] = t.chiSimMs / t.pictures;
}
BENCHMARK(BM_AccuracyMeans)->Iterations(1);

// What starting one Tesseract instance costs: a fresh one each time, outside the program's cache.
void BM_EngineStart(benchmark::State &state)
{
    const char *language = state.range(0) == 0 ? "chi_sim" : "eng";
    state.SetLabel(language);
    for (auto _ : state) {
        tesseract::TessBaseAPI api;
        if (api.Init(nullptr, language, tesseract::OEM_LSTM_ONLY) != 0) {
            state.SkipWithError("the engine does not start");
            return;
        }
        api.End();
    }
}
BENCHMARK(BM_EngineStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program's engines once started: asking for one again costs nothing, and each starts once.
void BM_EngineReused(benchmark::State &state)
{
    OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese);
    OcrEngine::forLanguage(OcrLanguage::English);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese));
        benchmark::DoNotOptimize(OcrEngine::forLanguage(OcrLanguage::English));
    }
    state.counters["chi_sim_starts"] = OcrEngine::startCount(OcrLanguage::SimplifiedChinese);
    state.counters["eng_starts"] = OcrEngine::startCount(OcrLanguage::English);
}
BENCHMARK(BM_EngineReused)->Unit(benchmark::kNanosecond);

// A 1000 × 200 selection of the dialog's (already enlarged) picture: two lines of large text.
void BM_SnippetSelected(benchmark::State &state)
{
    const Page screen = renderPage(QSize(334, 67));
    const QImage enlarged = OcrPicture::enlarge(screen.image);
    recognise(state, screen, enlarged.copy(0, 0, 1000, 200), 288);
}
BENCHMARK(BM_SnippetSelected)->Unit(benchmark::kMillisecond)->Iterations(5);

// A 1000 × 200 piece of the screen (seven lines of screen text) read the way the dialog reads it,
// three times enlarged, and read as it is.
void BM_SnippetScreen(benchmark::State &state)
{
    const bool enlarged = state.range(0) != 0;
    const Page screen = renderPage(QSize(1000, 200));
    state.SetLabel(enlarged ? "enlarged 3x" : "as captured");
    recognise(state, screen, enlarged ? OcrPicture::enlarge(screen.image) : screen.image, enlarged ? 288 : 96);
}
BENCHMARK(BM_SnippetScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 1000 × 200 screen region full of text as the dialog reads it (enlarged three times, Chinese, keep
// format), in six fonts; the tesseract command line on the same capture, one thread, beside it.
void BM_Region(benchmark::State &state)
{
    const OcrSamples::Sample sample = OcrSamples::render(OcrSamples::regions().at(int(state.range(0))));
    state.SetLabel(sample.name.toStdString());
    const QImage enlarged = OcrPicture::enlarge(sample.image);
    QString text;
    const double cpuBefore = processCpuMs();
    for (auto _ : state)
        text = TfrmOCR::OCR_Chinese(enlarged, true, 288).text;
    state.counters["ours_cpu_ms"] = (processCpuMs() - cpuBefore) / double(state.iterations());
    state.counters["ours_%"] = accuracyPercent(sample.truth, text);
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        return;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("capture.png"));
    sample.image.save(file);
    double chiSimMs = 0;
    state.counters["cli_chi_sim_%"] = accuracyPercent(sample.truth, commandLine(file, "chi_sim", &chiSimMs));
    state.counters["cli_chi_sim_ms"] = chiSimMs;
}
BENCHMARK(BM_Region)->DenseRange(0, int(OcrSamples::regions().size()) - 1)->Iterations(3)->Unit(benchmark::kMillisecond);

// A full 1920 × 1080 screen of text, enlarged as the dialog does and as captured.
void BM_FullPage(benchmark::State &state)
{
    const bool enlarged = state.range(0) != 0;
    const Page screen = renderPage(QSize(1920, 1080));
    state.SetLabel(enlarged ? "enlarged 3x" : "as captured");
    recognise(state, screen, enlarged ? OcrPicture::enlarge(screen.image) : screen.image, enlarged ? 288 : 96);
}
BENCHMARK(BM_FullPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the program pays once per language: all the instances of its engine, started side by side.
// Runs last, as it ends the program's engines and so adds to the start counts the others report.
void BM_LanguageStart(benchmark::State &state)
{
    const OcrLanguage language = state.range(0) == 0 ? OcrLanguage::SimplifiedChinese : OcrLanguage::English;
    state.SetLabel(language == OcrLanguage::SimplifiedChinese ? "chi_sim" : "eng");
    int workers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OcrEngine::endAll();
        state.ResumeTiming();
        const std::shared_ptr<OcrEngine> engine = OcrEngine::forLanguage(language);
        if (!engine) {
            state.SkipWithError("the engine does not start");
            return;
        }
        workers = engine->workerCount();
    }
    state.counters["workers"] = workers;
}

// Enlarging the editor's picture before the dialog opens.
void BM_Enlarge(benchmark::State &state)
{
    const Page screen = renderPage(QSize(1920, 1080));
    for (auto _ : state)
        benchmark::DoNotOptimize(OcrPicture::enlarge(screen.image));
}
BENCHMARK(BM_Enlarge)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LanguageStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

ZORVENT_BENCHMARK_MAIN();
