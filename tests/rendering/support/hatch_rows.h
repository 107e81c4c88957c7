// Reading a section cap's hatch off a rendered view: along one row across the body, how many
// colours there are and at what period the lighter one's bands repeat.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QColor>
#include <QImage>

namespace cad::ui::test {

/// What one row across a drawn body shows.
struct HatchRow {
    /// Colours covering at least a tenth of the body's pixels in the row (within 8 levels).
    int colours = 0;
    /// The median distance between the starts of the lighter colour's bands (3 px or wider), in
    /// pixels; 0 without two colours.
    double period = 0.0;
    /// The body's pixels in the row.
    int spanned = 0;
};

inline bool closeColours(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

/// Reads row `y` of `picture` between the first and last pixels that differ from the background
/// (the row's first pixel), 4 px in from each end to leave the body's outline out.
inline HatchRow hatchRow(const QImage& picture, int y)
{
    const QRgb background = picture.pixel(0, y);
    int first = -1;
    int last = -1;
    for (int x = 0; x < picture.width(); ++x) {
        if (!closeColours(picture.pixel(x, y), background, 12)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    HatchRow row;
    if (first < 0 || last - first < 10) {
        return row;
    }
    std::vector<QRgb> pixels;
    for (int x = first + 4; x <= last - 4; ++x) {
        pixels.push_back(picture.pixel(x, y));
    }
    row.spanned = static_cast<int>(pixels.size());
    struct Cluster {
        QRgb colour;
        int count;
    };
    std::vector<Cluster> clusters;
    for (const QRgb pixel : pixels) {
        auto found = std::find_if(clusters.begin(), clusters.end(),
                                  [&](const Cluster& c) { return closeColours(c.colour, pixel, 8); });
        if (found == clusters.end()) {
            clusters.push_back({pixel, 1});
        } else {
            ++found->count;
        }
    }
    std::erase_if(clusters, [&](const Cluster& c) { return c.count * 10 < row.spanned; });
    row.colours = static_cast<int>(clusters.size());
    if (clusters.size() != 2) {
        return row;
    }
    const QRgb light =
        qGray(clusters[0].colour) > qGray(clusters[1].colour) ? clusters[0].colour : clusters[1].colour;
    std::vector<int> starts;
    for (std::size_t x = 0; x < pixels.size();) {
        std::size_t end = x;
        while (end < pixels.size() && closeColours(pixels[end], light, 8)) {
            ++end;
        }
        if (end - x >= 3) {
            starts.push_back(static_cast<int>(x));
        }
        x = std::max(end, x + 1);
    }
    std::vector<int> distances;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        distances.push_back(starts[i] - starts[i - 1]);
    }
    if (!distances.empty()) {
        std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
        row.period = distances[distances.size() / 2];
    }
    return row;
}

}  // namespace cad::ui::test
