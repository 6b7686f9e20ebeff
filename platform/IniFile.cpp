#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <limits>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only spaces and tabs count as padding: an ideographic space at the end of a Chinese value is content.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool isQuotedPair(QStringView text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

// The name of a section header line ("[name]", blanks allowed around it), or false for other lines.
bool sectionHeader(const QString &line, QStringView *name)
{
    const QStringView text = trimBlanks(line);
    if (!text.startsWith(QLatin1Char('[')))
        return false;
    qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 0)
        close = text.size();
    *name = trimBlanks(text.mid(1, close - 1));
    return true;
}

// The key and raw value of a "key=value" line; false for comments, headers and lines without a key.
bool keyLine(const QString &line, QStringView *key, QStringView *value)
{
    const QStringView text = trimBlanks(line);
    if (text.isEmpty() || text.front() == QLatin1Char(';') || text.front() == QLatin1Char('['))
        return false;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return false;
    *key = trimBlanks(text.left(equals));
    *value = trimBlanks(text.mid(equals + 1));
    return !key->isEmpty();
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whole numbers as the settings have always accepted them: optional sign, decimal digits, or
// hexadecimal after "$" or "0x" (hexadecimal wraps around at 32 bits).
bool parseInteger(QStringView text, int *result)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return false;

    quint64 value = 0;
    const quint64 limit = base == 16 ? 0xFFFFFFFFull
                                     : quint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int digit = base;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit >= base)
            return false;
        value = value * base + digit;
        if (value > limit)
            return false;
    }
    if (base == 16) {
        const quint32 bits = negative ? quint32(0) - quint32(value) : quint32(value);
        *result = static_cast<qint32>(bits);
    } else {
        *result = negative ? int(-qint64(value)) : int(value);
    }
    return true;
}

struct DecodedText
{
    QString text;
    bool faithful = true; // the text is exactly what the file holds, so writing it back loses nothing
};

// Faithful: the text holds no NUL (no settings file does; one that seems to is in an encoding we do not
// know, such as UTF-16 without a mark), turns back into exactly the bytes it came from (no damaged byte
// was replaced on the way), and survives being written as UTF-8 (no lone surrogate).
bool faithfulText(const QString &text, const QByteArray &bytes, const QByteArray &encodedAgain)
{
    return !text.contains(QChar(0)) && encodedAgain == bytes && QString::fromUtf8(text.toUtf8()) == text;
}

DecodedText decodedAs(QStringConverter::Encoding encoding, const QByteArray &bytes)
{
    QStringDecoder decoder(encoding);
    const QString text = decoder(bytes);
    QStringEncoder encoder(encoding);
    return {text, faithfulText(text, bytes, encoder(text))};
}

// Settings files come as UTF-8 (with or without a byte order mark), as UTF-16 with a byte order mark,
// or, when copied from an older installation, in the Chinese ANSI code page. Anything else (another
// encoding, a damaged byte, a binary file) is decoded as well as it goes, and marked as not faithful:
// such a file must never be written back from what was read of it.
DecodedText decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodedAs(QStringConverter::Utf8, bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodedAs(QStringConverter::Utf16LE, bytes.mid(2));
    const DecodedText utf8 = decodedAs(QStringConverter::Utf8, bytes);
    if (utf8.faithful || !utf8.text.contains(QChar::ReplacementCharacter))
        return utf8;
    // A UTF-8 file with a damaged byte still has far more good characters than bad ones; Chinese in the
    // ANSI code page is mostly not UTF-8 at all.
    qsizetype bad = 0;
    qsizetype good = 0;
    for (const QChar c : utf8.text) {
        if (c == QChar::ReplacementCharacter)
            ++bad;
        else if (c.unicode() >= 0x80)
            ++good;
    }
    if (bad <= good)
        return utf8;
    QStringDecoder gb18030("GB18030");
    if (gb18030.isValid()) {
        const QString chinese = gb18030(bytes);
        QStringEncoder back("GB18030");
        if (!gb18030.hasError() && faithfulText(chinese, bytes, back(chinese)))
            return {chinese, true};
    }
    return utf8;
}

// A value as it goes into the file: a line break would end the line and turn the rest into a line of its
// own, so breaks become spaces; padding and outer quotes that reading would strip are protected by a
// pair of quotes around the whole value.
QString encodeValue(const QString &value)
{
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()) || isQuotedPair(text)))
        text = QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

} // namespace

namespace {

QString iniWriteMessage(const QString &fileName, const QString &reason)
{
    QString message = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(fileName));
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    return message;
}

} // namespace

