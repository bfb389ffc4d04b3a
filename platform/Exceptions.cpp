/*
 * Formats message texts and throws the exceptions for failed system calls and truncated data.
 */
#include "platform/Exceptions.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zx {

std::string VFormatText(const char* fmt, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    return std::string(buf.data(), static_cast<size_t>(n));
}

std::string FormatText(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = VFormatText(fmt, args);
    va_end(args);
    return s;
}

void RaiseLastOSError(const std::string& context) {
    // Saved first: building the message may change errno.
    int e = errno;
    throw EOSError(context + ": " + std::strerror(e), e);
}

void RaiseUnexpectedEnd(uint64_t position) {
    // Only the low 32 bits are shown: 0x100000010 prints as 00000010.
    throw EInOutError(FormatText("Damaged file: unexpected end of data at position %.8X",
                                 static_cast<unsigned>(position & 0xFFFFFFFFu)));
}

} // namespace zx
