#pragma once
// One Open Sound Control 1.0 message as bytes: the address, the type tags and the arguments,
// each padded with zero bytes to a multiple of four, numbers most significant byte first. The
// builder only builds; its callers send the bytes.
#include <cstdint>
#include <string>

namespace zx {

class tOSCMessageBuilder {
public:
    // Address: 8-bit text (the system code page).
    explicit tOSCMessageBuilder(const std::string& anAddress);

    void Append(int32_t Value);
    // The text's bytes and its terminating zeros.
    void Append(const std::string& Value);
    void Append(const char* Value) { Append(std::string(Value)); }

    // Pads the address and type tags in place and gives the whole message; called once.
    std::string Finalise();

    std::string address;
    std::string oscPrefixType;
    std::string oscData;
};

} // namespace zx
