// Text recognition: the engine's start, a snippet as a learner selects it, and a full page of text.

#include "bench/BenchMain.h"

#include "platform/ocr/OcrDocument.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrPicture.h"
#include "tests/support/TextPicture.h"

#include <QImage>
#include <QStringList>

#include <tesseract/baseapi.h>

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
    state.counters["accuracy_%"] = 100.0 * TextPicture::characterAccuracy(page.text, text);
    state.counters["engine_pixels"] = double(picture.width()) * picture.height();
    state.counters["chi_sim_starts"] = OcrEngine::startCount(OcrLanguage::SimplifiedChinese);
    state.counters["workers"] = OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese)->workerCount();
}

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
