#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

// Sets the font name, size and colour of the text inserted next into a rich-text view. The views name the
// faces "黑体" and "宋体"; each is asked for first and backed by the CJK face of the same kind, so Chinese
// shows in a Hei and a Song face on a desktop that has neither name.
class TRichViewPublic
{
public:
    TRichViewPublic();

    QString FontName() const { return FFontName; }
    void setFontName(const QString &name) { FFontName = name; }
    int FontSize() const { return FFontSize; }
    void setFontSize(int size) { FFontSize = size; }
    QColor TextColor() const { return FTextColor; }
    void setTextColor(const QColor &color) { FTextColor = color; }

    // Binds the view whose next insertions ApplyFont sets. The view is not owned.
    void Init(QTextEdit *iRVE);
    QTextEdit *View() const { return rve; }

    // Stores the three values and makes them the face, size and colour of the bound view's next insertion
    // at its caret (and of its selection, when it has one); the text's other properties and the text
    // already in the view keep theirs. Without a bound view only the values are stored.
    void ApplyFont(const QString &iName, int iSize, const QColor &iColor);

    // The format of the last ApplyFont, for text inserted through a cursor of one's own.
    QTextCharFormat CharFormat() const;

    // The faces asked for when a view names `fontName`: the name itself, then its substitutes.
    static QStringList FontFamilies(const QString &fontName);

private:
    QColor FTextColor = Qt::black;
    int FFontSize = 12;
    QString FFontName;
    QPointer<QTextEdit> rve;
};
