#include "OfficeRendering.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace OfficeRendering {

namespace {

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

bool Installed()
{
    return !tool("soffice").isEmpty() && !tool("pdftotext").isEmpty() && !tool("pdftoppm").isEmpty();
}

QString ToPdf(const QString &document, const QString &profileFolder, QString *error)
{
    const QFileInfo info(document);
    QProcess convert;
    convert.setWorkingDirectory(info.absolutePath());
    convert.setEnvironment(QProcess::systemEnvironment() << QStringLiteral("HOME=") + profileFolder);
    convert.start(tool("soffice"), {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                    QStringLiteral("-env:UserInstallation=file://") + profileFolder + QStringLiteral("/profile"),
                                    QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                    info.absolutePath(), info.absoluteFilePath()});
    const bool finished = convert.waitForFinished(180000);
    const QString pdf = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    if (finished && QFileInfo::exists(pdf))
        return pdf;
    if (error)
        *error = finished ? QString::fromUtf8(convert.readAllStandardError()) : QStringLiteral("the office suite did not finish");
    return {};
}

QStringList PageTexts(const QString &pdf)
{
    QProcess text;
    text.start(tool("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000))
        return {};
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The text ends with a form feed after the last page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<QImage> PagePictures(const QString &pdf, int dpi)
{
    QTemporaryDir folder;
    QProcess render;
    render.start(tool("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf,
                                    folder.filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(60000))
        return {};
    // Named page-1.png, or page-01.png once there are ten pages or more: in page order by name either way.
    QList<QImage> pages;
    for (const QString &name : QDir(folder.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
        pages.append(QImage(folder.filePath(name)));
    return pages;
}

} // namespace OfficeRendering
