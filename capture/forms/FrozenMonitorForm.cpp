#include "capture/forms/FrozenMonitorForm.h"

#include "capture/screens/MonitorChoice.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace {

FrozenMonitorForm *s_runningForm = nullptr;

constexpr QRgb GapColour = 0xffffffff;

// The frozen picture may carry the screen's undefined fourth byte; a picture that leaves the form must
// be opaque.
void makeOpaque(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xff000000u;
    }
}

} // namespace

FrozenMonitorForm::FrozenMonitorForm(CaptureScreen &screen, int monitorNum, const QString &name, int freezeDelay,
                                     Showing showing)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::X11BypassWindowManagerHint)
    , m_screen(screen)
{
    setObjectName(name);
    setWindowTitle(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
    QFont font = this->font();
    font.setPixelSize(10);
    setFont(font);

    const QList<QRect> monitors = m_screen.monitors();
    M = ChooseMonitor(monitors, monitorNum, m_screen.pointerPosition());
    if (M < 0)
        throw std::runtime_error(UnreadableScreenMessage);
    m_monitor = monitors[M];
    pause(freezeDelay);
    if (showing == Showing::KeptWherePossible)
        m_kept = m_screen.keep(m_monitor);
    if (!m_kept) {
        // Kept as the screen delivers it (32 bits per pixel): painting it back is then a plain copy, and
        // only what the user captures is turned into 24 bits.
        m_fBmp = m_screen.grab(m_monitor);
        if (m_fBmp.isNull() || m_fBmp.size() != m_monitor.size())
            throw std::runtime_error(UnreadableScreenMessage);
    }

    placeOnMonitor();

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("SizeReadout"));
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setAutoFillBackground(true);
    m_hint->setFrameShape(QFrame::Box);
    m_hint->setMargin(1);
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    m_hint->setPalette(palette);
    m_hint->hide();

    s_runningForm = this;
}

FrozenMonitorForm::~FrozenMonitorForm()
{
    if (s_runningForm == this)
        s_runningForm = nullptr;
}

FrozenMonitorForm *FrozenMonitorForm::runningForm()
{
    return s_runningForm;
}

void FrozenMonitorForm::pause(int milliseconds)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void FrozenMonitorForm::placeOnMonitor()
{
    QScreen *target = nullptr;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const QRect device(logical.topLeft(), (QSizeF(logical.size()) * screen->devicePixelRatio()).toSize());
        if (device.contains(m_monitor.center())) {
            target = screen;
            break;
        }
    }
    if (!target)
        target = QGuiApplication::primaryScreen();
    qreal dpr = 1;
    QPoint origin;
    if (target) {
        setScreen(target);
        dpr = target->devicePixelRatio();
        origin = target->geometry().topLeft();
    }
    const QPointF topLeft = QPointF(origin) + QPointF(m_monitor.topLeft() - origin) / dpr;
    const QSize size(int(std::ceil(m_monitor.width() / dpr)), int(std::ceil(m_monitor.height() / dpr)));
    setGeometry(QRect(topLeft.toPoint(), size));
}

bool FrozenMonitorForm::showKeptPicture()
{
    // The display paints the picture over the form's own window: whatever is to be seen over it must be a
    // window of its own, in front of the picture's.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            child->setAttribute(Qt::WA_NativeWindow);
    }
    return m_kept->showIn(this, [this](const QRect &exposed) { drawOverlayOnKept(exposed); });
}

int FrozenMonitorForm::exec()
{
    if (m_kept && !showKeptPicture()) {
        // Painted by the form after all.
        if (fBmp().isNull())
            throw std::runtime_error(UnreadableScreenMessage);
        m_kept.reset();
    }
    show();
    raise();
    activateWindow();
    // The keyboard and the pointer first: the display may still have the picture to take.
    m_inputGrab = m_screen.grabInput(this);
    if (m_kept) {
        m_kept->formShown();
        m_keptShown = true;
        drawOverlayOnKept(rect());
    }
    if (!m_done) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_loop = nullptr;
    }
    m_inputGrab.reset();
    hide();
    return m_modalResult;
}

void FrozenMonitorForm::done(int result)
{
    if (m_done)
        return;
    m_modalResult = result;
    m_done = true;
    if (m_loop)
        m_loop->exit(result);
}

void FrozenMonitorForm::freezeNow()
{
    if (m_kept)
        m_kept->freezeNow();
}

const QImage &FrozenMonitorForm::fBmp() const
{
    if (m_fBmp.isNull() && m_kept)
        m_fBmp = frozenArea(QRect(QPoint(0, 0), m_monitor.size()));
    return m_fBmp;
}

QImage FrozenMonitorForm::frozenArea(const QRect &rect) const
{
    if (!m_kept || !m_fBmp.isNull())
        return m_fBmp.copy(rect);
    QImage area = m_kept->read(rect);
    if (area.isNull())
        m_readFailed = true;
    return area;
}

QImage FrozenMonitorForm::frozenPart(const QRect &screenRect) const
{
    if (screenRect.isEmpty())
        return {};
    const QRect onMonitor = screenRect & m_monitor;
    QImage part;
    if (onMonitor == screenRect) {
        part = frozenArea(screenRect.translated(-m_monitor.topLeft()));
        if (part.isNull())
            return {};
    } else {
        part = m_screen.grab(screenRect);
        if (part.isNull()) {
            part = QImage(screenRect.size(), QImage::Format_RGB32);
            part.fill(Qt::black);
        }
        if (!onMonitor.isEmpty()) {
            const QImage frozen = frozenArea(onMonitor.translated(-m_monitor.topLeft()));
            if (frozen.isNull())
                return {};
            QPainter painter(&part);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(onMonitor.topLeft() - screenRect.topLeft(), frozen);
        }
    }
    makeOpaque(part);
    return part;
}

