#pragma once
// The centres of a batch of point marks, lit one bit a pixel: what a batch
// of points lights and what the stamp draws its marks at.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VELK {

// The centres of a batch of marks, one bit a pixel, over the image and a
// margin around it. A centre lit twice is one mark: marks of one opaque
// value give the same pixels however often and in whatever order they are
// drawn.
class Lit_centres {
public:
    // Centres from (x0, y0) on, w by h of them; all unlit.
    void reset(int x0, int y0, int w, int h);
    // What lighting needs, in types that the stores into the bits cannot
    // alias, so that a loop keeps them in registers.
    struct Area {
        int x0, y0;
        unsigned w, h, words;
        std::uint8_t* bytes;
        // Lights the centre (px, py); centres outside are ignored.
        void light(int px, int py) const { light_unsigned(unsigned(px), unsigned(py)); }
        // The same with the coordinates' bits as unsigned values.
        void light_unsigned(unsigned px, unsigned py) const
        {
            const unsigned ux = px - unsigned(x0);
            const unsigned uy = py - unsigned(y0);
            if (ux < w && uy < h)
                bytes[std::size_t(uy) * w + ux] = 1;
        }
    };
    Area area() { return {x0, y0, unsigned(w), unsigned(h), unsigned(words), bytes.data()}; }
    // Moves the lit bytes into the bits.
    void pack();
    void light(int px, int py) { area().light(px, py); }
    // Lights every centre that `other` lights; both cover the same area.
    void merge(const Lit_centres& other);
    bool lit(int px, int py) const
    {
        const unsigned ux = unsigned(px) - unsigned(x0);
        const unsigned uy = unsigned(py) - unsigned(y0);
        return ux < unsigned(w) && uy < unsigned(h) && (bits[std::size_t(uy) * words + (ux >> 6)] >> (ux & 63) & 1);
    }

    int x0 = 0, y0 = 0, w = 0, h = 0;
    // 64-bit words a row, and the rows one after the other.
    std::size_t words = 0;
    std::vector<std::uint64_t> bits;
    // While lighting, one byte a centre: a plain store a point, with no
    // load of what is there.
    std::vector<std::uint8_t> bytes;
};

} // namespace VELK
