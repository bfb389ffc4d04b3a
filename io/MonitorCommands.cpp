#include "io/MonitorCommands.h"

#include <algorithm>

#include "foundation/LinkCalls.h"
#include "foundation/MonitorSources.h"
#include "modules/CRModule.h"

namespace zx {

namespace {

tCRModule* ControlRoom() { return dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule); }

// The source's button is lit in the control room: the engine carries the source now.
bool SourceConnected(const tCRModule& CR, const tAudioSource& Source) {
    const uint8_t button = Source.AssignedButton;
    return button != 0 && button < CR.SourcesSelected.size() && CR.SourcesSelected.test(button);
}

int32_t* SpeakerRoute(tSpeakers& Set, uint16_t Kind, size_t Leg) {
    switch (Kind) {
        case spcSendRoute: return &Set.SpeakerData[Leg].SendRoute;
        case spcReturnRoute: return &Set.SpeakerData[Leg].ReturnRoute;
        case spcOutputRoute: return &Set.SpeakerData[Leg].OutputRoute;
        case spcPreOutputRoute: return Leg < Set.PreOutputRoutes.size() ? &Set.PreOutputRoutes[Leg] : nullptr;
        default: return nullptr;
    }
}

} // namespace

void SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork) {
    tAudioSource* source = MonitorSources().AudioSource(Data >> 16);
    tFeedMatrix* leg = source && Data >= 0 ? source->GetFeedMatrix(Data & 0xFFFF) : nullptr;
    if (!leg) return;
    tCRModule* cr = ControlRoom();
    const bool connected = cr && SourceConnected(*cr, *source);
    if (connected) cr->ConnectSource(source->AssignedButton, false);
    leg->SignalID = std::max(Route, 0);
    if (connected) cr->ConnectSource(source->AssignedButton, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SourceCommandSection, scSourceRoute, Data, Route);
}

void SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork) {
    tSpeakers* set = Data >= 0 ? SpeakerSets().Speakers(Data >> 16) : nullptr;
    const size_t leg = static_cast<size_t>(Data & 0xFFFF);
    if (!set || leg >= set->SpeakerData.size()) return;
    int32_t* route = SpeakerRoute(*set, Kind, leg);
    if (!route) return;
    tCRModule* cr = ControlRoom();
    const bool isReturn = Kind == spcReturnRoute;
    if (cr) {
        if (isReturn) cr->DisconnectReturns(*set);
        else cr->DisconnectSpeakers(*set);
    }
    *route = std::max(Route, 0);
    if (cr) {
        if (isReturn) cr->ConnectReturns(*set);
        else cr->ConnectSpeakers(*set);
        cr->ResendCurrentSpeakerOutputs();
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SpeakerCommandSection, Kind, Data, Route);
}

} // namespace zx
