#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <stdexcept>

// Raised when an INI file cannot be written. The file on disk is then exactly as it was before.
class IniWriteError : public std::runtime_error
{
public:
    IniWriteError(const QString &fileName, const QString &reason);

    QString fileName() const { return m_fileName; }
    // The text for the user: the file and, when known, why it failed.
    QString message() const { return m_message; }

private:
    QString m_fileName;
    QString m_message;
};

// An INI file read the way the settings files of the program have always been read:
// - section and key names match ignoring case; the first of several equal sections or keys counts;
// - a value is the text after the first "=", without surrounding blanks and without one pair of
//   matching quotes around it; a text value is read up to 2047 characters;
// - lines starting with ";" are comments; a UTF-8 byte order mark is accepted; lines end in CR LF, LF or
//   CR alone.
// Writes change the lines in memory (a changed key in place, a new key at the end of its section, a new
// section at the end of the file) and leave every other line as it is; UpdateFile() puts them on disk.
class TIniFile
{
public:
    // Reads the file when it exists; a missing file is an empty one.
    explicit TIniFile(const QString &fileName);

    // Why the existing file could not be read exactly as it is (it cannot be opened, or its encoding is
    // not one we know, or it has damaged characters); empty when it could, or when there is no file.
    // What could be read of it is still read; UpdateFile() then refuses to replace it.
    QString ReadError() const { return m_readError; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The default when the key is missing or its value is not a whole number that fits an int.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // True for any whole number other than 0; the default as for ReadInteger.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // A value that reads back the same already (the program did not change it) leaves its line untouched,
    // so a text longer than reading returns is kept whole.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    // Forgets every line, also those of a file that could not be read: UpdateFile() then replaces the file
    // with what is written from now on.
    void Clear();

    // Replaces the file on disk, as UTF-8 without a byte order mark, in one step: either the whole new
    // content is there or the old file is untouched. Raises IniWriteError on failure, also when the
    // existing file could not be read faithfully (writing would throw its content away).
    void UpdateFile();

    // Longest text value ReadString returns, in UTF-16 code units.
    static constexpr int MaxValueLength = 2047;

private:
    int findSection(const QString &section) const;
    int sectionEnd(int header) const;
    int findKey(int header, const QString &key) const;
    bool rawValue(const QString &section, const QString &key, QString *value) const;

    struct Line
    {
        QString text;
        QString end; // the break after it as the file has it; empty for a new line or the file's last
    };

    QString m_fileName;
    QList<Line> m_lines;
    QString m_lineEnd = QStringLiteral("\n"); // the file's own break, for the lines we add
    QString m_readError; // why an existing file could not be read faithfully; empty when all is well
};
