#include "capture/CaptureTheRect.h"

#include "capture/MonitorChoice.h"
#include "capture/promptdialog.h"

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

TCaptureRectForm *s_runningForm = nullptr;

constexpr QRgb DashColour = 0xff000000;
constexpr QRgb GapColour = 0xffffffff;

const char *const UnreadableScreen = "无法读取屏幕图像";

// The frozen picture may carry the screen's undefined fourth byte; a picture that leaves the form in
// 32 bits must be opaque.
void makeOpaque(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xff000000u;
    }
}

} // namespace

TCaptureRectForm::TCaptureRectForm(CaptureScreen &screen, int monitorNum)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::X11BypassWindowManagerHint)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("CaptureRectForm"));
    setWindowTitle(QStringLiteral("CaptureRectForm"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    QFont font = this->font();
    font.setPixelSize(10);
    setFont(font);

    const QList<QRect> monitors = m_screen.monitors();
    M = ChooseMonitor(monitors, monitorNum, m_screen.pointerPosition());
    if (M < 0)
        throw std::runtime_error(UnreadableScreen);
    m_monitor = monitors[M];
    // Kept as the screen delivers it (32 bits per pixel): painting it back is then a plain copy, and
    // only the captured part is turned into 24 bits.
    fBmp = m_screen.grab(m_monitor);
    if (fBmp.isNull() || fBmp.size() != m_monitor.size())
        throw std::runtime_error(UnreadableScreen);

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

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TCaptureRectForm::Timer1Timer);
    Timer1->start();

    s_runningForm = this;
}

TCaptureRectForm::~TCaptureRectForm()
{
    if (s_runningForm == this)
        s_runningForm = nullptr;
}

TCaptureRectForm *TCaptureRectForm::runningForm()
{
    return s_runningForm;
}

void TCaptureRectForm::placeOnMonitor()
{
    // Qt keeps each screen's corner as the device has it and scales only distances from there.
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

int TCaptureRectForm::exec()
{
    show();
    raise();
    activateWindow();
    m_inputGrab = m_screen.grabInput(this);
    if (!m_done) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_loop = nullptr;
    }
    m_inputGrab.reset();
    Timer1->stop();
    hide();
    return m_modalResult;
}

void TCaptureRectForm::done(int result)
{
    if (m_done)
        return;
    m_modalResult = result;
    m_done = true;
    if (m_loop)
        m_loop->exit(result);
}

int TCaptureRectForm::ScreenToBitmapX(int sx) const
{
    return sx - m_monitor.left() - m_selection.fRect.Left;
}

int TCaptureRectForm::ScreenToBitmapY(int sy) const
{
    return sy - m_monitor.top() - m_selection.fRect.Top;
}

QPoint TCaptureRectForm::devicePosition(const QMouseEvent *event) const
{
    const qreal dpr = devicePixelRatioF();
    const QPoint rounded(int(std::floor(event->position().x() * dpr + 0.5)),
                         int(std::floor(event->position().y() * dpr + 0.5)));
    if (dpr == 1)
        return rounded;
    // Qt hands widgets their positions in whole logical pixels, which at a scale above 1 loses device
    // pixels. The pointer itself knows them; it is trusted while it is where the event says it was.
    const QPoint pointer = m_screen.pointerPosition() - m_monitor.topLeft();
    const int slack = int(std::ceil(dpr));
    if (std::abs(pointer.x() - rounded.x()) <= slack && std::abs(pointer.y() - rounded.y()) <= slack)
        return pointer;
    return rounded;
}

QRect TCaptureRectForm::toLogical(const QRect &device) const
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

void TCaptureRectForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    // Draw in device pixels, so that the frozen picture lands one to one on the screen.
    painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    const QRect imageRect = fBmp.rect();
    for (const QRect &logical : event->region()) {
        const QRect device = QRect(QPoint(int(std::floor(logical.left() * dpr)), int(std::floor(logical.top() * dpr))),
                                   QPoint(int(std::ceil((logical.right() + 1) * dpr)) - 1,
                                          int(std::ceil((logical.bottom() + 1) * dpr)) - 1))
            & imageRect;
        if (!device.isEmpty())
            painter.drawImage(device.topLeft(), fBmp, device);
    }
    paintBand(painter);
}

