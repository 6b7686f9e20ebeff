// Renders "Custom/Sample.png", the sample page of the blanking parameter dialog: a study page as a phone
// camera sees it, with text in several faces and sizes, pen marks, uneven light, a slight blur and grain,
// so that both parameters visibly matter. Run by hand when the sample is to change:
//     mksample assets/Custom/Sample.png

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QImage blurred(const QImage &image)
{
    // A 3 x 3 box blur: the softness of a photographed page.
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int v = qMax(0, y - 1); v <= qMin(image.height() - 1, y + 1); ++v)
                for (int u = qMax(0, x - 1); u <= qMin(image.width() - 1, x + 1); ++u) {
                    const QRgb p = image.pixel(u, v);
                    r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
                }
            result.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mksample OUTPUT.png\n");
        return 2;
    }
    const QSize size(560, 420);
    QImage page(size, QImage::Format_RGB32);
    QPainter painter(&page);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // Paper lit from the upper left, darker towards the lower right, with a shadow along the right edge.
    QLinearGradient light(0, 0, size.width(), size.height());
    light.setColorAt(0, QColor(246, 242, 228));
    light.setColorAt(0.7, QColor(196, 190, 172));
    light.setColorAt(1, QColor(138, 132, 118));
    painter.fillRect(page.rect(), light);
    QRadialGradient glare(QPointF(150, 90), 220);
    glare.setColorAt(0, QColor(255, 255, 250, 90));
    glare.setColorAt(1, QColor(255, 255, 250, 0));
    painter.fillRect(page.rect(), glare);

    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(-0.8);
    painter.translate(-size.width() / 2.0, -size.height() / 2.0);

    const QColor ink(38, 36, 40);
    QFont title(QStringLiteral("Noto Serif CJK SC"));
    title.setPixelSize(22);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(ink);
    painter.drawText(QPointF(30, 44), QStringLiteral("第三章  函数的单调性"));

    QFont body(QStringLiteral("Noto Sans CJK SC"));
    body.setPixelSize(15);
    painter.setFont(body);
    const QStringList lines = {
        QStringLiteral("例1  已知函数 f(x) = x² − 4x + 3，"),
        QStringLiteral("     求 f(x) 在区间 [0, 5] 上的最大值与最小值。"),
        QStringLiteral("解：f(x) = (x − 2)² − 1，对称轴为 x = 2，"),
        QStringLiteral("     所以 f(x) 在 [0, 2] 上递减，在 [2, 5] 上递增。"),
        QStringLiteral("     最小值 f(2) = −1，最大值 f(5) = 8。"),
        QStringLiteral("Note: a quadratic takes its extreme value at the axis."),
    };
    int y = 80;
    for (const QString &line : lines) {
        painter.drawText(QPointF(30, y), line);
        y += 30;
    }
    QFont small(QStringLiteral("Noto Serif CJK SC"));
    small.setPixelSize(11);
    painter.setFont(small);
    painter.setPen(QColor(70, 68, 72));
    painter.drawText(QPointF(30, y + 4), QStringLiteral("练习：求 g(x) = −x² + 2x + 8 在 [−1, 3] 上的值域。（答案见第 52 页）"));

    // Blue ball-pen marks: an underline, a tick and a circled number.
    painter.setPen(QPen(QColor(40, 70, 170), 1.6, Qt::SolidLine, Qt::RoundCap));
    QPainterPath underline(QPointF(60, 146));
    underline.cubicTo(QPointF(140, 150), QPointF(220, 143), QPointF(300, 148));
    painter.drawPath(underline);
    painter.drawPolyline(QPolygonF({QPointF(470, 190), QPointF(480, 202), QPointF(505, 170)}));
    painter.drawEllipse(QPointF(455, 240), 14, 11);
    painter.setFont(body);
    painter.drawText(QPointF(450, 246), QStringLiteral("8"));

    // A faint grid of squared paper in the lower part.
    painter.setPen(QPen(QColor(150, 170, 190, 70), 1));
    for (int gx = 30; gx < 530; gx += 18)
        painter.drawLine(gx, 300, gx, 400);
    for (int gy = 300; gy <= 400; gy += 18)
        painter.drawLine(30, gy, 530, gy);
    painter.end();

    QImage photo = blurred(page);
    QRandomGenerator random(20);
    for (int py = 0; py < photo.height(); ++py) {
        auto *row = reinterpret_cast<QRgb *>(photo.scanLine(py));
        for (int px = 0; px < photo.width(); ++px) {
            const int n = random.bounded(13) - 6;
            const QRgb p = row[px];
            row[px] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    if (!photo.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
