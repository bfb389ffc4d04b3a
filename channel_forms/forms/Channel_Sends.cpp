// The strip's sends on screen and on its surface's rows (the assigned send and the column of
// four), the selected strip of a bank with its highlight, and what a solo selects.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/CGChannel.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "links/MeterRemoteCalls.h"
#include "modules/FaderModule.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// SwitchAssignedStrip sends this to remote clients, with the surface and the channel ID packed
// into its last argument.
constexpr uint16_t RemoteStripMessage = 2800;
constexpr uint16_t SelectChannelSection = 513, SelectChannelSubID = 202;

// The bank records the send-column option spreads a column over, from the surface's current
// bank: 1 that bank, 2 its layer's banks, 3 every layer's of the surface, 4 every bank.
std::vector<tChannelBankRec*> SendColumnSpread(int32_t Surface) {
    // The list keeps the order in which banks are found and holds none twice, so a bank standing
    // in several slots of the layout is written once.
    std::vector<tChannelBankRec*> out;
    tChannelBanks* banks = ChannelBanks();
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(Surface);
    if (!banks) return out;
    auto add = [&](int32_t Index) {
        // A slot for which Bank gives null is dropped here, so the callers of the list can use its
        // pointers unchecked.
        if (tChannelBankRec* b = banks->Bank(Index); b && std::find(out.begin(), out.end(), b) == out.end())
            out.push_back(b);
    };
    // This reads the layout without a null test, so each case below must check it before the call.
    auto layer = [&](size_t Layer) {
        for (int16_t slot : layout->Slots[Layer]) add(slot);
    };
    // The top bit of the option byte is masked off. A value of 0 or above 4 leaves the list empty,
    // and ScrollSendCol then spreads the column to no further banks.
    switch (ConsoleMapGlobals().ConsoleRec.Selected4AuxAssignment & 0x7F) {
        case 1: add(BankLayoutCurrentChannel(Surface)); break;
        case 2: if (layout && layout->CurrentLayer < BankLayoutRows) layer(layout->CurrentLayer); break;
        case 3: if (layout) for (size_t l = 0; l < BankLayoutRows; ++l) layer(l); break;
        case 4: for (int32_t i = 0; i < banks->Count(); ++i) add(i); break;
        default: break;
    }
    return out;
}

} // namespace

// Shifts the controls in the sends frame by whole rows and clamps at both ends, so callers may
// pass a step that is too large. With 12 sends, 8 visible and index 0, a Direction of 6 ends at
// index 4.
void TChannelForm::ScrollSends(int32_t Direction) {
    // When all sends fit there is nothing to scroll. The return also keeps the upper clamp bound
    // below from going negative, which std::clamp doesn't allow.
    if (SendCount <= MaxSendVisible) return;
    const int32_t index = std::clamp(SendScrollIndex + Direction, 0, SendCount - MaxSendVisible);
    if (index == SendScrollIndex) return;
    // The controls move against the index: going from index 2 to 5 lowers every Top by three send
    // heights.
    const int32_t dy = (index - SendScrollIndex) * -SendHeight;
    if (auto* frame = dynamic_cast<TWinControl*>(SendsFrame))
        for (int32_t i = 0; i < frame->ControlCount(); ++i)
            if (TControl* c = frame->Controls(i)) c->SetTop(c->Top() + dy);
    SendScrollIndex = index;
}

