#include "platform/ocr/OcrPage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace OcrPage {

namespace {

// Straightening below this lean changes nothing the engine notices (a line across a screen rises by
// less than a sixth of its height); leaving it costs nothing and brings in no edges of the turn.
constexpr double MinSkew = 0.4;
// Leptonica's confidence of a found lean (the best score over the weakest). Screen text of a few short
// lines scores 1.3 to 1.5 though its angle is right within a tenth of a degree; pictures without lines
// of text stay near 1.
constexpr float MinSkewConfidence = 1.15f;
// Screens and scans are rarely more askew than this; a wider search only finds more false leans.
constexpr float SkewRange = 5.0f;

constexpr double MinScale = 1.0 / 3.0;
constexpr double MaxScale = 3.0;
// The lean and the line height are measured on a copy of at most this many pixels.
constexpr double MeasuredPixels = 1.5e6;

// A rule is at least this many characters long: the longest stroke of a character, or a dash, is
// shorter.
constexpr int RuleLengthInCharacters = 3;
// ... and at most this part of a character thick; a bar drawn behind a heading is thicker.
constexpr int RuleThicknessPart = 4;
// Shapes taller than this many characters are not text: a scroll-bar thumb, a picture, the desk.
constexpr int TallestTextInCharacters = 4;
// Paper whose light changes by more than this is evened: a screen's light gray boxes change it by 25
// at most, the shadow of a photograph by a hundred.
constexpr int UnevenLight = 40;

// The height of a typical character in a 1-bit page: of the shapes of ink, sorted by height, the one a
// quarter from the top. Characters fall apart into strokes and radicals, and Latin letters are lower
// than Chinese ones; the upper quarter is the whole characters. 0 without ink.
int characterHeight(Pix *ink)
{
    BOXA *boxes = pixConnCompBB(ink, 8);
    const int count = boxes ? boxaGetCount(boxes) : 0;
    std::vector<int> heights;
    heights.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        // Specks, and shapes that span the page (a frame, the ground around a photo), say nothing of
        // the size of the text; the characters of a line cut out tight span its height alone.
        if (h >= 3 && (w < pixGetWidth(ink) * 9 / 10 || h < pixGetHeight(ink) * 9 / 10))
            heights.push_back(h);
    }
    boxaDestroy(&boxes);
    if (heights.empty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() * 3 / 4, heights.end());
    return heights[heights.size() * 3 / 4];
}

// Below DarkGround the ground is a dark surface, not paper; above LightGround it is paper in any light.
constexpr int DarkGround = 60;
constexpr int LightGround = 120;

// Whether the light of the paper in a map of the ground's light changes across the page, as in a
// photograph, beyond the light gray boxes of a screen. A screen's dark bars and pictures are no paper.
bool unevenlyLit(Pix *ground)
{
    NUMA *histogram = pixGetGrayHistogram(ground, 1);
    if (!histogram)
        return false;
    std::vector<l_float32> counts(256, 0.0f);
    for (int value = 0; value < 256 && value < numaGetCount(histogram); ++value)
        numaGetFValue(histogram, value, &counts[std::size_t(value)]);
    numaDestroy(&histogram);
    double paper = 0;
    for (int value = LightGround; value < 256; ++value)
        paper += counts[std::size_t(value)];
    if (paper == 0)
        return false;
    // The paper's light from its darkest twentieth to its brightest.
    double seen = 0;
    int darkest = LightGround;
    for (int value = LightGround; value < 256; ++value) {
        seen += counts[std::size_t(value)];
        if (seen >= paper / 20) {
            darkest = value;
            break;
        }
    }
    int brightest = 255;
    while (brightest > darkest && counts[std::size_t(brightest)] == 0)
        --brightest;
    return brightest - darkest > UnevenLight;
}

