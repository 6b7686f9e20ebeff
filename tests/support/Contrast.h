#pragma once

// Contrast of two colours as the web's accessibility rules reckon it: 1 for the same colour, 21 for black on
// white. Text needs 4.5, the outline of a control 3. And the two colours of a rendered area it is measured
// between: what lies behind, and what stands out from it.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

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

// The colour that covers most of `area` of a picture: the background there.
inline QColor dominant(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            best = it.key(), most = it.value();
    return QColor(best);
}

// The pixel of `area` that stands out most from `background`: the text's or the outline's colour.
inline QColor strongest(const QImage &image, const QRect &area, const QColor &background)
{
    QColor best = background;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Contrast(QColor(image.pixel(x, y)), background) > Contrast(best, background))
                best = QColor(image.pixel(x, y));
    return best;
}
