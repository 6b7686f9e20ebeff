#include "capture/scrolling/WindowExceptions.h"

#include <optional>
#include <stdexcept>

namespace {

constexpr int InsetFields = 5;

std::optional<int> readInset(const QString &field, int scrollBarSize)
{
    if (field == QLatin1String("s"))
        return scrollBarSize;
    bool ok = false;
    const int value = field.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The message for a line (counted from 0) whose inset field cannot be read.
QString insetFault(int line, const QString &field)
{
    return QStringLiteral("窗口类例外设置第%1行：“%2”不是有效的整数值。").arg(line + 1).arg(field);
}

// The first inset of `fields` that cannot be read, or nothing.
std::optional<QString> badInset(const QStringList &fields)
{
    for (int i = 1; i < InsetFields; ++i)
        if (!readInset(fields[i], 0))
            return fields[i];
    return std::nullopt;
}

} // namespace

void ParseDelimited(QStringList &sl, const QString &Value, const QString &delimiter)
{
    sl = Value.split(delimiter, Qt::KeepEmptyParts);
}

QStringList ExceptionLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

int CalcWindowExceptions(const QString &windowclassname, const QString &Exceptionstrings, int &x1o, int &y1o,
                         int &x2o, int &y2o, int &scrollmode, bool &stoponnochange, QString &extras,
                         const ScrollBarSizes &sizes)
{
    const QStringList lines = ExceptionLines(Exceptionstrings);
    QStringList fields;
    for (int line = 0; line < lines.size(); ++line) {
        ParseDelimited(fields, lines[line], QStringLiteral(";"));
        if (fields.size() < InsetFields || fields[0] != windowclassname)
            continue;
        if (const auto bad = badInset(fields))
            throw std::invalid_argument(insetFault(line, *bad).toStdString());
        x1o = *readInset(fields[1], sizes.verticalWidth);
        y1o = *readInset(fields[2], sizes.horizontalHeight);
        x2o = *readInset(fields[3], sizes.verticalWidth);
        y2o = *readInset(fields[4], sizes.horizontalHeight);
        if (fields.size() > InsetFields) {
            extras = fields.mid(InsetFields).join(QLatin1Char(';'));
            if (extras.contains(QLatin1String("bylines")))
                scrollmode = 1;
            if (extras.contains(QLatin1String("sendkeys")))
                scrollmode = 2;
            if (extras.contains(QLatin1String("blankstop")))
                stoponnochange = true;
            // "debug" would lengthen the pauses between steps; the steps wait for the window itself,
            // so it has nothing to change.
        }
        return line;
    }
    return -1;
}

int MatchingExceptionLine(const QStringList &windowClasses, const QString &Exceptionstrings)
{
    const QStringList lines = ExceptionLines(Exceptionstrings);
    QStringList fields;
    for (int line = 0; line < lines.size(); ++line) {
        ParseDelimited(fields, lines[line], QStringLiteral(";"));
        if (fields.size() >= InsetFields && windowClasses.contains(fields[0]))
            return line;
    }
    return -1;
}

QString WindowExceptionsFault(const QString &Exceptionstrings, const QStringList &windowClasses)
{
    const int line = MatchingExceptionLine(windowClasses, Exceptionstrings);
    if (line < 0)
        return {};
    QStringList fields;
    ParseDelimited(fields, ExceptionLines(Exceptionstrings)[line], QStringLiteral(";"));
    const auto bad = badInset(fields);
    return bad ? insetFault(line, *bad) : QString();
}
