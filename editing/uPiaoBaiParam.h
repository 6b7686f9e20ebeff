#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TImageEnVect;

// The blanking parameter dialog ("漂白参数调整(慎用)"): the learner tunes the local threshold's window size
// ("加重线条") and offset ("清除噪点") on a sample page and keeps them in the settings, which every later
// blank-out reads. Each parameter has a track bar and a spin edit that always show the same number. The
// preview always starts from the unprocessed sample, so it never accumulates.
//
// A sample that is missing or cannot be read is said so in the preview box; the parameters still work.
class TfrmPiaoBaiParam : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPiaoBaiParam(QWidget *parent = nullptr);

    int winsize = 20;
    int Offset = 20;
    QString sampleFN;

    QGroupBox *grpParam;
    QSlider *trackBarWinSize;
    QSpinBox *spinEdtWinSize;
    QSlider *trackBarOffset;
    QSpinBox *spinEdtOffset;
    QPushButton *btnPreview;
    QPushButton *btnOriginal;
    QPushButton *btnDefault;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QGroupBox *grpPreview;
    TImageEnVect *imgSample;
    QLabel *lblSampleMissing;

    // What the preview box says when the sample cannot be read; %1 is the file.
    static QString SampleMissingText();

public slots:
    void trackBarWinSizePropertiesChange();
    void trackBarOffsetPropertiesChange();
    void spinEdtWinSizePropertiesEditValueChanged();
    void spinEdtOffsetPropertiesEditValueChanged();
    void btnPreviewClick();
    void btnOriginalClick();
    void btnDefaultClick();
    void btnOKClick();
    void btnCancelClick();

private:
    void FormCreate();
    void SyncParam();
    void DoPiaoBai();
    // The sample as stored, shown unprocessed; false when it cannot be read.
    bool loadSample();
    void showSample(const QImage &image);
};

// Opens the dialog modally, centred on the program's main window, and frees it afterwards.
void SetPiaoBaiParamModal(QWidget *parent = nullptr);
