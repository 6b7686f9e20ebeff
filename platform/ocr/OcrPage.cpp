#include "platform/ocr/OcrPage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OcrPage {

namespace {

// Straightening below this lean changes nothing the engine notices; leaving it costs nothing.
constexpr double MinSkew = 0.2;
// Leptonica's confidence of a found lean (the best score over the weakest). Screen text of a few short
// lines scores 1.3 to 1.5 though its angle is right within a tenth of a degree; pictures without lines
// of text stay near 1.
constexpr float MinSkewConfidence = 1.15f;
// Screens and scans are rarely more askew than this; a wider search only finds more false leans.
constexpr float SkewRange = 5.0f;

constexpr double MinScale = 1.0 / 3.0;
constexpr double MaxScale = 3.0;

} // namespace

PixPtr textPixels(Pix *gray)
{
    if (!gray || pixGetDepth(gray) != 8)
        return nullptr;
    Pix *binary = nullptr;
    // One tile the size of the page: a single threshold, as screen text has one ground.
    const int tile = std::max(pixGetWidth(gray), pixGetHeight(gray)) + 1;
    if (pixOtsuAdaptiveThreshold(gray, tile, tile, 0, 0, 0.0f, nullptr, &binary) != 0 || !binary)
        return nullptr;
    PixPtr text(binary);
    l_float32 inked = 0;
    if (pixForegroundFraction(text.get(), &inked) == 0 && inked > 0.5f)
        pixInvert(text.get(), text.get());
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

int lineHeight(Pix *text)
{
    if (!text)
        return 0;
    NUMA *rows = pixCountPixelsByRow(text, nullptr);
    if (!rows)
        return 0;
    std::vector<int> bands;
    int band = 0;
    const int count = numaGetCount(rows);
    for (int y = 0; y <= count; ++y) {
        l_int32 inked = 0;
        if (y < count)
            numaGetIValue(rows, y, &inked);
        if (inked > 0) {
            ++band;
            continue;
        }
        // Bands of a pixel or two are specks and rules, not text.
        if (band > 2)
            bands.push_back(band);
        band = 0;
    }
    numaDestroy(&rows);
    if (bands.empty())
        return 0;
    std::nth_element(bands.begin(), bands.begin() + bands.size() / 2, bands.end());
    return bands[bands.size() / 2];
}

Prepared prepare(Pix *gray, int resolution, qint64 maxPixels)
{
    Prepared page;
    if (!gray)
        return page;
    PixPtr text = textPixels(gray);
    page.skew = findSkew(text.get());
    if (page.skew != 0.0) {
        page.pix.reset(pixRotate(gray, float(page.skew * M_PI / 180.0), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
        if (page.pix)
            text = textPixels(page.pix.get());
        else
            page.skew = 0.0;
    }
    if (!page.pix)
        page.pix.reset(pixClone(gray));

    const int height = lineHeight(text.get());
    double scale = height > 0 ? std::clamp(double(ReadingLineHeight) / height, MinScale, MaxScale) : 1.0;
    const double pixels = double(pixGetWidth(page.pix.get())) * pixGetHeight(page.pix.get());
    if (pixels * scale * scale > double(maxPixels))
        scale = std::max(std::min(1.0, scale), std::sqrt(double(maxPixels) / pixels));
    // A few percent either way reads the same; not scaling saves the copy.
    if (std::abs(scale - 1.0) > 0.05) {
        // Leptonica averages areas only for real reductions; nearer 1 it interpolates.
        PixPtr scaled(scale < 0.7 ? pixScaleAreaMap(page.pix.get(), float(scale), float(scale))
                                  : pixScaleGrayLI(page.pix.get(), float(scale), float(scale)));
        if (scaled) {
            page.pix = std::move(scaled);
            page.scale = scale;
        }
    }
    page.lineHeight = int(std::lround(height * page.scale));
    page.resolution = std::max(1, int(std::lround(resolution * page.scale)));
    pixSetResolution(page.pix.get(), page.resolution, page.resolution);
    return page;
}

} // namespace OcrPage
