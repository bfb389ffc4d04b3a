#pragma once
// Exception classes that carry the system's message texts exactly.
#include <cstdarg>
#include <stdexcept>
#include <string>

namespace zx {

// printf-style formatting into a std::string.
std::string FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatText(const char* fmt, va_list args);

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg, int helpContext = 0)
        : std::runtime_error(msg), HelpContext(helpContext) {}
    int HelpContext;
};

// Stream and file faults (damaged or truncated data, object ID mismatches, open failures).
class EInOutError : public Exception {
public:
    using Exception::Exception;
    EInOutError(const std::string& msg, int helpContext, int errorCode) : Exception(msg, helpContext), ErrorCode(errorCode) {}
    // The operating system's error number of a failed file call; 0 when the fault is in the data.
    int ErrorCode = 0;
};
// Index and list faults.
class EListError : public Exception { using Exception::Exception; };
// Text that does not convert to a number.
class EConvertError : public Exception { using Exception::Exception; };
// A call of an operation that a subclass must provide.
class EAbstractError : public Exception { using Exception::Exception; };
// Failures reported by the operating system.
class EOSError : public Exception {
public:
    EOSError(const std::string& msg, int code) : Exception(msg), ErrorCode(code) {}
    int ErrorCode;
};
// Any other failure with a message of its own.
class EGeneralError : public Exception { using Exception::Exception; };

// Raises EOSError for errno.
[[noreturn]] void RaiseLastOSError(const std::string& context);

// The text raised for a read that cannot get all its bytes.
[[noreturn]] void RaiseUnexpectedEnd(uint64_t position);

} // namespace zx
