// The program's main road on a real X server: a global hot key pressed through XTest, a rectangle dragged
// on the frozen screen, the new item on the capture page, the window back with the restore key, a tool of
// the panel, and the item saved into the catalogue and shown in the list. Under a window manager
// (openbox), each on an X server of its own; what needs no window manager runs on the shared server.

#include "HotKeyTestSupport.h"
#include "ItemDatabaseFixture.h"
#include "PrivateXServer.h"
#include "X11TestSupport.h"

#include "app/CaptureHotKeys.h"
#include "app/CaptureToolPanel.h"
#include "app/ItemListPage.h"
#include "app/uPlayContent.h"
#include "app/uZorventMain.h"
#include "capture/forms/FrozenMonitorForm.h"
#include "capture/KioCapture.h"
#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/ribbon/Ribbon.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "platform/PictureCodec.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11Windows.h"
#include "store/udmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

const QRect Screen(0, 0, 1280, 800);

// A key pressed as `xdotool key` presses it: through XTest, so that the server's grabs see it.
void Xdotool(const QString &key)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}), 0);
}

// The window manager's state of a client window: NormalState, IconicState, or WithdrawnState without one.
long WmState(unsigned long window)
{
    const X11Display display = X11Display::application();
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    long state = WithdrawnState;
    if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &items, &after, &data)
            == Success
        && data && items > 0)
        state = reinterpret_cast<long *>(data)[0];
    if (data)
        XFree(data);
    return state;
}

QStringList AtomNames(unsigned long window, const char *property)
{
    const X11Display display = X11Display::application();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QStringList names;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type,
                           &format, &items, &after, &data)
            == Success
        && data) {
        for (unsigned long i = 0; i < items; ++i) {
            char *name = XGetAtomName(display, reinterpret_cast<Atom *>(data)[i]);
            names << QString::fromLatin1(name);
            XFree(name);
        }
    }
    if (data)
        XFree(data);
    return names;
}

// Whether `window` is on the screen, the window manager's active window, where Qt thinks it is.
bool InFront(QWidget &window)
{
    const X11Display display = X11Display::application();
    return WmState(window.winId()) == NormalState && X11ActiveWindow(display) == window.winId()
        && window.windowHandle()->isExposed()
        && X11WindowRect(display, window.winId()).topLeft() == window.mapToGlobal(QPoint(0, 0));
}

bool BlackAndWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xffffff;
            if (pixel != 0 && pixel != 0xffffff)
                return false;
        }
    }
    return true;
}

QPoint CentreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// A window of another program that has the keyboard and writes down the keys it is told of.
class KeyRecordingClient
{
public:
    KeyRecordingClient()
        : m_display(X11Display::open())
    {
        Display *dpy = m_display;
        m_window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 400, 300, 300, 200, 0, 0, 0xffffff);
        XSelectInput(dpy, m_window, KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
        XStoreName(dpy, m_window, "another program");
        XMapWindow(dpy, m_window);
        XSync(dpy, False);
    }
    ~KeyRecordingClient()
    {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }

    // Waits until it is shown, then takes the keyboard.
    bool takeFocus()
    {
        if (!WaitFor([this] {
                read();
                return m_mapped;
            }))
            return false;
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
        return WaitFor([this] {
            read();
            return m_focused;
        });
    }

    // "press Control_L", "release F2", ... in the order they came.
    QStringList keys()
    {
        XSync(m_display, False);
        read();
        return m_keys;
    }

private:
    void read()
    {
        Display *dpy = m_display;
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == MapNotify)
                m_mapped = true;
            else if (event.type == FocusIn)
                m_focused = true;
            else if (event.type == KeyPress || event.type == KeyRelease)
                m_keys << QStringLiteral("%1 %2").arg(event.type == KeyPress ? "press" : "release",
                                                      QString::fromLatin1(XKeysymToString(
                                                          XLookupKeysym(&event.xkey, 0))));
        }
    }

    X11Display m_display;
    unsigned long m_window = 0;
    bool m_mapped = false;
    bool m_focused = false;
    QStringList m_keys;
};

class CaptureRoadTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        IniOptions->setConstCapture_TiMu(QStringLiteral("F2"));
        IniOptions->setConstCapture_Annex(QStringLiteral("F3"));
        IniOptions->setConstCapture_CTiMu(QStringLiteral("Ctrl+F2"));
        IniOptions->setConstCapture_Restore(QStringLiteral("F4"));
        IniOptions->setConstCapture_Replace_CurImg(QStringLiteral("F5"));
        addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
        addNode(QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("函数"));
        IniOptions->setConstCurFenLeiID(QStringLiteral("c1"));
        IniOptions->setConstCurMuLuID(QStringLiteral("n1"));
    }

    void TearDown() override
    {
        window.reset();
        ItemDatabaseTest::TearDown();
    }

    // The main window, shown as the program shows it.
    TfrmZorventMain &open()
    {
        window = std::make_unique<TfrmZorventMain>();
        window->show();
        // Under a window manager, once it has taken the window in.
        const bool managed = RunsInPrivateServer();
        EXPECT_TRUE(WaitFor([this, managed] {
            return window->windowHandle()->isExposed() && (!managed || WmState(window->winId()) == NormalState);
        }));
        return *window;
    }

    // Waits until the capture that a hot key started has ended.
    bool captureEnded(CaptureScript &script)
    {
        return WaitFor([&] { return (script.finished() || script.timedOut()) && !TKioScreenCapture::isCapturing(); },
                       20000)
            && !script.timedOut();
    }

    XTestHand hand;
    std::unique_ptr<TfrmZorventMain> window;
};

// Those under a window manager, each run in a child process on its own server.
class CaptureRoadInPrivateServer : public CaptureRoadTest
{
protected:
    void SetUp() override
    {
        if (!RunsInPrivateServer())
            GTEST_SKIP() << "runs inside a PrivateServer test";
        CaptureRoadTest::SetUp();
    }
};

void RunUnderWindowManager(const char *childTest)
{
    RunInPrivateServer(childTest, Screen.size(), {Screen}, {}, true);
}

} // namespace

TEST(PrivateServer, HotKeysCaptureAndRestoreUnderAWindowManager)
{
    RunUnderWindowManager("CaptureRoadInPrivateServer.CaptureAndRestore");
}

TEST(PrivateServer, NoCaptureWhileThePlayerIsOpen)
{
    RunUnderWindowManager("CaptureRoadInPrivateServer.PlayerOpen");
}

TEST(PrivateServer, AModifierOfTheHotKeyIsLetGoInTheProgramItWasPressedIn)
{
    RunUnderWindowManager("CaptureRoadInPrivateServer.HeldModifier");
}

TEST(PrivateServer, AWarningFromAHotKeyShowsInFrontOfOtherPrograms)
{
    RunUnderWindowManager("CaptureRoadInPrivateServer.WarningWhileMinimised");
}

TEST(PrivateServer, TheWholeRoadFromAHotKeyToTheItemInTheList)
{
    RunUnderWindowManager("CaptureRoadInPrivateServer.WholeRoad");
}

TEST_F(CaptureRoadInPrivateServer, CaptureAndRestore)
{
    TfrmZorventMain &w = open();
    ASSERT_TRUE(w.isMaximized());

    // A selection closed with Alt+F4 brings nothing, and the window is ready for the next capture.
    CaptureScript closed;
    bool iconicWhileSelecting = false;
    closed.then([&](TCaptureRectForm *) {
        iconicWhileSelecting = WmState(w.winId()) == IconicState;
        hand.tapKey(XK_F4, XK_Alt_L);
    });
    closed.start();
    Xdotool(QStringLiteral("F2"));
    ASSERT_TRUE(captureEnded(closed)) << qPrintable(closed.stall());
    EXPECT_TRUE(iconicWhileSelecting);
    EXPECT_EQ(w.pcCapture->count(), 0);
    EXPECT_EQ(w.myAppPattern, apNormal);

    // A drag gives a new item whose picture is what the screen showed there.
    CaptureScript dragged;
    ScriptDrag(dragged, hand, {100, 80}, {420, 300});
    dragged.then([&](TCaptureRectForm *) { hand.button(1, false); });
    dragged.start();
    Xdotool(QStringLiteral("F2"));
    ASSERT_TRUE(captureEnded(dragged)) << qPrintable(dragged.stall());
    ASSERT_EQ(w.pcCapture->count(), 1);
    TfraCaptureItem *item = w.myCapture->CurItem();
    EXPECT_EQ(item->CurImg()->Picture()->flattened().convertToFormat(QImage::Format_RGB888),
              PatternPart(QRect(100, 80, 320, 220)));
    EXPECT_EQ(item->splitCaptureItem->State(), TcxSplitter::SplitterState::Opened);
    EXPECT_EQ(w.myAppPattern, apNormal);
    // The window waits in the task bar.
    EXPECT_EQ(WmState(w.winId()), IconicState);

    // F4: back, maximised as it was, in front, on the capture page.
    w.rbnMain->setCurrentIndex(0);
    Xdotool(QStringLiteral("F4"));
    EXPECT_TRUE(WaitFor([&] { return InFront(w); }));
    EXPECT_TRUE(w.isMaximized());
    EXPECT_TRUE(AtomNames(w.winId(), "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")));
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsCapture);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(CaptureRoadInPrivateServer, PlayerOpen)
{
    addItem(QStringLiteral("t1"), QStringLiteral("n1"), QStringLiteral("二次函数"));
    TfrmZorventMain &w = open();
    ASSERT_EQ(w.listPage->GetSelTiMuIDs(0, false), QStringList{QStringLiteral("t1")});

    // A key of our own pressed after F2 comes after whatever F2 brings.
    X11HotKeys marker;
    ASSERT_TRUE(marker.registerKey(0, QKeyCombination(Qt::ControlModifier, Qt::Key_F7)));
    bool playerOpen = false;
    bool captured = true;
    TAppPattern during = apNormal;
    QObject::connect(&marker, &X11HotKeys::activated, [&] {
        captured = TKioScreenCapture::isCapturing() || w.isMinimized() || w.pcCapture->count() > 0;
        during = w.myAppPattern;
        if (QWidget *player = QApplication::activeModalWidget())
            player->close();
    });
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([&] { return qobject_cast<TfrmPlayContent *>(QApplication::activeModalWidget()); }));
        playerOpen = true;
        Xdotool(QStringLiteral("F2"));
        hand.tapKey(XK_F7, XK_Control_L);
    });
    w.listPage->actPlay_All->trigger();

    EXPECT_TRUE(playerOpen);
    EXPECT_EQ(during, apZorvent);
    EXPECT_FALSE(captured);
    EXPECT_EQ(w.myAppPattern, apNormal);
    // Once the player is gone F2 captures again: the selection comes up.
    CaptureScript script;
    script.start();
    Xdotool(QStringLiteral("F2"));
    EXPECT_TRUE(captureEnded(script)) << qPrintable(script.stall());
}

