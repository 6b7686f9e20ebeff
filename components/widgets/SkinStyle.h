#pragma once

#include <QProxyStyle>

// The style every skin is drawn with: the skin's named style, with check boxes and radio buttons outlined
// in the text colour. The named style outlines them a shade darker than the window, which a dark window
// swallows and a light one shows at about 2:1; an unchecked box must stand out from what is around it.
class SkinStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of `base`.
    explicit SkinStyle(QStyle *base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
