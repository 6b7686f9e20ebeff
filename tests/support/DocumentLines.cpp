#include "DocumentLines.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

QStringList DocumentLines(const QTextDocument *document)
{
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString line;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (image.isValid())
                line += QStringLiteral("<%1 %2x%3>").arg(image.name()).arg(image.width()).arg(image.height());
            else
                line += fragment.text();
        }
        lines.append(line);
    }
    return lines;
}