TEST_F(CaptureRoadInPrivateServer, HeldModifier)
{
    TfrmZorventMain &w = open();
    w.actInput_Blank->trigger();
    w.showMinimized();
    ASSERT_TRUE(WaitFor([&] { return WmState(w.winId()) == IconicState; }));
    KeyRecordingClient other;
    ASSERT_TRUE(other.takeFocus());

    // Ctrl+F2, with Ctrl held until the capture has been running well beyond its delay.
    bool formWhileHeld = true;
    bool released = false;
    bool formAfterRelease = false;
    QElapsedTimer running;
    QTimer holding;
    QObject::connect(&holding, &QTimer::timeout, [&] {
        if (w.myAppPattern != apCapture)
            return;
        if (!running.isValid())
            running.start();
        if (running.elapsed() < 1200)
            return;
        holding.stop();
        formWhileHeld = FrozenMonitorForm::runningForm() != nullptr;
        released = true;
        hand.key(XK_Control_L, false);
    });
    holding.start(10);
    CaptureScript script;
    script.then([&](TCaptureRectForm *) { formAfterRelease = released; });
    script.start(20000);
    hand.key(XK_Control_L, true);
    hand.tapKey(XK_F2);
    ASSERT_TRUE(captureEnded(script)) << qPrintable(script.stall());

    EXPECT_TRUE(released);
    EXPECT_FALSE(formWhileHeld);
    EXPECT_TRUE(formAfterRelease);
    // The other program heard Ctrl go down and up, and nothing of F2.
    EXPECT_EQ(other.keys(), (QStringList{"press Control_L", "release Control_L"}));
    EXPECT_EQ(w.myAppPattern, apNormal);
}

TEST_F(CaptureRoadInPrivateServer, WarningWhileMinimised)
{
    TfrmZorventMain &w = open();
    w.showMinimized();
    ASSERT_TRUE(WaitFor([&] { return WmState(w.winId()) == IconicState; }));
    KeyRecordingClient other;
    ASSERT_TRUE(other.takeFocus());
    // The boxes as the program shows them.
    Prompts *scripted = Prompts::setInstance(nullptr);

    // F3 needs an item to add to: with none the learner is told so, over the program that has the screen.
    QString text;
    bool alone = false;
    QStringList state;
    bool viewable = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        poll.stop();
        text = box->text();
        alone = box->parentWidget() == nullptr;
        state = AtomNames(box->winId(), "_NET_WM_STATE");
        XWindowAttributes attributes;
        viewable = XGetWindowAttributes(X11Display::application(), box->winId(), &attributes)
            && attributes.map_state == IsViewable;
        box->buttons().first()->click();
    });
    poll.start(5);
    Xdotool(QStringLiteral("F3"));
    EXPECT_TRUE(WaitFor([&] { return !poll.isActive(); }));
    Prompts::setInstance(scripted);

    EXPECT_EQ(text, QStringLiteral("必须存在一个新内容才能够进行后续动作!\n您可以先按F2截取一个新项或添加一个空白项:)"));
    EXPECT_TRUE(alone);
    EXPECT_TRUE(viewable);
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << qPrintable(state.join(' '));
    EXPECT_EQ(w.myAppPattern, apNormal);
}