// Light letters on a dark bar (a heading, a table's head row) are turned over where they lie. A bar is a
// shape of ink longer than a rule and thicker than any stroke, with the letters as holes in it, no
// taller than a few lines; what is taller or spans most of the page (a picture, the desk around a
// photographed page) is left.
void turnOverBars(Pix *gray, Pix *ink, int character)
{
    const int length = std::max(RuleLengthInCharacters * character, 8);
    const int thick = std::max(3, character / 2);
    const PixPtr filled(pixOpenCompBrick(nullptr, ink, length, thick));
    // The whole shapes the filled parts belong to, blended edges and all.
    const PixPtr shapes(filled ? pixSeedfillBinary(nullptr, filled.get(), ink, 8) : nullptr);
    BOXA *bars = shapes ? pixConnCompBB(shapes.get(), 8) : nullptr;
    const qint64 pageArea = qint64(pixGetWidth(gray)) * pixGetHeight(gray);
    for (int i = 0; bars && i < boxaGetCount(bars); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(bars, i, &x, &y, &w, &h);
        const BoxPtr box(boxCreate(x, y, w, h));
        l_int32 inked = 0;
        if (!box || pixCountPixelsInRect(shapes.get(), box.get(), &inked, nullptr) != 0)
            continue;
        const bool holdsLetters = 100 * qint64(inked) < 97 * qint64(w) * h;
        if (h > TallestTextInCharacters * character || 2 * qint64(w) * h >= pageArea || !holdsLetters)
            continue;
        // Turned over, the bar is a gray ground; it is brought to the white of the page. Its blended
        // edge, where no letter stands, turns white.
        PixPtr bar(pixClipRectangle(gray, box.get(), nullptr));
        l_uint32 ground = 0;
        if (!bar || pixInvert(bar.get(), bar.get()) == nullptr || pixGetRankValue(bar.get(), 2, 0.5f, &ground) != 0)
            continue;
        if (ground > 0)
            pixMultConstantGray(bar.get(), 255.0f / float(ground));
        const int edge = std::max(2, character / 6);
        const BoxPtr around(boxCreate(x - edge, y - edge, w + 2 * edge, h + 2 * edge));
        if (around)
            pixSetInRectArbitrary(gray, around.get(), 255);
        pixRasterop(gray, x, y, w, h, PIX_SRC, bar.get(), 0, 0);
    }
    boxaDestroy(&bars);
}

// The ink of each column of `rect` in a 1-bit page.
std::vector<int> columnInk(Pix *text, const QRect &rect)
{
    std::vector<int> columns;
    const BoxPtr box(text && !rect.isEmpty() ? boxCreate(rect.x(), rect.y(), rect.width(), rect.height()) : nullptr);
    const PixPtr strip(box ? pixClipRectangle(text, box.get(), nullptr) : nullptr);
    NUMA *counts = strip ? pixCountPixelsByColumn(strip.get()) : nullptr;
    if (!counts)
        return columns;
    columns.resize(std::size_t(numaGetCount(counts)));
    for (int x = 0; x < int(columns.size()); ++x)
        numaGetIValue(counts, x, &columns[std::size_t(x)]);
    numaDestroy(&counts);
    return columns;
}

// Otsu's threshold over the whole page: one ground, one threshold.
PixPtr otsuInk(Pix *gray)
{
    Pix *binary = nullptr;
    const int tile = std::max({pixGetWidth(gray), pixGetHeight(gray), 15}) + 1;
    if (pixOtsuAdaptiveThreshold(gray, tile, tile, 0, 0, 0.0f, nullptr, &binary) != 0)
        return nullptr;
    return PixPtr(binary);
}

} // namespace

