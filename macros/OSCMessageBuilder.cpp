#include "macros/OSCMessageBuilder.h"

namespace zx {

namespace {

// At least one zero byte, then up to the next multiple of four: a text already a multiple of
// four long still needs its terminator.
void ZeroFill(std::string& Text) {
    Text += '\0';
    while (Text.size() % 4 != 0) Text += '\0';
}

} // namespace

tOSCMessageBuilder::tOSCMessageBuilder(const std::string& anAddress) : address(anAddress), oscPrefixType(",") {}

void tOSCMessageBuilder::Append(int32_t Value) {
    oscPrefixType += 'i';
    const auto u = static_cast<uint32_t>(Value);
    for (int shift = 24; shift >= 0; shift -= 8) oscData += static_cast<char>((u >> shift) & 0xFF);
}

void tOSCMessageBuilder::Append(const std::string& Value) {
    oscPrefixType += 's';
    std::string text = Value;
    ZeroFill(text);
    oscData += text;
}

std::string tOSCMessageBuilder::Finalise() {
    ZeroFill(address);
    ZeroFill(oscPrefixType);
    return address + oscPrefixType + oscData;
}

} // namespace zx
