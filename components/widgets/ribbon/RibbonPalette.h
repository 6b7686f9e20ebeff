#pragma once

#include <QColor>
#include <QPalette>

// The colours of a ribbon and its backstage view, taken from the window's palette, so that every skin
// gives a ribbon of its own colours: the panel of groups lighter than the tab row, the application button
// in the selection colour, the pointer's button tinted with it.
class RibbonPalette
{
public:
    explicit RibbonPalette(const QPalette &palette)
        : m_palette(palette)
    {
    }

    static QColor blend(const QColor &from, const QColor &to, qreal amount)
    {
        const qreal keep = 1.0 - amount;
        return QColor::fromRgbF(float(from.redF() * keep + to.redF() * amount),
                                float(from.greenF() * keep + to.greenF() * amount),
                                float(from.blueF() * keep + to.blueF() * amount));
    }

    bool isDark() const { return window().lightness() < 128; }

    QColor window() const { return m_palette.color(QPalette::Window); }
    QColor tabRowBackground() const { return window(); }
    QColor quickBarBackground() const { return blend(window(), m_palette.color(QPalette::Mid), 0.18); }
    QColor panelTop() const { return blend(m_palette.color(QPalette::Light), window(), isDark() ? 0.55 : 0.15); }
    QColor panelBottom() const { return blend(m_palette.color(QPalette::Midlight), window(), isDark() ? 0.7 : 0.35); }
    QColor panelBorder() const { return isDark() ? m_palette.color(QPalette::Dark) : m_palette.color(QPalette::Mid); }
    QColor groupTitleBand() const { return blend(panelBottom(), m_palette.color(QPalette::Mid), 0.22); }
    QColor groupTitleText() const { return blend(m_palette.color(QPalette::WindowText), groupTitleBand(), 0.25); }
    QColor groupSeparatorDark() const { return blend(panelBorder(), panelBottom(), 0.3); }
    QColor groupSeparatorLight() const { return isDark() ? m_palette.color(QPalette::Midlight) : m_palette.color(QPalette::Light); }
    QColor tabText() const { return m_palette.color(QPalette::WindowText); }
    QColor buttonText() const { return m_palette.color(QPalette::WindowText); }
    QColor disabledText() const { return m_palette.color(QPalette::Disabled, QPalette::WindowText); }
    QColor hotBorder() const { return blend(m_palette.color(QPalette::Highlight), panelTop(), 0.25); }
    QColor hotFill(qreal strength) const { return blend(panelTop(), m_palette.color(QPalette::Highlight), strength); }
    QColor applicationButton() const { return m_palette.color(QPalette::Highlight); }
    QColor applicationButtonText() const { return m_palette.color(QPalette::HighlightedText); }
    QColor backstageColumn() const { return blend(window(), m_palette.color(QPalette::Light), 0.5); }
    QColor backstagePage() const { return m_palette.color(QPalette::Base); }

private:
    QPalette m_palette;
};
