// Filtering the item list of 10^5 items in the program's main window, on the X server named by DISPLAY
// with a window manager (openbox is started when the display has none), as a learner meets it: a pattern
// typed into the filter row's cell of the title column, then Enter, pressed through XTest on a connection
// of its own, until the list has been painted again and the X server holds the pixels. Six patterns in
// turn, each one a change of what is shown.
//
// Anchor in the same run, like for like: a plain Qt window with a line edit over a table view of Qt's
// sort/filter proxy on the same item query, Enter to repaint, with the same patterns as wildcards.
//
// The first, cold Enter is reported as first_ms, beside the median and the slowest; the machine's load as
// load_1min.

#include "bench/BenchItems.h"
#include "bench/BenchMain.h"

#include "app/ItemListPage.h"
#include "app/uZorventMain.h"
#include "components/db/DatasetModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/Transaction.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/grid/GridHeader.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11SyntheticInput.h"
#include "store/QueryHelpers.h"
#include "store/uIniOptions.h"
#include "store/udmMain.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStyleHints>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ItemCount = 100000;
constexpr int Keystrokes = 18;
const QString Node = QStringLiteral("20130307111231422A4F2C5063E8D4");
const char *const Patterns[] = {"%的%", "%一是%", "%在不了%", "第1%", "%学法%", "第99999题%"};

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

bool serveUntil(const std::function<bool()> &done, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    serveUntil([&] { return clock.elapsed() > milliseconds; });
}

// Whether the display has a window manager; at the end of the file, where Xlib's macros meet nothing of Qt.
bool windowManagerRunning();

// The display's window manager, started when there is none, as a learner's desktop has one.
class WindowManager
{
public:
    WindowManager()
    {
        if (windowManagerRunning())
            return;
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(5000) || !serveUntil([] { return windowManagerRunning(); }, 5000))
            std::fprintf(stderr, "bench_list_window: no window manager could be started; measuring without one\n");
    }
    ~WindowManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(3000);
        }
    }

private:
    QProcess m_process;
};

// The program folder with 10^5 items in one catalogue node and the data module open on it.
class ProgramFolder
{
public:
    ProgramFolder()
        : m_previous(Prompts::setInstance(&m_quiet))
    {
        qputenv("ZORVENT_HOME", m_dir.path().toLocal8Bit());
        const QString file = m_dir.filePath(QStringLiteral("Quelmar_Zorvent.db"));
        createBenchDatabase(file);
        QDir().mkpath(m_dir.filePath(QStringLiteral("Custom")));
        for (const QString &skin : QDir(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/") + skin, m_dir.filePath(QStringLiteral("Custom/") + skin));
        fill(file);
        if (!IniOptions)
            IniOptions = new TIniOptions();
        m_dm = std::make_unique<TdmMain>();
    }
    ~ProgramFolder()
    {
        m_dm.reset();
        Prompts::setInstance(m_previous);
    }

    static void load()
    {
        ReOpenQuery(dmMain->qryModule, FormatSQL(QStringLiteral("select * from TiMu where MuLuID = %s"), {Node}));
    }

private:
    static void fill(const QString &file)
    {
        TUniConnection connection;
        useItemDatabaseCipher(connection);
        connection.setDatabase(file);
        connection.ExecSQL(QStringLiteral("insert into FenLei values('F','数学')"));
        connection.ExecSQL(FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,'-1','第一章','F')"),
                                     {Node}));
        Transaction transaction(&connection);
        BenchItems::ItemWriter items(connection.handle());
        for (int i = 0; i < ItemCount; ++i)
            items.write(QStringLiteral("20130307%1A4F2C5063E8D4").arg(i, 9, 10, QLatin1Char('0')), Node, i + 1);
        transaction.Commit();
    }

    QuietPrompts m_quiet;
    Prompts *m_previous;
    QTemporaryDir m_dir;
    std::unique_ptr<TdmMain> m_dm;
};

ProgramFolder &folder()
{
    static ProgramFolder *instance = nullptr;
    if (!instance) {
        instance = new ProgramFolder;
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

// Notes the moments of a keystroke: Enter reaching the program, and the list beginning its last paint; and
// counts the paints of the list and of every widget.
class Moments : public QObject
{
public:
    explicit Moments(QObject *list)
        : m_list(list)
    {
        qApp->installEventFilter(this);
    }
    ~Moments() override { qApp->removeEventFilter(this); }

    void expectKey() { keyArrived = {}; }

    int listPaints = 0;
    int paints = 0;
    Clock::time_point keyArrived;
    Clock::time_point listPaintBegan;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (watched == m_list) {
                ++listPaints;
                listPaintBegan = Clock::now();
            }
        } else if (event->type() == QEvent::KeyPress && keyArrived == Clock::time_point()
                   && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
            keyArrived = Clock::now();
        }
        return false;
    }

private:
    QObject *m_list;
};

// Waits until the X server has handled everything the program sent it, the painted pixels included: Qt's
// requests and this one share one connection.
void roundTrip()
{
    X11Display::application().sync();
}

