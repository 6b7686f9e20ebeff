// Text recognition: accuracy on study material it has never seen against the tesseract command line
// (strict, without punctuation, and on Chinese characters alone), single lines as a learner cuts them,
// the engine's start, and the time of a screen region and of a full page, in wall and processor time.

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

#include <cmath>

namespace {

using OcrSamples::Measure;
using OcrSamples::accuracyPercent;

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

// What one reading cost: wall time and the processor time of all the threads that took part.
struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
};

// The dialog's reading of a capture: the picture as captured, Chinese, keeping the format.
QString readAsTheDialog(const QImage &capture, Cost *cost)
{
    const OcrSamples::CpuClock cpu;
    QElapsedTimer clock;
    clock.start();
    const QString text = TfrmOCR::OCR_Chinese(capture, true, 96).text;
    cost->wallMs = double(clock.nsecsElapsed()) / 1e6;
    cost->cpuMs = cpu.ownMs();
    return text;
}

// The tesseract command line on the capture as the user would give it to it, on one thread like the
// program's instances (its own threads only spin on a busy desktop). It loads its model on every call.
QString commandLine(const QImage &capture, const char *languages, Cost *cost)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("capture.png"));
    capture.save(file);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    const OcrSamples::CpuClock cpu;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("tesseract"),
                  {file, QStringLiteral("stdout"), QStringLiteral("-l"), QString::fromLatin1(languages)});
    process.waitForFinished(120000);
    cost->wallMs = double(clock.nsecsElapsed()) / 1e6;
    cost->cpuMs = cpu.childrenMs();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool haveCommandLine()
{
    return !QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty();
}

bool skipWithoutTools(benchmark::State &state)
{
    if (!OcrSamples::missingFonts().isEmpty()) {
        const std::string missing = "fonts missing: " + OcrSamples::missingFonts().join(QStringLiteral(", ")).toStdString();
        state.SkipWithError(missing.c_str());
        return true;
    }
    if (!haveCommandLine()) {
        state.SkipWithError("no tesseract command line: make bench installs tesseract-ocr");
        return true;
    }
    if (!OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese)) {
        state.SkipWithError("the Chinese engine does not start");
        return true;
    }
    return false;
}

struct Totals
{
    int pictures = 0;
    double ours[3] = {};
    double cli[3] = {};
    double oursMs = 0, oursCpuMs = 0, cliMs = 0, cliCpuMs = 0;
    double worstGain = 1e9;
    QString worstPicture;
    int worseByMoreThanOne = 0;

    void add(const double o[3], const double c[3], const Cost &ourCost, const Cost &cliCost, const QString &name)
    {
        ++pictures;
        for (int m = 0; m < 3; ++m) {
            ours[m] += o[m];
            cli[m] += c[m];
        }
        oursMs += ourCost.wallMs;
        oursCpuMs += ourCost.cpuMs;
        cliMs += cliCost.wallMs;
        cliCpuMs += cliCost.cpuMs;
        if (o[0] - c[0] < worstGain) {
            worstGain = o[0] - c[0];
            worstPicture = name;
        }
        worseByMoreThanOne += o[0] < c[0] - 1.0;
    }
};

Totals &allTotals()
{
    static Totals t;
    return t;
}

Totals &screenTotals()
{
    static Totals t;
    return t;
}

