/*
 * Tests of TIniFile, which reads and writes a settings file of sections and keys. Each test writes
 * raw bytes into a temporary folder and opens them with TIniFile. It then checks what ReadString,
 * ReadInteger and ReadBool return, or what bytes UpdateFile leaves on disk after Write calls.
 * Writes take effect on disk at UpdateFile. That call either replaces the whole file or throws
 * IniWriteError and leaves the old bytes as they were. ReadError reports a file that was not read
 * faithfully, and such a file is refused at UpdateFile. FileSizeLimit makes a write fail part-way
 * through.
 */
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Files larger than `bytes` cannot be written by this process while the object lives: a write failure
// that even root cannot bypass.
class FileSizeLimit
{
public:
    // Saves the current limit and handler first so the destructor can put both back. With SIGXFSZ
    // ignored, going over the limit makes the write call fail with an error instead of ending the
    // test process. Only the soft limit rlim_cur is lowered; the hard limit stays as it was, so
    // the saved limit can be set again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor, so writes after the owning scope ends are not limited.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    // The limits in force before construction, restored as a whole.
    rlimit m_previous;
    // Whatever SIGXFSZ handler was set before, returned by std::signal and set again on
    // destruction.
    void (*m_previousHandler)(int);
};

// Each test gets a fresh QTemporaryDir, so files from one test never reach another.
class IniFileTest : public ::testing::Test
{
protected:
    // Joins a bare file name onto the temporary folder.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Always writes to the same test.ini, so a second call in one test replaces the first file's
    // bytes; the loops below rely on this to reuse one path per case.
    QString fixture(const QByteArray &bytes)
    {
        const QString fileName = path(QStringLiteral("test.ini"));
        WriteFileBytes(fileName, bytes);
        return fileName;
    }

    QTemporaryDir m_dir;
};