// Stores the first assigned send, scrolls it into view and reassigns those of rows 1 and 2 that
// aren't locked. Row 3 is left alone.
void TChannelForm::SetAssignedSend(int32_t Send) {
    AssignedSend = static_cast<uint8_t>(std::clamp(Send, 0, 255));
    int32_t unlocked = 0;
    for (size_t row = 1; row <= 2; ++row)
        if (!AssignedRowLocked[row]) ++unlocked;
    // The lower test reaches to Send plus the number of unlocked rows. With index 0, 8 visible,
    // Send 6 and both rows unlocked, the last visible send is 7, which is below 8, so the list
    // scrolls by one.
    if (Send < SendScrollIndex) ScrollSends(Send - SendScrollIndex);
    else if (SendScrollIndex + MaxSendVisible - 1 < Send + unlocked)
        ScrollSends(Send + unlocked - (SendScrollIndex + MaxSendVisible - 1));
    // The surface rows belong to the form now shown at this strip position. Another form keeps its
    // new send and scroll position but must not take the rows over.
    if (nStrip < 1 || nStrip > 12 || StripFormOn(nWS, nStrip) != this) return;
    for (int32_t row = 1; row <= 2; ++row)
        if (!AssignedRowLocked[static_cast<size_t>(row)]) AssignRow(row);
}

// Moves the column of four and carries the new position to the visible strips, the gang and the
// bank records. A Direction of 0 keeps the column and only brings it into view, as
// KeepSendColumnVisible uses it. With 10 sends, a step of 4 from column 4 stops at 6, so that
// sends 6 to 9 fill the column.
void TChannelForm::ScrollSendCol(int32_t Direction) {
    const int32_t column = std::clamp<int32_t>(AssignedSendCol + Direction, 0, std::max(0, SendCount - 4));
    AssignedSendCol = static_cast<uint8_t>(column);
    const int32_t lastVisible = SendScrollIndex + MaxSendVisible - 1;
    // The column's first and fourth sends must both be visible. For column 6 with sends 0 to 7 in
    // view, the fourth is 9, which gives a scroll of 2.
    const int32_t scroll = column < SendScrollIndex ? column - SendScrollIndex
                           : column + 3 > lastVisible ? column + 3 - lastVisible
                                                      : 0;
    // All twelve strips of the surface scroll by the same amount, each clamped to its own number
    // of sends.
    if (scroll != 0)
        for (int32_t strip = 1; strip <= 12; ++strip)
            if (TChannelForm* f = StripFormOn(nWS, strip)) f->ScrollSends(scroll);
    // The strips of the channels ganged with this one's sends take the column too.
    const tRotary32* firstSend = Sends.empty() ? nullptr : Sends.front().SendGain();
    // The gang is taken from the module of the first send, so a strip without sends, or one whose
    // first send has no controller, passes nothing on.
    const tController* sendController = firstSend ? firstSend->TagController : nullptr;
    tModule* sendModule = sendController ? sendController->Parent : nullptr;
    if (Channel && Channel->DataRec.GangMember != 0 && sendModule && sendModule->GangedModules) {
        tChannelBanks* banks = ChannelBanks();
        for (tModule* m : *sendModule->GangedModules) {
            tChannel* ganged = m && m != sendModule ? m->Channel() : nullptr;
            if (!ganged || !ganged->ChannelForms) continue;
            for (tChannelView* view : *ganged->ChannelForms) {
                auto* f = dynamic_cast<TChannelForm*>(view);
                if (!f || f == this || f->SendCount <= 0) continue;
                f->AssignedSendCol = static_cast<uint8_t>(column);
                // A ganged strip may lie on another surface, so the column goes into the current
                // bank of that strip's surface, not of this one. The bank arrays count from 0, the
                // strips from 1.
                if (f->nStrip >= 1 && f->nStrip <= 12)
                    if (tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(f->nWS)) : nullptr)
                        bank->AssignedSendCol[static_cast<size_t>(f->nStrip - 1)] = static_cast<uint8_t>(column);
            }
        }
    }
    UpdateBankRec();
    for (tChannelBankRec* bank : SendColumnSpread(nWS)) {
        // The record takes the column for all its strips, while the loop below changes only forms
        // that have sends.
        bank->AssignedSendCol.fill(static_cast<uint8_t>(column));
        for (int32_t strip = 1; strip <= 12; ++strip)
            if (TChannelForm* f = BankStripForm(bank->Key, strip); f && f->SendCount > 0)
                f->AssignedSendCol = static_cast<uint8_t>(column);
    }
}