PixPtr grayPage(const QImage &picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return nullptr;
    // Transparent parts are seen as the white of the page they lie on.
    QImage rgb(picture.size(), QImage::Format_RGB32);
    if (picture.hasAlphaChannel()) {
        rgb.fill(Qt::white);
        QPainter(&rgb).drawImage(0, 0, picture);
    } else if (picture.format() == QImage::Format_RGB32) {
        rgb = picture;
    } else {
        rgb = picture.convertToFormat(QImage::Format_RGB32);
    }
    if (rgb.isNull())
        return nullptr;
    PixPtr pix(pixCreate(rgb.width(), rgb.height(), 8));
    if (!pix)
        return nullptr;
    l_uint32 *data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        l_uint32 *to = data + std::size_t(y) * wpl;
        for (int x = 0; x < rgb.width(); ++x)
            SET_DATA_BYTE(to, x, (77 * qRed(from[x]) + 150 * qGreen(from[x]) + 29 * qBlue(from[x])) >> 8);
    }
    return pix;
}

PixPtr evenLight(Pix *gray)
{
    if (!gray || pixGetDepth(gray) != 8)
        return nullptr;
    PixPtr page(pixCopy(nullptr, gray));
    // Light text on a dark ground: the larger part of the page lies on the dark side of the threshold.
    {
        NUMA *histogram = pixGetGrayHistogram(page.get(), 2);
        l_int32 split = 0;
        l_float32 darkAverage = 0, lightAverage = 0, dark = 0, light = 0;
        const bool found = histogram
                           && numaSplitDistribution(histogram, 0.0f, &split, &darkAverage, &lightAverage, &dark, &light,
                                                    nullptr)
                                  == 0;
        numaDestroy(&histogram);
        if (found && dark > light)
            pixInvert(page.get(), page.get());
    }
    const PixPtr rough = otsuInk(page.get());
    const int character = rough ? characterHeight(rough.get()) : 0;
    if (character == 0)
        return page;
    turnOverBars(page.get(), rough.get(), character);

    // The ground's light: the brightest pixel within two characters, which lies beside the strokes of
    // any character, smoothed; found at a reduced size, as light changes slowly.
    const int width = pixGetWidth(page.get());
    const int height = pixGetHeight(page.get());
    const int reduction = std::clamp(character / 6, 1, 8);
    PixPtr small(reduction > 1 ? pixScaleGrayMinMax(page.get(), reduction, reduction, L_CHOOSE_MAX)
                               : pixCopy(nullptr, page.get()));
    if (!small)
        return page;
    const int window = std::max(4 * character / reduction + 1, 3) | 1;
    PixPtr brightest(pixDilateGray(small.get(), window, window));
    if (!brightest)
        return page;
    const int smoothing = std::max(1, window / 2);
    PixPtr smooth(pixBlockconv(brightest.get(), std::min(smoothing, (pixGetWidth(brightest.get()) - 1) / 2),
                               std::min(smoothing, (pixGetHeight(brightest.get()) - 1) / 2)));
    Pix *map = smooth ? smooth.get() : brightest.get();
    if (!unevenlyLit(map)) {
        // A page of one light: its paper made white, so that the white margin set around the page and
        // its lines for the engine draws no edge of a box around a gray or coloured ground.
        l_uint32 paper = 255;
        if (pixGetRankValue(map, 1, 0.95f, &paper) == 0 && paper >= LightGround && paper < 250)
            pixMultConstantGray(page.get(), 255.0f / float(paper));
        return page;
    }
    PixPtr ground(pixScaleToSize(map, width, height));
    if (!ground)
        return page;

    // Each pixel against its ground. A dark ground (the desk around a photographed page) is left as it
    // is: brightened it would swallow light text on it.
    l_uint32 *pageData = pixGetData(page.get());
    const l_uint32 *groundData = pixGetData(ground.get());
    const int pageWpl = pixGetWpl(page.get());
    const int groundWpl = pixGetWpl(ground.get());
    for (int y = 0; y < height; ++y) {
        l_uint32 *row = pageData + std::size_t(y) * pageWpl;
        const l_uint32 *groundRow = groundData + std::size_t(y) * groundWpl;
        for (int x = 0; x < width; ++x) {
            const int g = GET_DATA_BYTE(groundRow, x);
            if (g <= DarkGround || g >= 254)
                continue;
            const int value = GET_DATA_BYTE(row, x);
            const int even = std::min(255, value * 255 / g);
            const int weight = std::min(g - DarkGround, LightGround - DarkGround);
            SET_DATA_BYTE(row, x, (even * weight + value * (LightGround - DarkGround - weight)) / (LightGround - DarkGround));
        }
    }
    return page;
}

