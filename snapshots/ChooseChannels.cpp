/*
 * Changes a channel's snapshot view on command, then tells the listeners in this program and, when
 * Notify is set, the linked consoles. A refused command is logged and changes nothing.
 */
#include "snapshots/ChooseChannels.h"

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

tListenerList<uint16_t>& SnapshotViewChanges() { return SnapshotNotices().ViewChanges; }

void ChannelSnapshotViewCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    // The range test comes before the cast to 16 bits, where 65536 would wrap to channel 0.
    tConsole* console = Console();
    tChannel* ch = console && Index >= 0 && Index <= 0xFFFF ? console->FindChannelID(static_cast<uint16_t>(Index))
                                                            : nullptr;
    // The setting is a byte of the stored channel record: only the three views are taken.
    if (!ch || Value > 2) {
        WriteLogLine(FormatText("Command %d/%d refused (channel %d, value %d): no such channel or view",
                                ChooseChannelsCommandSection, SubID, Index, Value));
        return;
    }
    uint8_t& view = ch->DataRec.SnapshotView;
    // A negative value toggles: view 0 becomes 1, and both 1 and 2 become 0. Two toggles from 2
    // thus end at 1.
    view = Value < 0 ? (view == 0 ? 1 : 0) : static_cast<uint8_t>(Value);
    if (!SnapshotViewChanges().Empty()) SnapshotViewChanges().Announce(static_cast<uint16_t>(Index));
    if (Notify) LinkCalls().NetBroadcastMirrorCommand(ChooseChannelsCommandSection, SubID, Index, false, Value);
}

void RegisterChooseChannelsCommands() {
    tCommandList& list = CommandList();
    // Makes a repeated call harmless: the item is created once.
    if (list.Find(ChooseChannelsCommandSection, ccChannelSnapshotView)) return;
    list.CreateItem(ChooseChannelsCommandSection, ccChannelSnapshotView, "Choose Channels panel", 0,
                    &ChannelSnapshotViewCommand, 0, 2, {"none", "channel", "modules"});
}

} // namespace zx
