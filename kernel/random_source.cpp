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
    // The low 15 bits of a draw: uniform over 0..32767 whenever RAND_MAX + 1
    // is a multiple of 32768, as it is for every common generator.
    return std::rand() & 0x7fff;
}

Random_source default_random_source;

} // namespace VELK