PixPtr inkPixels(Pix *even)
{
    if (!even || pixGetDepth(even) != 8)
        return nullptr;
    return otsuInk(even);
}

PixPtr nonTextPixels(Pix *ink)
{
    if (!ink || pixGetDepth(ink) != 1)
        return nullptr;
    PixPtr found(pixCreateTemplate(ink));
    const int character = characterHeight(ink);
    if (!found || character == 0)
        return found;
    const int length = std::max(RuleLengthInCharacters * character, 8);
    const int thick = std::max(2, character / RuleThicknessPart + 1);
    // Rules: long runs across or down that are thin; whatever is also thick along its whole length is a
    // filled shape (a bar behind a heading) and not a rule.
    for (const bool across : {true, false}) {
        PixPtr runs(across ? pixOpenCompBrick(nullptr, ink, length, 1) : pixOpenCompBrick(nullptr, ink, 1, length));
        PixPtr filled(across ? pixOpenCompBrick(nullptr, ink, length, thick) : pixOpenCompBrick(nullptr, ink, thick, length));
        if (!runs || !filled)
            continue;
        pixSubtract(runs.get(), runs.get(), filled.get());
        pixOr(found.get(), found.get(), runs.get());
    }
    // Shapes far taller than characters.
    l_int32 changed = 0;
    PixPtr tall(pixSelectBySize(ink, 0, TallestTextInCharacters * character, 8, L_SELECT_HEIGHT, L_SELECT_IF_GT, &changed));
    if (tall)
        pixOr(found.get(), found.get(), tall.get());
    return found;
}

PixPtr textPixels(Pix *ink)
{
    if (!ink || pixGetDepth(ink) != 1)
        return nullptr;
    PixPtr text(pixCopy(nullptr, ink));
    const PixPtr other = nonTextPixels(ink);
    if (text && other)
        pixSubtract(text.get(), text.get(), other.get());
    return text;
}

double findSkew(Pix *text)
{
    if (!text || pixGetWidth(text) < 32 || pixGetHeight(text) < 8)
        return 0.0;
    // Sweeps at a quarter and searches at half the size: a tenth of the work of the full picture, and
    // as exact on screen text three times enlarged.
    const int sweepReduction = pixGetHeight(text) >= 64 ? 4 : 1;
    const int searchReduction = sweepReduction == 4 ? 2 : 1;
    l_float32 angle = 0.0f;
    l_float32 confidence = 0.0f;
    if (pixFindSkewSweepAndSearch(text, &angle, &confidence, sweepReduction, searchReduction, SkewRange, 0.5f,
                                  0.01f)
        != 0)
        return 0.0;
    if (confidence < MinSkewConfidence || std::abs(angle) < MinSkew)
        return 0.0;
    return angle;
}

