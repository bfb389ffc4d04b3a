#include "app/MacroLinks.h"

#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "links/MeterMacroCalls.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "platform/widgets/Forms.h"

namespace zx {

namespace {

class tProgramMeterMacroCalls : public tMeterMacroCalls {
public:
    // Only a condition in the trigger index can fire.
    bool MacrosExist() override {
        const auto* index = MacroData().MacroTriggerIndex.get();
        return index && !index->empty();
    }
    void ProcessMacroTriggers(tController& Meter, float Previous, float Level) override {
        MacrosList().ProcessMacroTriggers(Meter, Level, Previous);
    }
};

// The main window hears a macro's load as a command message: the sub-ID and ID in WParam, the
// address of the path in LParam. This program's main window has no handler for it.
constexpr uint32_t WM_COMMAND = 0x0111;

class tProgramMacroLoadCalls : public tMacroLoadCalls {
public:
    void LoadFileRequest(uint16_t ID, uint16_t SubID, const std::string& Path) override {
        TCustomForm* main = Application().MainForm();
        if (!main) return;
        std::string path = Path;
        SendMessage(main->Handle(), WM_COMMAND, static_cast<uintptr_t>(SubID) * 65536u + ID,
                    reinterpret_cast<intptr_t>(&path));
    }
};

} // namespace

void RegisterMacroLinks() {
    static tProgramMeterMacroCalls meterMacros;
    tUpward<tMeterMacroCalls>::Register(&meterMacros);
    static tProgramMacroLoadCalls loads;
    tUpward<tMacroLoadCalls>::Register(&loads);
}

} // namespace zx
