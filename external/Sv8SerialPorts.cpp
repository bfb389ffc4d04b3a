/*
 * Reads three port numbers and a slot from an ini file in the program folder into one shared
 * cache, which is filled on first use, replaced on request and emptied by the registered unit
 * reset.
 */
#include "external/Sv8SerialPorts.h"

#include <optional>

#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

std::optional<tSv8SerialPorts>& Settings() {
    static std::optional<tSv8SerialPorts> s;
    return s;
}

void ResetSv8SerialPorts() { Settings().reset(); }

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

tSv8SerialPorts ReadSettings() {
    tSv8SerialPorts s;
    s.SettingsFileName = ProgramFolder() + Sv8SerialFileName;
    const TIniFile ini(s.SettingsFileName);
    s.EngineCOMPort = ini.ReadInteger("SerialPorts", "EngineCOMPort", -1);
    s.SwitcherCOMPort = ini.ReadInteger("SerialPorts", "SwitcherCOMPort", -1);
    s.VIDODSwitcherCOMPort = ini.ReadInteger("SerialPorts", "VIDODSwitcherCOMPort", -1);
    // Case does not matter: "a" and "A" both give 0, as does a missing entry through its default.
    s.ConsoleSlot = UpperAscii(ini.ReadString("Location", "Slot", "A")) == "A" ? 0 : 1;
    return s;
}

} // namespace

const tSv8SerialPorts& Sv8SerialPorts() {
    auto& s = Settings();
    if (!s) s = ReadSettings();
    return *s;
}

// When settings are already held they are assigned in place, so references handed out earlier show
// the new values.
void ReadSv8SerialPorts() { Settings() = ReadSettings(); }

[[maybe_unused]] const bool Sv8SerialPortsResetRegistered = RegisterUnitReset("Sv8SerialPorts", &ResetSv8SerialPorts);

} // namespace zx