IniWriteError::IniWriteError(const QString &fileName, const QString &reason)
    : std::runtime_error(iniWriteMessage(fileName, reason).toStdString())
    , m_fileName(fileName)
    , m_message(iniWriteMessage(fileName, reason))
{
}

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    QFile file(fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        m_readError = info.isDir() ? QStringLiteral("这是一个文件夹，不是文件") : file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_readError = file.errorString();
        return;
    }
    const DecodedText decoded = decodeText(bytes);
    if (!decoded.faithful)
        m_readError = QStringLiteral("文件的编码无法识别或内容已损坏");
    // Lines end in CR LF, LF or a lone CR (as editors of old systems write them), even mixed in one file;
    // each keeps its own break, so that writing changes nothing but the values that changed.
    const QString &text = decoded.text;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        qsizetype next = end;
        if (next < text.size())
            next += text[next] == QLatin1Char('\r') && next + 1 < text.size() && text[next + 1] == QLatin1Char('\n') ? 2 : 1;
        m_lines.append({text.mid(start, end - start), text.mid(end, next - end)});
        if (m_lines.size() == 1 && next > end)
            m_lineEnd = m_lines.constFirst().end;
        start = next;
    }
}

int TIniFile::findSection(const QString &section) const
{
    QStringView name;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (sectionHeader(m_lines[i].text, &name) && sameName(name, section))
            return i;
    }
    return -1;
}

int TIniFile::sectionEnd(int header) const
{
    QStringView name;
    int i = header + 1;
    while (i < m_lines.size() && !sectionHeader(m_lines[i].text, &name))
        ++i;
    return i;
}

int TIniFile::findKey(int header, const QString &key) const
{
    const int end = sectionEnd(header);
    QStringView name;
    QStringView value;
    for (int i = header + 1; i < end; ++i) {
        if (keyLine(m_lines[i].text, &name, &value) && sameName(name, key))
            return i;
    }
    return -1;
}

bool TIniFile::rawValue(const QString &section, const QString &key, QString *value) const
{
    const int header = findSection(section);
    if (header < 0)
        return false;
    const int line = findKey(header, key);
    if (line < 0)
        return false;
    QStringView name;
    QStringView text;
    keyLine(m_lines[line].text, &name, &text);
    if (isQuotedPair(text))
        text = text.mid(1, text.size() - 2);
    if (text.size() > MaxValueLength) {
        // Never cut between the two halves of a surrogate pair.
        const bool splitsPair = text[MaxValueLength - 1].isHighSurrogate();
        text = text.left(splitsPair ? MaxValueLength - 1 : MaxValueLength);
    }
    *value = text.toString();
    return true;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QString value;
    return rawValue(section, key, &value) ? value : defaultValue;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    QString text;
    int value = 0;
    if (rawValue(section, key, &text) && parseInteger(text, &value))
        return value;
    return defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A value that reads back as it is stays exactly as the file has it: its spelling, quotes and padding,
    // and the part of a long text beyond what reading returns.
    QString current;
    if (rawValue(section, key, &current) && current == value)
        return;
    const QString encoded = encodeValue(value);
    int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !trimBlanks(m_lines.constLast().text).isEmpty())
            m_lines.append(Line());
        m_lines.append({QLatin1Char('[') + section + QLatin1Char(']'), {}});
        m_lines.append({key + QLatin1Char('=') + encoded, {}});
        return;
    }
    const int line = findKey(header, key);
    if (line >= 0) {
        QStringView name;
        QStringView oldValue;
        keyLine(m_lines[line].text, &name, &oldValue);
        m_lines[line].text = name.toString() + QLatin1Char('=') + encoded;
        return;
    }
    // After the last non-blank line of the section, so that blank lines between sections stay between them.
    int insertAt = sectionEnd(header);
    while (insertAt > header + 1 && trimBlanks(m_lines[insertAt - 1].text).isEmpty())
        --insertAt;
    m_lines.insert(insertAt, {key + QLatin1Char('=') + encoded, {}});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::Clear()
{
    m_lines.clear();
    m_lineEnd = QStringLiteral("\n");
    m_readError.clear();
}

void TIniFile::UpdateFile()
{
    if (!m_readError.isEmpty())
        throw IniWriteError(m_fileName, m_readError);

    QString text;
    for (const Line &line : std::as_const(m_lines))
        text += line.text + (line.end.isEmpty() ? m_lineEnd : line.end);

    // Unbuffered: a buffered write that the disk takes only in part (full disk, size limit) is not
    // reported by Qt and would commit a cut-off file; written straight through, the short count shows.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw IniWriteError(m_fileName, file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IniWriteError(m_fileName, reason);
    }
    if (!file.commit())
        throw IniWriteError(m_fileName, file.errorString());
}