// Covers the read rules. Section and key names match regardless of case, and names and values are
// trimmed. A value keeps every '=' after the first one. One pair of outer quotes of either kind is
// removed, while a lone quote stays. Lines before any section, comment lines and lines without '='
// give no key. The first of two keys spelled alike wins. A section header repeated later is not
// searched.
TEST_F(IniFileTest, ReadsValuesByTheSettingsFileRules)
{
    // The file starts with a UTF-8 byte order mark and ends its lines in CR LF. "[ const ]" has
    // padding inside the brackets, and "Wide" ends in an ideographic space that trimming keeps.
    const QString fileName = fixture(
        "\xEF\xBB\xBF"
        "Orphan=before any section\r\n"
        "; Comment=not a key\r\n"
        "[System]\r\n"
        "  Skin  =  Dark.skinres  \r\n"
        "Name=a=b,c, d\r\n"
        "Empty=\r\n"
        "Quoted=\"  padded  \"\r\n"
        "Single='x'\r\n"
        "Half=\"open\r\n"
        "Wide=\xE5\x85\xA8\xE3\x80\x80\r\n"
        "skin=second wins nothing\r\n"
        "no equals sign\r\n"
        "[ const ]\r\n"
        "TiXing=\xE5\xA1\xAB\xE7\xA9\xBA,\xE9\x80\x89\xE6\x8B\xA9\r\n"
        "[System]\r\n"
        "Later=in a repeated section\r\n");
    const TIniFile ini(fileName);

    // One row per lookup: section and key as asked, and the text expected back.
    const struct {
        const char *section;
        const char *key;
        QString expected;
    } cases[] = {
        {"System", "Skin", QStringLiteral("Dark.skinres")},
        {"SYSTEM", "skin", QStringLiteral("Dark.skinres")},
        {"System", "Name", QStringLiteral("a=b,c, d")},
        {"System", "Empty", QString()},
        {"System", "Quoted", QStringLiteral("  padded  ")},
        {"System", "Single", QStringLiteral("x")},
        {"System", "Half", QStringLiteral("\"open")},
        {"System", "Wide", QStringLiteral("全\u3000")},
        {"Const", "tixing", QStringLiteral("填空,选择")},
        {"System", "Later", QStringLiteral("<default>")},
        {"System", "Orphan", QStringLiteral("<default>")},
        {"System", "; Comment", QStringLiteral("<default>")},
        {"System", "no equals sign", QStringLiteral("<default>")},
        {"Missing", "Skin", QStringLiteral("<default>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // The default "<default>" is not a text any key holds, so it tells a missing key from one
        // whose value is empty, as "Empty" shows by giving QString().
        const QString value = ini.ReadString(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("<default>"));
        EXPECT_EQ(value, c.expected);
    }
}

// Numbers are trimmed and may carry a sign. A '$' or "0x" prefix reads them as hex, and hex wraps
// to 32 bits, so $FFFFFFFF gives -1. A decimal outside int's range, trailing text, a fraction, an
// inner space, a bare sign or prefix, and full-width digits all give the default 7.
TEST_F(IniFileTest, ReadsNumbersAndFlagsOrFallsBackToTheDefault)
{
    const struct {
        const char *value;
        int expected;
    } cases[] = {
        {"25", 25},        {" 25 ", 25},   {"-3", -3},          {"+4", 4},
        {"$1F", 31},       {"0x1f", 31},   {"$FFFFFFFF", -1},   {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},  {"2147483648", 7},   {"99999999999", 7},
        {"abc", 7},        {"", 7},        {"12abc", 7},        {"1.5", 7},
        {"1 2", 7},        {"-", 7},       {"$", 7},            {"\xEF\xBC\x91\xEF\xBC\x92", 7}, // full-width 12
    };
    // Builds one section N with keys K0, K1, ... in the order of cases, so key i holds
    // cases[i].value.
    QByteArray content = "[N]\n";
    for (int i = 0; i < int(std::size(cases)); ++i)
        content += "K" + QByteArray::number(i) + "=" + cases[i].value + "\n";
    const TIniFile ini(fixture(content));

    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].value);
        const QString key = QStringLiteral("K%1").arg(i);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), key, 7), cases[i].expected);
        // A flag is any number but 0; what is no number keeps the flag's default.
        const bool isNumber = ini.ReadInteger(QStringLiteral("N"), key, 7) != 7;
        // A non-number keeps whichever default is passed. The two calls with false and true show
        // that ReadBool falls back rather than reading such a value as false.
        EXPECT_EQ(ini.ReadBool(QStringLiteral("N"), key, false), isNumber && cases[i].expected != 0);
        EXPECT_EQ(ini.ReadBool(QStringLiteral("N"), key, true), !isNumber || cases[i].expected != 0);
    }
    // A key absent from an existing section gives the default too.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("Missing"), -5), -5);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("Missing"), true));
}

// Texts are cut to 2047 UTF-16 code units.
TEST_F(IniFileTest, CutsLongTextValuesAt2047Characters)
{
    // 3000 letters, so 953 are lost on reading.
    const QByteArray longValue(3000, 'x');
    // An emoji (two UTF-16 code units) across the limit is dropped whole rather than cut in half.
    const QByteArray pairAcross = QByteArray(2046, 'y') + "\xF0\x9F\x98\x80" + "tail";
    // The Number line is 2040 spaces plus "42", 2042 characters in all, under the limit, so
    // trimming alone is at work and the number parses.
    const TIniFile ini(fixture("[S]\nLong=" + longValue + "\nPair=" + pairAcross + "\nNumber=" + QByteArray(2040, ' ') + "42\n"));

    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Long"), QString()), QString(2047, QLatin1Char('x')));
    // 2046 letters plus an emoji of two code units would take positions 2047 and 2048, and keeping
    // only position 2047 would leave half a pair. Both are dropped, so 2046 remain.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Pair"), QString()), QString(2046, QLatin1Char('y')));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Number"), 0), 42);
}

