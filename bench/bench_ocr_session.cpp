// A learner's first recognition in a fresh program: the editor's check that recognition is installed,
// the dialog's first reading (how long the window stops answering), and the memory the program keeps
// once the dialog is closed. Its own executable, so that "before" is a program that never recognised.

#include "bench/BenchMain.h"
#include "bench/OcrSamples.h"

#include "editing/uOCR.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrPicture.h"
#include "store/uWinPublic.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

struct Reading
{
    double totalMs = 0;
    double longestGapMs = 0; // the longest time the window's event loop did not run
    double openMb = 0;       // resident memory with the dialog still open after reading
};

// One dialog as the editor opens it: the picture loaded, one recognition of the whole picture, closed.
// A 1 ms timer stands for the window's painting: the longest pause between its ticks, counted from the
// click to the text in the memo, is how long the window froze.
Reading readInDialog(const QImage &capture)
{
    Reading reading;
    auto dialog = std::make_unique<TfrmOCR>();
    dialog->show();
    dialog->LoadPicture(capture);
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start(1);
    clock.start();
    dialog->actOCRExecute();
    const qint64 end = clock.nsecsElapsed();
    ticker.stop();
    longest = std::max(longest, end - last);
    reading.totalMs = double(end) / 1e6;
    reading.longestGapMs = double(longest) / 1e6;
    reading.openMb = residentMb();
    dialog.reset(); // closing ends the engines
    return reading;
}

void BM_FirstRecognition(benchmark::State &state)
{
    const OcrSamples::Sample sample = OcrSamples::render(OcrSamples::regions().at(0));
    double checkMs = 0, startMb = 0, closedMb = 0, startAllMs = 0, allMb = 0;
    Reading first, next;
    for (auto _ : state) {
        startMb = residentMb();
        QElapsedTimer clock;
        clock.start();
        if (!IsProgIDInstalled(QStringLiteral("MODI.Document"))) {
            state.SkipWithError("recognition is not installed");
            return;
        }
        checkMs = double(clock.nsecsElapsed()) / 1e6;

        first = readInDialog(sample.image);
        closedMb = residentMb();
        next = readInDialog(sample.image);

        // The anchor, what the check used to cost on the window's thread: every engine of both
        // languages started, and the memory they hold.
        clock.restart();
        OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese);
        OcrEngine::forLanguage(OcrLanguage::English);
        startAllMs = double(clock.nsecsElapsed()) / 1e6;
        allMb = residentMb();
        OcrEngine::endAll();
    }
    state.counters["rss_before_MB"] = startMb;
    state.counters["check_ms"] = checkMs;
    state.counters["first_ms"] = first.totalMs;
    state.counters["first_freeze_ms"] = first.longestGapMs;
    state.counters["rss_open_MB"] = first.openMb;
    state.counters["rss_closed_MB"] = closedMb;
    state.counters["next_ms"] = next.totalMs;
    state.counters["next_freeze_ms"] = next.longestGapMs;
    state.counters["old_check_ms"] = startAllMs;
    state.counters["rss_all_started_MB"] = allMb;
}
BENCHMARK(BM_FirstRecognition)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

ZORVENT_BENCHMARK_MAIN();
