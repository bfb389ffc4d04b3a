#pragma once
// Mix files (".MIX" and the numbered pass files beside a session): the session-family header
// with the automation events as their only section. Also the owners of the automation's
// session sections (240, 204, 205, 214, 242, 241).
#include <cstdint>
#include <string>

namespace zx {

// Writes the event store as a mix file, committed whole (a failed write leaves an existing
// file as it was). Returns 0 or the error number.
int32_t SaveMixFile(const std::string& FileName);
// Reads a mix file into the (cleared) store. Returns 0, the header check's result or the
// error number.
int32_t LoadMixFile(const std::string& FileName, const std::string& Caption);
// Clears the store, loads the pass's file, resets the editor and chases to the current time.
int32_t LoadMixPassFile(uint16_t Number, const std::string& Caption);

// The text shown when events could not be stored.
inline constexpr const char* AutomationNotLoadedMessage =
    "Warning\r\nSome Automation not loaded due to\r\ninsufficient memory or changed Console Structure";

// Registers the automation's section owners, the mix file calls and the editor's commands.
void RegisterAutomationSectionOwners();

} // namespace zx
