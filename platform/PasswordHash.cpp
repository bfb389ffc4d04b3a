#include "platform/PasswordHash.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <crypt.h>

namespace zx {

namespace {

constexpr char Method[] = "$y$";

bool CryptCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/';
}

// crypt_data is large: keep it off the stack.
std::string Crypt(const std::string& Text, const char* Setting) {
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* out = crypt_r(Text.c_str(), Setting, data.get());
    // A failed crypt returns null or a string starting with '*'.
    if (!out || out[0] != '$') return {};
    return out;
}

} // namespace

std::string HashPassword(const std::string& Text) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // Cost 0 is the library's default; null random bytes make it take them from the system.
    if (!crypt_gensalt_rn(Method, 0, nullptr, 0, setting, sizeof setting)) return {};
    return Crypt(Text, setting);
}

bool IsPasswordHash(const std::string& Hash) {
    if (Hash.size() < 20 || Hash.size() > 200 || Hash.compare(0, 3, Method) != 0) return false;
    // $y$<cost>$<salt>$<hash>
    if (std::count(Hash.begin(), Hash.end(), '$') != 4 || Hash.back() == '$') return false;
    return std::all_of(Hash.begin() + 3, Hash.end(), [](char c) { return c == '$' || CryptCharacter(c); });
}

bool PasswordMatches(const std::string& Text, const std::string& Hash) {
    if (!IsPasswordHash(Hash)) return false;
    const std::string computed = Crypt(Text, Hash.c_str());
    if (computed.size() != Hash.size()) return false;
    // Constant time over the length, so a comparison does not tell how much matched.
    unsigned char diff = 0;
    for (size_t i = 0; i < Hash.size(); ++i) diff |= static_cast<unsigned char>(computed[i] ^ Hash[i]);
    return diff == 0;
}

} // namespace zx
