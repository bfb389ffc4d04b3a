#pragma once
// The save commands: a session, a presets library or a template saved by name, and the session
// title set and reported, so that the touch screens, macros, the command bridge and networked
// consoles can all save. Main thread only.
//
// A name is used only inside a drive's Projects or templates folder (ResolveSessionPath),
// whoever sent it.
#include <cstdint>
#include <string>

namespace zx {

inline constexpr uint16_t cmSaveTemplateFile = 419;
inline constexpr uint16_t cmSaveSessionAs = 421;
inline constexpr uint16_t cmSaveCurrentSession = 422;
inline constexpr uint16_t cmSavePresetsFile = 436;
inline constexpr uint16_t cmSessionName = 145;
// The console lock's section of a save of the current session.
inline constexpr uint8_t SaveSessionSecuritySection = 1;

inline constexpr uint16_t cmSavePresetsView = 435;

// Registers commands 419..422, 435, 436, 145/0 and 145/2 (called by the program's wiring).
void RegisterSessionSaveCommands();

// Handlers, as the command list runs them. ToNetwork: started on this console.
void SaveSessionViewCommand(int32_t aValue);
void SavePresetsViewCommand();
void SaveSessionAsCommand(const std::string& aValue, bool ToNetwork);
void SaveCurrentSessionCommand();
void SavePresetsCommand(const std::string& aValue, bool ToNetwork);
void SaveTemplateCommand(const std::string& aValue, bool ToNetwork);
void SessionNameCommand(uint16_t anID, const std::string& aValue, bool ToNetwork);

} // namespace zx