// Makes this strip the selected one of its surface's current bank, then tells remote clients, the
// external calls, the log and the command list. Without a bank nothing happens, not even the
// highlight.
void TChannelForm::SwitchAssignedStrip() {
    tChannelBanks* banks = ChannelBanks();
    const int32_t bankIndex = BankLayoutCurrentChannel(nWS);
    tChannelBankRec* bank = banks ? banks->Bank(bankIndex) : nullptr;
    if (!bank) return;
    // The record still names the old strip here, so its highlight has to go off before
    // AssignedStrip is overwritten. A value outside 1 to 12 means there is no strip to look up.
    if (bank->AssignedStrip >= 1 && bank->AssignedStrip <= 12)
        if (TChannelForm* previous = StripFormOn(nWS, bank->AssignedStrip); previous && previous != this)
            previous->SwitchAssignHighlight(false);
    SwitchAssignHighlight(true);
    bank->AssignedStrip = nStrip;
    const uint16_t id = Channel ? Channel->DataRec.ID : 0;
    // The surface is in the low byte, then the low and the high byte of the channel ID. Surface 2
    // with ID 0x0503 gives 0x050302.
    if (RemoteClientCalls().RemoteClientsExist())
        RemoteClientCalls().RemoteSendControlMessage(RemoteStripMessage, 0, 0,
                                                     nWS | (id & 0xFF) << 8 | (id >> 8) << 16);
    const TSurfaceForm* surface = SurfaceFormOf(nWS);
    // An unfolded surface, or one without a form, is reported with a layer two above the highest
    // and row 1 only in the first case; otherwise the layout's current layer and bank are used.
    int32_t layer = HighestLayer() + 2, row = 1;
    if (!surface || !surface->Unfolded()) {
        const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(nWS);
        layer = layout ? layout->CurrentLayer : 0;
        row = layout && layout->CurrentLayer < BankLayoutRows ? layout->CurrentBank[layout->CurrentLayer] : 1;
    }
    ExternalCalls().RemoteStripSelectionChange(nWS, layer, nStrip, row);
    char line[96];
    std::snprintf(line, sizeof line, "Channel strip %d selected @ S%d L%d B%d", nStrip, nWS, layer, row);
    WriteLogLine(line);
    CommandList().Execute(SelectChannelSection, SelectChannelSubID, 0, id, false);
}

// Undoes the selection: forms, highlight, surface assignment, bank record, EQ forms and the
// console's last assigned channel. It then calls itself on the linked surface's strip.
void TChannelForm::ClearAssignedStrip() {
    CloseExpandedForms(nWS, nullptr);
    SwitchAssignHighlight(false);
    tSurfaceAssigner::UnassignChannelProcessing(nWS);
    tChannelBanks* banks = ChannelBanks();
    // The zero must be stored before the linked surfaces are handled. The twin's own call looks
    // back at this surface, finds 0 and stops, which ends the recursion.
    if (tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr) bank->AssignedStrip = 0;
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    for (TTouchForm* eq : {screen.EQForm, screen.VantleEQForm})
        if (auto* f = dynamic_cast<TChannelForm*>(eq)) f->SetChannel(nullptr);
    if (tConsole* console = Console(); console && Channel) {
        const uint8_t kind = Channel->ChannelGroup();
        // The console may have moved on to another channel of the same group, and that one is
        // kept.
        if (console->GetLastAssignedChannel(kind) == Channel) console->ClearLastAssignedChannel(kind);
    }
    // The linked surface's selected strip at the same place goes too.
    const auto& linked = ChannelFormGlobals().LinkedSurfaces;
    for (size_t i = 0; i < 2; ++i) {
        // 255 in the other place means that no surface is linked.
        if (linked[i] != nWS || linked[1 - i] == 255) continue;
        const int32_t partner = linked[1 - i];
        tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(partner)) : nullptr;
        if (!bank || bank->AssignedStrip == 0) continue;
        if (TChannelForm* twin = BankStripForm(BankLayoutCurrentChannel(partner), nStrip); twin && twin != this)
            twin->ClearAssignedStrip();
    }
}

