#include "store/uIniOptions.h"

#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include "ScriptedPrompts.h"
#include "TestFiles.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// The file a first run leaves behind, byte for byte.
const QByteArray DefaultFile =
    "[System]\n"
    "Skin=Office2010Black.skinres\n"
    "ApplicationName=Quelmar\xEF\xBC\x8DZorvent\n"
    "ShowGuide=0\n"
    "\n"
    "[Const]\n"
    "CurFenLeiID=20130307111231422A4F2C5063E8D4\n"
    "CurMuLuID=20130307111231422A4F2C5063E8D4\n"
    "Capture_TiMu=F2\n"
    "Capture_Annex=F3\n"
    "Capture_CTiMu=Ctrl+F2\n"
    "Capture_CAnnex=Ctrl+F3\n"
    "Capture_Restore=F4\n"
    "Capture_Replace_CurImg=F5\n"
    "ChuCuoYY=1.\xE6\xA6\x82\xE5\xBF\xB5\xE4\xB8\x8D\xE6\xB8\x85,2.\xE9\xA2\x98\xE4\xB9\x89\xE4\xB8\x8D\xE6\xB8\x85,"
    "3.\xE6\xB2\xA1\xE6\x9C\x89\xE6\x80\x9D\xE8\xB7\xAF,4.\xE6\xB3\xA8\xE6\x84\x8F\xE5\x8A\x9B\xE4\xB8\x8D\xE9\x9B\x86"
    "\xE4\xB8\xAD,5.\xE8\xAE\xA1\xE7\xAE\x97\xE9\x94\x99\xE8\xAF\xAF\n"
    "TiXing=\xE5\xA1\xAB\xE7\xA9\xBA,\xE9\x80\x89\xE6\x8B\xA9,\xE5\x88\xA4\xE6\x96\xAD,\xE8\xAE\xA1\xE7\xAE\x97,"
    "\xE9\x98\x85\xE8\xAF\xBB,\xE5\xAE\x9E\xE9\xAA\x8C,\xE5\xAE\x8C\xE5\xBD\xA2\n"
    "TempStr1=tmp1\n"
    "TempStr2=tmp2\n"
    "TempStr3=tmp3\n"
    "TempInt1=11\n"
    "TempInt2=22\n"
    "TempInt3=33\n"
    "PiaoBai_WinSize=20\n"
    "PiaoBai_Offset=20\n";

class IniOptionsTest : public ::testing::Test
{
protected:
    QString configFile() const { return m_dir.filePath(QStringLiteral("Zorvent_Config.ini")); }

    QTemporaryDir m_dir;
};

TEST_F(IniOptionsTest, StartsEmptyUntilLoaded)
{
    ASSERT_NE(IniOptions, nullptr);
    const TIniOptions fresh;
    EXPECT_TRUE(fresh.SystemSkin().isEmpty());
    EXPECT_TRUE(fresh.ConstChuCuoYY().isEmpty());
    EXPECT_FALSE(fresh.SystemShowGuide());
    EXPECT_EQ(fresh.ConstPiaoBai_WinSize(), 0);
    EXPECT_EQ(fresh.ConstTempInt3(), 0);

    TIniOptions untouched;
    untouched.LoadSettings(nullptr);
    untouched.SaveSettings(nullptr);
    EXPECT_EQ(untouched, fresh);
}

