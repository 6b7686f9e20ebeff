/*
 * A hint frame that is a child of the capture form. The constructor builds a coloured title strip
 * over a fixed-width client area that holds Label1, then records the frame in a class-wide
 * QPointer, which turns null when the frame is destroyed. openWindow and closeOpenWindow reach the
 * frame through that pointer. setPrompt grows the client area to the wrapped text's height, and
 * placeInForm uses the current width, so it belongs after the prompt is set.
 */
#include "capture/forms/promptdialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TfrmPosition> TfrmPosition::s_openWindow;

TfrmPosition::TfrmPosition(QWidget *captureForm)
    : QFrame(captureForm)
{
    setObjectName(QStringLiteral("frmPosition"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // The frame's background takes the palette's Base colour rather than the usual window colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    setPalette(palette);
    // Drags go on to the capture form underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);

    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    auto *caption = m_caption = new QLabel(QStringLiteral("抓取提示（F8关闭提示窗口）"), this);
    caption->setObjectName(QStringLiteral("Caption"));
    caption->setAutoFillBackground(true);
    QPalette captionPalette = caption->palette();
    // The title strip uses the highlight colours so that it stands out from the body.
    captionPalette.setColor(QPalette::Window, captionPalette.color(QPalette::Highlight));
    captionPalette.setColor(QPalette::WindowText, captionPalette.color(QPalette::HighlightedText));
    caption->setPalette(captionPalette);
    caption->setContentsMargins(4, 2, 4, 2);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    // The client width is fixed, giving Label1 its 280-pixel wrap width with 8 pixels on the left;
    // setPrompt changes only the height.
    client->setFixedSize(289, 56);
    Label1 = new QLabel(QStringLiteral("Click on the object to capture."), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 280, 40);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(client);
    adjustSize();

    // A newer hint frame replaces the one recorded here; the older frame stays alive but can no
    // longer be reached through openWindow.
    s_openWindow = this;
}

TfrmPosition::~TfrmPosition() = default;

void TfrmPosition::setPrompt(const QString &prompt)
{
    Label1->setText(prompt);
    // The label is never shorter than 40 pixels, its initial height. For example, text that wraps
    // to 60 pixels at width 280 gives a 60-pixel label and a 76-pixel client area (8 above, 8
    // below).
    const int height = std::max(40, Label1->heightForWidth(Label1->width()));
    Label1->resize(Label1->width(), height);
    Label1->parentWidget()->setFixedHeight(height + 16);
    adjustSize();
}

void TfrmPosition::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

TfrmPosition *TfrmPosition::openWindow()
{
    return s_openWindow.data();
}

void TfrmPosition::closeOpenWindow()
{
    // Deleting null does nothing, so the call is harmless when no hint frame is open.
    delete s_openWindow.data();
}

void TfrmPosition::placeInForm()
{
    // The frame sits 4 pixels in from the form's right and top edges; without a parent it stays
    // where it is.
    if (QWidget *form = parentWidget())
        move(form->width() - width() - 4, 4);
}

void TfrmPosition::keyPressEvent(QKeyEvent *event)
{
    // Escape only hides the frame, and it stays recorded as the open window. Every key is
    // accepted, so no key press passes on to the parent.
    if (event->key() == Qt::Key_Escape)
        hide();
    event->accept();
}
