// The snapshots panel's routines, headless: what the commands and the controller hooks need of
// the panel, with the master-section lamps and LCDs reached through the surface calls.
#include "snapshots/SnapshotsPanel.h"

#include <algorithm>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SnapshotFormCalls.h"
#include "foundation/Utils.h"
#include "modules/ModuleSurfaceCalls.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "modules/SnapshotEditorCalls.h"
#include "platform/UnitState.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

tSnapshotList& SnapshotsPanelL() { return SnapshotList(); }

void AnnouncePanelChanged() {
    if (!SnapshotsPanelChanged().Empty()) SnapshotsPanelChanged().Announce();
}

bool Theatre() { return ConsoleMapGlobals().TheatreFlag; }

// The shown list: the selected setlist's entries, else the snapshot list.
int32_t ShownCount() {
    return SnapshotSetList().CurrentSetlist() ? SnapshotSetList().GetSnapshotCountFromSetlist() : SnapshotsPanelL().Count();
}
// With a setlist selected, Position counts setlist entries, so the same number can name a
// different snapshot than it does in the snapshot list. Callers treat null as no row at that
// position.
tConsoleSnapshot* Shown(int32_t Position) {
    return SnapshotSetList().CurrentSetlist() ? SnapshotSetList().GetSnapshotEntryFromSetlist(Position)
                                              : SnapshotsPanelL().Snapshot(Position);
}

// The output route at module 18, parameter 0: a change of it is in the auto-update scope only
// when each route it leaves or takes is. A route word names a channel (high 16 bits; a buss
// route answers by its buss's group) and an insert (low byte not 0) or an output.
bool RouteInUpdateScope(float Value) {
    // The route is carried in the float's bit pattern, so the bits are read rather than the number
    // converted.
    const auto word = static_cast<uint32_t>(SingleBits(Value));
    // A zero word is no route at all and cannot hold a change back: patching from nothing to an
    // output is decided by the new route alone.
    if (word == 0) return true;
    const tConsole* console = Console();
    const tChannel* ch = console ? console->FindChannelID(static_cast<uint16_t>(word >> 16)) : nullptr;
    if (!ch) return false;
    // The top byte of the word is the channel type. For 0x05020001 the channel ID is 0x0502, 5 is
    // compared with ctBusses, and the low byte 1 makes it an insert.
    const tGroup* g = (word >> 24) == ctBusses ? console->FindGroup(static_cast<uint8_t>(ch->DataRec.BussID >> 8))
                                               : ch->Group();
    const uint8_t module = (word & 0xFF) != 0 ? mtInsert : mtOutputRouting;
    // The group's scope holds one bit per module number. A channel with no group counts as out of
    // scope.
    return g && ((g->GlobalModuleUpdateScope >> module) & 1u) != 0;
}

// The Theatre option-all setting with some screen's option on keeps the upkeep to the current
// snapshot.
bool OptionAllActive() { return ControllerSettings().OptionAll && ModuleSurfaceCalls().ScreenUpdateOptionOn(); }

bool AutoUpdateOn() {
    const tSnapshotGlobals& g = SnapshotGlobals();
    // A requested auto-update already counts as on here, whereas ControllerChanged looks at
    // SnapshotAutoUpdate alone.
    return g.SnapshotAutoUpdate || g.SnapshotAutoUpdateRequest;
}

TColor WithLuminance(TColor c, int32_t Luminance) {
    tHLS h = ColourToHLS(c);
    h.L = Luminance;
    return HLSToColour(h);
}

} // namespace

tSnapshotsPanel::tSnapshotsPanel() = default;
tSnapshotsPanel::~tSnapshotsPanel() = default;

tSnapshotsPanel& SnapshotsPanel() { return Session().Part<tSnapshotsPanel>(); }

bool tSnapshotsPanel::Selected(const tConsoleSnapshot* Snapshot) const {
    return std::find(SelectList.begin(), SelectList.end(), Snapshot) != SelectList.end();
}