TEST_F(IniOptionsTest, FirstRunUsesTheDefaultsAndWritesEveryKey)
{
    TIniOptions options;
    options.LoadFromFile(configFile());
    EXPECT_EQ(options.SystemSkin(), QStringLiteral("Office2010Black.skinres"));
    EXPECT_EQ(options.SystemApplicationName(), QStringLiteral("Quelmar\uFF0DZorvent"));
    EXPECT_FALSE(options.SystemShowGuide());
    EXPECT_EQ(options.ConstCurFenLeiID(), QStringLiteral("20130307111231422A4F2C5063E8D4"));
    EXPECT_EQ(options.ConstCurMuLuID(), QStringLiteral("20130307111231422A4F2C5063E8D4"));
    EXPECT_EQ(options.ConstCapture_TiMu(), QStringLiteral("F2"));
    EXPECT_EQ(options.ConstCapture_Annex(), QStringLiteral("F3"));
    EXPECT_EQ(options.ConstCapture_CTiMu(), QStringLiteral("Ctrl+F2"));
    EXPECT_EQ(options.ConstCapture_CAnnex(), QStringLiteral("Ctrl+F3"));
    EXPECT_EQ(options.ConstCapture_Restore(), QStringLiteral("F4"));
    EXPECT_EQ(options.ConstCapture_Replace_CurImg(), QStringLiteral("F5"));
    EXPECT_EQ(options.ConstChuCuoYY(), QStringLiteral("1.概念不清,2.题义不清,3.没有思路,4.注意力不集中,5.计算错误"));
    EXPECT_EQ(options.ConstTiXing(), QStringLiteral("填空,选择,判断,计算,阅读,实验,完形"));
    EXPECT_EQ(options.ConstTempStr1(), QStringLiteral("tmp1"));
    EXPECT_EQ(options.ConstTempStr2(), QStringLiteral("tmp2"));
    EXPECT_EQ(options.ConstTempStr3(), QStringLiteral("tmp3"));
    EXPECT_EQ(options.ConstTempInt1(), 11);
    EXPECT_EQ(options.ConstTempInt2(), 22);
    EXPECT_EQ(options.ConstTempInt3(), 33);
    EXPECT_EQ(options.ConstPiaoBai_WinSize(), 20);
    EXPECT_EQ(options.ConstPiaoBai_Offset(), 20);
    EXPECT_FALSE(QFile::exists(configFile())); // loading creates nothing

    options.SaveToFile(configFile());
    EXPECT_EQ(FileBytes(configFile()), DefaultFile);

    TIniOptions again;
    again.LoadFromFile(configFile());
    EXPECT_EQ(again, options);
    again.SaveToFile(configFile());
    EXPECT_EQ(FileBytes(configFile()), DefaultFile);
}

TEST_F(IniOptionsTest, ChangedValuesSurviveSaveAndLoad)
{
    TIniOptions options;
    options.LoadFromFile(configFile());
    options.setSystemSkin(QStringLiteral("DevExpressStyle.skinres"));
    options.setSystemShowGuide(true);
    options.setConstCurMuLuID(QString());
    options.setConstCapture_TiMu(QStringLiteral("Ctrl+Shift+A"));
    options.setConstTiXing(QStringLiteral("填空，选择；判断"));
    options.setConstTempInt2(-7);
    options.setConstPiaoBai_WinSize(35);
    options.setConstPiaoBai_Offset(8);
    options.SaveToFile(configFile());

    TIniOptions loaded;
    loaded.LoadFromFile(configFile());
    EXPECT_EQ(loaded, options);
}

TEST_F(IniOptionsTest, ReadsHandEditedValues)
{
    WriteFileBytes(configFile(),
               "[system]\r\n"
               "showguide=2\r\n"
               "[const]\r\n"
               "PiaoBai_WinSize=abc\r\n"
               "PiaoBai_Offset= 25 \r\n"
               "CurMuLuID=\r\n"
               "tixing=a,b,c\r\n"
               "TempInt1=\r\n"
               "TempStr1=" + QByteArray(3000, 'x') + "\r\n");
    TIniOptions options;
    options.LoadFromFile(configFile());
    EXPECT_TRUE(options.SystemShowGuide());
    EXPECT_EQ(options.ConstPiaoBai_WinSize(), 20);
    EXPECT_EQ(options.ConstPiaoBai_Offset(), 25);
    EXPECT_EQ(options.ConstCurMuLuID(), QString()); // present but empty: not the default
    EXPECT_EQ(options.ConstTiXing(), QStringLiteral("a,b,c"));
    EXPECT_EQ(options.ConstTempInt1(), 11);
    EXPECT_EQ(options.ConstTempStr1(), QString(2047, QLatin1Char('x')));
    EXPECT_EQ(options.SystemSkin(), QStringLiteral("Office2010Black.skinres"));

    options.SaveToFile(configFile());
    const QByteArray saved = FileBytes(configFile());
    EXPECT_TRUE(saved.contains("\r\nshowguide=1\r\n"));
    EXPECT_TRUE(saved.contains("\r\nPiaoBai_WinSize=20\r\n"));
    EXPECT_TRUE(saved.contains("\r\nCurMuLuID=\r\n"));
    EXPECT_FALSE(saved.contains("[System]")); // the existing lower-case section was used
}

TEST_F(IniOptionsTest, KeepsWhatItDoesNotUse)
{
    const QByteArray handMade =
        "; my own settings\n"
        "[Const]\n"
        "Capture_CAnnex=Alt+F9\n"
        "ChuCuoYY=\xE7\xB2\x97\xE5\xBF\x83\n"
        "\n"
        "[Tools]\n"
        "Editor=vim ; not a comment\n";
    WriteFileBytes(configFile(), handMade);
    TIniOptions options;
    options.LoadFromFile(configFile());
    EXPECT_EQ(options.ConstCapture_CAnnex(), QStringLiteral("Alt+F9"));
    EXPECT_EQ(options.ConstChuCuoYY(), QStringLiteral("粗心"));
    options.SaveToFile(configFile());

    const QByteArray saved = FileBytes(configFile());
    EXPECT_TRUE(saved.startsWith("; my own settings\n[Const]\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\nCapture_CAnnex=Alt+F9\n"));
    EXPECT_TRUE(saved.contains("\nChuCuoYY=\xE7\xB2\x97\xE5\xBF\x83\n"));
    EXPECT_TRUE(saved.contains("\n\n[Tools]\nEditor=vim ; not a comment\n\n[System]\n")) << saved.constData();
    EXPECT_EQ(saved.count('='), 21 + 1);

    TIniOptions again;
    again.LoadFromFile(configFile());
    EXPECT_EQ(again, options);
}

