// No include guard: each use opens one silenced stretch, which GccFalseWarningsEnd.h closes.
// gcc 12 at -O3 warns of reads past an object in inlined std::string compares and searches
// whose lengths it has lost; the place that includes this says why its read stays inside.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
