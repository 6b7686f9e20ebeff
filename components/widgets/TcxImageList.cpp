#include "components/widgets/TcxImageList.h"

#include <QApplication>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <vector>

namespace {

// The style's standard pixmaps that follow our own glyphs in the lists.
const std::vector<QStyle::StandardPixmap> &standardPixmaps()
{
    static const std::vector<QStyle::StandardPixmap> list = [] {
        std::vector<QStyle::StandardPixmap> result;
        const QMetaEnum e = QMetaEnum::fromType<QStyle::StandardPixmap>();
        for (int i = 0; i < e.keyCount(); ++i) {
            const int value = e.value(i);
            if (value < int(QStyle::SP_CustomBase))
                result.push_back(QStyle::StandardPixmap(value));
        }
        return result;
    }();
    return list;
}

// Draws one of our glyphs on a 32 x 32 design grid.
void drawGlyph(QPainter &p, int glyph)
{
    const QColor ink(0x33, 0x33, 0x33);
    const QColor blue(0x2b, 0x6c, 0xc4);
    const QColor red(0xd0, 0x30, 0x30);
    const QColor green(0x2e, 0x9a, 0x3e);
    const QColor paper(0xfa, 0xfa, 0xfa);
    QPen pen(ink, 2);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    auto page = [&](QRectF r) {
        p.setBrush(paper);
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
    };

    switch (glyph) {
    case TcxImageList::Capture: {
        QPen dashed(blue, 2, Qt::DashLine);
        p.setPen(dashed);
        p.drawRect(QRectF(6, 6, 20, 20));
        p.setPen(QPen(blue, 3));
        p.drawLine(QPointF(3, 10), QPointF(3, 3));
        p.drawLine(QPointF(3, 3), QPointF(10, 3));
        p.drawLine(QPointF(29, 22), QPointF(29, 29));
        p.drawLine(QPointF(29, 29), QPointF(22, 29));
        break;
    }
    case TcxImageList::NewItem:
        page(QRectF(6, 3, 18, 26));
        p.setPen(QPen(green, 3));
        p.drawLine(QPointF(22, 18), QPointF(22, 30));
        p.drawLine(QPointF(16, 24), QPointF(28, 24));
        break;
    case TcxImageList::Save:
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.drawRect(QRectF(8, 18, 16, 10));
        break;
    case TcxImageList::Open:
        p.setBrush(QColor(0xe8, 0xb8, 0x4a));
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 8), QPointF(15, 11), QPointF(29, 11),
                                 QPointF(29, 27), QPointF(3, 27)}));
        break;
    case TcxImageList::Delete:
        p.setPen(QPen(red, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    case TcxImageList::Edit:
        p.setBrush(QColor(0xf0, 0xc0, 0x40));
        p.drawPolygon(QPolygonF({QPointF(6, 26), QPointF(8, 19), QPointF(22, 5), QPointF(27, 10),
                                 QPointF(13, 24)}));
        break;
    case TcxImageList::Play:
        p.setBrush(green);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(27, 16), QPointF(9, 27)}));
        break;
    case TcxImageList::Straighten:
        p.translate(16, 16);
        p.rotate(-12);
        page(QRectF(-10, -12, 20, 24));
        p.resetTransform();
        p.setPen(QPen(blue, 2));
        p.drawLine(QPointF(2, 29), QPointF(30, 29));
        break;
    case TcxImageList::Blank:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 4, 24, 24));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(28, 4), QPointF(4, 28)}));
        break;
    case TcxImageList::Crop:
        p.setPen(QPen(ink, 3));
        p.drawPolyline(QPolygonF({QPointF(9, 2), QPointF(9, 23), QPointF(30, 23)}));
        p.drawPolyline(QPolygonF({QPointF(2, 9), QPointF(23, 9), QPointF(23, 30)}));
        break;
    case TcxImageList::Fill:
        p.setBrush(blue);
        p.drawEllipse(QRectF(6, 10, 20, 18));
        p.drawLine(QPointF(16, 10), QPointF(16, 3));
        break;
    case TcxImageList::Eraser:
        p.translate(16, 16);
        p.rotate(-35);
        p.setBrush(QColor(0xf2, 0x9a, 0xb0));
        p.drawRoundedRect(QRectF(-12, -6, 24, 12), 2, 2);
        p.resetTransform();
        break;
    case TcxImageList::Board:
        p.setBrush(Qt::white);
        p.setPen(QPen(ink, 2));
        p.drawRect(QRectF(3, 8, 26, 16));
        break;
    case TcxImageList::Line:
        p.setPen(QPen(red, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 27), QPointF(27, 5));
        break;
    case TcxImageList::Text: {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(26);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case TcxImageList::Select:
        p.setPen(QPen(blue, 2, Qt::DotLine));
        p.drawEllipse(QRectF(4, 6, 24, 20));
        break;
    case TcxImageList::Copy:
        page(QRectF(4, 4, 16, 20));
        page(QRectF(12, 9, 16, 20));
        break;
    case TcxImageList::Paste:
        p.setBrush(QColor(0xc8, 0x96, 0x5a));
        p.drawRoundedRect(QRectF(6, 5, 20, 25), 2, 2);
        page(QRectF(10, 10, 12, 16));
        p.setBrush(ink);
        p.drawRect(QRectF(12, 3, 8, 4));
        break;
    case TcxImageList::Undo:
    case TcxImageList::Redo: {
        if (glyph == TcxImageList::Redo) {
            p.translate(32, 0);
            p.scale(-1, 1);
        }
        p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap));
        QPainterPath arc;
        arc.moveTo(8, 14);
        arc.cubicTo(14, 4, 30, 8, 26, 24);
        p.drawPath(arc);
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(12, 6), QPointF(11, 19)}));
        p.resetTransform();
        break;
    }
    case TcxImageList::Recognise: {
        page(QRectF(5, 3, 22, 26));
        p.setPen(QPen(blue, 2));
        for (int y = 9; y <= 23; y += 5)
            p.drawLine(QPointF(9, y), QPointF(23, y));
        break;
    }
    case TcxImageList::Plan:
        page(QRectF(4, 6, 24, 22));
        p.setBrush(red);
        p.drawRect(QRectF(4, 6, 24, 6));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1));
        for (int x = 10; x < 28; x += 6)
            p.drawLine(QPointF(x, 12), QPointF(x, 28));
        break;
    case TcxImageList::Category:
        p.setBrush(QColor(0xe8, 0xb8, 0x4a));
        p.drawRect(QRectF(4, 4, 10, 8));
        p.drawRect(QRectF(18, 20, 10, 8));
        p.drawPolyline(QPolygonF({QPointF(9, 12), QPointF(9, 24), QPointF(18, 24)}));
        break;
    case TcxImageList::Export:
        page(QRectF(4, 3, 18, 26));
        p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 16), QPointF(29, 16));
        p.drawPolyline(QPolygonF({QPointF(24, 11), QPointF(29, 16), QPointF(24, 21)}));
        break;
    case TcxImageList::Backup:
        p.setBrush(QColor(0x9a, 0xb8, 0xd8));
        p.drawRect(QRectF(6, 8, 20, 18));
        p.drawEllipse(QRectF(6, 4, 20, 8));
        p.drawArc(QRectF(6, 22, 20, 8), 180 * 16, 180 * 16);
        break;
    case TcxImageList::Help: {
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case TcxImageList::Skin:
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(QRectF(4, 4, 13, 13));
        p.setBrush(green);
        p.drawEllipse(QRectF(15, 4, 13, 13));
        p.setBrush(blue);
        p.drawEllipse(QRectF(9, 15, 13, 13));
        break;
    case TcxImageList::Link:
        p.setPen(QPen(blue, 3));
        p.drawRoundedRect(QRectF(3, 11, 16, 10), 5, 5);
        p.drawRoundedRect(QRectF(13, 11, 16, 10), 5, 5);
        break;
    default:
        break;
    }
}

} // namespace

TcxImageList::TcxImageList(int size, int count, QObject *parent)
    : QObject(parent)
    , m_size(size)
    , m_count(count)
{
}

QPixmap TcxImageList::pixmap(int index) const
{
    if (index < 0 || index >= m_count)
        return QPixmap();
    auto it = m_cache.constFind(index);
    if (it != m_cache.constEnd())
        return *it;
    const QPixmap result = render(index);
    m_cache.insert(index, result);
    return result;
}

QIcon TcxImageList::icon(int index) const
{
    const QPixmap picture = pixmap(index);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QPixmap TcxImageList::render(int index) const
{
    const auto &standard = standardPixmaps();
    const int cycle = GlyphCount + int(standard.size());
    const int slot = index % cycle;
    if (slot >= GlyphCount) {
        if (QApplication::style()) {
            const QIcon icon = QApplication::style()->standardIcon(standard[size_t(slot - GlyphCount)]);
            const QPixmap picture = icon.pixmap(m_size, m_size);
            if (!picture.isNull())
                return picture;
        }
    }
    QPixmap picture(m_size, m_size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_size / 32.0, m_size / 32.0);
    drawGlyph(painter, slot < GlyphCount ? slot : Capture);
    return picture;
}