// Section names on write match regardless of case, and an existing key keeps the file's spelling,
// "skin". A new key in an existing section goes after that section's last key, ahead of the blank
// line. A new section is appended at the end. Comments, other sections and odd spacing are kept
// byte for byte.
TEST_F(IniFileTest, WritingChangesOnlyTheKeysWritten)
{
    const QString fileName = fixture(
        "\xEF\xBB\xBF; settings\r\n"
        "[System]\r\n"
        "skin=Old.skinres\r\n"
        "; keep me\r\n"
        "Other = untouched , spaced\r\n"
        "\r\n"
        "[Unknown]\r\n"
        "Foo=bar\r\n"
        "\r\n");
    TIniFile ini(fileName);
    // "SYSTEM" and "Skin" differ in case from the file's "[System]" and "skin" and still find that
    // line.
    ini.WriteString(QStringLiteral("SYSTEM"), QStringLiteral("Skin"), QStringLiteral("New.skinres"));
    // The flag true is written as 1.
    ini.WriteBool(QStringLiteral("System"), QStringLiteral("ShowGuide"), true);
    ini.WriteInteger(QStringLiteral("Const"), QStringLiteral("TempInt1"), -11);
    ini.WriteString(QStringLiteral("Const"), QStringLiteral("TiXing"), QStringLiteral("填空,选择"));
    // Nothing has reached the disk until this call.
    ini.UpdateFile();

    // Same line ends as before, no byte order mark, the file's own spelling of a key that exists.
    EXPECT_EQ(FileBytes(fileName),
              QByteArray("; settings\r\n"
                         "[System]\r\n"
                         "skin=New.skinres\r\n"
                         "; keep me\r\n"
                         "Other = untouched , spaced\r\n"
                         "ShowGuide=1\r\n"
                         "\r\n"
                         "[Unknown]\r\n"
                         "Foo=bar\r\n"
                         "\r\n"
                         "[Const]\r\n"
                         "TempInt1=-11\r\n"
                         "TiXing=\xE5\xA1\xAB\xE7\xA9\xBA,\xE9\x80\x89\xE6\x8B\xA9\r\n"));
}

// Files edited on older systems end their lines in a lone CR, and hand edits can mix the styles: every
// line is read, and writing back changes the values written and nothing else, each line keeping its break.
TEST_F(IniFileTest, ReadsAndKeepsEveryStyleOfLineEnd)
{
    // Each row is a style name, the file as written by hand, and the exact bytes expected after
    // the three writes.
    const struct
    {
        const char *style;
        QByteArray file;
        QByteArray written;
    } cases[] = {
        {"CR", "[System]\rSkin=Old\rShowGuide=1\r[Const]\rTempInt1=5\r",
         "[System]\rSkin=New\rShowGuide=1\r[Const]\rTempInt1=5\rTempInt2=7\r"},
        {"LF", "[System]\nSkin=Old\nShowGuide=1\n[Const]\nTempInt1=5\n",
         "[System]\nSkin=New\nShowGuide=1\n[Const]\nTempInt1=5\nTempInt2=7\n"},
        {"CR LF", "[System]\r\nSkin=Old\r\nShowGuide=1\r\n[Const]\r\nTempInt1=5",
         "[System]\r\nSkin=New\r\nShowGuide=1\r\n[Const]\r\nTempInt1=5\r\nTempInt2=7\r\n"},
        {"mixed", "[System]\rSkin=Old\r\nShowGuide=1\n\r[Const]\nTempInt1=5\r",
         "[System]\rSkin=New\r\nShowGuide=1\n\r[Const]\nTempInt1=5\rTempInt2=7\r"},
    };
    // In each row a new line takes the break of the line above it. In "CR LF", where the last line
    // has no break, one is added before the new key, and the new key is written in that same
    // style.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        const QString fileName = fixture(c.file);
        TIniFile ini(fileName);
        // An empty ReadError means the file was read faithfully and may be written back.
        EXPECT_TRUE(ini.ReadError().isEmpty());
        EXPECT_EQ(ini.ReadString(QStringLiteral("System"), QStringLiteral("Skin"), QString()), QStringLiteral("Old"));
        EXPECT_TRUE(ini.ReadBool(QStringLiteral("System"), QStringLiteral("ShowGuide"), false));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Const"), QStringLiteral("TempInt1"), 0), 5);
        ini.WriteString(QStringLiteral("System"), QStringLiteral("Skin"), QStringLiteral("New"));
        ini.WriteBool(QStringLiteral("System"), QStringLiteral("ShowGuide"), true);
        // TempInt2 is new, so it is appended to [Const], the last section, after TempInt1.
        ini.WriteInteger(QStringLiteral("Const"), QStringLiteral("TempInt2"), 7);
        ini.UpdateFile();
        EXPECT_EQ(FileBytes(fileName), c.written);
    }
}

