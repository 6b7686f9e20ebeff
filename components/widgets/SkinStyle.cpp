#include "components/widgets/SkinStyle.h"

#include <QStyleOption>

#include <algorithm>

namespace {

// The window colour from which the base style derives an indicator's outline: it draws the outline with
// that colour's value lowered by 140 % and raised by 110 % (a radio button's by 150 %), so a window
// colour of the outline's value times 1.4 / 1.1 gives back the outline wanted.
QColor windowForOutline(const QColor &outline)
{
    const QColor hsv = outline.toHsv();
    const int value = std::min(255, int(hsv.value() * 140 / 110.0 + 0.5));
    return QColor::fromHsv(hsv.hsvHue(), hsv.hsvSaturation(), value, hsv.alpha());
}

template<typename Option>
void outlineInText(Option &copy)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        copy.palette.setColor(group, QPalette::Window, windowForOutline(copy.palette.color(group, QPalette::Text)));
}

} // namespace

SkinStyle::SkinStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The window colour is read only for the outline there; the box's face, its mark and a focus frame keep
    // their own colours.
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
        QStyleOptionButton copy(*button);
        outlineInText(copy);
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    } else {
        QStyleOption copy(*option);
        outlineInText(copy);
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    }
}
