/*
 * Builds a JSON snapshot of the console and sends it to the remote clients on command. Counts,
 * channels and layout are each made as finished JSON text, and ConsoleStateJSON joins them as
 * strings. The data is read from the console, the session and the globals when the command runs,
 * so nothing is cached. Without a console the counts are all 0 and the channels object is empty,
 * and the text is still valid JSON.
 */
#include "surfaces/ConsoleState.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "links/MeterRemoteCalls.h"
#include "modules/ModuleTypes.h"
#include "platform/TextCodec.h"
#include "surfaces/FaderBanks.h"

namespace zx {

namespace {

using tJSON = nlohmann::ordered_json;

constexpr int32_t FirstExportedType = 1, LastExportedType = 24;

// The member name of a channel type: its name without blanks.
std::string TypeKey(int32_t ChannelType) {
    std::string name = ChannelTypeName(ChannelType);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

} // namespace

std::string ConsoleChannelCountJSON() {
    tJSON counts = tJSON::object();
    const tConsole* console = Console();
    for (int32_t type = FirstExportedType; type <= LastExportedType; ++type) {
        const std::string key = TypeKey(type);
        int32_t n = console ? console->ChannelCount(static_cast<uint8_t>(type)) : 0;
        // Types that share a name are added up. Erasing the key first moves it to the end of the
        // ordered object, so the sum stands where the last such type falls: counts of 40 and 8
        // become a single 48 there.
        if (counts.contains(key)) {
            n += counts[key].get<int32_t>();
            counts.erase(key);
        }
        counts[key] = n;
    }
    return counts.dump();
}

std::string ConsoleChannelsJSON() {
    // Written member by member: a name occurs once per group of its type.
    std::string text = "{";
    const tConsole* console = Console();
    for (int32_t type = FirstExportedType; console && type <= LastExportedType; ++type) {
        tGroup* g = console->FindGroup(static_cast<uint8_t>(type));
        if (!g) continue;
        tJSON channels = tJSON::array();
        // Only the low byte of the channel ID goes out as id. Titles must be converted first,
        // because dump throws on text that is not valid UTF-8.
        for (const tChannel* c : *g)
            channels.push_back({{"id", c->DataRec.ID & 0xFF},
                                {"num", c->DataRec.nLogicalChannel},
                                {"name", Win1252ToUtf8(c->DataRec.Title.str())}});
        const tJSON group = {{"id", g->ID}, {"channels", std::move(channels)}};
        // Goes by what has been written, not by the type number, so skipped types leave no stray
        // comma.
        if (text.size() > 1) text += ",";
        text += tJSON(TypeKey(type)).dump() + ":" + group.dump();
    }
    return text + "}";
}

std::string ConsoleStateJSON() {
    // The two names pass through tJSON for quotes and escapes; the other parts are JSON already
    // and would end up as quoted strings if they did too.
    return "{\"model\":" + tJSON(Win1252ToUtf8(Globals().ConsoleDisplayName)).dump() +
           ",\"sessionTitle\":" + tJSON(Win1252ToUtf8(Session().SessionTitle)).dump() +
           ",\"channelCount\":" + ConsoleChannelCountJSON() + ",\"channels\":" + ConsoleChannelsJSON() +
           ",\"layout\":" + tFaderBanks::LayoutJSON() + "}";
}

void SendInitialStateCommand(tCommandList*, uint16_t, int32_t anIndex, int32_t, bool) {
    // Checked first, so the whole snapshot is not built when nobody would receive it.
    if (!RemoteClientCalls().RemoteClientsExist()) return;
    RemoteClientCalls().RemoteSendText(InitialStateCommandSection, isSendInitialState, ConsoleStateJSON(), anIndex);
}

void RegisterConsoleStateCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    if (list.Find(InitialStateCommandSection, isSendInitialState)) return;
    list.CreateHiddenItem(InitialStateCommandSection, isSendInitialState, "Send initial state", InitialStateMacroGroup,
                          &SendInitialStateCommand, 0, 0);
}

} // namespace zx
