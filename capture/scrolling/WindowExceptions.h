#pragma once

#include <QString>
#include <QStringList>

// The window-class exception lines of the scrolling capture. Each line is a list of fields separated by
// ";": the window class, the insets x1o, y1o, x2o and y2o that the capture area takes off the window's
// left, top, right and bottom edges ("s" for a scroll bar's size, or a whole number, negative to widen),
// and any further fields, searched for the keywords "bylines", "sendkeys", "blankstop" and "debug".

// Clears `sl` and fills it with the fields of `Value` cut at every `delimiter` (never empty), in order,
// empty fields kept: "a;;b" gives "a", "", "b"; "a;" gives "a", ""; "" gives one empty field.
void ParseDelimited(QStringList &sl, const QString &Value, const QString &delimiter);

// The lines of `text`, broken at CR LF, LF or CR; a break at the very end starts no further line.
QStringList ExceptionLines(const QString &text);

// What "s" stands for in an inset field: the width of a vertical and the height of a horizontal scroll
// bar.
struct ScrollBarSizes
{
    int verticalWidth = 0;
    int horizontalHeight = 0;
};

// The first line whose class field is `windowclassname` (exactly, case and all) and that has five fields
// or more; its number from 0, or -1 when there is none. Only a matching line writes the four insets,
// `extras` only when it has a sixth field (the further fields joined again by ";"), and `scrollmode`
// and `stoponnochange` only when a keyword asks for it: "bylines" mode 1, then "sendkeys" mode 2,
// "blankstop" stop on a step that changes nothing; "debug" changes nothing. The caller sets them all
// beforehand. Throws std::invalid_argument, with the text of WindowExceptionsFault, when an inset of
// the matching line is neither "s" nor a whole number.
int CalcWindowExceptions(const QString &windowclassname, const QString &Exceptionstrings, int &x1o, int &y1o,
                         int &x2o, int &y2o, int &scrollmode, bool &stoponnochange, QString &extras,
                         const ScrollBarSizes &sizes);

// The line that a window known by the class names `windowClasses` takes: the first one that names any of
// them and has five fields or more. Its number from 0, or -1 when there is none.
int MatchingExceptionLine(const QStringList &windowClasses, const QString &Exceptionstrings);

// Empty when the line that a window of `windowClasses` takes can be read, or when it takes none;
// otherwise the message for that line's first inset that cannot be read. The lines of other classes are
// not read: a mistake there concerns no capture of this window. The capture asks this before it touches
// the window, so a mistyped line costs nothing but the message.
QString WindowExceptionsFault(const QString &Exceptionstrings, const QStringList &windowClasses);
