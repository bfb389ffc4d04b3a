/*
 * Answers the questions a remote description asks about the console, reading the state of the open
 * forms, the channel banks, the system commands and the status model without changing it. Strip
 * questions look at the surface's unfold view first and at its current bank after that. The
 * overrides keep nothing between calls, so each answer shows the state at the moment of asking.
 */
#include "app/RemoteDescriptionLinks.h"

#include "channel_forms/forms/Channel.h"
#include "expanded_forms/forms/AuxToMasters.h"
#include "external/RemoteDescriptionCalls.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "settings/SystemCommands.h"
#include "settings/SystemStatus.h"
#include "surfaces/forms/SurfaceForm.h"

namespace zx {

namespace {

class tProgramRemoteDescriptionCalls : public tRemoteDescriptionCalls {
public:
    // The sends on a surface's faders: an aux sends form's sends on its screen, or a fader
    // module's aux-to-masters switch on surface 0; the first block on the bank keys and the
    // key of the block on the faders.
    tRemoteAuxSendsView AuxSendsView(int32_t Surface) override {
        const TAuxToMastersForm* f = nullptr;
        if (Surface >= 0 && Surface < ChannelFormScreens)
            f = dynamic_cast<const TAuxToMastersForm*>(
                ChannelFormGlobals().Screens[static_cast<size_t>(Surface)].AuxToMastersForm);
        if (!f && Surface == 0) f = AuxToMastersForm();
        // Without a form, or with one that has no channel, the caller gets an empty view.
        if (!f || !f->Channel) return {};
        // The key is the block's distance from the first block shown, counted from 1: an AuxIndex
        // in block 2 with StartBlock 1 gives 2 - 1 + 1 = 2. Without AuxToMasterFunc the form's
        // SurfaceBank is taken as it is.
        const int32_t selected = f->AuxToMasterFunc ? f->AuxIndex / TAuxToMastersForm::Strips - f->StartBlock + 1
                                                    : f->SurfaceBank;
        return {true, f->StartBlock, selected, f->Channel};
    }
    bool UnfoldShown(int32_t Surface) override {
        const TSurfaceForm* f = SurfaceFormOf(Surface);
        return f && f->Unfolded();
    }
    tChannel* SurfaceStripChannel(int32_t Surface, int32_t Strip) override {
        if (Strip < 1 || Strip > BankStrips) return nullptr;
        // While the surface is unfolded the bank is not consulted, so an unfold slot without a
        // channel form gives null and not the banked channel hidden behind it.
        if (const TSurfaceForm* f = SurfaceFormOf(Surface); f && f->Unfolded()) {
            const auto* strip = dynamic_cast<const TChannelForm*>(f->UnfoldForm(Strip));
            return strip ? strip->Channel : nullptr;
        }
        const tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->CurrentBank(Surface) : nullptr;
        tConsole* console = Console();
        // ID 0 marks an empty strip and is never looked up.
        const uint16_t id = bank ? bank->ChannelIDs[static_cast<size_t>(Strip - 1)] : 0;
        return console && id ? console->FindChannelID(id) : nullptr;
    }
    int32_t ActiveStrip(int32_t Surface) override {
        const tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->CurrentBank(Surface) : nullptr;
        // Turned to count from 0: strip 1 gives 0, and both no selection and no bank give -1.
        return bank ? bank->AssignedStrip - 1 : -1;
    }
    bool TouchSurfacesDisabled() override { return SystemCommandState().TouchScreensDisabled; }
    std::array<uint8_t, RemoteStatusRows> StatusItems() override {
        std::array<uint8_t, RemoteStatusRows> items{};
        const tSystemStatusState& s = SystemStatusState();
        // LastStatusShown is itself a shown row: 4 copies rows 0 to 4. Rows after it stay 0, and
        // the count is capped at the size of the array.
        for (int32_t i = 0; i <= s.LastStatusShown && i < RemoteStatusRows; ++i)
            items[static_cast<size_t>(i)] = s.StatusShown[static_cast<size_t>(i)];
        return items;
    }
    uint8_t StatusValue(int32_t Item, int32_t Console) override { return SystemStatusValue(Item, Console); }
};

} // namespace

void RegisterRemoteDescriptionCalls() {
    static tProgramRemoteDescriptionCalls calls;
    tUpward<tRemoteDescriptionCalls>::Register(&calls);
}

} // namespace zx
