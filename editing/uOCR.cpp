#include "editing/uOCR.h"

#include "components/widgets/picture/SelectionImageView.h"
#include "editing/DialogPlacement.h"
#include "platform/ocr/OcrDocument.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrPicture.h"
#include "store/uWinPublic.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCursor>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <system_error>

namespace {

constexpr int ScreenResolution = 96;

QFont songTi(int pixelSize)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    return font;
}

TfrmOCR::Outcome recognise(const QImage &picture, OcrLanguage language, bool keepFormat, int resolution)
{
    OcrDocument document(picture, resolution);
    switch (document.recognize(language)) {
    case OcrDocument::Status::EngineMissing:
        return {TfrmOCR::Outcome::Status::EngineMissing, QString()};
    case OcrDocument::Status::Recognised:
        break;
    default:
        return {TfrmOCR::Outcome::Status::Failed, QString()};
    }
    const QString text = keepFormat ? TfrmOCR::JoinWordsByLine(document.layout().words) : document.layout().text;
    // A page in which the engine finds nothing is a failure to the learner, not an empty success.
    if (text.trimmed().isEmpty())
        return {TfrmOCR::Outcome::Status::Failed, QString()};
    return {TfrmOCR::Outcome::Status::Text, text};
}

} // namespace

TfrmOCR::TfrmOCR(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("文字识别模块"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(songTi(13));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    barOCR = new QToolBar(this);
    barOCR->setMovable(false);
    barOCR->setFloatable(false);
    barOCR->setContextMenuPolicy(Qt::PreventContextMenu);
    barOCR->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(barOCR);

    auto *languageBox = new QWidget(barOCR);
    auto *languageLayout = new QHBoxLayout(languageBox);
    languageLayout->setContentsMargins(4, 0, 4, 0);
    languageLayout->addWidget(new QLabel(QStringLiteral("语言选项"), languageBox));
    barItemLanguage = new QButtonGroup(this);
    auto *chinese = new QRadioButton(QStringLiteral("中文简体"), languageBox);
    auto *english = new QRadioButton(QStringLiteral("英文"), languageBox);
    barItemLanguage->addButton(chinese, 0);
    barItemLanguage->addButton(english, 1);
    chinese->setChecked(true);
    languageLayout->addWidget(chinese);
    languageLayout->addWidget(english);
    barOCR->addWidget(languageBox);

    barItemKeepFormat = new QCheckBox(QStringLiteral("保留图片文字格式"), barOCR);
    barItemKeepFormat->setChecked(true);
    barOCR->addWidget(barItemKeepFormat);

    actOCR = new QAction(QStringLiteral("文字识别"), this);
    barOCR->addAction(actOCR);
    auto *spacer = new QLabel(barOCR);
    spacer->setFixedWidth(377);
    barOCR->addWidget(spacer);
    actOK = new QAction(QStringLiteral("确定"), this);
    actCancel = new QAction(QStringLiteral("取消"), this);
    barOCR->addAction(actOK);
    barOCR->addAction(actCancel);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    imgOCR = new SelectionImageView(splitter);
    mmoOCR = new QPlainTextEdit(splitter);
    mmoOCR->setFont(songTi(16));
    mmoOCR->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    splitter->addWidget(imgOCR);
    splitter->addWidget(mmoOCR);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    layout->addWidget(splitter, 1);

    connect(actOCR, &QAction::triggered, this, &TfrmOCR::actOCRExecute);
    connect(actOK, &QAction::triggered, this, &TfrmOCR::actOKExecute);
    connect(actCancel, &QAction::triggered, this, &TfrmOCR::actCancelExecute);

    resize(1000, 700);
    splitter->setSizes({700 - 265 - barOCR->sizeHint().height(), 265});
    FormCreate();
}

TfrmOCR::~TfrmOCR()
{
    // The engines serve the recognitions of one dialog; between dialogs they would hold a quarter of a
    // gigabyte. Keeping even one instance per language saves the next dialog nothing, as its first
    // reading starts the rest of the team in the time that one instance takes to start.
    if (m_starting.joinable())
        m_starting.join();
    // The pictures go first, so that the memory handed back with the engines' includes theirs.
    imgOCR->setImage(QImage());
    m_picture = QImage();
    OcrEngine::endAll();
}

void TfrmOCR::FormCreate()
{
    CentreOnMainWindow(this);
    // Centred first, so that leaving the maximised state brings it back over the main window.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QString TfrmOCR::EngineMissingText()
{
    return QStringLiteral("您的机器上没有安装汉字识别包,无法进行识别！\r请从群内或站内下载安装汉字识别补丁包...");
}

QString TfrmOCR::FailedText()
{
    return QStringLiteral("选择区域过小,无法识别!");
}

void TfrmOCR::LoadPicture(const QImage &flattened)
{
    // The learner sees the picture enlarged; the engine reads the pixels of the capture, which it
    // scales itself to the size it reads best, so no enlargement is scaled twice.
    m_picture = flattened;
    m_enlargement = OcrPicture::enlargeFactor(flattened.size());
    imgOCR->setImage(OcrPicture::enlarge(flattened));
    imgOCR->fitToView();
    StartEngine();
}

void TfrmOCR::StartEngine()
{
    // The dialog opens in Chinese, and a learner needs a moment to look at the picture before a click:
    // the engine starts meanwhile, so that the first reading does not wait for it. A reading that comes
    // first waits for the start as it would have started the engine itself.
    if (m_starting.joinable())
        return;
    try {
        m_starting = std::jthread([] { OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese); });
    } catch (const std::system_error &) {
        // No thread to be had: the first reading starts the engine.
    }
}

QImage TfrmOCR::PictureToRead() const
{
    if (m_picture.isNull())
        return imgOCR->selectedImage();
    if (!imgOCR->hasSelection())
        return m_picture;
    // The selection in the enlarged picture, widened to whole pixels of the capture.
    const QRect selected = imgOCR->selection();
    const QPoint topLeft(int(std::floor(selected.left() / m_enlargement)), int(std::floor(selected.top() / m_enlargement)));
    const QPoint end(int(std::ceil((selected.right() + 1) / m_enlargement)),
                     int(std::ceil((selected.bottom() + 1) / m_enlargement)));
    return m_picture.copy(QRect(topLeft, end - QPoint(1, 1)).intersected(m_picture.rect()));
}

QString TfrmOCR::JoinWordsByLine(const QList<OcrWord> &words)
{
    QString text;
    int line = 0;
    for (const OcrWord &word : words) {
        if (word.lineId == line) {
            text += word.text;
        } else {
            line = word.lineId;
            text += QStringLiteral("\r\n") + word.text;
        }
    }
    return text;
}

TfrmOCR::Outcome TfrmOCR::OCR_Chinese(const QImage &picture, bool keepFormat, int resolution)
{
    return recognise(picture, OcrLanguage::SimplifiedChinese, keepFormat, resolution);
}

TfrmOCR::Outcome TfrmOCR::OCR_English(const QImage &picture, bool, int resolution)
{
    return recognise(picture, OcrLanguage::English, false, resolution);
}

TfrmOCR::Outcome TfrmOCR::RecognizeInWorker(const QImage &picture, int language, bool keepFormat)
{
    Outcome outcome;
    const int resolution = m_picture.isNull() ? int(std::lround(ScreenResolution * m_enlargement)) : ScreenResolution;
    auto work = [&outcome, picture, language, keepFormat, resolution] {
        try {
            outcome = language == 0 ? OCR_Chinese(picture, keepFormat, resolution)
                                    : OCR_English(picture, keepFormat, resolution);
        } catch (const std::exception &error) {
            outcome = {Outcome::Status::Error, QString::fromLocal8Bit(error.what())};
        } catch (...) {
            outcome = {Outcome::Status::Error, QString()};
        }
    };
    // The dialog keeps painting while the engine reads; a local loop waits for the worker.
    std::unique_ptr<QThread> worker(QThread::create(work));
    QEventLoop wait;
    connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    emit recognitionStarted();
    if (!worker->isRunning() && !worker->isFinished()) {
        // The system gave no thread: read here, the window waits as it would for the worker.
        work();
        return outcome;
    }
    wait.exec();
    worker->wait();
    return outcome;
}

void TfrmOCR::actOCRExecute()
{
    if (m_busy)
        return;
    try {
        const int language = barItemLanguage->checkedId();
        if (language != 0 && language != 1)
            return;
        // The picture passes to the engine in memory: the selected area, or the whole picture.
        const QImage picture = PictureToRead();
        SetBusy(true);
        auto idle = qScopeGuard([this] { SetBusy(false); });
        const Outcome outcome = RecognizeInWorker(picture, language, barItemKeepFormat->isChecked());
        idle.dismiss();
        SetBusy(false);

        switch (outcome.status) {
        case Outcome::Status::Text:
            AppendLine(outcome.text);
            break;
        case Outcome::Status::Failed:
            ShowError(FailedText());
            AppendLine(QString());
            break;
        case Outcome::Status::EngineMissing:
            ShowWarning(EngineMissingText());
            break;
        case Outcome::Status::Error:
            ShowError(outcome.text.isEmpty() ? FailedText() : outcome.text);
            break;
        }
    } catch (const std::exception &error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowError(FailedText());
    }
    emit recognitionFinished();
}

void TfrmOCR::AppendLine(const QString &text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(mmoOCR->document());
    cursor.movePosition(QTextCursor::End);
    // Like adding a line to a list of lines: the first line of an untouched empty memo takes its place,
    // every later one starts on a new line (an empty text adds an empty line).
    if (m_linesAdded || !mmoOCR->document()->isEmpty())
        line.prepend(QLatin1Char('\n'));
    cursor.insertText(line);
    m_linesAdded = true;
    mmoOCR->verticalScrollBar()->setValue(mmoOCR->verticalScrollBar()->maximum());
}

void TfrmOCR::SetBusy(bool busy)
{
    m_busy = busy;
    actOCR->setEnabled(!busy);
    actOK->setEnabled(!busy);
    actCancel->setEnabled(!busy);
    for (QAbstractButton *button : barItemLanguage->buttons())
        button->setEnabled(!busy);
    barItemKeepFormat->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmOCR::actOKExecute()
{
    if (!m_busy)
        accept();
}

void TfrmOCR::actCancelExecute()
{
    if (!m_busy)
        QDialog::reject();
}

void TfrmOCR::reject()
{
    // Esc and the close box end with Cancel, but not while the engine is still reading.
    if (!m_busy)
        QDialog::reject();
}

void TfrmOCR::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