void tSnapshotsPanel::SetSelectList(int32_t First, int32_t Last, bool Include) {
    // Both ends are included and First above Last changes nothing. Positions are those of the
    // shown list, so they follow the selected setlist.
    for (int32_t i = First; i <= Last; ++i) {
        tConsoleSnapshot* s = Shown(i);
        if (!s) continue;
        const auto at = std::find(SelectList.begin(), SelectList.end(), s);
        // The search beforehand keeps a snapshot from entering twice, and appending keeps the
        // order of selection.
        if (Include && at == SelectList.end()) SelectList.push_back(s);
        if (!Include && at != SelectList.end()) SelectList.erase(at);
    }
    AnnouncePanelChanged();
}

// Starting a range edit keeps the present selection, while both ways of ending it drop the
// selection and go back to browsing. The copies in EditUndoSnapshots stay in either case; the flag
// reset by 2 lets the next edit take copies again.
void tSnapshotsPanel::EditRange(int32_t Value) {
    if (Value == 2) UndoCopiesTaken = false;
    if (Value == 1) {
        Action = paRangeEdit;
        AnnouncePanelChanged();
        return;
    }
    Action = paBrowse;
    SelectList.clear();
    ConfirmEnabled = false;
    AnnouncePanelChanged();
}

void tSnapshotsPanel::StoreEditUndoSnapshots() {
    if (SelectList.empty() || UndoCopiesTaken) return;
    tSnapshotList& l = SnapshotsPanelL();
    // The slots match positions in the whole snapshot list, not in a setlist. The vector only
    // grows here, so copies taken earlier keep their slots.
    if (EditUndoSnapshots.size() < static_cast<size_t>(l.Count())) EditUndoSnapshots.resize(static_cast<size_t>(l.Count()));
    for (tConsoleSnapshot* s : SelectList) {
        const int32_t position = l.IndexOf(s);
        // A filled slot already holds the state from before an earlier edit, and copying again
        // would replace it with edited values. Selected snapshots that are not in the list are
        // passed over.
        if (position < 0 || EditUndoSnapshots[static_cast<size_t>(position)]) continue;
        auto copy = tConsoleSnapshot::Create(&l, s, s->Number, true, true, false, false);
        copy->UndoNumber = s->Number;
        copy->ListIndex = position;
        EditUndoSnapshots[static_cast<size_t>(position)] = std::move(copy);
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
    UndoCopiesTaken = true;
    ConfirmEnabled = true;
    AnnouncePanelChanged();
}

// Decides where a control change goes: to the selected snapshots, to the current snapshot by
// auto-update, or only into the record of what changed since the snapshot. The scope and offset
// tests come first because the later branches rely on inUpdate.
bool tSnapshotsPanel::ControllerChanged(tController& Controller, float Value) {
    const uint8_t channelType = Controller.ID.ChannelType;
    if (!Controller.Lib || Controller.Lib->SnapshotType != 1 || channelType == ctMonitoring || channelType == ctSolo)
        return false;
    tSnapshotList& l = SnapshotsPanelL();
    tConsoleSnapshot* current = l.Snapshot(l.CurrentSnapshotIndex);
    if (!current) return false;
    if (Controller.Lib->DataType == 2 && Value < 0) Value = 0;
    const tSnapshotGlobals& g = SnapshotGlobals();
    const tControlID id = Controller.ID;
    bool inUpdate = g.SnapshotAutoUpdate;
    // Moving an output route affects the channel it leaves as well as the one it takes, so the old
    // and the new value must both pass. Other parameters need only their own scope test.
    if (inUpdate && id.Module == mtOutputSocket && id.Parameter == 0)
        inUpdate = RouteInUpdateScope(Controller.OutputValue) && RouteInUpdateScope(Value);
    else if (inUpdate)
        inUpdate = l.InGlobalUpdateScope(Controller.GetChannel(), id.Module, id.Parameter, current);
    // A control kept at a relative offset records its distance from the stored value instead of
    // overwriting it. With 5 in the snapshot and a new value of 8, the offset is 3 and auto-update
    // is ruled out.
    if (Controller.MaintainsRelativeOffset(current->GroupNumber)) {
        inUpdate = false;
        Controller.StoreRelativeOffset(Value - current->GetControllerValue(id));
    }
    const bool inRange = Action == paRangeEdit && !SelectList.empty() && Selected(current);
    // The change is recorded as outstanding only when neither auto-update nor a range edit
    // covering the current snapshot is due to take it.
    if (!inUpdate && !inRange) l.UpdateChangedSinceSnapshot(Controller);
    if (!g.SnapshotAutoUpdate && !(Action == paRangeEdit && !SelectList.empty())) return false;
    // The copies must be taken before the first value is written, or they would hold the edit
    // itself. Without a selection this returns at once, so a plain auto-update makes none.
    StoreEditUndoSnapshots();
    // A selection takes priority: the change goes to the selected snapshots and the auto-update of
    // the current one below is not reached.
    if (!SelectList.empty()) {
        RangeEdit(Controller, Value);
        return true;
    }
    if (!inUpdate) return false;
    bool ripple = false;
    if (Theatre()) {
        // Ripple is used on Theatre consoles only. State bit 64 turns it off, and an excluded
        // change reverses the result: bit clear and excluded gives no ripple, bit set and excluded
        // gives ripple.
        ripple = (Controller.States & 64) == 0;
        if (l.AutoUpdateExcluded(id, Controller.OutputValue, Value)) ripple = !ripple;
    }
    // A locked snapshot takes no auto-update, and false tells the caller that nothing was stored.
    if (current->MiscScope & msLocked) return false;
    current->SetControllerValue(id, Value, true, ripple, Controller.RelativeOffsetValid());
    // Without ripple only the current snapshot's row needs repainting. A rippled change refreshes
    // the whole display only if the structure changed or it was parameter 33 or 34 of module 12 or
    // 22.
    if (!ripple) AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, l.CurrentSnapshotIndex);
    else if (l.StructureChanged || ((id.Module == 12 || id.Module == 22) && (id.Parameter == 33 || id.Parameter == 34)))
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
    return true;
}

