#pragma once
// 8-bit texts of the system are Windows-1252; the screen and the file system use UTF-8.
#include <string>
#include <string_view>

namespace zx {

std::string Win1252ToUtf8(std::string_view Text);
// For libraries that take wide text.
std::u16string Win1252ToUtf16(std::string_view Text);
// Characters without a Windows-1252 code become "?"; invalid UTF-8 bytes are taken as Latin-1.
std::string Utf8ToWin1252(std::string_view Text);

// File names are kept as the file system gives them (UTF-8 bytes). They become 8-bit text
// only where they are shown or stored in a session, and a name read from a session becomes a
// file name again.
std::string FileNameToText(std::string_view FileName);
std::string TextToFileName(std::string_view Text);

} // namespace zx
