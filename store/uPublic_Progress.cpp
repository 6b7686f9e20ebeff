#include "store/uPublic_Progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

TfrmPublic_Progress *frmPublic_Progress = nullptr;

TfrmPublic_Progress::TfrmPublic_Progress(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , bvl1(new QFrame(this))
    , lblHint(new QLabel(this))
    , pBarMain(new QProgressBar(this))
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
}

void TfrmPublic_Progress::letPendingMessagesRun()
{
    // Painting and timers go on during a batch, but clicks and keys wait: a second command started in the
    // middle of a batch would work on items the batch is still changing.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmPublic_Progress::repaintNow()
{
    if (isVisible())
        repaint();
}