TEST_F(CaptureRoadInPrivateServer, WholeRoad)
{
    TfrmZorventMain &w = open();
    ASSERT_TRUE(w.listPage->GetSelTiMuIDs(0, false).isEmpty());
    const std::function<QString()> picker = TfraCaptureItem::MuLuPicker();
    TfraCaptureItem::MuLuPicker() = [] { return QStringLiteral("n1"); };

    // 1, 2: F2 in any program, a rectangle dragged on the frozen screen.
    CaptureScript script;
    ScriptDrag(script, hand, {600, 500}, {200, 300});
    script.then([&](TCaptureRectForm *) { hand.button(1, false); });
    script.start();
    Xdotool(QStringLiteral("F2"));
    ASSERT_TRUE(captureEnded(script)) << qPrintable(script.stall());

    // 3: a new item tab holding the capture; F4 shows it.
    ASSERT_EQ(w.pcCapture->count(), 1);
    TfraCaptureItem *item = w.myCapture->CurItem();
    PictureModel *picture = item->CurImg()->Picture();
    EXPECT_EQ(picture->flattened().convertToFormat(QImage::Format_RGB888), PatternPart(QRect(200, 300, 400, 200)));
    Xdotool(QStringLiteral("F4"));
    ASSERT_TRUE(WaitFor([&] { return InFront(w); }));
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsCapture);

    // 4: cleaned up with the tool panel: "漂白当前图".
    QAbstractButton *blank = w.layoutCtrlCaptureTool->button(6);
    const quint64 captured = picture->revision();
    hand.click(CentreOf(blank));
    ASSERT_TRUE(WaitFor([&] { return picture->revision() != captured; }));
    const QImage cleaned = picture->flattened().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(BlackAndWhite(cleaned));

    // 5: saved into the catalogue with "保存 当前内容".
    QWidget *save = nullptr;
    for (auto *button : w.rbnMain->findChildren<RibbonButton *>()) {
        if (button->defaultAction() == w.actCR_SaveCur)
            save = button;
    }
    ASSERT_NE(save, nullptr);
    hand.click(CentreOf(save));
    const QString id = item->ID();
    ASSERT_TRUE(WaitFor([&] { return scalar(QStringLiteral("select count(*) from TiMu")).toInt() == 1; }));
    EXPECT_EQ(scalar(QStringLiteral("select MuLuID from TiMu where TiMuID='%1'").arg(id)).toString(),
              QStringLiteral("n1"));
    const QByteArray stored = scalar(QStringLiteral("select Pic from TuPian where TiMuID='%1'").arg(id)).toByteArray();
    EXPECT_EQ(PictureCodec::decode(stored).convertToFormat(QImage::Format_RGB32), cleaned);

    // 6: seen in the list.
    hand.click(w.rbnMain->mapToGlobal(w.rbnMain->tabRect(0).center()));
    ASSERT_TRUE(WaitFor([&] { return w.pcMain->currentWidget() == w.tsList; }));
    EXPECT_EQ(w.listPage->GetSelTiMuIDs(0, false), QStringList{id});
    EXPECT_TRUE(prompts.shown.isEmpty());
    TfraCaptureItem::MuLuPicker() = picker;
}

TEST_F(CaptureRoadTest, AKeyHeldByAnotherProgramIsReportedAndTheOthersWork)
{
    OtherXClient other;
    ASSERT_TRUE(other.grab(XK_F2, 0));
    TfrmZorventMain &w = open();
    EXPECT_FALSE(w.hotKeys->isRegistered(CaptureHotKeys::C_TiMu_ID));
    EXPECT_TRUE(w.hotKeys->isRegistered(CaptureHotKeys::Restore_Window));
    EXPECT_EQ(w.RegisterMyHotKeys(), QList<int>{CaptureHotKeys::C_TiMu_ID});
    // Nothing is said at start-up.
    EXPECT_TRUE(prompts.shown.isEmpty());

    HotKeyProbe probe;
    ASSERT_TRUE(probe.isReady());
    QSignalSpy spy(w.hotKeys, &CaptureHotKeys::hotKeyPressed);
    EXPECT_TRUE(probe.press(spy, XK_F2).isEmpty());
    EXPECT_FALSE(TKioScreenCapture::isCapturing());
    EXPECT_EQ(probe.press(spy, XK_F4), QList<int>{CaptureHotKeys::Restore_Window});

    // The window gives its keys back when it goes.
    window.reset();
    OtherXClient later;
    EXPECT_TRUE(later.grab(XK_F4, 0));
    later.ungrab(XK_F4, 0);
}
