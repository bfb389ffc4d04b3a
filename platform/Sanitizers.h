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

// ZX_SANITIZER_ALLOCATOR is 1 where a sanitizer brings an allocator of its own in place of the
// C library's heap (address, thread, memory, hardware-assisted address): its malloc must not be
// replaced, nor called into before it has started.
#if ZX_ADDRESS_SANITIZER || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define ZX_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(hwaddress_sanitizer)
#define ZX_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifndef ZX_SANITIZER_ALLOCATOR
#define ZX_SANITIZER_ALLOCATOR 0
#endif
