#include "store/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

void RemoveLeftovers(const QString &folder, const QRegularExpression &pattern,
                     const std::function<bool(QFile &file)> &isOurs)
{
    const QDir dir(folder);
    // The program makes no links: a link of such a name is somebody else's.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch() || match.capturedStart() != 0 || match.capturedLength() != name.size())
            continue;
        QFile file(dir.filePath(name));
        if (isOurs && file.size() > 0) {
            if (!file.open(QIODevice::ReadOnly) || !isOurs(file))
                continue;
            file.close();
        }
        file.remove();
    }
}

bool IsUnfinishedZip(QFile &file, const QByteArray &firstEntry)
{
    // A local header: signature, 22 bytes of fields, the name's length, the extra field's, then the name.
    constexpr int NameAt = 30;
    const QByteArray head = file.read(NameAt + firstEntry.size());
    if (!head.startsWith("PK\x03\x04"))
        return false;
    if (!firstEntry.isEmpty()
        && (head.size() < NameAt || qFromLittleEndian<quint16>(head.constData() + 26) != firstEntry.size()
            || head.mid(NameAt) != firstEntry))
        return false;
    // The end record is the last 22 bytes, or comes before a comment of at most 64 KiB.
    const qint64 tail = std::min<qint64>(file.size(), 22 + 0xFFFF);
    if (!file.seek(file.size() - tail))
        return false;
    return !file.read(tail).contains("PK\x05\x06");
}
