// One row of the CSV that bench/run.sh collects from every benchmark (MG_BENCH_CSV names it; nothing is
// written when it is unset): benchmark,figure,value,unit,floor,ratio. The ratio is value / floor, and
// both are empty when a figure has no floor.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchfig {

inline void Record(const std::string& benchmark, const std::string& figure, double value, const char* unit,
                   double floor = 0) {
    const char* path = std::getenv("MG_BENCH_CSV");
    if (!path || !*path) return;
    FILE* out = std::fopen(path, "a");
    if (!out) return;
    if (floor > 0)
        std::fprintf(out, "%s,%s,%.6g,%s,%.6g,%.4f\n", benchmark.c_str(), figure.c_str(), value, unit, floor,
                     value / floor);
    else
        std::fprintf(out, "%s,%s,%.6g,%s,,\n", benchmark.c_str(), figure.c_str(), value, unit);
    std::fclose(out);
}

} // namespace benchfig
