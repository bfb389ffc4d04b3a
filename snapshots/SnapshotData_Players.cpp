/*
 * Keeps stored channel snapshots in step with a channel's players, passing on a new current player
 * and clearing out the module snapshots of a removed one.
 */
#include "foundation/Channel.h"
#include "snapshots/SnapshotData.h"

namespace zx {

void tSnapshotList::SetCurrentPlayer(const tChannel& aChannel) {
    for (tConsoleSnapshot* s : *this) {
        const int i = s->FindChannelIndex(aChannel.DataRec.ID);
        if (i >= 0) s->Items(i)->CurrentPlayer = aChannel.DataRec.CurrentPlayer.Item;
    }
}

void tSnapshotList::DeletePlayerSnapshots(const tListItem* Player, uint16_t ChannelID) {
    if (!Player) return;
    for (tConsoleSnapshot* s : *this) {
        const int c = s->FindChannelIndex(ChannelID);
        if (c < 0) continue;
        tChannelSnapshot& cs = *s->Items(c);
        for (int i = cs.Count() - 1; i >= 0; --i) {
            tModuleSnapshot* m = cs.Items(i);
            if (!m || m->Player != Player) continue;
            auto sameType = [&](int k) { return k >= 0 && k < cs.Count() && cs.Items(k) && cs.Items(k)->TypeID == m->TypeID; };
            // Deletes only beside a neighbour of the same type, so that the type stays stored;
            // otherwise the current player takes it over, or nobody.
            if (sameType(i - 1) || sameType(i + 1)) cs.Delete(i);
            else m->Player = cs.CurrentPlayer == Player ? nullptr : cs.CurrentPlayer;
        }
    }
}

} // namespace zx
