#include "canvas/lit_centres.h"

#include <algorithm>
#include <cstring>

namespace VELK {

void Lit_centres::reset(int x0_, int y0_, int w_, int h_)
{
    x0 = x0_;
    y0 = y0_;
    w_ = std::max(0, w_);
    h_ = std::max(0, h_);
    const std::size_t n = std::size_t(w_) * std::size_t(h_);
    // pack() leaves the bytes clear: same size, nothing to clear again.
    if (w_ != w || h_ != h || bytes.size() != n)
        bytes.assign(n, 0);
    w = w_;
    h = h_;
    words = (std::size_t(w) + 63) / 64;
    bits.assign(words * std::size_t(h), 0);
}

void Lit_centres::pack()
{
    for (int row = 0; row < h; ++row) {
        std::uint8_t* from = bytes.data() + std::size_t(row) * std::size_t(w);
        std::uint64_t* to = bits.data() + std::size_t(row) * words;
        int c = 0;
        // Eight bytes of 0 or 1 at a time: the product gathers byte i's
        // bit into bit 56 + i.
        for (; c + 8 <= w; c += 8) {
            std::uint64_t v;
            std::memcpy(&v, from + c, 8);
            if (v)
                to[c / 64] |= ((v * 0x0102040810204080u) >> 56) << (c % 64);
        }
        for (; c < w; ++c)
            to[c / 64] |= std::uint64_t(from[c]) << (c % 64);
    }
    std::fill(bytes.begin(), bytes.end(), 0);
}

void Lit_centres::merge(const Lit_centres& other)
{
    const std::size_t n = std::min(bits.size(), other.bits.size());
    for (std::size_t i = 0; i < n; ++i)
        bits[i] |= other.bits[i];
}

} // namespace VELK
