#include "editing/uPiaoBaiParam.h"

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "editing/imageops/Threshold.h"
#include "editing/DialogPlacement.h"
#include "platform/ChineseFonts.h"
#include "store/uIniOptions.h"
#include "store/udmMain.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int DefaultValue = 20;

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

int settingOrDefault(int value)
{
    return value >= 1 && value <= 100 ? value : DefaultValue;
}

} // namespace

TfrmPiaoBaiParam::TfrmPiaoBaiParam(QWidget *parent)
    : QDialog(parent)
    , grpParam(new QGroupBox(QStringLiteral("参数"), this))
    , trackBarWinSize(new QSlider(Qt::Horizontal, grpParam))
    , spinEdtWinSize(new QSpinBox(grpParam))
    , trackBarOffset(new QSlider(Qt::Horizontal, grpParam))
    , spinEdtOffset(new QSpinBox(grpParam))
    , btnPreview(new QPushButton(QStringLiteral("预览"), grpParam))
    , btnOriginal(new QPushButton(QStringLiteral("源图"), grpParam))
    , btnDefault(new QPushButton(QStringLiteral("默认值"), grpParam))
    , btnOK(new QPushButton(QStringLiteral("确定"), grpParam))
    , btnCancel(new QPushButton(QStringLiteral("取消"), grpParam))
    , grpPreview(new QGroupBox(QStringLiteral("预览"), this))
    , imgSample(new TImageEnVect(grpPreview))
    , lblSampleMissing(new QLabel(grpPreview))
{
    setObjectName(QStringLiteral("frmPiaoBaiParam"));
    setWindowTitle(QStringLiteral("漂白参数调整(慎用)"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    ChineseFonts::installSubstitutes();
    QFont font(ChineseFonts::SongTi);
    font.setPixelSize(13);
    setFont(font);
    resize(905, 328);

    trackBarWinSize->setObjectName(QStringLiteral("trackBarWinSize"));
    spinEdtWinSize->setObjectName(QStringLiteral("spinEdtWinSize"));
    trackBarOffset->setObjectName(QStringLiteral("trackBarOffset"));
    spinEdtOffset->setObjectName(QStringLiteral("spinEdtOffset"));
    imgSample->setObjectName(QStringLiteral("imgSample"));
    for (QSlider *bar : {trackBarWinSize, trackBarOffset}) {
        bar->setRange(1, 100);
        bar->setTickPosition(QSlider::NoTicks);
    }
    for (QSpinBox *spin : {spinEdtWinSize, spinEdtOffset}) {
        spin->setRange(1, 100);
        spin->setKeyboardTracking(true);
    }

    grpParam->setFixedWidth(521);
    auto *rows = new QGridLayout(grpParam);
    const auto addParameter = [&](int row, const QString &caption, QSlider *bar, QSpinBox *spin) {
        rows->addWidget(new QLabel(caption, grpParam), row, 0);
        rows->addWidget(bar, row, 1);
        rows->addWidget(new QLabel(QStringLiteral("值"), grpParam), row, 2);
        rows->addWidget(spin, row, 3);
    };
    addParameter(0, QStringLiteral("加重线条"), trackBarWinSize, spinEdtWinSize);
    rows->addWidget(separator(grpParam), 1, 0, 1, 4);
    addParameter(2, QStringLiteral("清除噪点"), trackBarOffset, spinEdtOffset);
    rows->addWidget(separator(grpParam), 3, 0, 1, 4);
    auto *previewButtons = new QHBoxLayout;
    previewButtons->addWidget(btnPreview);
    previewButtons->addWidget(btnOriginal);
    previewButtons->addStretch(1);
    rows->addLayout(previewButtons, 4, 0, 1, 4);
    rows->addWidget(separator(grpParam), 5, 0, 1, 4);
    auto *closeButtons = new QHBoxLayout;
    closeButtons->addWidget(btnDefault);
    closeButtons->addStretch(1);
    closeButtons->addWidget(btnOK);
    closeButtons->addWidget(btnCancel);
    rows->addLayout(closeButtons, 6, 0, 1, 4);
    rows->setColumnStretch(1, 1);
    rows->setRowStretch(7, 1);

    auto *previewLayout = new QVBoxLayout(grpPreview);
    previewLayout->addWidget(imgSample, 1);
    previewLayout->addWidget(lblSampleMissing, 1);
    lblSampleMissing->setAlignment(Qt::AlignCenter);
    lblSampleMissing->setWordWrap(true);
    lblSampleMissing->hide();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(grpParam);
    layout->addWidget(grpPreview, 1);

    btnOK->setDefault(true);
    connect(trackBarWinSize, &QSlider::valueChanged, this, &TfrmPiaoBaiParam::trackBarWinSizePropertiesChange);
    connect(trackBarOffset, &QSlider::valueChanged, this, &TfrmPiaoBaiParam::trackBarOffsetPropertiesChange);
    connect(spinEdtWinSize, &QSpinBox::valueChanged, this, &TfrmPiaoBaiParam::spinEdtWinSizePropertiesEditValueChanged);
    connect(spinEdtOffset, &QSpinBox::valueChanged, this, &TfrmPiaoBaiParam::spinEdtOffsetPropertiesEditValueChanged);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmPiaoBaiParam::btnPreviewClick);
    connect(btnOriginal, &QPushButton::clicked, this, &TfrmPiaoBaiParam::btnOriginalClick);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmPiaoBaiParam::btnDefaultClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmPiaoBaiParam::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPiaoBaiParam::btnCancelClick);

    FormCreate();
}

