#pragma once

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSize>
#include <QStringList>

#include <cmath>

// Pictures rendered for tests and benchmarks, varied the way captures are: several faces, sizes and
// colours of Chinese and Latin text, on flat or unevenly lit backgrounds, straight or tilted; and
// pictures without lines of text (a photo, a diagram). Each is the same for the same arguments. Header-only,
// so that the benchmarks can use it without the test support library.
namespace RenderedPages {

enum class Lighting { Flat, Uneven };

// A page of text lines, `tilt` degrees clockwise (QTransform's sense) about its centre, the corners that
// the turn uncovers white. `seed` varies the text, faces, sizes and colours.
inline QImage textPage(const QSize &size, double tilt = 0.0, int seed = 1, Lighting lighting = Lighting::Flat);

// A photo-like picture: soft shapes, gradients and noise, no lines of text.
inline QImage photo(const QSize &size, int seed = 1);

// A diagram: circles, arrows and boxes at many angles, a few labels, no lines of text.
inline QImage diagram(const QSize &size, int seed = 1);

} // namespace RenderedPages

namespace RenderedPages {

namespace detail {

inline const QStringList Faces = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                           QStringLiteral("Noto Sans Mono CJK SC")};

inline const QStringList Sentences = {
    QStringLiteral("学习是一件快乐的事情，温故而知新，可以为师矣。"),
    QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789."),
    QStringLiteral("例题三：已知函数 f(x) = x² − 2x + 3，求它在区间 [0, 3] 上的最大值。"),
    QStringLiteral("Photosynthesis converts light energy into chemical energy in plants."),
    QStringLiteral("中华人民共和国的首都是北京，长江是中国最长的河流。"),
    QStringLiteral("解：因为 a + b = 10，且 a − b = 4，所以 a = 7，b = 3。"),
    QStringLiteral("Newton's second law: the net force equals mass times acceleration."),
    QStringLiteral("阅读下面的短文，回答问题。春天来了，小草从地下探出头来。"),
};

inline const QColor Inks[] = {QColor(0, 0, 0), QColor(20, 30, 110), QColor(120, 20, 20), QColor(60, 60, 60)};

inline void drawText(QPainter &painter, const QSize &size, int seed)
{
    QRandomGenerator random{quint32(seed)};
    int y = 30;
    int line = 0;
    while (y < size.height() - 30) {
        QFont font(Faces.at(random.bounded(int(Faces.size()))));
        font.setPixelSize(14 + random.bounded(10));
        font.setBold(random.bounded(5) == 0);
        painter.setFont(font);
        painter.setPen(detail::Inks[random.bounded(4)]);
        const int height = font.pixelSize() + 8 + random.bounded(6);
        QString text;
        while (painter.fontMetrics().horizontalAdvance(text) < size.width() - 80)
            text += Sentences.at((line + random.bounded(3)) % Sentences.size());
        painter.drawText(QRect(40, y, size.width() - 80, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        // Now and then a figure box beside the text, as in a textbook.
        if (line % 11 == 5 && size.width() > 600) {
            const QRect box(size.width() - 260, y + height + 4, 200, 90);
            painter.fillRect(box, QColor(230, 240, 255));
            painter.setPen(QPen(QColor(40, 90, 200), 2));
            painter.drawRect(box);
            painter.drawEllipse(box.adjusted(60, 15, -60, -15));
        }
        y += height;
        ++line;
    }
}

} // namespace detail

inline QImage textPage(const QSize &size, double tilt, int seed, Lighting lighting)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (lighting == Lighting::Uneven) {
        QLinearGradient light(0, 0, size.width(), size.height());
        light.setColorAt(0, QColor(250, 248, 240));
        light.setColorAt(1, QColor(150, 145, 135));
        painter.fillRect(page.rect(), light);
    }
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(tilt);
    painter.translate(-size.width() / 2.0, -size.height() / 2.0);
    detail::drawText(painter, size, seed);
    return page;
}

inline QImage photo(const QSize &size, int seed)
{
    QRandomGenerator random{quint32(seed)};
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(110, 160, 220));
    sky.setColorAt(0.6, QColor(200, 220, 235));
    sky.setColorAt(1, QColor(90, 120, 60));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 40; ++i) {
        const QPointF centre(random.bounded(size.width()), random.bounded(size.height()));
        const qreal radius = 20 + random.bounded(size.width() / 6 + 1);
        QRadialGradient blob(centre, radius);
        blob.setColorAt(0, QColor(random.bounded(256), random.bounded(256), random.bounded(256), 200));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(blob);
        painter.drawEllipse(centre, radius, radius * (0.5 + random.bounded(1.0)));
    }
    painter.end();
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = random.bounded(17) - 8;
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    return image;
}

inline QImage diagram(const QSize &size, int seed)
{
    QRandomGenerator random{quint32(seed)};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 24; ++i) {
        painter.setPen(QPen(detail::Inks[random.bounded(4)], 1 + random.bounded(3)));
        const QPointF centre(random.bounded(size.width()), random.bounded(size.height()));
        const qreal r = 15 + random.bounded(size.width() / 8 + 1);
        switch (i % 3) {
        case 0:
            painter.drawEllipse(centre, r, r);
            break;
        case 1: {
            const double angle = random.bounded(360.0) * M_PI / 180.0;
            painter.drawLine(centre, centre + QPointF(std::cos(angle), std::sin(angle)) * r * 2);
            break;
        }
        default:
            painter.save();
            painter.translate(centre);
            painter.rotate(random.bounded(360.0));
            painter.drawRect(QRectF(-r, -r / 2, 2 * r, r));
            painter.restore();
            break;
        }
    }
    QFont font(detail::Faces.first());
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < 5; ++i)
        painter.drawText(QPointF(random.bounded(size.width() - 60), 20 + random.bounded(size.height() - 20)),
                         QStringLiteral("图%1").arg(i + 1));
    return image;
}

} // namespace RenderedPages