QPoint FrozenMonitorForm::devicePosition(const QMouseEvent *event) const
{
    const qreal dpr = devicePixelRatioF();
    const QPoint rounded(int(std::floor(event->position().x() * dpr + 0.5)),
                         int(std::floor(event->position().y() * dpr + 0.5)));
    if (dpr == 1)
        return rounded;
    // Qt hands widgets their positions in whole logical pixels, which at a scale above 1 loses device
    // pixels. The pointer itself knows them; it is trusted while it is where the event says it was.
    const QPoint pointer = pointerOnMonitor();
    const int slack = int(std::ceil(dpr));
    if (std::abs(pointer.x() - rounded.x()) <= slack && std::abs(pointer.y() - rounded.y()) <= slack)
        return pointer;
    return rounded;
}

QPoint FrozenMonitorForm::pointerOnMonitor() const
{
    return m_screen.pointerPosition() - m_monitor.topLeft();
}

QRect FrozenMonitorForm::toLogical(const QRect &device) const
{
    const qreal dpr = devicePixelRatioF();
    if (dpr == 1)
        return device;
    const int left = int(std::floor(device.left() / dpr)) - 1;
    const int top = int(std::floor(device.top() / dpr)) - 1;
    const int right = int(std::ceil((device.right() + 1) / dpr)) + 1;
    const int bottom = int(std::ceil((device.bottom() + 1) / dpr)) + 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void FrozenMonitorForm::repaintNow(const QRegion &device)
{
    if (m_kept) {
        if (!m_keptShown)
            return;
        // The pixels that the overlay covers now are drawn over, not shown bare in between.
        QRegion covered;
        for (const OverlayPiece &piece : overlay())
            covered += QRect(piece.at, piece.image.size());
        m_kept->restore(device - covered);
        drawOverlayOnKept(device);
        return;
    }
    // One strip at a time: a paint clipped to several rectangles at once goes through Qt's slow
    // path for complex clips, which costs milliseconds at 4K for a handful of thin strips.
    for (const QRect &rect : device)
        repaint(toLogical(rect));
}

void FrozenMonitorForm::drawOverlayOnKept(const QRegion &area)
{
    for (const OverlayPiece &piece : overlay()) {
        if (area.intersects(QRect(piece.at, piece.image.size())))
            m_kept->draw(piece.image, piece.at);
    }
}

void FrozenMonitorForm::paintEvent(QPaintEvent *event)
{
    // The display shows the picture, and the overlay is drawn over it there.
    if (m_kept)
        return;
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    // Draw in device pixels, so that the frozen picture lands one to one on the screen.
    painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    const QImage &picture = shownPicture();
    const QRect imageRect = picture.rect();
    for (const QRect &logical : event->region()) {
        const QRect device = QRect(QPoint(int(std::floor(logical.left() * dpr)), int(std::floor(logical.top() * dpr))),
                                   QPoint(int(std::ceil((logical.right() + 1) * dpr)) - 1,
                                          int(std::ceil((logical.bottom() + 1) * dpr)) - 1))
            & imageRect;
        if (!device.isEmpty())
            painter.drawImage(device.topLeft(), picture, device);
    }
    for (const OverlayPiece &piece : overlay()) {
        if (event->region().intersects(toLogical(QRect(piece.at, piece.image.size()))))
            painter.drawImage(piece.at, piece.image);
    }
}

QList<FrozenMonitorForm::OverlayPiece> FrozenMonitorForm::bandPieces(const QList<MarchingAnts::Edge> &edges,
                                                                     QRgb dashColour)
{
    // Each edge goes out as one strip of pixels.
    QList<OverlayPiece> pieces;
    for (const MarchingAnts::Edge &edge : edges) {
        const int length = edge.length();
        const bool horizontal = edge.step.y() == 0;
        QImage strip(horizontal ? length : 1, horizontal ? 1 : length, QImage::Format_RGB32);
        auto *pixels = reinterpret_cast<QRgb *>(strip.bits());
        const qsizetype stride = horizontal ? 1 : strip.bytesPerLine() / 4;
        const bool forward = edge.step.x() + edge.step.y() > 0;
        for (int i = 0; i < length; ++i) {
            const int position = forward ? i : length - 1 - i;
            pixels[position * stride] = edge.dash[i] ? dashColour : GapColour;
        }
        const QPoint last = edge.point(length - 1);
        pieces.append({QPoint(std::min(edge.start.x(), last.x()), std::min(edge.start.y(), last.y())), strip});
    }
    return pieces;
}

void FrozenMonitorForm::showSizeReadout(const QString &text, const QPoint &devicePoint)
{
    m_hint->setText(text);
    m_hint->adjustSize();
    m_hint->move(QPointF(QPointF(devicePoint) / devicePixelRatioF()).toPoint());
    m_hint->show();
}

void FrozenMonitorForm::hideSizeReadout()
{
    m_hint->hide();
}

QPoint FrozenMonitorForm::arrowStep(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return {-1, 0};
    case Qt::Key_Right:
        return {1, 0};
    case Qt::Key_Up:
        return {0, -1};
    case Qt::Key_Down:
        return {0, 1};
    default:
        return {};
    }
}

void FrozenMonitorForm::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        // The system's close command: with the keyboard grabbed no window manager sees it.
        done(mrNone);
        return;
    }
    if (!m_done)
        keyDown(event);
}

void FrozenMonitorForm::closeEvent(QCloseEvent *event)
{
    if (!m_done)
        done(mrNone);
    event->accept();
}
