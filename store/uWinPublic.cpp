#include "store/uWinPublic.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "platform/PictureCodec.h"
#include "platform/ProgIdRegistry.h"
#include "platform/Prompts.h"
#include "platform/ShortDateFormat.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>

QString NewID(const QDateTime &localTime)
{
    // "HH", not "hh": the 12-hour form would make afternoon keys sort before morning ones.
    return localTime.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + GetGUIDStr(13);
}

QString NewID()
{
    return NewID(QDateTime::currentDateTime());
}

QString GetGUIDStr(int n)
{
    // The registry text of a GUID without its braces and hyphens: 32 upper-case hexadecimal digits.
    const QString digits = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    return digits.left(std::max(n, 0));
}

QString GetDateStr(const QDate &x)
{
    const QDate date = x.isValid() ? x : QDate::currentDate();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

void ShowError(const QString &text)
{
    Prompts::instance().messageBox(QStringLiteral("错误"), text, Prompts::Icon::Error, Prompts::Buttons::Ok);
}

void ShowWarning(const QString &text)
{
    Prompts::instance().messageBox(QStringLiteral("提示"), text, Prompts::Icon::Warning, Prompts::Buttons::Ok);
}

void ShowInfo(const QString &text)
{
    Prompts::instance().messageBox(QStringLiteral("提示"), text, Prompts::Icon::Information,
                                   Prompts::Buttons::Ok);
}

int AskYesNo(const QString &text)
{
    return Prompts::instance().messageBox(QStringLiteral("提示"), text, Prompts::Icon::Warning,
                                          Prompts::Buttons::YesNo);
}

void ShowUncaughtError(const std::exception &error)
{
    ShowError(messageOf(error));
}

void ShowUncaughtError()
{
    ShowError(QStringLiteral("发生未知错误。"));
}

bool RunGuarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        ShowUncaughtError(error);
    } catch (...) {
        ShowUncaughtError();
    }
    return false;
}

bool IsProgIDInstalled(const QString &progId)
{
    return ProgIdRegistry::isInstalled(progId);
}

QString GetShortDateFormat()
{
    return ShortDateFormat::read();
}

void SetShortDateFormat(const QString &format)
{
    ShortDateFormat::write(format);
}

QImage ResizeImage(const QImage &picture, int width)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        throw PictureCodecError("图片的宽度或高度为零");
    // A view narrower than its margins asks for a width of zero or less: the picture still shows, 1 pixel wide.
    const int targetWidth = std::max(width, 1);
    const double ratio = double(picture.height()) / double(picture.width());
    // Halves go to the even neighbour, as the platform's rounding does; qRound would round them up.
    const int targetHeight = std::max(1, int(std::nearbyint(targetWidth * ratio)));
    if (targetWidth == picture.width() && targetHeight == picture.height())
        return picture;
    const QImage scaled = picture.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        throw PictureCodecError("内存不足，无法缩放图片");
    return scaled;
}

QImage ResizeImage(const QByteArray &stream, int width)
{
    return ResizeImage(PictureCodec::decode(stream), width);
}

QByteArray BmpFileToStream(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw PictureCodecError(QStringLiteral("无法打开文件“%1”：%2").arg(fileName, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (PictureCodec::detect(bytes) != PictureCodec::Format::Bmp)
        throw PictureCodecError(QStringLiteral("文件“%1”不是位图文件。").arg(fileName).toStdString());
    return PictureCodec::encodePng(PictureCodec::decode(bytes));
}

void RunProgram(const QString &fileName)
{
    // The shell opened web addresses in the browser, as it opened documents with their programs.
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (fileName.startsWith(scheme, Qt::CaseInsensitive)) {
            QDesktopServices::openUrl(QUrl(fileName));
            return;
        }
    }
    // The shell started programs and opened documents alike; the desktop's opener only does the latter.
    const QFileInfo info(fileName);
    if (info.isFile() && info.isExecutable()) {
        QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

QString QuotedStr(const QString &text)
{
    return sqlStringLiteral(text);
}
