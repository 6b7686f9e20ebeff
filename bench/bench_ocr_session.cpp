// A learner's first recognition in a fresh program: the editor's check that recognition is installed,
// the dialog's first reading of a 1000 × 200 screen region (engines started on the way) and a second,
// warm one, in wall and processor time, how long the window stops answering, and the memory the
// program keeps once the dialog is closed. Its own executable, so that "before" is a program that never
// recognised.

#include "bench/BenchMain.h"
#include "bench/OcrSamples.h"

#include "editing/uOCR.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrPicture.h"
#include "store/uWinPublic.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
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
    double cpuMs = 0;        // of all threads
    double longestGapMs = 0; // the longest time the window's event loop did not run
};

// One recognition of the whole picture in an open dialog, as a click on "文字识别" makes it. A 1 ms timer
// stands for the window's painting: the longest pause between its ticks, counted from the click to the
// text in the memo, is how long the window froze.
Reading readOnce(TfrmOCR &dialog)
{
    Reading reading;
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
    const OcrSamples::CpuClock cpu;
    clock.start();
    dialog.actOCRExecute();
    const qint64 end = clock.nsecsElapsed();
    reading.cpuMs = cpu.ownMs();
    ticker.stop();
    longest = std::max(longest, end - last);
    reading.totalMs = double(end) / 1e6;
    reading.longestGapMs = double(longest) / 1e6;
    return reading;
}

// One dialog as the editor opens it: the picture loaded, `count` recognitions of the whole picture, and
// the memory with the dialog still open; closing it ends the engines.
struct Session
{
    QList<Reading> readings;
    double openMb = 0;
};

Session session(const QImage &capture, int count, int lookMs = 0, const QString &shownText = QString())
{
    Session result;
    auto dialog = std::make_unique<TfrmOCR>();
    dialog->show();
    dialog->LoadPicture(capture);
    dialog->mmoOCR->setPlainText(shownText);
    QCoreApplication::processEvents();
    // The learner looks at the picture before the click.
    if (lookMs > 0) {
        QEventLoop look;
        QTimer::singleShot(lookMs, &look, &QEventLoop::quit);
        look.exec();
    }
    for (int i = 0; i < count; ++i)
        result.readings << readOnce(*dialog);
    result.openMb = residentMb();
    dialog.reset();
    return result;
}

void BM_FirstRecognition(benchmark::State &state)
{
    const OcrSamples::Sample sample = OcrSamples::render(OcrSamples::regions().at(0));
    double checkMs = 0, startMb = 0, closedMb = 0, againClosedMb = 0, startAllMs = 0, allMb = 0;
    Session first, again;
    for (auto _ : state) {
        // A program that has shown the dialog before, with Chinese text in its memo: its widgets and the
        // fonts of the picture and of the text are loaded, which is not what the engines hold.
        session(sample.image, 0, 0, sample.truth);
        startMb = residentMb();
        QElapsedTimer clock;
        clock.start();
        if (!IsProgIDInstalled(QStringLiteral("MODI.Document"))) {
            state.SkipWithError("recognition is not installed");
            return;
        }
        checkMs = double(clock.nsecsElapsed()) / 1e6;

        // A click at once waits for the engines the dialog starts as it opens; the second reading in
        // the same dialog finds them warm. A click a second after opening, as a learner clicks after
        // looking at the picture, finds them started.
        first = session(sample.image, 2);
        closedMb = residentMb();
        again = session(sample.image, 1, 1000);
        againClosedMb = residentMb();

        // The anchor, what the check used to cost on the window's thread: every engine of both
        // languages started, and the memory they hold.
        clock.restart();
        OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese);
        OcrEngine::forLanguage(OcrLanguage::English);
        startAllMs = double(clock.nsecsElapsed()) / 1e6;
        allMb = residentMb();
        OcrEngine::endAll();
    }
    state.SetLabel(sample.name.toStdString());
    state.counters["rss_before_MB"] = startMb;
    state.counters["check_ms"] = checkMs;
    state.counters["first_ms"] = first.readings[0].totalMs;
    state.counters["first_cpu_ms"] = first.readings[0].cpuMs;
    state.counters["first_freeze_ms"] = first.readings[0].longestGapMs;
    state.counters["warm_ms"] = first.readings[1].totalMs;
    state.counters["warm_cpu_ms"] = first.readings[1].cpuMs;
    state.counters["rss_open_MB"] = first.openMb;
    state.counters["rss_closed_MB"] = closedMb;
    state.counters["rss_kept_MB"] = closedMb - startMb;
    state.counters["first_after_look_ms"] = again.readings[0].totalMs;
    state.counters["first_after_look_cpu_ms"] = again.readings[0].cpuMs;
    state.counters["rss_kept_after_two_MB"] = againClosedMb - startMb;
    state.counters["old_check_ms"] = startAllMs;
    state.counters["rss_all_started_MB"] = allMb;
    state.counters["load1"] = OcrSamples::machineLoad();
}
BENCHMARK(BM_FirstRecognition)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

ZORVENT_BENCHMARK_MAIN();
