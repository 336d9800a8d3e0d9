/*
 * Turns text into cairo path segments by scaling small stroke tables to the wanted height and
 * moving a pen along the line. Both public functions look letters up in the same table and advance
 * by the same rule, so measured and drawn widths agree only while those rules match.
 */
#include "Lettering.h"

#include <map>
#include <vector>

namespace {

using Stroke = std::vector<std::pair<double, double>>;
// Points are in letter heights from the top-left corner, with y growing downwards.
struct Glyph {
    double width; // in letter heights
    std::vector<Stroke> strokes;
    bool closedFirst = false;
};

// Chamfered, geometric letters in a unit-high box.
const std::map<char, Glyph>& glyphs() {
    static const std::map<char, Glyph> g = {
        {'K', {0.78, {{{0, 0}, {0, 1}}, {{0.78, 0}, {0.16, 0.52}}, {{0.3, 0.42}, {0.78, 1}}}}},
        {'A', {0.86, {{{0, 1}, {0.36, 0}, {0.5, 0}, {0.86, 1}}, {{0.17, 0.62}, {0.69, 0.62}}}}},
        {'V', {0.86, {{{0, 0}, {0.36, 1}, {0.5, 1}, {0.86, 0}}}}},
        {'O',
         {0.86,
          {{{0.2, 0},
            {0.66, 0},
            {0.86, 0.2},
            {0.86, 0.8},
            {0.66, 1},
            {0.2, 1},
            {0, 0.8},
            {0, 0.2},
            {0.2, 0}}}}},
        {'R',
         {0.8,
          {{{0, 1}, {0, 0}, {0.62, 0}, {0.8, 0.16}, {0.8, 0.38}, {0.62, 0.54}, {0, 0.54}},
           {{0.4, 0.54}, {0.8, 1}}}}},
        {'Y', {0.86, {{{0, 0}, {0.43, 0.5}, {0.86, 0}}, {{0.43, 0.5}, {0.43, 1}}}}},
        {'N', {0.8, {{{0, 1}, {0, 0}, {0.8, 1}, {0.8, 0}}}}},
    };
    return g;
}

} // namespace

double letterWidth(const std::string& text, double height, double spacing) {
    double w = 0;
    for (char c : text) {
        auto it = glyphs().find(c);
        w += (it == glyphs().end() ? 0.5 : it->second.width) * height + spacing;
    }
    // The loop adds spacing after every letter, so the last one is taken off: "KA" at height 100
    // and spacing 10 gives 78 + 10 + 86 = 174.
    return text.empty() ? 0 : w - spacing;
}

// Captures by value, so the returned function can outlive the arguments. It only adds to the path;
// stroking is left to the caller.
PathFn letterPath(const std::string& text, double x, double y, double height, double spacing) {
    return [=](cairo_t* cr) {
        double pen = x;
        for (char c : text) {
            auto it = glyphs().find(c);
            // Characters without a glyph leave a gap of half a height, as in letterWidth().
            if (it == glyphs().end()) {
                pen += 0.5 * height + spacing;
                continue;
            }
            for (const Stroke& s : it->second.strokes) {
                // Drops the current point, so the stroke's first cairo_line_to() acts as a move
                // and strokes are not joined.
                cairo_new_sub_path(cr);
                for (auto [u, v] : s)
                    cairo_line_to(cr, pen + u * height, y + v * height);
            }
            pen += it->second.width * height + spacing;
        }
    };
}
