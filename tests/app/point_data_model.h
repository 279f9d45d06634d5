#pragma once
// The data of the point store tests as a plain model: every row in the
// data's order with a flag for the excluded ones, the files and pastes the
// tests hand in, and seeded sequences of steps for them.
#include "app/point_extras.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace point_data_model {

struct Row {
    double x = 0, y = 0;
    Point_extra extra;
    bool excluded = false;
};
using Model = std::vector<Row>;

inline Point_extra extra_of(double weight, double sx = NAN, std::size_t row = no_row)
{
    Point_extra e;
    e.weight = weight;
    e.sx = sx;
    e.sy = std::isnan(sx) ? NAN : sx / 2;
    e.row = row;
    return e;
}

// A file of ten rows with excluded ones first, last, on both sides of an
// included point and two together; weights other than 1 when weighted.
inline Model file_rows(bool weighted)
{
    const bool out[] = {true, false, true, false, true, true, false, false, false, true};
    const double weights[] = {1, 2, 0.5, 3, 1, 4, 1, 2.5, 1, 1};
    Model m;
    for (std::size_t i = 0; i < 10; ++i) {
        const double t = double(i);
        Row r;
        r.x = std::sin(t * 0.77) * 3 + t;
        r.y = std::cos(t * 1.31) + 0.5 * t;
        r.extra = extra_of(weighted ? weights[i] : 1, i % 3 == 0 ? 0.1 * t : NAN, i);
        r.excluded = out[i];
        m.push_back(r);
    }
    return m;
}

// Three included points with weights between two excluded ones.
inline Model pasted_rows()
{
    Model m;
    for (int i = 0; i < 5; ++i) {
        Row r;
        r.x = 20 + i;
        r.y = -3 + i * i * 0.25;
        r.extra = extra_of(i == 2 ? 1 : 3, NAN, std::size_t(i));
        r.excluded = i == 0 || i == 3;
        m.push_back(r);
    }
    return m;
}

inline Point_data data_of(const Model& m)
{
    Point_data d;
    for (const Row& r : m) {
        if (r.excluded) {
            d.excluded.push_back({Point(r.x, r.y), r.extra, d.points.size()});
        } else {
            d.points.push_back(Point(r.x, r.y));
            d.extras.push_back(r.extra);
        }
    }
    return d;
}

// The row of the k-th included (or excluded) point of the model.
inline std::size_t row_of(const Model& m, std::size_t k, bool excluded)
{
    for (std::size_t i = 0; i < m.size(); ++i)
        if (m[i].excluded == excluded && k-- == 0)
            return i;
    return m.size();
}

// A seeded sequence of steps valid for the data they act on: 60 steps after
// an open, with undo and redo of them all now and then.
inline std::string random_steps(unsigned seed)
{
    std::mt19937 random(seed);
    const auto below = [&](std::size_t n) { return std::size_t(random() % n); };
    // The included and excluded points of the data.
    std::size_t in = 5, out = 5;
    std::string steps = seed % 2 ? "open" : "open1";
    const auto places = [&](char kind, std::size_t n) {
        std::string s(1, kind);
        const std::size_t count = 1 + below(std::min<std::size_t>(n, 4));
        std::vector<std::size_t> chosen;
        for (std::size_t k = 0; k < count; ++k)
            chosen.push_back(below(n));
        for (std::size_t p : chosen)
            s += "." + std::to_string(p);
        std::sort(chosen.begin(), chosen.end());
        return std::pair(s, std::size_t(std::unique(chosen.begin(), chosen.end()) - chosen.begin()));
    };
    for (int i = 0; i < 60; ++i) {
        std::string step;
        switch (below(9)) {
        case 0:
            step = "click";
            ++in;
            break;
        case 1:
            step = below(2) ? "paste" : "heavy";
            in += step == "paste" ? 3 : 1;
            out += step == "paste" ? 2 : 0;
            break;
        case 2:
        case 3:
            if (in == 0)
                continue;
            step = std::string(1, "dmg"[below(3)]) + std::to_string(below(in));
            in -= step[0] == 'd';
            break;
        case 4:
        case 5:
            if (in == 0)
                continue;
            {
                const auto [s, n] = places('x', in);
                step = s;
                in -= n;
                out += n;
            }
            break;
        case 6:
        case 7:
            if (out == 0)
                continue;
            {
                const auto [s, n] = places('i', out);
                step = s;
                in += n;
                out -= n;
            }
            break;
        default:
            step = "undo redo";
            break;
        }
        steps += " " + step;
    }
    return steps + " undo redo";
}

} // namespace point_data_model
