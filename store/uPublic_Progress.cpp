#include "store/uPublic_Progress.h"

#include "platform/x11/X11HotKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

TfrmPublic_Progress *frmPublic_Progress = nullptr;

namespace {

bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

// A progress bar that marks the highest position it has reached with an upright line, which stays where the
// bar was furthest when it goes back.
class TfrmPublic_Progress::PeakBar : public QProgressBar
{
public:
    explicit PeakBar(QWidget *parent)
        : QProgressBar(parent)
    {
        connect(this, &QProgressBar::valueChanged, this, [this](int value) { m_peak = std::max(m_peak, value); });
    }

    int peak() const { return m_peak; }
    void resetPeak()
    {
        m_peak = minimum();
        update();
    }

    // Where the mark stands, in the bar's own coordinates; empty while the bar moves to and fro.
    QRect peakRect() const
    {
        if (maximum() <= minimum())
            return {};
        const QRect groove = rect().adjusted(2, 2, -2, -2);
        const int x = groove.left() + int(std::lround(double(groove.width()) * (m_peak - minimum()) / (maximum() - minimum())));
        return QRect(std::min(x, groove.right() - 1), groove.top(), 2, groove.height());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QProgressBar::paintEvent(event);
        const QRect mark = peakRect();
        if (!mark.isEmpty())
            QPainter(this).fillRect(mark, palette().color(QPalette::WindowText));
    }

private:
    int m_peak = 0;
};

// Drops the user's input to every window but the progress window and a modal box opened after the batch
// began, and the presses of hot keys, for as long as it lives. Closing such a window waits until the batch
// has ended: a close box and the program closing a window look the same here, and neither may take a window
// away from under the batch.
class TfrmPublic_Progress::InputDropper : public QObject
{
public:
    explicit InputDropper(QWidget *progress)
        : m_progress(progress)
        , m_modalBefore(QApplication::activeModalWidget())
    {
        qApp->installEventFilter(this);
        X11HotKeys::dropPresses(true);
    }
    ~InputDropper() override
    {
        X11HotKeys::dropPresses(false);
        qApp->removeEventFilter(this);
    }

    QList<QPointer<QWindow>> takePutOffClosings() { return std::exchange(m_putOffClosings, {}); }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            auto *window = qobject_cast<QWindow *>(receiver);
            if (!window || reachesOwnWindow(window))
                return false;
            if (!m_putOffClosings.contains(window))
                m_putOffClosings.append(window);
            return true;
        }
        if (!isUserInput(event) || reachesOwnWindow(receiver))
            return false;
        // Taken here, so that the key cannot fire a shortcut either.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

private:
    // Input first reaches a window's platform window, then its widgets.
    bool reachesOwnWindow(QObject *receiver) const
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == m_modalBefore)
            modal = nullptr;
        if (const auto *widget = qobject_cast<QWidget *>(receiver)) {
            const QWidget *window = widget->window();
            return window == m_progress || (modal && window == modal);
        }
        if (const auto *window = qobject_cast<QWindow *>(receiver))
            return window == m_progress->windowHandle() || (modal && window == modal->windowHandle());
        return false;
    }

    QWidget *m_progress;
    QPointer<QWidget> m_modalBefore;
    QList<QPointer<QWindow>> m_putOffClosings;
};