void tSnapshotsPanel::RangeEdit(tController& Controller, float Value) {
    const tControlID id = Controller.ID;
    if (Theatre() && id.Module == 12 && id.Parameter == 33) return;
    tSnapshotList& l = SnapshotsPanelL();
    const tConsoleSnapshot* current = l.Snapshot(l.CurrentSnapshotIndex);
    // Parameter 128 of the same module is read from the current snapshot as the reference for the
    // FX test in the loop. With no current snapshot the reference is 0.
    const float currentResource = current ? current->GetControllerValue(tControlID{128, id.Module, id.Band, id.Channel, id.ChannelType}) : 0;
    const uint16_t channelID = id.IDhi();
    for (size_t n = 0; n < SelectList.size(); ++n) {
        tConsoleSnapshot* s = SelectList[n];
        tModuleSnapshot* before = s->FindModuleSnapshot(id);
        // An FX edit reaches only snapshots that hold the module with the same resource as the
        // current one. If the current has 3 and the selected ones have 3 and 5, only the first is
        // written.
        if (id.ChannelType == ctFX) {
            if (!before) continue;
            const float resource = before->GetControllerValue(tControlID{128, id.Module, id.Band, id.Channel, id.ChannelType});
            if (resource != currentResource) continue;
        }
        s->SetControllerValue(id, Value, false, false, false);
        tModuleSnapshot* after = s->FindModuleSnapshot(id);
        // An unchanged pointer means the value was written in place, so there is nothing to
        // relink. A different one means this snapshot now has its own module snapshot in place of
        // the one found before.
        if (!after || after == before) continue;
        // The later selected snapshots that shared the old module snapshot share the new one.
        for (size_t k = n + 1; k < SelectList.size(); ++k) {
            tConsoleSnapshot* other = SelectList[k];
            const int c = other->FindChannelIndex(channelID);
            if (c < 0) continue;
            tChannelSnapshot* cs = other->Items(c);
            const int m = cs->FindModuleIndex(id.Module);
            // Sharing is tested by address, not by equal values. If A, B and C share M and editing
            // A gives M2, B and C are linked to M2 as well, while a snapshot with a separate
            // module is left for its own turn in the outer loop.
            if (m < 0 || cs->Items(m) != before) continue;
            // With the same player the new module snapshot replaces the old one. With a different
            // player it goes in right after it, so both remain.
            if (before->Player == after->Player) cs->SetModuleSnapshot(m, tModuleSnapshotRef(*after));
            else cs->Insert(m + 1, tModuleSnapshotRef(*after));
        }
    }
}