void TChannelForm::SwitchDisabled(bool Disabled, bool Assigned) {
    if (Channel) SwitchFrameBackground(*this, Channel->ChannelGroup(), Disabled, Assigned);
    // The panels are moved into a local list first, so the loop stays valid if closing one changes
    // FXForms.
    auto panels = std::move(FXForms);
    FXForms.clear();
    // An expired marker means the panel is already gone and its pointer must not be used.
    for (auto& [panel, alive] : panels)
        if (!alive.expired()) panel->Close();
}

// With the option set, switching one of the five listed keys off doesn't expand a form. Other keys
// pass, and so does a listed key with no control or controller bound to it.
bool TChannelForm::AutoExpandSwitchValid(int32_t SwitchNumber) const {
    if (!ConsoleMapGlobals().ConsoleOptions.AutoExpandExcludesOff) return true;
    if (SwitchNumber != 45 && SwitchNumber != 46 && SwitchNumber != 47 && SwitchNumber != 53 && SwitchNumber != 54)
        return true;
    tSurface* surface = GlobalSurface();
    const tSurfaceObject* object =
        surface ? surface->FindObject(nWS, otSwitch, SwitchNumber) : nullptr;
    // A key holds its button apart from the other objects.
    const auto* key = dynamic_cast<const tSurfaceSwitch*>(object);
    const auto* control = dynamic_cast<const tIndicator32*>(key ? key->Indicator() : nullptr);
    return !control || !control->TagController || control->TagController->NextValue != 0;
}

void TChannelForm::CheckAutoAssignFunctions(tController& aController) {
    const uint8_t module = aController.ID.Module;
    // Of the three masked bits only the lowest may be set: Changes of 0x001 or 0x003 pass, 0x021
    // and 0x201 don't.
    if (aController.ID.Parameter != 3 || (aController.Changes & 0x221) != 1 ||
        (module != mtFader && module != 10 && module != 18))
        return;
    const uint8_t options = ConsoleMapGlobals().ConsoleRec.InputAssignment;
    const bool strip = !dynamic_cast<TOverviewChannelForm*>(this) && !dynamic_cast<tUnfoldStrip*>(this);
    // Only a value other than zero selects the strip, so pulling a fader fully down leaves the
    // selection where it is.
    if ((options & 0x02) && strip && aController.NextValue != 0) {
        ManualAssignment();
        if ((ConsoleMapGlobals().ConsoleRec.MiscOptions & 0x10) && (nWS == 0 || nWS == 3)) {
            const bool masterVisible = ChannelFormGlobals().CentreIndex == 0;
            // Surface 3 doesn't send the command when the centre already shows it.
            if (masterVisible || ChannelFormGlobals().CentreIndex != nWS)
                CommandList().Execute(920, 0, 0, nWS == 0 ? 2 : 1, true);
        }
    }
    if (!Channel) return;
    const uint8_t kind = Channel->MainChannelGroup();
    const bool foldedOrMono = CopyToFolded || Channel->DataRec.StereoMode == 1 || Channel->ChannelGroup() == ctBusses;
    if (kind != ctAuxOutputs || !foldedOrMono) return;
    auto* fader = dynamic_cast<tFaderModule*>(Channel->FaderModule);
    if (!fader) return;
    // The fader control follows every value including zero, whereas the rotaries control below is
    // only ever set to 1, and only by a value other than zero.
    if ((options & 0x04) && fader->AuxToFadersControl) {
        // Re-armed: the value is taken as a new one even when it equals the last.
        fader->AuxToFadersControl->Changes = static_cast<uint16_t>(fader->AuxToFadersControl->Changes & ~chValue);
        fader->AuxToFadersControl->SetFromSurface(false, aController.NextValue);
    }
    if ((options & 0x08) && aController.NextValue != 0 && fader->AuxToRotariesControl)
        fader->AuxToRotariesControl->SetFromSurface(false, 1.0f);
}

} // namespace zx
