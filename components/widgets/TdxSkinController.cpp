#include "components/widgets/TdxSkinController.h"

#include "components/widgets/SkinStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleFactory>

#include <stdexcept>

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString badFile(const QString &fileName, int line, const QString &why)
{
    return QStringLiteral("皮肤文件“%1”格式不正确（第 %2 行）：%3").arg(fileName).arg(line).arg(why);
}

} // namespace

TdxSkinController::TdxSkinController(QObject *parent)
    : QObject(parent)
{
}

QIcon TdxSkinController::Swatch(const QString &skinFileName)
{
    const QFileInfo skin(skinFileName);
    const QString swatch = skin.dir().filePath(skin.completeBaseName() + QStringLiteral(".svg"));
    return QFileInfo(swatch).isFile() ? QIcon(swatch) : QIcon();
}

void TdxSkinController::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("无法打开文件“%1”：%2").arg(fileName, file.errorString()));
    // A skin is a few kilobytes; anything far larger is not one.
    constexpr qint64 Limit = 1 << 20;
    if (file.size() > Limit)
        refuse(QStringLiteral("文件“%1”不是皮肤文件。").arg(fileName));
    const QByteArray bytes = file.read(Limit);
    if (file.error() != QFileDevice::NoError)
        refuse(QStringLiteral("无法读取文件“%1”：%2").arg(fileName, file.errorString()));
    m_loaded = parse(fileName, bytes);
    if (m_useSkins)
        apply();
}

TdxSkinController::Skin TdxSkinController::parse(const QString &fileName, const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar(0)))
        refuse(QStringLiteral("文件“%1”不是皮肤文件。").arg(fileName));

    Skin skin;
    skin.style = QStringLiteral("Fusion");
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    bool sawSkinSection = false;
    QString section;
    QStringList styleSheet;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        const bool header = trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
        if (section.compare(QLatin1String("StyleSheet"), Qt::CaseInsensitive) == 0 && !header) {
            styleSheet.append(line);
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (header) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (section.compare(QLatin1String("Skin"), Qt::CaseInsensitive) == 0)
                sawSkinSection = true;
            else if (section.compare(QLatin1String("Palette"), Qt::CaseInsensitive) != 0
                     && section.compare(QLatin1String("StyleSheet"), Qt::CaseInsensitive) != 0)
                refuse(badFile(fileName, i + 1, QStringLiteral("未知的节“%1”").arg(section)));
            continue;
        }
        if (section.isEmpty())
            refuse(QStringLiteral("文件“%1”不是皮肤文件。").arg(fileName));
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals <= 0)
            refuse(badFile(fileName, i + 1, QStringLiteral("缺少“=”")));
        const QString key = trimmed.left(equals).trimmed();
        const QString value = trimmed.mid(equals + 1).trimmed();
        if (section.compare(QLatin1String("Skin"), Qt::CaseInsensitive) == 0) {
            if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
                skin.name = value;
            } else if (key.compare(QLatin1String("Style"), Qt::CaseInsensitive) == 0) {
                if (!QStyleFactory::keys().contains(value, Qt::CaseInsensitive))
                    refuse(badFile(fileName, i + 1, QStringLiteral("没有名为“%1”的界面风格").arg(value)));
                skin.style = value;
            } else {
                refuse(badFile(fileName, i + 1, QStringLiteral("未知的项“%1”").arg(key)));
            }
            continue;
        }
        // [Palette]
        QString roleName = key;
        int group = -1;
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            bool ok = false;
            group = groups.keyToValue(key.left(dot).toLatin1().constData(), &ok);
            if (!ok)
                refuse(badFile(fileName, i + 1, QStringLiteral("未知的颜色组“%1”").arg(key.left(dot))));
            roleName = key.mid(dot + 1);
        }
        bool ok = false;
        const int role = roles.keyToValue(roleName.toLatin1().constData(), &ok);
        if (!ok || role == QPalette::NColorRoles || role == QPalette::NoRole)
            refuse(badFile(fileName, i + 1, QStringLiteral("未知的颜色角色“%1”").arg(roleName)));
        const QColor color = QColor::fromString(value);
        if (!color.isValid())
            refuse(badFile(fileName, i + 1, QStringLiteral("颜色“%1”无效").arg(value)));
        if (group < 0)
            skin.palette.setColor(QPalette::ColorRole(role), color);
        else
            skin.palette.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role), color);
    }
    if (!sawSkinSection)
        refuse(QStringLiteral("文件“%1”不是皮肤文件。").arg(fileName));
    skin.styleSheet = styleSheet.join(QLatin1Char('\n')).trimmed();
    skin.valid = true;
    return skin;
}

void TdxSkinController::setUseSkins(bool on)
{
    if (on == m_useSkins)
        return;
    m_useSkins = on;
    if (on)
        apply();
}

void TdxSkinController::apply()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || !m_loaded.valid)
        return;
    if (QStyle *style = QStyleFactory::create(m_loaded.style))
        QApplication::setStyle(new SkinStyle(style));
    QApplication::setPalette(m_loaded.palette);
    app->setStyleSheet(m_loaded.styleSheet);
    emit skinApplied();
}
