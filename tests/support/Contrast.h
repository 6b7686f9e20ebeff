#pragma once

// Contrast of two colours as the web's accessibility rules reckon it: 1 for the same colour, 21 for black on
// white. Text needs 4.5, the outline of a control 3.

#include <QColor>

#include <algorithm>
#include <cmath>

inline double RelativeLuminance(const QColor &colour)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

inline double Contrast(const QColor &a, const QColor &b)
{
    const double la = RelativeLuminance(a) + 0.05;
    const double lb = RelativeLuminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}