void tSnapshotsPanel::AddChannelToSnapshots(tChannel& Channel) {
    tSnapshotList& l = SnapshotsPanelL();
    const uint16_t id = Channel.DataRec.ID;
    tChannelSnapshot* last = nullptr;
    // List order matters, because each gap is filled from the snapshot before it. If only the
    // second of four has the channel, the first gets the live values, the third copies the second
    // and the fourth copies the third.
    for (tConsoleSnapshot* s : l) {
        const int i = s->FindChannelIndex(id);
        if (i >= 0) {
            last = s->Items(i);
            continue;
        }
        auto made = last ? tChannelSnapshot::CreateCopy(&l, s, *last, true)
                         : tChannelSnapshot::Create(&l, s, Channel, false, false, false);
        // The pointer is taken before the move empties made, and it becomes the source for the
        // next gap.
        last = made.get();
        s->Add(std::move(made));
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
}

void tSnapshotsPanel::AddChannelToCurrentSnapshot(tChannel& Channel) {
    tSnapshotList& l = SnapshotsPanelL();
    tConsoleSnapshot* s = l.GetSnapshot(l.GetCurrentSnapshotIndex());
    if (!s || s->FindChannelIndex(Channel.DataRec.ID) >= 0) return;
    s->Add(tChannelSnapshot::Create(&l, s, Channel, false, false, false));
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
}

void tSnapshotsPanel::RemoveChannelFromSnapshots(uint16_t ChannelID) {
    // The work is limited to the selection, so with nothing selected no snapshot loses the
    // channel.
    for (tConsoleSnapshot* s : SelectList) {
        const int i = s->FindChannelIndex(ChannelID);
        if (i >= 0) s->Delete(i);
    }
}

void tSnapshotsPanel::MergeNodalAllocations(std::vector<int32_t>& Map) const {
    // Later snapshots win where several fill the same slot: 7 in the first and 9 in the second
    // leave 9. A zero never clears an entry already in Map.
    for (const tConsoleSnapshot* s : SnapshotsPanelL())
        for (size_t i = 0; i < s->NodalProcessorAllocation.size() && i < Map.size(); ++i)
            if (s->NodalProcessorAllocation[i] != 0) Map[i] = s->NodalProcessorAllocation[i];
}

void tSnapshotsPanel::ReserveNodalAllocation(std::vector<int32_t>& Map, tModule& AuxSend) const {
    const auto* aux = dynamic_cast<const tAuxSendModule*>(&AuxSend);
    if (!aux) return;
    const int32_t address = NodalRoute(*aux);
    // Only slots still at 0 are filled, so unlike MergeNodalAllocations this never displaces an
    // allocation already in Map.
    for (const tConsoleSnapshot* s : SnapshotsPanelL())
        for (size_t i = 0; i < s->NodalProcessorAllocation.size() && i < Map.size(); ++i)
            if (s->NodalProcessorAllocation[i] == address && Map[i] == 0) Map[i] = address;
}

void tSnapshotsPanel::NodalProcessorChanged(uint16_t NodeID, tModule& AuxSend, bool Added) {
    auto* aux = dynamic_cast<tAuxSendModule*>(&AuxSend);
    if (!aux) return;
    tSnapshotList& l = SnapshotsPanelL();
    const bool autoUpdate = SnapshotGlobals().SnapshotAutoUpdate;
    // With neither a range edit nor auto-update running, no snapshot is altered and the change is
    // only noted through the insert control, if the aux send has one.
    if (Action != paRangeEdit && !autoUpdate) {
        if (aux->NodalInsertControl) l.UpdateChangedSinceSnapshot(*aux->NodalInsertControl);
        return;
    }
    tChannel* node = FindProcessor(NodeID);
    // IDs below the first nodal processor have no slot, and the unsigned subtraction that follows
    // would wrap round for them.
    if (!node || NodeID < FirstNodalProcessorID) return;
    const size_t n = NodeID - FirstNodalProcessorID;
    std::vector<tConsoleSnapshot*> targets;
    // A range edit with a selection writes to that selection. Otherwise a Theatre auto-update
    // writes to the whole list, unless option-all holds it to the current snapshot. In the
    // remaining cases the current snapshot is the one target, or there is none.
    if (Action == paRangeEdit && !SelectList.empty()) targets = SelectList;
    else if (Theatre() && autoUpdate && !OptionAllActive()) targets.assign(l.begin(), l.end());
    else if (tConsoleSnapshot* current = l.Snapshot(l.CurrentSnapshotIndex)) targets.push_back(current);
    const int32_t address = NodalRoute(*aux);
    for (tConsoleSnapshot* s : targets) {
        const int c = s->FindChannelIndex(NodeID);
        tChannelSnapshot* cs = c >= 0 ? s->Items(c) : nullptr;
        std::vector<int32_t>& a = s->NodalProcessorAllocation;
        if (Added) {
            if (cs) {
                cs->ChannelTitle = node->DataRec.Title;
                for (tModuleSnapshot* m : *cs) m->Name = node->DataRec.Title;
            }
            // Allocations grow on demand with zeros for unused slots. A processor three above
            // FirstNodalProcessorID uses slot 3 and needs a size of 4.
            if (a.size() < n + 1) a.resize(n + 1, 0);
            a[n] = address;
        } else {
            if (cs) cs->ChannelTitle = "";
            // A slot past the end already means no allocation, so removal never grows the vector.
            if (n < a.size()) a[n] = 0;
        }
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
}

void tSnapshotsPanel::UpdateSurfaceLeds(int32_t PressedLed) {
    tSnapshotSurfaceCalls& surfaces = SnapshotSurfaceCalls();
    const bool notEmpty = ShownCount() > 0;
    const bool on = notEmpty && !SnapshotSettings().DisablePrevNextButton;
    const auto pressed = [&](tSnapshotLed Led) { return PressedLed == static_cast<int32_t>(Led); };
    // A pressed switch goes dark while held, but a lamp whose switch has another active use stays
    // lit whatever the list or the settings say.
    for (tSnapshotLed led : {tSnapshotLed::Previous, tSnapshotLed::Next})
        surfaces.SetSnapshotLed(led, surfaces.SnapshotSwitchOtherActive(led) || (on && !pressed(led)));
    // Recall depends only on the list having rows; the setting that disables previous and next
    // does not affect it.
    surfaces.SetSnapshotLed(tSnapshotLed::Recall, notEmpty && !pressed(tSnapshotLed::Recall));
}

void tSnapshotsPanel::AssignSurfaceSwitches() {
    const tSnapshotSettings& s = SnapshotSettings();
    SnapshotSurfaceCalls().AssignSnapshotSwitches(!s.DisableAutoUpdateButton, !s.DisablePrevNextButton);
    UpdateSurfaceLeds(-1);
}

bool tSnapshotsPanel::UpdateGroupAllowed() const {
    const tSnapshotList& l = SnapshotsPanelL();
    const tConsoleSnapshot* current = l.Snapshot(l.CurrentSnapshotIndex);
    // While auto-update is on or requested, bit 2 of GroupOptions must be set: 2 or 3 allows the
    // group update, 1 does not.
    return current && current->IsGrouped() && (!AutoUpdateOn() || (l.GroupOptions & 2) != 0);
}

void tSnapshotsPanel::EnableButtons() {
    if (!Theatre()) return;
    const tSnapshotSettings& s = SnapshotSettings();
    const tSnapshotList& l = SnapshotsPanelL();
    Buttons.Insert = Buttons.Duplicate = !s.DisableInsertUpdateButton;
    Buttons.Update = !s.DisableUpdateGroupButton;
    Buttons.UpdateCurrent = l.Snapshot(l.CurrentSnapshotIndex) && !s.DisableInsertUpdateButton;
    Buttons.UpdateGroup = !s.DisableUpdateGroupButton && UpdateGroupAllowed();
    AnnouncePanelChanged();
}

void tSnapshotsPanel::SetBackgroundBrightness(uint8_t Brightness) {
    const int32_t b = std::min<int32_t>(Brightness, HLSMax);
    GridColour = WithLuminance(0xC6A495, b);
    // A dark grid would hide the active row, so below 100 its luminance moves halfway to 100: 40
    // becomes 70. From 100 up it equals the grid's.
    const int32_t active = b < 100 ? b + (100 - b) / 2 : b;
    ActiveColour = ScaleColour(ScaleColour(WithLuminance(0xC6A495, active), 1.4f), 0.75f);
    // Second rows use 80 percent of the brightness, rounded: 120 gives 96.
    RowColour2 = WithLuminance(0xB68169, static_cast<int32_t>(std::lround(b * 0.8)));
    AnnouncePanelChanged();
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint);
}

void tSnapshotsPanel::Reinitialise() {
    tSnapshotList& l = SnapshotsPanelL();
    l.DiscardUndoSnapshot();
    // The selection holds bare pointers and the undo copies are filed by list position, so neither
    // may outlive the list they were made for.
    SelectList.clear();
    EditUndoSnapshots.clear();
    UndoCopiesTaken = false;
    AssignSurfaceSwitches();
    tSnapshotSetList& setlists = SnapshotSetList();
    // With a setlist current, its own index is selected again by command; otherwise the display is
    // refreshed directly.
    if (setlists.CurrentSetlist())
        CommandList().Execute(SnapshotCommandSection, 222, 0, setlists.CurrentSetlistIndex, false);
    else
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
    Title = SnapshotsTitle();
    if (Theatre()) EnableButtons();
    SetBackgroundBrightness(l.BackgroundBrightness);
    // Comes last because it reads the new list's indexes and sets the group and current update
    // buttons again, on Theatre and other consoles alike.
    UpdateSurfaceDisplays();
}

void tSnapshotsPanel::UpdateSurfaceDisplays() {
    tSnapshotList& l = SnapshotsPanelL();
    tSnapshotSurfaceCalls& surfaces = SnapshotSurfaceCalls();
    // The changed and undo lamps need a shown row at the surface position, so they are dark when
    // that position is empty.
    const bool surface = Shown(l.GetSurfaceSnapshotIndex()) != nullptr;
    surfaces.SetSnapshotLed(tSnapshotLed::Changed, surface && l.ChangedSinceSnapshot != 0);
    surfaces.SetSnapshotLed(tSnapshotLed::Undo, surface && l.UndoSnapshot != nullptr);
    // Each LCD: the names before, at and after its position.
    const auto show = [&](tSnapshotLCD LCD, int32_t Position) {
        if (!Shown(Position)) return surfaces.ClearSnapshotLCD(LCD);
        std::array<std::string, 3> lines;
        // Position 4 gives the names at 3, 4 and 5. A neighbour that does not exist leaves its
        // line blank, which happens at either end of the list.
        for (int32_t i = 0; i < 3; ++i)
            if (const tConsoleSnapshot* s = Shown(Position - 1 + i)) lines[static_cast<size_t>(i)] = s->Name.str();
        surfaces.ShowSnapshotLCD(LCD, lines);
    };
    show(tSnapshotLCD::Surface, l.GetSurfaceSnapshotIndex());
    show(tSnapshotLCD::Current, l.GetCurrentSnapshotIndex());
    // This is looked up in the snapshot list itself, so a selected setlist does not alter the
    // group lamps or the buttons.
    const tConsoleSnapshot* current = l.Snapshot(l.CurrentSnapshotIndex);
    const bool grouped = current && current->IsGrouped();
    surfaces.SetSnapshotLed(tSnapshotLed::UpdateGroup, grouped);
    // The key offers a group update only while nothing but the group's own mark changed.
    surfaces.SetSnapshotLed(tSnapshotLed::UpdateGroupSwitch,
                            grouped && !AutoUpdateOn() && (l.ChangedSinceSnapshot & 0x7FFFFFFFu) == 0);
    const tSnapshotSettings& s = SnapshotSettings();
    // AssUpdateGroup ignores the setting that disables the on-screen button, while UpdateGroup
    // obeys it.
    Buttons.AssUpdateGroup = UpdateGroupAllowed();
    Buttons.UpdateGroup = Buttons.AssUpdateGroup && !s.DisableUpdateGroupButton;
    Buttons.UpdateCurrent = current && !s.DisableInsertUpdateButton;
    AnnouncePanelChanged();
}

namespace {

// The constant exists for the registration its initialiser performs. The two listener lists are
// function statics that outlive a session, so a unit reset has to empty them.
[[maybe_unused]] const bool ScopeListenersReset = RegisterUnitReset("SnapshotsPanelScopeListeners", [] {
    ScopeSourcePicked().Clear();
    ScopeScrollRequests().Clear();
});


} // namespace

bool PickScopeSource(int32_t Position) {
    tSnapshotsPanel& panel = SnapshotsPanel();
    const uint16_t action = panel.Action;
    if (action != paPickRecallScopeSource && action != paPickUpdateScopeSource) return false;
    // The panel browses again before the listeners run, so they see the pick as finished. The
    // action was saved beforehand because they need to know which scope was asked for.
    panel.Action = paBrowse;
    if (!ScopeSourcePicked().Empty()) ScopeSourcePicked().Announce(action, Position);
    AnnouncePanelChanged();
    return true;
}

tListenerList<>& SnapshotsPanelChanged() { return SnapshotNotices().PanelChanged; }

tListenerList<uint16_t, int32_t>& ScopeSourcePicked() {
    static tListenerList<uint16_t, int32_t> l("scope source picked");
    return l;
}

void ScrollScopeFormsToChannel(uint16_t ChannelID) {
    if (!ScopeScrollRequests().Empty()) ScopeScrollRequests().Announce(ChannelID);
}

tListenerList<uint16_t>& ScopeScrollRequests() {
    static tListenerList<uint16_t> l("scope scroll requests");
    return l;
}

std::string SnapshotsTitle() {
    std::string title = Theatre() ? "Cue List" : "Snapshots";
    if (SnapshotsPanelL().TouchToRecall) title += "  (touch to fire)";
    return title;
}

void SetSnapshotGroupSelect(int32_t GroupNumber) {
    tSnapshotsPanel& panel = SnapshotsPanel();
    // A group number takes over from whatever action was running. Zero ends the action only if it
    // was the group selection, so a range edit or a scope pick in progress carries on.
    if (GroupNumber != 0) {
        panel.Action = paGroupMembers;
        panel.GroupSelect = GroupNumber;
        panel.MessageLabel = "Select " + Globals().SnapshotWord + " to add to or remove from group " +
                             std::to_string(GroupNumber);
    } else if (panel.Action == paGroupMembers) {
        panel.Action = paBrowse;
        panel.MessageLabel.clear();
    }
    if (GroupNumber == 0) panel.GroupSelect = 0;
    AnnouncePanelChanged();
}

namespace {

// The panel as the controller hooks and the console tree reach it.
class tPanelFormCalls : public tSnapshotFormCalls, public tSnapshotEditorCalls {
public:
    bool SnapshotControllerChanged(tController& Controller, float Value) override {
        return SnapshotsPanel().ControllerChanged(Controller, Value);
    }
    // The panel has no window to open or close here, so it always reports itself open.
    bool SnapshotEditorOpen() override { return true; }
    bool SnapshotEditorRangeEdit() override { return SnapshotsPanel().Action == paRangeEdit; }
    void StoreEditUndoSnapshots() override { SnapshotsPanel().StoreEditUndoSnapshots(); }
    void NodalProcessorAdded(uint16_t NodeID, tModule& AuxSend) override {
        SnapshotsPanel().NodalProcessorChanged(NodeID, AuxSend, true);
    }
    void NodalProcessorRemoved(uint16_t NodeID, tModule& AuxSend) override {
        SnapshotsPanel().NodalProcessorChanged(NodeID, AuxSend, false);
    }
    void ReserveNodalAllocation(std::vector<int32_t>& Map, tModule& AuxSend) override {
        SnapshotsPanel().ReserveNodalAllocation(Map, AuxSend);
    }
    void MergeNodalAllocations(std::vector<int32_t>& Map) override { SnapshotsPanel().MergeNodalAllocations(Map); }
    void AddChannelToSnapshots(tChannel& Channel) override { SnapshotsPanel().AddChannelToSnapshots(Channel); }
    bool SnapshotAutoUpdate() override { return SnapshotGlobals().SnapshotAutoUpdate; }
    void AddChannelToCurrentSnapshot(tChannel& Channel) override { SnapshotsPanel().AddChannelToCurrentSnapshot(Channel); }
    void RemoveChannelFromSnapshots(uint16_t ChannelID) override {
        SnapshotsPanel().RemoveChannelFromSnapshots(ChannelID);
    }
};

} // namespace

void RegisterSnapshotsPanelCalls() {
    // One object serves both interfaces. It is static because its address stays registered after
    // this function returns, and it holds no state: the panel is looked up on each call.
    static tPanelFormCalls calls;
    tUpward<tSnapshotFormCalls>::Register(&calls);
    tUpward<tSnapshotEditorCalls>::Register(&calls);
}

} // namespace zx
