#include "store/uIniOptions.h"

#include "platform/IniFile.h"
#include "store/uWinPublic.h"

#include <QDir>
#include <QLatin1String>
#include <QStringView>

// One row per setting: where it lives in the file, which field holds it (text, number or flag: exactly
// one of the three) and its default.
struct TIniOptions::Setting
{
    QLatin1String section;
    QLatin1String key;
    QString TIniOptions::*text;
    int TIniOptions::*number;
    bool TIniOptions::*flag;
    QStringView textDefault;
    int numberDefault;
};

namespace {

constexpr QLatin1String System("System");
constexpr QLatin1String Const("Const");

} // namespace

// The record-key defaults name the category and catalogue node that the shipped database was made with.
const TIniOptions::Setting TIniOptions::Settings[] = {
    {System, QLatin1String("Skin"), &TIniOptions::FSystemSkin, nullptr, nullptr, u"Office2010Black.skinres", 0},
    {System, QLatin1String("ApplicationName"), &TIniOptions::FSystemApplicationName, nullptr, nullptr,
     u"Quelmar\uFF0DZorvent", 0},
    {System, QLatin1String("ShowGuide"), nullptr, nullptr, &TIniOptions::FSystemShowGuide, {}, 0},
    {Const, QLatin1String("CurFenLeiID"), &TIniOptions::FConstCurFenLeiID, nullptr, nullptr,
     u"20130307111231422A4F2C5063E8D4", 0},
    {Const, QLatin1String("CurMuLuID"), &TIniOptions::FConstCurMuLuID, nullptr, nullptr,
     u"20130307111231422A4F2C5063E8D4", 0},
    {Const, QLatin1String("Capture_TiMu"), &TIniOptions::FConstCapture_TiMu, nullptr, nullptr, u"F2", 0},
    {Const, QLatin1String("Capture_Annex"), &TIniOptions::FConstCapture_Annex, nullptr, nullptr, u"F3", 0},
    {Const, QLatin1String("Capture_CTiMu"), &TIniOptions::FConstCapture_CTiMu, nullptr, nullptr, u"Ctrl+F2", 0},
    {Const, QLatin1String("Capture_CAnnex"), &TIniOptions::FConstCapture_CAnnex, nullptr, nullptr, u"Ctrl+F3", 0},
    {Const, QLatin1String("Capture_Restore"), &TIniOptions::FConstCapture_Restore, nullptr, nullptr, u"F4", 0},
    {Const, QLatin1String("Capture_Replace_CurImg"), &TIniOptions::FConstCapture_Replace_CurImg, nullptr, nullptr,
     u"F5", 0},
    {Const, QLatin1String("ChuCuoYY"), &TIniOptions::FConstChuCuoYY, nullptr, nullptr,
     u"1.概念不清,2.题义不清,3.没有思路,4.注意力不集中,5.计算错误", 0},
    {Const, QLatin1String("TiXing"), &TIniOptions::FConstTiXing, nullptr, nullptr, u"填空,选择,判断,计算,阅读,实验,完形",
     0},
    {Const, QLatin1String("TempStr1"), &TIniOptions::FConstTempStr1, nullptr, nullptr, u"tmp1", 0},
    {Const, QLatin1String("TempStr2"), &TIniOptions::FConstTempStr2, nullptr, nullptr, u"tmp2", 0},
    {Const, QLatin1String("TempStr3"), &TIniOptions::FConstTempStr3, nullptr, nullptr, u"tmp3", 0},
    {Const, QLatin1String("TempInt1"), nullptr, &TIniOptions::FConstTempInt1, nullptr, {}, 11},
    {Const, QLatin1String("TempInt2"), nullptr, &TIniOptions::FConstTempInt2, nullptr, {}, 22},
    {Const, QLatin1String("TempInt3"), nullptr, &TIniOptions::FConstTempInt3, nullptr, {}, 33},
    {Const, QLatin1String("PiaoBai_WinSize"), nullptr, &TIniOptions::FConstPiaoBai_WinSize, nullptr, {}, 20},
    {Const, QLatin1String("PiaoBai_Offset"), nullptr, &TIniOptions::FConstPiaoBai_Offset, nullptr, {}, 20},
};

void TIniOptions::LoadFromFile(const QString &fileName)
{
    TIniFile ini(fileName);
    LoadSettings(&ini);
    m_unreadableFile.clear();
    if (!ini.ReadError().isEmpty()) {
        // Said once, now, while the learner can still do something about it; the save at the end then
        // leaves the file alone without a second message.
        m_unreadableFile = fileName;
        ShowWarning(QStringLiteral("无法正确读取设置文件 %1（%2），程序不会改写这个文件，本次对设置的更改不会保存。")
                        .arg(QDir::toNativeSeparators(fileName), ini.ReadError()));
    }
}

void TIniOptions::SaveToFile(const QString &fileName)
{
    TIniFile ini(fileName);
    if (!ini.ReadError().isEmpty() && fileName == m_unreadableFile)
        return;
    SaveSettings(&ini);
    ini.UpdateFile();
}

bool TIniOptions::operator==(const TIniOptions &other) const
{
    for (const Setting &s : Settings) {
        const bool same = s.text ? this->*s.text == other.*s.text
            : s.number           ? this->*s.number == other.*s.number
                                 : this->*s.flag == other.*s.flag;
        if (!same)
            return false;
    }
    return true;
}

void TIniOptions::LoadSettings(TIniFile *ini)
{
    if (!ini)
        return;
    for (const Setting &s : Settings) {
        if (s.text)
            this->*s.text = ini->ReadString(s.section, s.key, s.textDefault.toString());
        else if (s.number)
            this->*s.number = ini->ReadInteger(s.section, s.key, s.numberDefault);
        else
            this->*s.flag = ini->ReadBool(s.section, s.key, s.numberDefault != 0);
    }
}

void TIniOptions::SaveSettings(TIniFile *ini)
{
    if (!ini)
        return;
    for (const Setting &s : Settings) {
        if (s.text)
            ini->WriteString(s.section, s.key, this->*s.text);
        else if (s.number)
            ini->WriteInteger(s.section, s.key, this->*s.number);
        else
            ini->WriteBool(s.section, s.key, this->*s.flag);
    }
}

// Constant-initialised, so it exists (empty) before any code of the program runs, whatever the order in
// which the other files initialise; it goes away only after main() has returned.
static constinit TIniOptions TheIniOptions;
TIniOptions *IniOptions = &TheIniOptions;
