#include "channel_forms/forms/OutputSectionLegs.h"

#include "channel_forms/forms/OutputChannel.h"
#include "channel_forms/forms/OutputSectionFrame.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"

namespace zx {

namespace {

struct tLegPlace {
    tOutputLeg Leg;
    uint8_t Slot;
};
constexpr tLegPlace LegPlaces[] = {{olCentre, 2}, {olRight, 4}, {olSurround, 5}, {olSurroundR, 6}, {olSub, 7}};

constexpr uint32_t MemberRouteLowWord = SectionHeader(254, mtOutputRouting);

} // namespace

void ProgramSectionMeters(TOutputChannelForm& Form, TOutputSectionFrame& Out, uint8_t Mode) {
    for (const tLegPlace& l : LegPlaces) Form.ProgramMeter(MeterLegAt(Mode, l.Slot) - 1, Out.Meters[l.Leg]);
}

void ProgramSectionOvers(TOutputChannelForm& Form, TOutputSectionFrame& Out, uint8_t Mode) {
    Form.ProgramOver(0, Out.LeftOverIndicator);
    for (const tLegPlace& l : LegPlaces) Form.ProgramOver(MeterLegAt(Mode, l.Slot) - 1, Out.OverIndicators[l.Leg]);
}

std::vector<tController*> MemberRouteControllers(const tChannel& Channel) {
    std::vector<tController*> routes;
    tConsole* console = Console();
    if (!console) return routes;
    const int32_t count = GetMultiCount(Channel);
    for (int32_t i = 1; i < count; ++i) {
        const tChannel* member = GetMultiMember(Channel, i);
        if (!member) continue;
        tControlID id;
        id.Parameter = static_cast<uint8_t>(MemberRouteLowWord);
        id.Module = static_cast<uint8_t>(MemberRouteLowWord >> 8);
        id.Band = 0;
        id.Channel = static_cast<uint8_t>(member->DataRec.ID);
        id.ChannelType = static_cast<uint8_t>(member->DataRec.ID >> 8);
        if (tController* route = console->FindControllerID(id)) routes.push_back(route);
    }
    return routes;
}

} // namespace zx