// Texts written by WriteString read back unchanged. The exception is line breaks, each of which
// becomes a single space.
TEST_F(IniFileTest, WrittenTextsComeBackAsTheyWere)
{
    // Reading strips padding and one pair of outer quotes, so the writer protects values that have them;
    // a line break cannot be kept in one line and becomes a space instead of breaking the file.
    const struct {
        QString written;
        QString readBack;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
        {QStringLiteral(" padded\t"), QStringLiteral(" padded\t")},
        {QStringLiteral("\"quoted\""), QStringLiteral("\"quoted\"")},
        {QStringLiteral("'"), QStringLiteral("'")},
        {QStringLiteral("a=b;c"), QStringLiteral("a=b;c")},
        {QStringLiteral("Quelmar\uFF0DZorvent"), QStringLiteral("Quelmar\uFF0DZorvent")},
        {QStringLiteral("one\r\ntwo\nthree\rfour"), QStringLiteral("one two three four")},
        {QStringLiteral("\n[System]\nSkin=evil"), QStringLiteral(" [System] Skin=evil")},
    };
    // new.ini does not exist yet, so the writing object starts from no file and UpdateFile creates
    // it.
    const QString fileName = path(QStringLiteral("new.ini"));
    {
        // Scoped so this object is gone before a second one reads the file from disk.
        TIniFile ini(fileName);
        ini.WriteString(QStringLiteral("System"), QStringLiteral("Skin"), QStringLiteral("Kept.skinres"));
        for (int i = 0; i < int(std::size(cases)); ++i)
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), cases[i].written);
        ini.UpdateFile();
    }
    const TIniFile ini(fileName);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), QStringLiteral("<default>")),
                  cases[i].readBack);
    }
    EXPECT_EQ(ini.ReadString(QStringLiteral("System"), QStringLiteral("Skin"), QString()), QStringLiteral("Kept.skinres"));
    // Two header lines, the blank line between the sections and one line per key: nothing broke a line.
    EXPECT_EQ(FileBytes(fileName).count('\n'), 2 + 1 + 1 + int(std::size(cases)));
}

// A file in the GB18030 code page with no byte order mark is read as that code page.
TEST_F(IniFileTest, ReadsChineseFilesFromTheOldCodePage)
{
    QStringEncoder gb18030("GB18030");
    // Stops the test if this Qt build has no converter for that name, since every expectation
    // below needs it.
    ASSERT_TRUE(gb18030.isValid());
    const QByteArray ansi = "[Const]\r\nTiXing=" + QByteArray(gb18030(QStringLiteral("填空,选择,判断"))) + "\r\n";
    TIniFile old(fixture(ansi));
    EXPECT_EQ(old.ReadString(QStringLiteral("Const"), QStringLiteral("TiXing"), QString()), QStringLiteral("填空,选择,判断"));

    // A UTF-8 file with one damaged byte stays UTF-8: the good text is not re-read as something else.
    const TIniFile damaged(fixture("[Const]\nTiXing=\xE5\xA1\xAB\xE7\xA9\xBA,\xE9\x80\x89\xE6\x8B\xA9\nBad=\xFF\n"));
    // The valid UTF-8 key still reads as written, so one bad byte in line "Bad" does not switch
    // the whole file to the old code page.
    EXPECT_EQ(damaged.ReadString(QStringLiteral("Const"), QStringLiteral("TiXing"), QString()), QStringLiteral("填空,选择"));
}