std::vector<QRect> textLines(Pix *text)
{
    std::vector<QRect> lines;
    if (!text || pixGetDepth(text) != 1)
        return lines;
    NUMA *rowCounts = pixCountPixelsByRow(text, nullptr);
    if (!rowCounts)
        return lines;
    const int height = numaGetCount(rowCounts);
    std::vector<int> rows(std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        numaGetIValue(rowCounts, y, &rows[std::size_t(y)]);
    numaDestroy(&rowCounts);

    // Bands of rows with ink between empty rows.
    struct Band
    {
        int top;
        int bottom; // past the last row
    };
    std::vector<Band> bands;
    for (int y = 0; y < height;) {
        if (rows[std::size_t(y)] == 0) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < height && rows[std::size_t(y)] > 0)
            ++y;
        bands.push_back({top, y});
    }
    if (bands.empty())
        return lines;
    const auto typicalHeight = [&bands] {
        // The middle of the bands that are not specks: at least a third of the tallest.
        int tallest = 0;
        for (const Band &band : bands)
            tallest = std::max(tallest, band.bottom - band.top);
        std::vector<int> heights;
        for (const Band &band : bands) {
            if (3 * (band.bottom - band.top) >= tallest)
                heights.push_back(band.bottom - band.top);
        }
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        return heights[heights.size() / 2];
    };

    // Specks (the dot of a colon set apart, what is left of an underline) join the nearer line when it
    // is close; far from any line they are dropped.
    int typical = typicalHeight();
    std::vector<Band> joined;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band band = bands[i];
        if (5 * (band.bottom - band.top) >= 2 * typical) {
            joined.push_back(band);
            continue;
        }
        const int above = joined.empty() ? height : band.top - joined.back().bottom;
        const int below = i + 1 < bands.size() ? bands[i + 1].top - band.bottom : height;
        if (std::min(above, below) > typical / 2)
            continue;
        if (above <= below)
            joined.back().bottom = band.bottom;
        else
            bands[i + 1].top = band.top;
    }
    if (joined.empty())
        return lines;
    bands.swap(joined);

    // Lines set so close that they touch make one band of two lines or more: cut where the ink is
    // thinnest, if it is thin there (the middle of one tall line is not).
    typical = typicalHeight();
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band band = bands[i];
        if (band.bottom - band.top < 2 * typical - typical / 4)
            continue;
        int fullest = 0;
        for (int y = band.top; y < band.bottom; ++y)
            fullest = std::max(fullest, rows[std::size_t(y)]);
        int cut = -1;
        for (int y = band.top + typical / 2; y < band.bottom - typical / 2; ++y) {
            if (cut < 0 || rows[std::size_t(y)] < rows[std::size_t(cut)])
                cut = y;
        }
        if (cut < 0 || rows[std::size_t(cut)] * 6 > fullest)
            continue;
        bands[i].bottom = cut;
        bands.insert(bands.begin() + std::ptrdiff_t(i) + 1, Band{cut, band.bottom});
        --i; // the upper part may hold more than one line still
    }

    // Each line as wide as its ink.
    for (const Band &band : bands) {
        const std::vector<int> columns = columnInk(text, QRect(0, band.top, pixGetWidth(text), band.bottom - band.top));
        int left = -1, right = -1;
        for (int x = 0; x < int(columns.size()); ++x) {
            if (columns[std::size_t(x)] > 0) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        // A sliver (the edge of a frame or a bar) is no line.
        if (left >= 0 && 8 * (right - left + 1) >= typical)
            lines.push_back(QRect(QPoint(left, band.top), QPoint(right, band.bottom - 1)));
    }
    return lines;
}

