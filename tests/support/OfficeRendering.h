#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// A document as the office suite lays it out: converted to PDF by LibreOffice without a window, then read
// back page by page with the PDF tools. The suite keeps its profile in a folder of the caller's.
namespace OfficeRendering {

// Whether soffice, pdftotext and pdftoppm are all installed.
bool Installed();

// Converts `document` to a PDF file beside it and returns its name; empty when the suite failed, with
// what it said in `error`.
QString ToPdf(const QString &document, const QString &profileFolder, QString *error = nullptr);

// The text of each page, as pdftotext lays it out.
QStringList PageTexts(const QString &pdf);

// Each page as a picture at `dpi` dots per inch.
QList<QImage> PagePictures(const QString &pdf, int dpi);

} // namespace OfficeRendering