// A file the settings cannot be read from as it is stays as it is, and the learner hears of it once.
TEST_F(IniOptionsTest, AFileInAnEncodingWeDoNotKnowIsReportedOnceAndNeverOverwritten)
{
    QStringEncoder utf16be(QStringConverter::Utf16BE);
    const QByteArray foreign = "\xFE\xFF" + QByteArray(utf16be(QString::fromUtf8(DefaultFile).replace(
                                                    QStringLiteral("PiaoBai_WinSize=20"), QStringLiteral("PiaoBai_WinSize=35"))));
    WriteFileBytes(configFile(), foreign);
    ScriptedPrompts prompts;

    TIniOptions options;
    options.LoadFromFile(configFile());
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(prompts.shown[0].text,
              QStringLiteral("无法正确读取设置文件 %1（文件的编码无法识别或内容已损坏），程序不会改写这个文件，"
                             "本次对设置的更改不会保存。").arg(configFile()));
    EXPECT_EQ(options.ConstPiaoBai_WinSize(), 20); // nothing of it could be read

    options.setSystemSkin(QStringLiteral("Caramel.skinres"));
    options.SaveToFile(configFile());
    EXPECT_EQ(FileBytes(configFile()), foreign);
    EXPECT_EQ(prompts.shown.size(), 1);

    // Whoever did not load it is refused all the same: the file is never replaced by what could be read.
    TIniOptions other;
    EXPECT_THROW(other.SaveToFile(configFile()), IniWriteError);
    EXPECT_EQ(FileBytes(configFile()), foreign);

    // Once the file can be read again, loading says nothing and the save goes through.
    WriteFileBytes(configFile(), DefaultFile);
    options.LoadFromFile(configFile());
    options.setConstPiaoBai_Offset(9);
    options.SaveToFile(configFile());
    EXPECT_TRUE(FileBytes(configFile()).contains("\nPiaoBai_Offset=9\n"));
    EXPECT_EQ(prompts.shown.size(), 1);
}

// What the program did not change is written back exactly as the file had it, beyond the 2047 characters
// the program reads of a text; what it changed is written as it is now.
TEST_F(IniOptionsTest, ValuesTheProgramDidNotChangeAreWrittenBackWhole)
{
    const QByteArray longText = "1." + QByteArray(2500, 'a') + ",2.b";
    QByteArray handMade = DefaultFile;
    handMade.replace("TempStr1=tmp1", "TempStr1=" + longText);
    handMade.replace("TempStr2=tmp2", "TempStr2='quoted'");
    handMade.replace("TempStr3=tmp3", "TempStr3=" + QByteArray(3000, 'z'));
    WriteFileBytes(configFile(), handMade);

    TIniOptions options;
    options.LoadFromFile(configFile());
    EXPECT_EQ(options.ConstTempStr1().size(), 2047);
    EXPECT_EQ(options.ConstTempStr2(), QStringLiteral("quoted"));
    options.SaveToFile(configFile());
    EXPECT_EQ(FileBytes(configFile()), handMade);

    options.setConstTempStr3(QStringLiteral("short"));
    options.SaveToFile(configFile());
    QByteArray expected = handMade;
    expected.replace("TempStr3=" + QByteArray(3000, 'z'), "TempStr3=short");
    EXPECT_EQ(FileBytes(configFile()), expected);
}

TEST_F(IniOptionsTest, FailedSaveRaisesNamingTheFile)
{
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    WriteFileBytes(blocker, "a file, not a folder");
    const QString fileName = blocker + QStringLiteral("/Zorvent_Config.ini");

    TIniOptions options;
    options.LoadFromFile(fileName);
    EXPECT_EQ(options.ConstPiaoBai_WinSize(), 20);
    try {
        options.SaveToFile(fileName);
        FAIL() << "no error raised";
    } catch (const std::runtime_error &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(fileName));
    }
    EXPECT_EQ(FileBytes(blocker), QByteArray("a file, not a folder"));
}

} // namespace