TfrmPublic_Progress::TfrmPublic_Progress(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , bvl1(new QFrame(this))
    , lblHint(new QLabel(this))
    , pBarMain(new PeakBar(this))
{
    setObjectName(QStringLiteral("frmPublic_Progress"));
    setFixedSize(457, 74);
    bvl1->setObjectName(QStringLiteral("bvl1"));
    bvl1->setFrameShape(QFrame::Box);
    bvl1->setFrameShadow(QFrame::Raised);
    bvl1->setGeometry(rect());
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(8, 8, 441, 24);
    pBarMain->setObjectName(QStringLiteral("pBarMain"));
    pBarMain->setGeometry(8, 39, 441, 24);
    setBarMaximum(0);
    pBarMain->setTextVisible(true);
}

TfrmPublic_Progress::~TfrmPublic_Progress()
{
    endBatch();
}

void TfrmPublic_Progress::setVisible(bool visible)
{
    if (visible && !m_inputDropper)
        m_inputDropper = std::make_unique<InputDropper>(this);
    QWidget::setVisible(visible);
    if (!visible)
        endBatch();
}

void TfrmPublic_Progress::endBatch()
{
    if (!m_inputDropper)
        return;
    // What the user did since the last step is waiting still: it goes the same way before the batch ends.
    QApplication::processEvents(QEventLoop::AllEvents);
    const QList<QPointer<QWindow>> closings = m_inputDropper->takePutOffClosings();
    m_inputDropper.reset();
    for (const QPointer<QWindow> &window : closings) {
        if (window && window->isVisible())
            window->close();
    }
}

void TfrmPublic_Progress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred on the main window, or on the screen before there is one.
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    const QRect area = anchor && anchor != this ? anchor->frameGeometry()
                                                : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
}

void TfrmPublic_Progress::closeEvent(QCloseEvent *event)
{
    // Closing only hides: the next batch shows the same window.
    hide();
    event->ignore();
}

void TfrmPublic_Progress::init(const QString &h, double maximum)
{
    letPendingMessagesRun();
    lblHint->setText(h);
    const double clamped = std::isfinite(maximum) ? std::clamp(maximum, 0.0, double(std::numeric_limits<int>::max()))
                                                  : 0.0;
    setBarMaximum(int(std::lround(clamped)));
    repaintNow();
}

void TfrmPublic_Progress::setPHint(const QString &hint)
{
    letPendingMessagesRun();
    lblHint->setText(hint);
    repaintNow();
}

void TfrmPublic_Progress::StepIt()
{
    letPendingMessagesRun();
    if (pBarMain->value() < pBarMain->maximum())
        pBarMain->setValue(pBarMain->value() + 1);
    repaintNow();
}

void TfrmPublic_Progress::InitBusy(const QString &h)
{
    letPendingMessagesRun();
    lblHint->setText(h);
    pBarMain->setRange(0, 0);
    repaintNow();
}

void TfrmPublic_Progress::KeepPainting()
{
    letPendingMessagesRun();
    repaintNow();
}

void TfrmPublic_Progress::setBarMaximum(int maximum)
{
    // A range of 0..0 would turn the bar into a busy indicator; a batch of no steps shows an empty bar.
    pBarMain->setRange(0, std::max(maximum, 1));
    pBarMain->setValue(0);
    bar()->resetPeak();
}

TfrmPublic_Progress::PeakBar *TfrmPublic_Progress::bar() const
{
    return static_cast<PeakBar *>(pBarMain);
}

int TfrmPublic_Progress::peak() const
{
    return bar()->peak();
}

QRect TfrmPublic_Progress::peakRect() const
{
    return bar()->peakRect();
}

void TfrmPublic_Progress::letPendingMessagesRun()
{
    // Painting and timers go on during a batch; clicks and keys made meanwhile are dropped as they come
    // once the window shows, and wait until then.
    QApplication::processEvents(m_inputDropper ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void TfrmPublic_Progress::repaintNow()
{
    if (isVisible())
        repaint();
}

ProgressShown::ProgressShown(const QString &hint, bool busy)
{
    if (!frmPublic_Progress)
        return;
    if (busy)
        frmPublic_Progress->InitBusy(hint);
    else
        frmPublic_Progress->init(hint, 100);
    frmPublic_Progress->show();
    // The window shows before the work takes the program's time.
    frmPublic_Progress->KeepPainting();
}

ProgressShown::~ProgressShown()
{
    if (frmPublic_Progress)
        frmPublic_Progress->hide();
}

void ProgressShown::advance(double share)
{
    if (!frmPublic_Progress)
        return;
    const int target = int(std::floor(share * 100));
    while (m_steps < target) {
        frmPublic_Progress->StepIt();
        ++m_steps;
    }
}

void ProgressShown::keepPainting()
{
    if (frmPublic_Progress)
        frmPublic_Progress->KeepPainting();
}
