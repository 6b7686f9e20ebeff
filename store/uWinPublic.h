#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <exception>
#include <functional>

// The dataset helpers belong with the shared helpers; callers reach them through this header too.
#include "store/QueryHelpers.h"

// Shared helpers of the whole program: record keys, date text, message boxes, picture conversion, the
// installed-server check, the short date format, starting a program.

QString NewID();
QString NewID(const QDateTime &localTime); // the key for a given moment, for tests
QString GetGUIDStr(int n);
// Today's date as "yyyy-MM-dd"; a valid `x` in that form instead.
QString GetDateStr(const QDate &x = QDate());

void ShowError(const QString &text);
void ShowWarning(const QString &text);
void ShowInfo(const QString &text);
// 6 for Yes, 7 for No.
int AskYesNo(const QString &text);

// Shows an error that no handler caught, as the platform's default exception dialog did: title "错误" and
// the message.
void ShowUncaughtError(const std::exception &error);
void ShowUncaughtError();
// Runs one step and shows what it raises; true when it ran through. Start-up steps and handler boundaries
// use it so that one failing step does not take the following ones with it.
bool RunGuarded(const std::function<void()> &step);

bool IsProgIDInstalled(const QString &progId);

QString GetShortDateFormat();
void SetShortDateFormat(const QString &format);

// The stored picture scaled to `width`, its height in proportion (halves round to the even neighbour).
// Raises PictureCodecError when the bytes cannot be decoded.
QImage ResizeImage(const QByteArray &stream, int width);
// The same for a picture already decoded, so that a caller who has it need not decode it twice.
QImage ResizeImage(const QImage &picture, int width);
// The BMP file's picture encoded as PNG. Raises PictureCodecError for a missing or unreadable file.
QByteArray BmpFileToStream(const QString &fileName);

// Opens the file with the desktop's default program, or a web address ("http://", "https://") in the
// desktop's browser; failures are not reported.
void RunProgram(const QString &fileName);

// `text` as an SQL string literal: in single quotes, inner quotes doubled, NUL characters left out.
QString QuotedStr(const QString &text);