// Failed writes throw IniWriteError carrying the target's name and change no file.
TEST_F(IniFileTest, FailedWriteRaisesAndLeavesTheOldFileWhole)
{
    // The folder of the target is a regular file.
    const QString blocker = path(QStringLiteral("blocker"));
    WriteFileBytes(blocker, "not a folder");
    // The target's parent path names a regular file, so the file cannot be created there.
    TIniFile underFile(blocker + QStringLiteral("/Zorvent_Config.ini"));
    underFile.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    try {
        underFile.UpdateFile();
        FAIL() << "no error raised";
    } catch (const IniWriteError &error) {
        // fileName gives the path as passed, message includes it, and what() gives UTF-8 text that
        // contains the file name.
        EXPECT_EQ(error.fileName(), blocker + QStringLiteral("/Zorvent_Config.ini"));
        EXPECT_TRUE(error.message().contains(blocker + QStringLiteral("/Zorvent_Config.ini")));
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("Zorvent_Config.ini")));
    }
    EXPECT_EQ(FileBytes(blocker), QByteArray("not a folder"));

    // The disk refuses the new content half-way: the old file keeps every byte and no stray file is left.
    const QByteArray old = "[S]\nK=old\n";
    const QString fileName = fixture(old);
    TIniFile ini(fileName);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QString(200, QLatin1Char('n')));
    {
        // 64 bytes is more than the old file's 10 but less than the new content with 200 letters,
        // so the write fails part-way. The scope ends the limit before the checks below read the
        // disk.
        const FileSizeLimit limit(64);
        EXPECT_THROW(ini.UpdateFile(), IniWriteError);
    }
    // The old file keeps every byte, so the new content is not written over it in place.
    EXPECT_EQ(FileBytes(fileName), old);
    // QDir::Hidden also lists names that start with a dot, so a leftover of any name would fail
    // the comparison.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("blocker"), QStringLiteral("test.ini")}));
}

// Only a file read exactly as it is may be written back from what was read; any other keeps every byte.
TEST_F(IniFileTest, FileInAnEncodingWeDoNotKnowIsNeverOverwritten)
{
    // Encoders for building each file; the text is the same in every encoding.
    QStringEncoder utf16be(QStringConverter::Utf16BE);
    QStringEncoder utf16le(QStringConverter::Utf16LE);
    QStringEncoder utf32le(QStringConverter::Utf32LE);
    QStringEncoder gb18030("GB18030");
    const QString text = QStringLiteral("[Const]\r\nTiXing=填空,选择\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
        bool faithful;
    } cases[] = {
        {"UTF-8", text.toUtf8(), true},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text.toUtf8(), true},
        {"UTF-16LE with a byte order mark", "\xFF\xFE" + QByteArray(utf16le(text)), true},
        {"the Chinese ANSI code page", QByteArray(gb18030(text)), true},
        {"empty", QByteArray(), true},
        {"UTF-16BE with a byte order mark", "\xFE\xFF" + QByteArray(utf16be(text)), false},
        {"UTF-16BE without a mark", QByteArray(utf16be(text)), false},
        {"UTF-16LE without a mark", QByteArray(utf16le(text)), false},
        {"UTF-16LE with a lone surrogate", "\xFF\xFE" + QByteArray(utf16le(text)) + QByteArray("K\0=\0\x72\xDD", 6), false},
        {"UTF-32LE with a byte order mark", "\xFF\xFE\x00\x00" + QByteArray(utf32le(text)), false},
        {"UTF-8 with a damaged byte", text.toUtf8() + "Bad=\xFF\r\n", false},
        {"UTF-8 with a damaged byte after its mark", "\xEF\xBB\xBF" + text.toUtf8() + "Bad=\xFF\r\n", false},
        {"binary", QByteArray("\x00\x01[Const]\nTiXing=x\n\x00", 18), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileName = fixture(c.bytes);
        TIniFile ini(fileName);
        // A file that is read faithfully reports no error, and any other reports why; the reason
        // is printed if this check fails.
        EXPECT_EQ(ini.ReadError().isEmpty(), c.faithful) << ini.ReadError().toStdString();
        ini.WriteString(QStringLiteral("System"), QStringLiteral("Skin"), QStringLiteral("New.skinres"));
        if (c.faithful) {
            // An empty file reads as having no keys, so TiXing gives the QString() default.
            EXPECT_EQ(ini.ReadString(QStringLiteral("Const"), QStringLiteral("TiXing"), QString()),
                      c.bytes.isEmpty() ? QString() : QStringLiteral("填空,选择"));
            ini.UpdateFile();
            // A new TIniFile reads the written file from disk, so the check covers the encoding
            // UpdateFile chose as well as the change.
            EXPECT_EQ(TIniFile(fileName).ReadString(QStringLiteral("System"), QStringLiteral("Skin"), QString()),
                      QStringLiteral("New.skinres"));
        } else {
            EXPECT_THROW(ini.UpdateFile(), IniWriteError);
            // The refused file keeps its exact bytes.
            EXPECT_EQ(FileBytes(fileName), c.bytes);
        }
    }
}

