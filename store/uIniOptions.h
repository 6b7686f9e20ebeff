#pragma once

#include <QString>

class TIniFile;

// Every setting of the program. The one object, IniOptions, is read and changed directly by the windows;
// the data module loads it from "Zorvent_Config.ini" at start and saves it there at the end.
class TIniOptions
{
public:
    // Reads the settings from the file; a missing file or key gives the defaults. A file that cannot be
    // read as it is (unknown encoding, damaged characters, not a file) gives what could be read of it,
    // and the learner is told that it will not be written.
    void LoadFromFile(const QString &fileName);
    // Writes the settings into the file, keeping whatever else the file holds and every value that did
    // not change as the file has it. Leaves alone a file reported unreadable by the last load. Raises
    // IniWriteError (a std::runtime_error naming the file) when it cannot be written; the old file then
    // stays whole.
    void SaveToFile(const QString &fileName);
    // Both do nothing without an INI object.
    void LoadSettings(TIniFile *ini);
    void SaveSettings(TIniFile *ini);

    QString SystemSkin() const { return FSystemSkin; }
    void setSystemSkin(const QString &value) { FSystemSkin = value; }
    QString SystemApplicationName() const { return FSystemApplicationName; }
    void setSystemApplicationName(const QString &value) { FSystemApplicationName = value; }
    bool SystemShowGuide() const { return FSystemShowGuide; }
    void setSystemShowGuide(bool value) { FSystemShowGuide = value; }

    QString ConstCurFenLeiID() const { return FConstCurFenLeiID; }
    void setConstCurFenLeiID(const QString &value) { FConstCurFenLeiID = value; }
    QString ConstCurMuLuID() const { return FConstCurMuLuID; }
    void setConstCurMuLuID(const QString &value) { FConstCurMuLuID = value; }
    QString ConstCapture_TiMu() const { return FConstCapture_TiMu; }
    void setConstCapture_TiMu(const QString &value) { FConstCapture_TiMu = value; }
    QString ConstCapture_Annex() const { return FConstCapture_Annex; }
    void setConstCapture_Annex(const QString &value) { FConstCapture_Annex = value; }
    QString ConstCapture_CTiMu() const { return FConstCapture_CTiMu; }
    void setConstCapture_CTiMu(const QString &value) { FConstCapture_CTiMu = value; }
    QString ConstCapture_CAnnex() const { return FConstCapture_CAnnex; }
    void setConstCapture_CAnnex(const QString &value) { FConstCapture_CAnnex = value; }
    QString ConstCapture_Restore() const { return FConstCapture_Restore; }
    void setConstCapture_Restore(const QString &value) { FConstCapture_Restore = value; }
    QString ConstCapture_Replace_CurImg() const { return FConstCapture_Replace_CurImg; }
    void setConstCapture_Replace_CurImg(const QString &value) { FConstCapture_Replace_CurImg = value; }
    QString ConstChuCuoYY() const { return FConstChuCuoYY; }
    void setConstChuCuoYY(const QString &value) { FConstChuCuoYY = value; }
    QString ConstTiXing() const { return FConstTiXing; }
    void setConstTiXing(const QString &value) { FConstTiXing = value; }
    QString ConstTempStr1() const { return FConstTempStr1; }
    void setConstTempStr1(const QString &value) { FConstTempStr1 = value; }
    QString ConstTempStr2() const { return FConstTempStr2; }
    void setConstTempStr2(const QString &value) { FConstTempStr2 = value; }
    QString ConstTempStr3() const { return FConstTempStr3; }
    void setConstTempStr3(const QString &value) { FConstTempStr3 = value; }
    int ConstTempInt1() const { return FConstTempInt1; }
    void setConstTempInt1(int value) { FConstTempInt1 = value; }
    int ConstTempInt2() const { return FConstTempInt2; }
    void setConstTempInt2(int value) { FConstTempInt2 = value; }
    int ConstTempInt3() const { return FConstTempInt3; }
    void setConstTempInt3(int value) { FConstTempInt3 = value; }
    int ConstPiaoBai_WinSize() const { return FConstPiaoBai_WinSize; }
    void setConstPiaoBai_WinSize(int value) { FConstPiaoBai_WinSize = value; }
    int ConstPiaoBai_Offset() const { return FConstPiaoBai_Offset; }
    void setConstPiaoBai_Offset(int value) { FConstPiaoBai_Offset = value; }

    // The same settings; what the last load found about its file does not count.
    bool operator==(const TIniOptions &other) const;

private:
    struct Setting;
    static const Setting Settings[];

    QString m_unreadableFile; // the file the last load could not read faithfully

    // In the order of the file: reading and writing go down this list.
    QString FSystemSkin;
    QString FSystemApplicationName;
    bool FSystemShowGuide = false;
    QString FConstCurFenLeiID;
    QString FConstCurMuLuID;
    QString FConstCapture_TiMu;
    QString FConstCapture_Annex;
    QString FConstCapture_CTiMu;
    QString FConstCapture_CAnnex;
    QString FConstCapture_Restore;
    QString FConstCapture_Replace_CurImg;
    QString FConstChuCuoYY;
    QString FConstTiXing;
    QString FConstTempStr1;
    QString FConstTempStr2;
    QString FConstTempStr3;
    int FConstTempInt1 = 0;
    int FConstTempInt2 = 0;
    int FConstTempInt3 = 0;
    int FConstPiaoBai_WinSize = 0;
    int FConstPiaoBai_Offset = 0;
};

// The settings of the running program: empty (texts empty, numbers 0, false) until the data module loads
// them, and valid until the program ends.
extern TIniOptions *IniOptions;