int widestGap(Pix *text, const QRect &line)
{
    int widest = 0;
    int run = 0;
    for (const int inked : columnInk(text, line)) {
        run = inked > 0 ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

int lineHeight(Pix *text)
{
    std::vector<int> heights;
    for (const QRect &line : textLines(text))
        heights.push_back(line.height());
    if (heights.empty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

namespace {

// The page's text ink, and what is not text, of an evenly lit page.
struct Ink
{
    PixPtr text;
    PixPtr other;
};

// The page turned by `degrees` (counter-clockwise), on a canvas large enough to keep all of it.
PixPtr turnedPage(Pix *gray, double degrees)
{
    return PixPtr(pixRotate(gray, float(degrees * M_PI / 180.0), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE,
                            pixGetWidth(gray), pixGetHeight(gray)));
}

Ink pageInk(Pix *even)
{
    Ink ink;
    const PixPtr all = inkPixels(even);
    if (!all)
        return ink;
    ink.other = nonTextPixels(all.get());
    ink.text.reset(pixCopy(nullptr, all.get()));
    if (ink.text && ink.other)
        pixSubtract(ink.text.get(), ink.text.get(), ink.other.get());
    return ink;
}

} // namespace

Prepared prepare(Pix *gray, int resolution, qint64 maxPixels)
{
    Prepared page;
    if (!gray || pixGetDepth(gray) != 8)
        return page;
    const double pixels = double(pixGetWidth(gray)) * pixGetHeight(gray);

    // The lean and the height of the lines are measured on a copy of at most MeasuredPixels: text
    // large enough to be read is large enough to be measured there, at a fraction of the cost.
    const double reduction = std::max(1.0, std::sqrt(pixels / double(MeasuredPixels)));
    {
        PixPtr measured(reduction > 1.0 ? pixScaleAreaMap(gray, float(1.0 / reduction), float(1.0 / reduction))
                                        : pixClone(gray));
        PixPtr even = measured ? evenLight(measured.get()) : nullptr;
        if (!even)
            return page;
        Ink ink = pageInk(even.get());
        page.skew = findSkew(ink.text.get());
        if (page.skew != 0.0) {
            // The lean of a single line is not told surely by how its rows fill (a level line of
            // Chinese is found leaning 3° as often as not), and the engine reads a line that leans a
            // little as well as a level one: only pages of lines are turned.
            PixPtr turned = turnedPage(even.get(), page.skew);
            Ink level = turned ? pageInk(turned.get()) : Ink();
            if (textLines(level.text.get()).size() > 1)
                ink = std::move(level);
            else
                page.skew = 0.0;
        }
        const int height = int(std::lround(lineHeight(ink.text.get()) * reduction));
        double scale = height > 0 ? std::clamp(double(ReadingLineHeight) / height, MinScale, MaxScale) : 1.0;
        if (pixels * scale * scale > double(maxPixels))
            scale = std::max(std::min(1.0, scale), std::sqrt(double(maxPixels) / pixels));
        // A few percent either way reads the same; not scaling saves the copy.
        page.scale = std::abs(scale - 1.0) > 0.05 ? scale : 1.0;
    }

    // The page for reading: scaled (Leptonica averages areas only for real reductions; nearer 1 it
    // interpolates), straightened, evenly lit.
    PixPtr reading(page.scale == 1.0  ? pixClone(gray)
                   : page.scale < 0.7 ? pixScaleAreaMap(gray, float(page.scale), float(page.scale))
                                      : pixScaleGrayLI(gray, float(page.scale), float(page.scale)));
    if (reading && page.skew != 0.0)
        reading = turnedPage(reading.get(), page.skew);
    PixPtr even = reading ? evenLight(reading.get()) : nullptr;
    if (!even)
        return page;
    page.resolution = std::max(1, int(std::lround(resolution * page.scale)));
    // What is not text is taken out of the engine's page: a rule under a line or a frame around it
    // would otherwise be read as part of the line or join lines into one block.
    Ink ink = pageInk(even.get());
    if (ink.other) {
        PixPtr wider(pixDilateBrick(nullptr, ink.other.get(), 5, 5));
        pixSetMasked(even.get(), wider ? wider.get() : ink.other.get(), 255);
    }
    page.lineHeight = lineHeight(ink.text.get());

    // A white margin of half a line all round.
    page.margin = std::max(8, page.lineHeight / 2);
    page.pix.reset(pixAddBorder(even.get(), page.margin, 255));
    page.text.reset(ink.text ? pixAddBorder(ink.text.get(), page.margin, 0) : nullptr);
    if (!page.pix || !page.text)
        return Prepared();
    pixSetResolution(page.pix.get(), page.resolution, page.resolution);
    page.lines = textLines(page.text.get());
    return page;
}

} // namespace OcrPage