// A value written back as it was read leaves its line exactly as it was: a text longer than reading
// returns stays whole, and quotes, padding and spelling stay; a changed value is written.
TEST_F(IniFileTest, UnchangedValuesAreWrittenBackAsTheFileHasThem)
{
    // Hex and Flag are not written in the first round, so they pass through as is there. Changed
    // is the only line expected to differ afterwards.
    const QByteArray lines = "[S]\r\n"
                             "Long=" + QByteArray(3000, 'x') + "\r\n"
                             "Quoted='x'\r\n"
                             "Padded =  25 \r\n"
                             "Hex=$1F\r\n"
                             "Flag=2\r\n"
                             "Changed=old\r\n";
    const QString fileName = fixture(lines);
    TIniFile ini(fileName);
    const QString longValue = ini.ReadString(QStringLiteral("S"), QStringLiteral("Long"), QString());
    // Reading cut 3000 letters to MaxValueLength, 2047, as in CutsLongTextValuesAt2047Characters.
    EXPECT_EQ(longValue.size(), TIniFile::MaxValueLength);
    // Writing the cut text back leaves all 3000 letters on disk, because it equals what was read.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Long"), longValue);
    // Read as x without its quotes and written under "s" and "quoted". The line stays Quoted='x'.
    ini.WriteString(QStringLiteral("s"), QStringLiteral("quoted"), ini.ReadString(QStringLiteral("S"), QStringLiteral("Quoted"), QString()));
    // "  25 " reads as 25, and writing 25 leaves the padded line as it was.
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("Padded"), ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Padded"), 0));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Changed"), QStringLiteral("new"));
    ini.UpdateFile();
    // Only the Changed line differs from the file as first written.
    QByteArray expected = lines;
    expected.replace("Changed=old", "Changed=new");
    EXPECT_EQ(FileBytes(fileName), expected);

    // A number written back in its own form replaces a hand-written form of another value.
    TIniFile again(fileName);
    // "$1F" reads as 31 and is written as "Hex=31", because the text 31 differs from the
    // hand-written form.
    again.WriteInteger(QStringLiteral("S"), QStringLiteral("Hex"), again.ReadInteger(QStringLiteral("S"), QStringLiteral("Hex"), 0));
    // "2" reads as true and is written as "Flag=1".
    again.WriteBool(QStringLiteral("S"), QStringLiteral("Flag"), again.ReadBool(QStringLiteral("S"), QStringLiteral("Flag"), false));
    again.UpdateFile();
    EXPECT_TRUE(FileBytes(fileName).contains("\r\nHex=31\r\nFlag=1\r\n"));
}

// The path names a folder, so reading gives defaults and writing is refused.
TEST_F(IniFileTest, FileThatCannotBeReadIsNeverOverwritten)
{
    const QString folder = path(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    TIniFile ini(folder);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_THROW(ini.UpdateFile(), IniWriteError);
    // The folder and what it holds are still there after the refused write.
    EXPECT_TRUE(QDir(folder + QStringLiteral("/inside")).exists());
}

} // namespace
