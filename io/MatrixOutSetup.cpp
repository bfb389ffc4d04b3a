/*
 * Lists what the sends to a matrix output can be set from, then carries out the choice on each
 * matrix input. A choice's number is either one of the two fixed settings, off and 0 dB, or the
 * channel ID of another output, so SetSendLevels can take the number straight from the list.
 * Controllers the screen may not change are left as they are.
 */
#include "io/MatrixOutSetup.h"

#include <array>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "modules/CRModule.h"

namespace zx {

namespace {

// The matrix send module and its level, on, delay and delay switch.
constexpr uint8_t MatrixSendModule = 6;
// The order matters: SetSendLevels treats place 0 as the level and place 1 as the on switch.
constexpr std::array<uint8_t, 4> SendParameters = {36, 37, 7, 8};

uint8_t OutputIndex(uint16_t ID) { return static_cast<uint8_t>(ID & 0xFF); }

} // namespace

std::vector<tIOChoice> MatrixOutCopyChoices(uint16_t OutputID) {
    std::vector<tIOChoice> v;
    tConsole* console = Console();
    if (!console || !console->FindChannelID(OutputID)) return v;
    v.push_back({CopySendsOff, "off"});
    v.push_back({CopySends0dB, "0dB"});
    if (tGroup* outputs = console->FindGroup(ctMatrixOutputs))
        for (tChannel* ch : *outputs) {
            // Output numbers count from 0 in the ID and from 1 in the label, so index 2 is shown
            // as "3." and its title.
            const uint16_t id = ch->DataRec.ID;
            if (id == OutputID) continue;
            v.push_back({id, std::to_string(OutputIndex(id) + 1) + "." + ch->DataRec.Title.str()});
        }
    return v;
}

void SetSendLevels(uint16_t OutputID, int32_t ItemID, int32_t Screen) {
    tConsole* console = Console();
    tGroup* inputs = console ? console->FindGroup(ctMatrixInputs) : nullptr;
    if (!inputs) return;
    const bool fromOutput = ItemID != CopySendsOff && ItemID != CopySends0dB;
    for (tChannel* ch : *inputs)
        for (size_t p = 0; p < SendParameters.size(); ++p) {
            tController* c = ch->FindController(MatrixSendModule, OutputIndex(OutputID), SendParameters[p]);
            if (!c || !c->SecurityCheck(Screen)) continue;
            float value = 0;
            // Each input copies from its own send to the source output, so levels may differ
            // between inputs.
            if (fromOutput) {
                const tController* source = ch->FindController(MatrixSendModule, OutputIndex(static_cast<uint16_t>(ItemID)),
                                                               SendParameters[p]);
                if (!source) continue;
                value = source->OutputValue;
            } else if (p == 0) {
                value = ItemID == CopySendsOff ? -150.0f : 0.0f;
            } else if (p == 1) {
                // Both delay parameters keep the 0 set above: "0dB" gives level 0, on 1 and no
                // delay, "off" gives level -150 and the rest 0.
                value = ItemID == CopySends0dB ? 1.0f : 0.0f;
            }
            c->SurfaceInput(TransportState().Timecode.load(), value);
        }
    // Offline, the change is heard once the control room returns to audio.
    if (auto* cr = dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule)) {
        // A return control that is already set is not triggered again.
        const bool offline = cr->EngineOfflineControl && cr->EngineOfflineControl->OutputValue != 0;
        if (offline && cr->ReturnToAudioControl && cr->ReturnToAudioControl->OutputValue == 0)
            cr->ReturnToAudioControl->DirectInput(TransportState().Timecode.load(), 1.0f);
    }
}

} // namespace zx
