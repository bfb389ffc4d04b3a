// No include guard: each use opens one silenced stretch, which GccFalseWarningsEnd.h closes.
// gcc 12 at -O3 warns of writes past a buffer in inlined std::string and std::vector copies
// whose lengths it has lost; the place that includes this says why its copy stays inside.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
