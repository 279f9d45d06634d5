#include "kernel/random_source.h"

#include <cstdlib>
#include <ctime>

namespace VELK {

Random_source::Random_source()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    seed = draw();
}

int Random_source::draw()
{
    constexpr unsigned long long range = 32768;
    constexpr unsigned long long generator_range = RAND_MAX + 1ull;
    if constexpr (generator_range % range == 0) {
        // The low 15 bits of a draw are uniform over 0..32767 whenever the
        // generator's range is a multiple of 32768, as it is for every common one.
        return std::rand() & 0x7fff;
    } else {
        // Otherwise draws from the incomplete top block are thrown back, so
        // that every value keeps the same chance.
        constexpr unsigned long long limit = generator_range - generator_range % range;
        unsigned long long r;
        do
            r = static_cast<unsigned long long>(std::rand());
        while (r >= limit);
        return static_cast<int>(r % range);
    }
}

Random_source default_random_source;

} // namespace VELK
