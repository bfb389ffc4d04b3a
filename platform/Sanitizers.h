#pragma once
// ZX_ADDRESS_SANITIZER is 1 in a build under the address sanitizer, whichever compiler made
// it: GCC defines __SANITIZE_ADDRESS__, while the clang of the fuzz build (14) answers only
// through __has_feature.
// One test for both, so that no block falls back to memory the leak checker cannot see.
#if defined(__SANITIZE_ADDRESS__)
#define ZX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZX_ADDRESS_SANITIZER
#define ZX_ADDRESS_SANITIZER 0
#endif
