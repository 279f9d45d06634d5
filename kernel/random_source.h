#pragma once
// The library's source of random numbers: the standard generator, with draws
// brought into 0..32767 whatever the platform's RAND_MAX.
#include <cstdint>

namespace VELK {

class Random_source {
public:
    // Seeds the generator from the clock and draws the seed.
    Random_source();

    // The next draw, an integer from 0 to 32767.
    int draw();

    double rand_max_plus_1 = 32768.0;
    std::int32_t seed = 0;
};

extern Random_source default_random_source;

} // namespace VELK
