// The blanking parameter dialog: linked track bars and spin edits, a preview that always starts from the
// sample, the settings written by OK and "默认值", and a missing sample.

#include "TempHome.h"

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "editing/imageops/Threshold.h"
#include "editing/uPiaoBaiParam.h"
#include "editing/ufraCaptureItem.h"
#include "store/uIniOptions.h"
#include "store/udmMain.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class PiaoBaiParamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedOptions = *IniOptions;
        m_savedAppPath = AppPath;
        AppPath = home.path();
        IniOptions->setConstPiaoBai_WinSize(33);
        IniOptions->setConstPiaoBai_Offset(12);
    }
    void TearDown() override
    {
        *IniOptions = m_savedOptions;
        AppPath = m_savedAppPath;
    }
    // The shipped sample, copied into the test's program folder.
    void shipSample()
    {
        QDir(home.path()).mkpath(QStringLiteral("Custom"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom/Sample.png"),
                                home.file(QStringLiteral("Custom/Sample.png"))));
    }
    QImage sample() const { return QImage(home.file(QStringLiteral("Custom/Sample.png"))).convertToFormat(QImage::Format_RGB32); }

    TempHome home;

private:
    TIniOptions m_savedOptions;
    QString m_savedAppPath;
};

QImage shown(const TfrmPiaoBaiParam &dialog)
{
    return dialog.imgSample->Picture()->flattened();
}

} // namespace

TEST_F(PiaoBaiParamTest, OpensWithTheSettingsAndKeepsEachPairOfControlsTogether)
{
    shipSample();
    TfrmPiaoBaiParam dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("漂白参数调整(慎用)"));
    EXPECT_EQ(dialog.size(), QSize(905, 328));
    EXPECT_EQ(dialog.grpParam->width(), 521);
    EXPECT_EQ(dialog.sampleFN, home.file(QStringLiteral("Custom/Sample.png")));
    EXPECT_EQ(dialog.winsize, 33);
    EXPECT_EQ(dialog.Offset, 12);
    EXPECT_EQ(dialog.trackBarWinSize->value(), 33);
    EXPECT_EQ(dialog.spinEdtOffset->value(), 12);
    EXPECT_EQ(shown(dialog), sample());

    dialog.trackBarWinSize->setValue(35);
    EXPECT_EQ(dialog.spinEdtWinSize->value(), 35);
    EXPECT_EQ(dialog.winsize, 35);
    dialog.spinEdtOffset->setValue(7);
    EXPECT_EQ(dialog.trackBarOffset->value(), 7);
    EXPECT_EQ(dialog.Offset, 7);
    // Neither control goes outside 1..100.
    dialog.spinEdtWinSize->setValue(0);
    dialog.trackBarOffset->setValue(101);
    EXPECT_EQ(dialog.winsize, 1);
    EXPECT_EQ(dialog.trackBarWinSize->value(), 1);
    EXPECT_EQ(dialog.Offset, 100);
    EXPECT_EQ(dialog.spinEdtOffset->value(), 100);
    // Moving a control does not refresh the preview.
    EXPECT_EQ(shown(dialog), sample());
}

TEST_F(PiaoBaiParamTest, PreviewStartsFromTheSampleEveryTime)
{
    shipSample();
    TfrmPiaoBaiParam dialog;
    dialog.spinEdtWinSize->setValue(8);
    dialog.spinEdtOffset->setValue(15);
    dialog.btnPreview->click();
    const QImage first = shown(dialog);
    EXPECT_EQ(first, ImageOps::blankOut(sample(), 8, 15));
    dialog.btnPreview->click();
    EXPECT_EQ(shown(dialog), first);
    dialog.btnOriginal->click();
    EXPECT_EQ(shown(dialog), sample());
}

TEST_F(PiaoBaiParamTest, SettingsAreWrittenByOkAndByDefaultsOnly)
{
    shipSample();
    {
        TfrmPiaoBaiParam dialog;
        dialog.spinEdtWinSize->setValue(50);
        dialog.btnCancel->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(IniOptions->ConstPiaoBai_WinSize(), 33);
    {
        // "默认值" writes 20 and 20 at once, so Cancel afterwards keeps them.
        TfrmPiaoBaiParam dialog;
        dialog.btnDefault->click();
        EXPECT_EQ(dialog.spinEdtWinSize->value(), 20);
        EXPECT_EQ(dialog.trackBarOffset->value(), 20);
        EXPECT_EQ(dialog.winsize, 20);
        dialog.btnCancel->click();
    }
    EXPECT_EQ(IniOptions->ConstPiaoBai_WinSize(), 20);
    EXPECT_EQ(IniOptions->ConstPiaoBai_Offset(), 20);
    {
        TfrmPiaoBaiParam dialog;
        dialog.trackBarWinSize->setValue(6);
        dialog.spinEdtOffset->setValue(9);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(IniOptions->ConstPiaoBai_WinSize(), 6);
    EXPECT_EQ(IniOptions->ConstPiaoBai_Offset(), 9);

    // The next blank-out of a captured picture uses them.
    TfraCaptureItem frame;
    frame.Init(QString());
    TImageEnVect *view = frame.AddImg();
    view->Picture()->setImage(sample());
    frame.PiaoBaiSingle(view);
    EXPECT_EQ(view->Picture()->flattened(), ImageOps::blankOut(sample(), 6, 9));
}

TEST_F(PiaoBaiParamTest, MissingOrUnreadableSampleIsSaidAndTheParametersStillWork)
{
    for (const QByteArray &content : {QByteArray(), QByteArray("not a picture")}) {
        if (!content.isEmpty()) {
            QDir(home.path()).mkpath(QStringLiteral("Custom"));
            QFile file(home.file(QStringLiteral("Custom/Sample.png")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        TfrmPiaoBaiParam dialog;
        EXPECT_FALSE(dialog.lblSampleMissing->isHidden());
        EXPECT_TRUE(dialog.lblSampleMissing->text().startsWith(QStringLiteral("示例图片无法读取：")));
        EXPECT_TRUE(dialog.lblSampleMissing->text().contains(QStringLiteral("Sample.png")));
        EXPECT_FALSE(dialog.btnPreview->isEnabled());
        EXPECT_FALSE(dialog.btnOriginal->isEnabled());
        dialog.btnPreview->click();
        dialog.spinEdtWinSize->setValue(44);
        dialog.btnOK->click();
        EXPECT_EQ(IniOptions->ConstPiaoBai_WinSize(), 44);
    }
}
