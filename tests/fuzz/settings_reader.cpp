// Any bytes as the settings file: the settings are read without a crash. A file read faithfully comes
// back as the same settings after they are written back untouched, and a second save changes no byte;
// a file that was not read faithfully is never replaced and keeps every byte.

#include "ScratchFolder.h"

#include "platform/IniFile.h"
#include "store/uIniOptions.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void save(TIniOptions &options, TIniFile &ini)
{
    options.SaveSettings(&ini);
    ini.UpdateFile();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder = scratchFolder();
    static const QString fileName = folder.filePath(QStringLiteral("Zorvent_Config.ini"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }

    TIniFile ini(fileName);
    TIniOptions options;
    options.LoadSettings(&ini);
    if (!ini.ReadError().isEmpty()) {
        bool refused = false;
        try {
            save(options, ini);
        } catch (const IniWriteError &) {
            refused = true;
        }
        if (!refused || fileBytes(fileName) != bytes)
            std::abort();
        return 0;
    }

    save(options, ini);
    TIniFile again(fileName);
    TIniOptions reloaded;
    reloaded.LoadSettings(&again);
    if (!again.ReadError().isEmpty() || !(reloaded == options))
        std::abort();
    const QByteArray written = fileBytes(fileName);
    save(reloaded, again);
    if (fileBytes(fileName) != written)
        std::abort();
    return 0;
}
