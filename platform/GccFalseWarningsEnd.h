// No include guard: closes the stretch the last GccFalse*WarningsBegin.h opened.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
