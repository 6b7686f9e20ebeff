#pragma once

// The application's look as it is now, put back when this goes: for tests that apply skins, which change
// the style, the palette and the style sheet of the whole application.

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QStyle>

class SavedLook
{
public:
    SavedLook()
        : m_style(QApplication::style()->name())
        , m_palette(QApplication::palette())
        , m_styleSheet(qApp->styleSheet())
    {
    }
    ~SavedLook()
    {
        qApp->setStyleSheet(m_styleSheet);
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
    }
    SavedLook(const SavedLook &) = delete;
    SavedLook &operator=(const SavedLook &) = delete;

private:
    QString m_style;
    QPalette m_palette;
    QString m_styleSheet;
};
