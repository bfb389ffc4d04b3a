/*
 * Turns the keep and inherit buttons of a matrix input's aliases panel into module masks and
 * controller sets, and those into defaults and commands. The setters read the buttons into
 * KeepModules, KeepControllers and their inherit counterparts; the Apply methods act on these
 * fields and not on the buttons, so the setters must have run first. The input module is handled
 * as a whole, the matrix sends controller by controller.
 */
#include "expanded_forms/forms/MatrixAliases.h"

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Module.h"
#include "snapshots/Aliases.h"
#include "snapshots/RecallScope.h"
#include "snapshots/SnapshotData.h"
#include "ui/Indicators32.h"
#include "ui/TouchForms.h"

namespace zx {

namespace {

// These numbers are also bit positions in the module masks: 1 gives 0x02 and 6 gives 0x40.
constexpr uint8_t MaModInput = 1, MaModMatrixSend = 6;
constexpr uint8_t MaParSendDelayOn = 7, MaParSendDelay = 8, MaParSendLevel = 36, MaParSendOn = 37;
constexpr int32_t MaRowHeight = 22, MaHeadHeight = 32;
constexpr const char* MaRowCaptions[] = {"input", "delays", "sends", "on/off"};
// The inherit command's data for a send controller that leaves the inherit scope.
constexpr uint32_t MaControllerOutOfScope = 0x12000000u;

std::bitset<256> MaSendControllers() {
    std::bitset<256> s;
    for (uint8_t p : {MaParSendDelayOn, MaParSendDelay, MaParSendLevel, MaParSendOn}) s.set(p);
    return s;
}

} // namespace

// The input row, like an unknown row, gives an empty set, because the input module is kept or
// inherited through its mask bit.
std::bitset<256> TMatrixAliasesForm::RowControllers(int32_t Row) {
    std::bitset<256> s;
    if (Row == DelaysRow) {
        s.set(MaParSendDelayOn);
        s.set(MaParSendDelay);
    } else if (Row == SendsRow) {
        s.set(MaParSendLevel);
    } else if (Row == OnOffRow) {
        s.set(MaParSendOn);
    }
    return s;
}

TMatrixAliasesForm::TMatrixAliasesForm(TComponent* AOwner) : TAliasesForm(AOwner) {
    SetName("MatrixAliasesForm");
    SetTitle(" Matrix Aliases");
    UsedRows = 4;
    for (int32_t r = 0; r < ModuleRows; ++r) {
        if (r < UsedRows) {
            RowLabels[r]->SetCaption(MaRowCaptions[r]);
            continue;
        }
        for (TControl* c : std::initializer_list<TControl*>{RowLabels[r], KeepButtons[r], InheritButtons[r]})
            c->SetVisible(false);
    }
    // Four rows of 22 under a head of 32 put the all buttons at 122 and make the panel 150 high.
    const int32_t allTop = MaHeadHeight + UsedRows * MaRowHeight + 2;
    for (tPXButton32* b : {KeepAllButton, InheritAllButton}) b->SetTop(allTop);
    CustomAliasPanelHeight = MaHeadHeight + UsedRows * MaRowHeight + 30;
}

void TMatrixAliasesForm::SetKeepModules() {
    if (FSetting) return;
    // The sends' bit is set whatever the buttons say; KeepControllers tells which of their
    // controllers are really kept.
    KeepModules = 1u << MaModMatrixSend;
    if (KeepButtons[InputRow]->Value()) KeepModules |= 1u << MaModInput;
    KeepControllers.reset();
    for (int32_t r = DelaysRow; r <= OnOffRow; ++r)
        if (KeepButtons[r]->Value()) KeepControllers |= RowControllers(r);
}

void TMatrixAliasesForm::SetInheritModules() {
    // FSetting is up while SetInheritButtons fills the buttons, so a half-filled row set is not
    // read back.
    if (FSetting) return;
    InheritModules = 1u << MaModMatrixSend;
    if (InheritButtons[InputRow]->Value()) InheritModules |= 1u << MaModInput;
    InheritControllers.reset();
    for (int32_t r = DelaysRow; r <= OnOffRow; ++r)
        if (InheritButtons[r]->Value()) InheritControllers |= RowControllers(r);
}

void TMatrixAliasesForm::ApplyKeepSettings(int32_t NewAliasReference) {
    if (!Channel) return;
    std::bitset<256> all;
    all.set();
    // Only the four send controllers can be reset here; others in the send modules are left alone.
    // If all four are kept the set is empty and the sends are skipped.
    const std::bitset<256> reset = MaSendControllers() & ~KeepControllers;
    for (tModule* m : *Channel) {
        if (!m) continue;
        if (m->ID.Module == MaModInput && !(KeepModules & (1u << MaModInput))) m->FireDefaults(all);
        else if (m->ID.Module == MaModMatrixSend && reset.any()) m->FireDefaults(reset);
    }
    if (NewAliasReference < 0) {
        // The channel ID goes in the upper 16 bits and the module mask in the lower: ID 0x0503
        // with the input kept gives 0x05030042.
        const auto value = static_cast<int32_t>(static_cast<uint32_t>(Channel->DataRec.ID) << 16 | (KeepModules & 0xFFFF));
        CommandList().Execute(AliasCommandSection, acNewUnusedAlias, NewAliasReference, value, true);
    }
}

void TMatrixAliasesForm::SetInheritButtons(const tChannelSnapshot* Alias) {
    FSetting = true;
    for (tPXButton32* b : InheritButtons) b->SetValue(0);
    if (Alias)
        for (int32_t i = 0; i < Alias->Count(); ++i) {
            const tModuleSnapshot* m = Alias->Items(i);
            if (!m) continue;
            if (m->TypeID == MaModInput) {
                // A clear lowest scope bit lights the button, that is, the module inherits.
                InheritButtons[InputRow]->SetValue((m->ScopeFlags & 1) == 0 ? 1 : 0);
            } else if (m->TypeID == MaModMatrixSend) {
                // The delay time alone decides this button, though the row also stands for the
                // delay switch.
                InheritButtons[DelaysRow]->SetValue(m->ControllersInherited(MaParSendDelay) ? 1 : 0);
                InheritButtons[SendsRow]->SetValue(m->ControllersInherited(MaParSendLevel) ? 1 : 0);
                InheritButtons[OnOffRow]->SetValue(m->ControllersInherited(MaParSendOn) ? 1 : 0);
            }
        }
    FSetting = false;
    // Called once after FSetting is down, so masks and sets match the finished buttons. Without an
    // alias all buttons are off and only the sends' mask bit remains.
    SetInheritModules();
}

void TMatrixAliasesForm::ApplyInheritance(bool HasAlias, int32_t Reference) {
    if (!Channel) return;
    const uint16_t id = Channel->DataRec.ID;
    tChannelSnapshot* target = nullptr;
    if (HasAlias) {
        target = AliasOf(Reference, id);
    } else {
        tSnapshotList& list = SnapshotList();
        // Without an alias the passed reference is replaced by the current cue's index, which the
        // commands below use too. A negative index leaves no target and nothing is sent.
        Reference = list.CurrentSnapshotIndex;
        target = Reference >= 0 ? list.GetChannelSnapshot(Reference, id) : nullptr;
    }
    if (!target) return;
    // Commands go out only for modules the target holds.
    bool input = false, sends = false;
    for (int32_t i = 0; i < target->Count(); ++i)
        if (const tModuleSnapshot* m = target->Items(i)) {
            input = input || m->TypeID == MaModInput;
            sends = sends || m->TypeID == MaModMatrixSend;
        }
    if (input && !(InheritModules & (1u << MaModInput))) {
        // Channel ID, module and the value 128 are packed into one number: ID 0x0503 gives
        // 0x05030180.
        const auto value = static_cast<int32_t>(static_cast<uint32_t>(id) << 16 | uint32_t{MaModInput} << 8 | 128);
        CommandList().Execute(UpdateScopeCommandSection, usModuleInheritScope, Reference, value, true);
    }
    // The controller inherit command takes a cue number only: an alias has no send rules.
    if (!sends || HasAlias) return;
    // A typed name is a new alias that inherits nothing (the list clears the modules' set,
    // which here always holds the sends).
    const std::bitset<256> inheriting = InheritModules == 0 ? std::bitset<256>{} : InheritControllers;
    // Here the channel ID shares the index with the cue number, as the data word is taken up by
    // module and controller.
    const auto index = static_cast<int32_t>(static_cast<uint32_t>(id) << 16 | (static_cast<uint32_t>(Reference) & 0xFFFF));
    for (uint8_t p : {MaParSendDelay, MaParSendDelayOn, MaParSendLevel, MaParSendOn})
        if (!inheriting.test(p)) {
            // One command goes out for each controller that does not inherit; the send level (36)
            // gives 0x12000624.
            const auto data = static_cast<int32_t>(MaControllerOutOfScope | uint32_t{MaModMatrixSend} << 8 | p);
            CommandList().Execute(UpdateScopeCommandSection, usControllerInheritScope, index, data, true);
        }
}

} // namespace zx
