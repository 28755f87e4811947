#include "host/engine/LeafThinning.h"

#include <algorithm>
#include <cmath>

#include "host/base/Mix.h"

namespace host::engine {

namespace {

// A card's place in [0, 1): a mix of its number, so that the kept cards spread over the crown
// rather than following the order in which the generator emits them.
double Rank(int32_t card)
{
    const uint64_t x = Mix(static_cast<uint64_t>(static_cast<uint32_t>(card)) + 0x9E3779B97F4A7C15ull);
    return static_cast<double>(x >> 11) / 9007199254740992.0; // 53 bits
}

} // namespace

bool KeepsCard(int32_t card, double keep) { return Rank(card) < keep; }

ThinnedLeaves ThinLeaves(std::span<const Point3> points, std::span<const TvPolygon> polygons, double keep)
{
    ThinnedLeaves out;
    out.points.assign(points.begin(), points.end());
    const LeafCards cards = FindLeafCards(points, polygons);
    out.cards = cards.centres.size();

    std::vector<bool> kept(cards.centres.size(), false);
    double all_area = 0, kept_area = 0;
    int32_t lowest = -1;
    for (size_t c = 0; c < cards.centres.size(); ++c) {
        const auto card = static_cast<int32_t>(c);
        kept[c] = keep >= 1 || KeepsCard(card, keep);
        if (lowest < 0 || Rank(card) < Rank(lowest)) lowest = card;
        all_area += cards.areas[c];
        if (kept[c]) kept_area += cards.areas[c];
    }
    if (lowest >= 0 && kept_area == 0 && std::find(kept.begin(), kept.end(), true) == kept.end()) {
        kept[static_cast<size_t>(lowest)] = true;
        kept_area = cards.areas[static_cast<size_t>(lowest)];
    }

    // Area grows with the square of the size.
    const double scale = keep < 1 && kept_area > 0 ? std::sqrt(all_area / kept_area) : 1.0;
    // The crown's box: an enlarged card at its edge is moved back inside it, so that the crown
    // does not grow with its leaves.
    Point3 lo{0, 0, 0}, hi{0, 0, 0};
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t k = 0; k < 3; ++k) {
            lo[k] = i == 0 ? points[i][k] : std::min(lo[k], points[i][k]);
            hi[k] = i == 0 ? points[i][k] : std::max(hi[k], points[i][k]);
        }
    for (size_t c = 0; c < cards.centres.size(); ++c) {
        if (!kept[c]) continue;
        ++out.kept_cards;
        const Point3& centre = cards.centres[c];
        Point3 card_lo = centre, card_hi = centre;
        cards.ForEachPoint(static_cast<int32_t>(c), [&](int32_t i) {
            Point3& p = out.points[static_cast<size_t>(i)];
            for (size_t k = 0; k < 3; ++k) {
                p[k] = centre[k] + (p[k] - centre[k]) * scale;
                card_lo[k] = std::min(card_lo[k], p[k]);
                card_hi[k] = std::max(card_hi[k], p[k]);
            }
        });
        Point3 shift{0, 0, 0};
        for (size_t k = 0; k < 3; ++k) {
            if (card_hi[k] - card_lo[k] > hi[k] - lo[k]) continue; // larger than the crown itself
            if (card_hi[k] > hi[k]) shift[k] = hi[k] - card_hi[k];
            else if (card_lo[k] < lo[k]) shift[k] = lo[k] - card_lo[k];
        }
        if (shift != Point3{0, 0, 0})
            cards.ForEachPoint(static_cast<int32_t>(c), [&](int32_t i) {
                for (size_t k = 0; k < 3; ++k) out.points[static_cast<size_t>(i)][k] += shift[k];
            });
    }
    for (size_t i = 0; i < polygons.size(); ++i)
        if (const int32_t c = cards.card_of_polygon[i]; c >= 0 && kept[static_cast<size_t>(c)])
            out.polygons.push_back(static_cast<int32_t>(i));
    return out;
}

} // namespace host::engine