QString TfrmPiaoBaiParam::SampleMissingText()
{
    return QStringLiteral("示例图片无法读取：%1\n参数仍可调整。");
}

void TfrmPiaoBaiParam::FormCreate()
{
    CentreOnMainWindow(this);
    sampleFN = QDir(AppPath).filePath(QStringLiteral("Custom/Sample.png"));
    loadSample();
    // A setting outside 1..100 (a damaged settings file) starts from the default instead.
    const int loadedWinSize = settingOrDefault(IniOptions->ConstPiaoBai_WinSize());
    const int loadedOffset = settingOrDefault(IniOptions->ConstPiaoBai_Offset());
    trackBarWinSize->setValue(loadedWinSize);
    spinEdtWinSize->setValue(loadedWinSize);
    trackBarOffset->setValue(loadedOffset);
    spinEdtOffset->setValue(loadedOffset);
    winsize = loadedWinSize;
    Offset = loadedOffset;
}

void TfrmPiaoBaiParam::showSample(const QImage &image)
{
    imgSample->Picture()->setImage(image);
    imgSample->Update();
}

bool TfrmPiaoBaiParam::loadSample()
{
    QImageReader reader(sampleFN);
    const QImage sample = reader.read();
    const bool readable = !sample.isNull();
    imgSample->setVisible(readable);
    lblSampleMissing->setVisible(!readable);
    btnPreview->setEnabled(readable);
    btnOriginal->setEnabled(readable);
    if (!readable) {
        lblSampleMissing->setText(SampleMissingText().arg(QDir::toNativeSeparators(sampleFN)));
        return false;
    }
    showSample(sample.convertToFormat(QImage::Format_RGB32));
    return true;
}

void TfrmPiaoBaiParam::SyncParam()
{
    // Setting a control to the number it shows already changes nothing, so the handlers stop here.
    trackBarWinSize->setValue(winsize);
    spinEdtWinSize->setValue(winsize);
    trackBarOffset->setValue(Offset);
    spinEdtOffset->setValue(Offset);
}

void TfrmPiaoBaiParam::trackBarWinSizePropertiesChange()
{
    winsize = trackBarWinSize->value();
    SyncParam();
}

void TfrmPiaoBaiParam::trackBarOffsetPropertiesChange()
{
    Offset = trackBarOffset->value();
    SyncParam();
}

void TfrmPiaoBaiParam::spinEdtWinSizePropertiesEditValueChanged()
{
    winsize = spinEdtWinSize->value();
    SyncParam();
}

void TfrmPiaoBaiParam::spinEdtOffsetPropertiesEditValueChanged()
{
    Offset = spinEdtOffset->value();
    SyncParam();
}

void TfrmPiaoBaiParam::DoPiaoBai()
{
    if (!loadSample())
        return;
    showSample(ImageOps::blankOut(imgSample->Picture()->flattened(), winsize, Offset));
}

void TfrmPiaoBaiParam::btnPreviewClick()
{
    DoPiaoBai();
}

void TfrmPiaoBaiParam::btnOriginalClick()
{
    loadSample();
}

void TfrmPiaoBaiParam::btnDefaultClick()
{
    IniOptions->setConstPiaoBai_WinSize(DefaultValue);
    IniOptions->setConstPiaoBai_Offset(DefaultValue);
    trackBarWinSize->setValue(DefaultValue);
    trackBarOffset->setValue(DefaultValue);
    spinEdtWinSize->setValue(DefaultValue);
    spinEdtOffset->setValue(DefaultValue);
}

void TfrmPiaoBaiParam::btnOKClick()
{
    IniOptions->setConstPiaoBai_WinSize(winsize);
    IniOptions->setConstPiaoBai_Offset(Offset);
    accept();
}

void TfrmPiaoBaiParam::btnCancelClick()
{
    reject();
}

void SetPiaoBaiParamModal(QWidget *parent)
{
    TfrmPiaoBaiParam dialog(parent);
    dialog.exec();
}