// Enter, pressed and let go through XTest as a user's hand; when it went down.
Clock::time_point pressEnter(X11SyntheticInput &hand)
{
    const Clock::time_point down = Clock::now();
    hand.tapKey(XK_Return);
    return down;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times the keystrokes: `type` puts the n-th pattern into the focused cell; Enter then goes to the window
// and the time runs until `list` has been painted and the pixels are on the server. Also reported, as
// medians: the way of the key to the program (X server, window manager, Qt), the program's work until the
// list's paint begins, the paint with its way to the server, and the time until the window has painted
// whatever else the change moved (the filter box, the scroll bar) and paints no more.
void measure(benchmark::State &state, QWidget &window, QWidget *list, const std::function<bool(int)> &type)
{
    // A blinking cursor would paint at any moment.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    window.activateWindow();
    serveUntil([&] { return window.isActiveWindow(); }, 5000);
    settle(300);
    X11SyntheticInput hand(X11Display::open());
    Moments moments(list);
    std::vector<double> times, toProgram, inProgram, painting, settled;
    int n = 0;
    for (auto _ : state) {
        if (!type(n)) {
            state.SkipWithError("the filter cell could not be typed into");
            return;
        }
        settle(50);
        const int before = moments.listPaints;
        moments.expectKey();
        const Clock::time_point down = pressEnter(hand);
        if (!serveUntil([&] { return moments.listPaints > before; })) {
            state.SkipWithError("the list was not painted again");
            return;
        }
        roundTrip();
        const Clock::time_point shown = Clock::now();
        const Clock::time_point listBegan = moments.listPaintBegan;
        Clock::time_point quiet = shown;
        while (Clock::now() - quiet < std::chrono::milliseconds(100)) {
            const int paints = moments.paints;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (moments.paints != paints) {
                roundTrip();
                quiet = Clock::now();
            }
        }
        times.push_back(milliseconds(shown - down));
        toProgram.push_back(milliseconds(moments.keyArrived - down));
        inProgram.push_back(milliseconds(listBegan - moments.keyArrived));
        painting.push_back(milliseconds(shown - listBegan));
        settled.push_back(milliseconds(quiet - down));
        state.SetIterationTime(times.back() / 1000.0);
        ++n;
    }
    state.counters["first_ms"] = times.front();
    state.counters["median_ms"] = median(std::vector<double>(times.begin() + 1, times.end()));
    state.counters["max_ms"] = *std::max_element(times.begin() + 1, times.end());
    state.counters["key_ms"] = median(toProgram);
    state.counters["work_ms"] = median(inProgram);
    state.counters["paint_ms"] = median(painting);
    state.counters["settled_ms"] = median(settled);
    state.counters["load_1min"] = loadAverage();
}

QString patternOf(int n)
{
    return QString::fromUtf8(Patterns[n % std::size(Patterns)]);
}

void BM_FilterEnterToRepaint_MainWindow(benchmark::State &state)
{
    folder();
    const WindowManager manager;
    TfrmZorventMain window;
    window.resize(1280, 800);
    window.show();
    serveUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    ProgramFolder::load();
    DataGrid *grid = window.grdTiLuList;
    if (!serveUntil([&] { return grid->isVisible() && grid->model()->displayedCount() == ItemCount; })) {
        state.SkipWithError("the list did not show the items");
        return;
    }
    auto *header = static_cast<GridHeader *>(grid->header());
    const int topic = window.listPage->bandViewTiMuListTopic->index();
    measure(state, window, grid->tableView()->viewport(), [&](int n) {
        header->editFilterCell(topic);
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!cell)
            return false;
        cell->setText(patternOf(n));
        return true;
    });
    state.counters["items"] = grid->model()->recordCount();
    grid->model()->clearFilter();
}
BENCHMARK(BM_FilterEnterToRepaint_MainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Keystrokes);

// Anchor: Qt's own filtering of the same query in a plain window.
void BM_FilterEnterToRepaint_QtProxyAnchor(benchmark::State &state)
{
    folder();
    const WindowManager manager;
    ProgramFolder::load();
    DatasetModel *source = dmMain->dsModule->model();
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(source);
    proxy.setFilterKeyColumn(source->fieldColumn(QStringLiteral("Topic")));
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *view = new QTableView(&window);
    view->setModel(&proxy);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(view);
    QObject::connect(edit, &QLineEdit::returnPressed, [&] {
        QString pattern = edit->text();
        pattern.replace(QLatin1Char('%'), QLatin1Char('*'));
        proxy.setFilterWildcard(pattern);
    });
    window.resize(1280, 800);
    window.show();
    serveUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    edit->setFocus();
    measure(state, window, view->viewport(), [&](int n) {
        edit->setText(patternOf(n));
        return true;
    });
    state.counters["items"] = source->rowCount();
}
BENCHMARK(BM_FilterEnterToRepaint_QtProxyAnchor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Keystrokes);

} // namespace

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool windowManagerRunning()
{
    const X11Display display = X11Display::application();
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(display, display.rootWindow(), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data)
            == Success
        && count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

ZORVENT_X11_BENCHMARK_MAIN("bench_list_window")