// One picture of the set: the dialog's reading against `tesseract -l chi_sim` on the capture, scored
// strictly, without punctuation and on Chinese characters alone; wall and processor time of both.
void BM_Accuracy(benchmark::State &state)
{
    const OcrSamples::Sample sample = OcrSamples::sample(int(state.range(0)));
    state.SetLabel(sample.name.toStdString());
    if (skipWithoutTools(state))
        return;
    QString ours, cli;
    Cost ourCost, cliCost;
    for (auto _ : state) {
        ours = readAsTheDialog(sample.image, &ourCost);
        cli = commandLine(sample.image, "chi_sim", &cliCost);
    }
    double o[3], c[3];
    const char *names[3] = {"", "_nopunct", "_han"};
    for (int m = 0; m < 3; ++m) {
        o[m] = accuracyPercent(sample.truth, ours, Measure(m));
        c[m] = accuracyPercent(sample.truth, cli, Measure(m));
        state.counters[std::string("ours") + names[m] + "_%"] = o[m];
        state.counters[std::string("cli") + names[m] + "_%"] = c[m];
    }
    state.counters["gain"] = o[0] - c[0];
    state.counters["gain_nopunct"] = o[1] - c[1];
    state.counters["ours_ms"] = ourCost.wallMs;
    state.counters["ours_cpu_ms"] = ourCost.cpuMs;
    state.counters["cli_ms"] = cliCost.wallMs;
    state.counters["cli_cpu_ms"] = cliCost.cpuMs;
    state.counters["load1"] = OcrSamples::machineLoad();
    allTotals().add(o, c, ourCost, cliCost, sample.name);
    if (sample.kind != QLatin1String("paragraph") && sample.kind != QLatin1String("tight") && sample.kind != QLatin1String("loose"))
        screenTotals().add(o, c, ourCost, cliCost, sample.name);
}
BENCHMARK(BM_Accuracy)->DenseRange(0, OcrSamples::count() - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The means over the whole set (0) and over the pictures of what screens hold around text (1), the
// picture where the program leads least, and how many pictures read more than a point worse than the
// command line.
void BM_AccuracyMeans(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const Totals &t = state.range(0) == 0 ? allTotals() : screenTotals();
    if (t.pictures == 0) {
        state.SkipWithError("no pictures read");
        return;
    }
    state.SetLabel((QStringLiteral("%1, least gain on %2")
                        .arg(state.range(0) == 0 ? QStringLiteral("all pictures") : QStringLiteral("screens and photos"), t.worstPicture))
                       .toStdString());
    const char *names[3] = {"", "_nopunct", "_han"};
    for (int m = 0; m < 3; ++m) {
        state.counters[std::string("ours") + names[m] + "_%"] = t.ours[m] / t.pictures;
        state.counters[std::string("cli") + names[m] + "_%"] = t.cli[m] / t.pictures;
        state.counters[std::string("gain") + names[m]] = (t.ours[m] - t.cli[m]) / t.pictures;
    }
    state.counters["least_gain"] = t.worstGain;
    state.counters["worse_by_1"] = t.worseByMoreThanOne;
    state.counters["pictures"] = t.pictures;
    state.counters["ours_ms"] = t.oursMs / t.pictures;
    state.counters["ours_cpu_ms"] = t.oursCpuMs / t.pictures;
    state.counters["cli_ms"] = t.cliMs / t.pictures;
    state.counters["cli_cpu_ms"] = t.cliCpuMs / t.pictures;
    state.counters["load1"] = OcrSamples::machineLoad();
}
BENCHMARK(BM_AccuracyMeans)->Arg(0)->Arg(1)->Iterations(1);

// 256 single lines cut as a learner cuts them. A line is read "in order" when it comes back as one
// line at 80 % or better. Counted over all of them and over those the command line reads at 80 % or
// better ("readable").
void BM_SingleLines(benchmark::State &state)
{
    if (skipWithoutTools(state))
        return;
    const QList<OcrSamples::Sample> lines = OcrSamples::singleLines();
    int oneLine = 0, inOrder = 0, readable = 0, readableInOrder = 0, oursExact = 0, cliExact = 0, failed = 0;
    double ours = 0, cli = 0;
    Cost ourCost, cliCost;
    for (auto _ : state) {
        for (const OcrSamples::Sample &line : lines) {
            Cost o, c;
            const QString read = readAsTheDialog(line.image, &o);
            const QString anchor = commandLine(line.image, "chi_sim", &c);
            ourCost.wallMs += o.wallMs;
            ourCost.cpuMs += o.cpuMs;
            cliCost.wallMs += c.wallMs;
            cliCost.cpuMs += c.cpuMs;
            const double accuracy = accuracyPercent(line.truth, read);
            const double anchorAccuracy = accuracyPercent(line.truth, anchor);
            const bool one = !read.trimmed().isEmpty() && !read.contains(QLatin1Char('\n'));
            oneLine += one;
            failed += read.trimmed().isEmpty();
            inOrder += one && accuracy >= 80.0;
            readable += anchorAccuracy >= 80.0;
            readableInOrder += anchorAccuracy >= 80.0 && one && accuracy >= 80.0;
            oursExact += accuracy == 100.0;
            cliExact += anchorAccuracy == 100.0;
            ours += accuracy;
            cli += anchorAccuracy;
        }
    }
    const double n = double(lines.size());
    state.counters["lines"] = n;
    state.counters["one_line"] = oneLine;
    state.counters["empty"] = failed;
    state.counters["in_order_%"] = 100.0 * inOrder / n;
    state.counters["readable"] = readable;
    state.counters["readable_in_order_%"] = readable ? 100.0 * readableInOrder / readable : 0.0;
    state.counters["ours_exact"] = oursExact;
    state.counters["cli_exact"] = cliExact;
    state.counters["ours_%"] = ours / n;
    state.counters["cli_%"] = cli / n;
    state.counters["ours_ms"] = ourCost.wallMs / n;
    state.counters["ours_cpu_ms"] = ourCost.cpuMs / n;
    state.counters["cli_ms"] = cliCost.wallMs / n;
    state.counters["cli_cpu_ms"] = cliCost.cpuMs / n;
    state.counters["load1"] = OcrSamples::machineLoad();
}
BENCHMARK(BM_SingleLines)->Iterations(1)->Unit(benchmark::kSecond);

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

// A 1000 × 200 screen region full of text, read warm as the dialog reads it, in six fonts; the
// command line on the same capture beside it. The command line starts its engine on every call, so its
// wall time is compared with the program's warm wall time and processor time with processor time.
void BM_Region(benchmark::State &state)
{
    const OcrSamples::Sample sample = OcrSamples::render(OcrSamples::regions().at(int(state.range(0))));
    state.SetLabel(sample.name.toStdString());
    if (skipWithoutTools(state))
        return;
    Cost cost, total;
    QString text;
    for (auto _ : state) {
        text = readAsTheDialog(sample.image, &cost);
        total.cpuMs += cost.cpuMs;
    }
    state.counters["ours_cpu_ms"] = total.cpuMs / double(state.iterations());
    state.counters["ours_%"] = accuracyPercent(sample.truth, text);
    Cost cli;
    state.counters["cli_%"] = accuracyPercent(sample.truth, commandLine(sample.image, "chi_sim", &cli));
    state.counters["cli_ms"] = cli.wallMs;
    state.counters["cli_cpu_ms"] = cli.cpuMs;
    state.counters["load1"] = OcrSamples::machineLoad();
}
BENCHMARK(BM_Region)->DenseRange(0, int(OcrSamples::regions().size()) - 1)->Iterations(3)->Unit(benchmark::kMillisecond);

// A full 1920 × 1080 screen of text as the dialog reads it, and as the dialog read it before: the
// picture enlarged three times.
void BM_FullPage(benchmark::State &state)
{
    const bool enlarged = state.range(0) != 0;
    const Page screen = renderPage(QSize(1920, 1080));
    state.SetLabel(enlarged ? "enlarged 3x" : "as captured");
    if (!OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese)) {
        state.SkipWithError("the Chinese engine does not start");
        return;
    }
    const QImage picture = enlarged ? OcrPicture::enlarge(screen.image) : screen.image;
    const int resolution = enlarged ? int(std::lround(96 * OcrPicture::enlargeFactor(screen.image.size()))) : 96;
    const OcrSamples::CpuClock cpu;
    QString text;
    for (auto _ : state)
        text = TfrmOCR::OCR_Chinese(picture, true, resolution).text;
    state.counters["ours_cpu_ms"] = cpu.ownMs() / double(state.iterations());
    state.counters["accuracy_%"] = accuracyPercent(screen.text, text);
    state.counters["load1"] = OcrSamples::machineLoad();
}
BENCHMARK(BM_FullPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Enlarging the editor's picture for the dialog's view.
void BM_Enlarge(benchmark::State &state)
{
    const Page screen = renderPage(QSize(1920, 1080));
    for (auto _ : state)
        benchmark::DoNotOptimize(OcrPicture::enlarge(screen.image));
}
BENCHMARK(BM_Enlarge)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LanguageStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

ZORVENT_BENCHMARK_MAIN();
