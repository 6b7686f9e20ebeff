#include "app/uSplash.h"

#include "platform/PictureCodec.h"
#include "platform/ProgramFolder.h"
#include "store/uWinPublic.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int ClientWidth = 614;
constexpr int ClientHeight = 437;
constexpr int SplashMilliseconds = 3000;
} // namespace

TfrmSplash::TfrmSplash(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , img1(new QLabel(this))
    , tmr1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    img1->setObjectName(QStringLiteral("img1"));
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(SplashMilliseconds);
    tmr1->setSingleShot(true);
    connect(tmr1, &QTimer::timeout, this, &TfrmSplash::tmr1Timer);
    FormCreate();
    // Started only now: a missing picture is reported from FormCreate in a modal box, and a timer that ran
    // out while the user read it would leave the empty splash on the screen until it is clicked.
    tmr1->start();
}

void TfrmSplash::FormCreate()
{
    setFixedSize(ClientWidth, ClientHeight);
    img1->setGeometry(0, 0, ClientWidth, ClientHeight);
    img1->setScaledContents(true);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // AppPath does not exist yet: the data module sets it after the splash has closed.
    RunGuarded([this] {
        const QImage face = PictureCodec::decodeFile(ProgramFolder() + QLatin1String("Custom/face.png"));
        img1->setPixmap(QPixmap::fromImage(face));
    });
}

void TfrmSplash::tmr1Timer()
{
    tmr1->stop();
    close();
}

void TfrmSplash::img1Click()
{
    close();
}

void TfrmSplash::mousePressEvent(QMouseEvent *event)
{
    // The picture covers the whole window, so any press is a click on it.
    QDialog::mousePressEvent(event);
    img1Click();
}
