#pragma once
// Salted, slow password hashes (the system's crypt library, yescrypt), so that a stored or sent
// password never shows its text. A hash string carries its own method, cost and salt.
#include <string>

namespace zx {

// A new hash of the text with a fresh random salt; "" when the library fails.
std::string HashPassword(const std::string& Text);
// Whether the text hashes to the stored hash (under the hash's own salt); false for a string
// that is not a hash.
bool PasswordMatches(const std::string& Text, const std::string& Hash);
// Whether the string has the form of a hash this unit makes (method, cost, salt and hash in
// crypt's alphabet).
bool IsPasswordHash(const std::string& Hash);

} // namespace zx
