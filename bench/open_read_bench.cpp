// The reading part of the window's Open as a whole process, for timing it
// against --fit of the same file: read_point_data of a file into the data
// the point store takes (a list of points), without the window: on every
// core, as Open reads it, or with "sequential" by the sequential reader.
//
//     open_read_bench FILE [sequential]
#include "app/point_data_file.h"

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "sequential") != 0)) {
        std::fprintf(stderr, "usage: open_read_bench FILE [sequential]\n");
        return 2;
    }
    Point_file_parts parts;
    parts.sequential = argc == 3;
    const auto start = std::chrono::steady_clock::now();
    Point_data data;
    VELK::Point_file_result result;
    QString error;
    if (!read_point_data(QString::fromLocal8Bit(argv[1]), {}, false, data, result, error, {}, parts) || !result.ok()) {
        std::fprintf(stderr, "open_read_bench: %s\n", qPrintable(error));
        return 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu points read in %.3f s\n", data.points.size(), s);
    return 0;
}