void TCaptureRectForm::paintBand(QPainter &painter) const
{
    // Each edge goes out as one strip of pixels; the band is drawn on the form only, never into fBmp.
    for (const MarchingAnts::Edge &edge : m_selection.Edges()) {
        const int length = edge.length();
        const bool horizontal = edge.step.y() == 0;
        QImage strip(horizontal ? length : 1, horizontal ? 1 : length, QImage::Format_RGB32);
        auto *pixels = reinterpret_cast<QRgb *>(strip.bits());
        const qsizetype stride = horizontal ? 1 : strip.bytesPerLine() / 4;
        const bool forward = edge.step.x() + edge.step.y() > 0;
        for (int i = 0; i < length; ++i) {
            const int position = forward ? i : length - 1 - i;
            pixels[position * stride] = edge.dash[i] ? DashColour : GapColour;
        }
        const QPoint last = edge.point(length - 1);
        const QPoint corner(std::min(edge.start.x(), last.x()), std::min(edge.start.y(), last.y()));
        painter.drawImage(corner, strip);
    }
}

void TCaptureRectForm::repaintNow(const QRegion &device)
{
    // One strip at a time: a paint clipped to several rectangles at once goes through Qt's slow
    // path for complex clips, which costs milliseconds at 4K for a handful of thin strips.
    for (const QRect &rect : device)
        repaint(toLogical(rect));
}

void TCaptureRectForm::EraseBand(const QRegion &oldRing)
{
    repaintNow(oldRing);
}

void TCaptureRectForm::DrawBand()
{
    repaintNow(m_selection.Ring());
}

void TCaptureRectForm::Timer1Timer()
{
    m_selection.Tick();
    DrawBand();
}

void TCaptureRectForm::showSizeReadout(const QString &text, const QPoint &devicePoint)
{
    m_hint->setText(text);
    m_hint->adjustSize();
    m_hint->move(QPointF(QPointF(devicePoint) / devicePixelRatioF()).toPoint());
    m_hint->show();
}

void TCaptureRectForm::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = devicePosition(event);
    if (ShowHint)
        showSizeReadout(SizeHintText(p.x(), p.y()), p);
    const QRegion oldRing = m_selection.Ring();
    m_selection.Press(p);
    EraseBand(oldRing);
    event->accept();
}

void TCaptureRectForm::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = devicePosition(event);
    const QRegion oldRing = m_selection.Ring();
    m_selection.MoveTo(p);
    EraseBand(oldRing);
    DrawBand();
    if (ShowHint) {
        // The band, not fRect: after an arrow key fRect still holds the anchor as pressed, and the
        // read-out would give a size that the release does not capture.
        const SelectionRect rect = m_selection.Band();
        const QString text = SizeHintText(std::abs(rect.Right - rect.Left), std::abs(rect.Bottom - rect.Top));
        const qreal dpr = devicePixelRatioF();
        const QFontMetrics metrics(font());
        const QSize textSize(int(std::ceil(metrics.horizontalAdvance(text) * dpr)), int(std::ceil(metrics.height() * dpr)));
        const std::optional<QPoint> at = SizeHintPosition(rect, p, m_monitor.size(), textSize);
        if (at)
            showSizeReadout(text, *at);
        else
            m_hint->hide();
    }
}

void TCaptureRectForm::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        captureSelection(false);
}

void TCaptureRectForm::captureSelection(bool displayFormat)
{
    if (m_done)
        return;
    const SelectionRect rect = m_selection.Release(m_monitor.size());
    if (!rect.isEmpty()) {
        // Cut from the frozen picture: the screen itself shows this form by now.
        RectBitmap = fBmp.copy(rect.toQRect());
        if (displayFormat)
            makeOpaque(RectBitmap);
        else
            RectBitmap.convertTo(QImage::Format_RGB888);
    }
    done(mrOk);
}

void TCaptureRectForm::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        // The system's close command: with the keyboard grabbed no window manager sees it.
        done(mrNone);
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        captureSelection(true);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dx = key == Qt::Key_Left ? -1 : (key == Qt::Key_Right ? 1 : 0);
        const int dy = key == Qt::Key_Up ? -1 : (key == Qt::Key_Down ? 1 : 0);
        const QRegion oldRing = m_selection.Ring();
        m_selection.Nudge(dx, dy);
        EraseBand(oldRing);
        DrawBand();
        m_screen.movePointerBy(dx, dy);
        break;
    }
    case Qt::Key_F8:
        TfrmPosition::closeOpenWindow();
        break;
    default:
        // Esc included: the form has no key that cancels.
        break;
    }
}

void TCaptureRectForm::closeEvent(QCloseEvent *event)
{
    if (!m_done)
        done(mrNone);
    event->accept();
}
