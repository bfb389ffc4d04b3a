/*
 * Turns AFM controller values into the texts and positions the views show, and keeps track of the
 * views that must follow a change of notation. A readout goes from the parameter to its row in one
 * table and from there to a formatter, so a parameter without a row reads as empty text. The point
 * conversions work on a grid around (127, 127) and keep no state. The view lists and the dragging
 * state live in function statics: StartAFMObjects has to run before a view can join, and the unit
 * reset takes both back to their state before start-up.
 */
#include "external/AFMObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

using namespace afm;

constexpr double Degrees = 180.0 / std::numbers::pi;

// AFMControllerCount fixes the size: a row too many does not compile, but a row too few leaves a
// zeroed one with a null Controller. The level default 0.875 reads as 0.875 x 96 - 84 = 0 dB.
const std::array<tAFMControllerRow, AFMControllerCount> Table{{
    {ObjectNumber, "ChannelNumberControl", true, 0.0f, tAFMReadout::ObjectNumber},
    {StereoLink, "LISAStereoControl", true, 0.0f, tAFMReadout::None},
    {PanX, "LISAPanControl", true, 0.5f, tAFMReadout::Position},
    {DelayMode, "DnBMappingControl", true, 0.0f, tAFMReadout::None},
    {DistanceY, "LISADistanceControl", true, 0.5f, tAFMReadout::Position},
    {LayerOn, "AFMRevMuteControl", true, 0.0f, tAFMReadout::None},
    {Width, "AFMWidthControl", true, 0.5f, tAFMReadout::Width},
    {ReverbOn, "AFMSubMuteControl", true, 0.0f, tAFMReadout::None},
    {LayerLevel, "AFMRevControl", true, 0.875f, tAFMReadout::Level},
    {Mapping, "AFMMappingControl", true, 0.0f, tAFMReadout::Mapping},
    {ReverbLevel, "AFMSubControl", true, 0.0f, tAFMReadout::Level},
    {RightPanX, "AFMRPanControl", true, 0.5f, tAFMReadout::Position},
    {RightDistanceY, "AFMRDistanceControl", true, 0.5f, tAFMReadout::Position},
    {Spread, "AFMSpreadControl", true, 0.5f, tAFMReadout::Width},
    {RightLayerLevel, "AFMRevRControl", false, 0.0f, tAFMReadout::Level},
    {PrevObjectNumber, "AFMPrevChannelNumber", true, 0.0f, tAFMReadout::None},
    {RightReverbLevel, "AFMSubRControl", true, 0.0f, tAFMReadout::Level},
    {RightWidth, "AFMWidthRControl", false, 0.0f, tAFMReadout::Width},
}};

// Pattern must take exactly one double; text beyond 63 characters is cut.
std::string Format(const char* Pattern, double Value) {
    char text[64];
    std::snprintf(text, sizeof text, Pattern, Value);
    return text;
}

// Nearest integer, halves to even.
int32_t RoundEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

struct tAFMLists {
    // Null until start-up makes them.
    std::unique_ptr<std::vector<tAFMNotationView*>> Frames, ChannelViews;
};

tAFMLists& Lists() {
    static tAFMLists l;
    return l;
}

// A second join of the same view adds nothing, so a notation switch calls it once per list.
void Join(std::unique_ptr<std::vector<tAFMNotationView*>>& List, tAFMNotationView& View) {
    if (List && std::find(List->begin(), List->end(), &View) == List->end()) List->push_back(&View);
}

// The lists hold bare pointers, so a view has to leave before it is destroyed. Leaving without
// having joined is harmless.
void Leave(std::unique_ptr<std::vector<tAFMNotationView*>>& List, tAFMNotationView& View) {
    if (List) std::erase(*List, &View);
}

std::vector<tAFMNotationView*> Copy(const std::unique_ptr<std::vector<tAFMNotationView*>>& List) {
    return List ? *List : std::vector<tAFMNotationView*>{};
}

// Drops the lists themselves, not just their entries: joins do nothing again until the next
// StartAFMObjects, and absolute dragging is off until then.
void ResetAFMObjects() {
    Lists() = tAFMLists{};
    AFMShared() = tAFMShared{};
}

} // namespace

const std::array<tAFMControllerRow, AFMControllerCount>& AFMControllerTable() { return Table; }

const tAFMControllerRow* AFMController(uint8_t Parameter) {
    for (const tAFMControllerRow& r : Table)
        if (r.Parameter == Parameter) return &r;
    return nullptr;
}

std::string AFMObjectNumberText(int32_t Number, bool Stereo) {
    // Zero wins over stereo, so 0 never reads as a pair; 7 in stereo gives "7+8".
    if (Number == 0) return "NONE";
    if (Stereo) return std::to_string(Number) + "+" + std::to_string(Number + 1);
    return std::to_string(Number);
}

// Halves go to the even space: 0.125 x 4 = 0.5 gives 0, while 0.375 x 4 = 1.5 gives 2.
int32_t AFMMappingArea(float Value) { return RoundEven(Value * 4.0); }

std::string AFMMappingText(float Value) {
    const int32_t a = AFMMappingArea(Value);
    if (a == 0) return "DEF";
    if (a >= 1 && a <= 4) return {'s', char('0' + a)};
    return "EXT";
}

std::string AFMReadoutText(uint8_t Parameter, float Value, bool DistanceAzimuth, bool Stereo) {
    const tAFMControllerRow* row = AFMController(Parameter);
    if (!row) return {};
    switch (row->Readout) {
        case tAFMReadout::ObjectNumber: return AFMObjectNumberText(RoundEven(Value), Stereo);
        case tAFMReadout::Position:
            // Only these two parameters change their meaning with the notation: 0.75 reads as 0.75
            // in X/Y and as 0.75 x 360 - 180 = 90 degrees here.
            if (DistanceAzimuth && (Parameter == DistanceY || Parameter == RightDistanceY))
                return Format("%f", Value * 360.0 - 180.0);
            return Format("%-1.2f", Value);
        case tAFMReadout::Width: return Format("%-1.2f", Value * 2.0);
        case tAFMReadout::Level: return Format("%-1.2f", Value * 96.0 - 84.0);
        case tAFMReadout::Mapping: return AFMMappingText(Value);
        case tAFMReadout::None: break;
    }
    return {};
}

bool AFMDistanceAzimuth() { return ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue == 1; }

tAFMPoint AFMPointFromRadius(double Radius, double v) {
    // 255 slider steps make one turn: 127.5 gives 180 - 90 = 90 degrees, straight above the
    // centre.
    const double theta = (v * 360.0 / 255.0 - 90.0) / Degrees;
    return {127 + RoundEven(Radius * std::cos(theta)), 127 - RoundEven(Radius * std::sin(theta))};
}

tAFMPoint AFMPointFromDistanceAzimuth(double r, double v) { return AFMPointFromRadius(r / 2.0, v); }

tAFMPolarValue AFMPolarFromPoint(int32_t X, int32_t Y, double Offset) {
    // The offset keeps the centre away from atan2(0, 0): there both differences are 0.01, which
    // gives 45 + 90 = 135 degrees, a control of 0.375.
    const double dx = X - 127 + Offset, dy = 127 - Y + Offset;
    tAFMPolarValue p;
    p.Distance = 2.0 * std::sqrt(dx * dx + dy * dy);
    // Not limited to 1: the corner (255, 255) has a distance of about 362 and a control of about
    // 1.42.
    p.DistanceControl = static_cast<float>(p.Distance / 255.0);
    // The sum runs from -90 to 270; the lower left quarter comes out negative and gets a full turn
    // added, so -45 becomes 315.
    double azimuth = std::atan2(dy, dx) * Degrees + 90.0;
    if (azimuth < 0) azimuth += 360.0;
    p.AzimuthControl = static_cast<float>(azimuth / 360.0);
    return p;
}

tAFMPoint AFMKeepInCircle(int32_t a, int32_t b, bool* Inside) {
    const double c = 127 - a + 0.01, d = b - 127 + 0.01;
    const bool inside = 2.0 * std::sqrt(c * c + d * d) < 255.0;
    if (Inside) *Inside = inside;
    if (inside) return {a, b};
    // The direction from the centre is kept and only the radius changes, to 127: (255, 127)
    // measures about 256, so it is outside and becomes (254, 127).
    const double f = std::numbers::pi - std::atan2(c, d);
    return {RoundEven(127 - 127 * std::sin(f)), RoundEven(127 - 127 * std::cos(f))};
}

tAFMShared& AFMShared() {
    static tAFMShared s;
    return s;
}

void JoinAFMFrames(tAFMNotationView& View) { Join(Lists().Frames, View); }
void LeaveAFMFrames(tAFMNotationView& View) { Leave(Lists().Frames, View); }
void JoinAFMChannelViews(tAFMNotationView& View) { Join(Lists().ChannelViews, View); }
void LeaveAFMChannelViews(tAFMNotationView& View) { Leave(Lists().ChannelViews, View); }
std::vector<tAFMNotationView*> AFMFrames() { return Copy(Lists().Frames); }
std::vector<tAFMNotationView*> AFMChannelViews() { return Copy(Lists().ChannelViews); }

void StartAFMObjects() {
    // A repeated call keeps lists that already have views in them, but switches absolute dragging
    // on again.
    tAFMLists& l = Lists();
    if (!l.Frames) l.Frames = std::make_unique<std::vector<tAFMNotationView*>>();
    if (!l.ChannelViews) l.ChannelViews = std::make_unique<std::vector<tAFMNotationView*>>();
    AFMShared().AbsoluteDragging = true;
}

void UpdateAFMNotation(uint8_t XYDA) {
    // Copies: a view may close and reopen its expanded view on the way.
    for (tAFMNotationView* v : AFMFrames())
        if (Lists().Frames && std::ranges::find(*Lists().Frames, v) != Lists().Frames->end()) v->XYDAValueUpdate(XYDA);
    // This copy is taken after the frames have converted, so channel views that joined or left
    // meanwhile are accounted for. The search in the live list skips a view that leaves during
    // this loop, whose pointer may be dead.
    for (tAFMNotationView* v : AFMChannelViews())
        if (Lists().ChannelViews && std::ranges::find(*Lists().ChannelViews, v) != Lists().ChannelViews->end())
            v->XYDAValueUpdate(XYDA);
}

tAFMPick AFMPickRule(bool Stereo, bool UsedElsewhere, bool NextUsedElsewhere, bool NextPressed) {
    // The order matters: a number in use elsewhere asks even when its neighbour is taken too. In
    // stereo with 5 free and 6 used elsewhere, 5 is refused unless the button of 6 is down; in
    // mono it is taken.
    if (UsedElsewhere) return tAFMPick::Ask;
    if (Stereo && NextUsedElsewhere && !NextPressed) return tAFMPick::Refuse;
    return tAFMPick::Take;
}

tChannel* AFMObjectNumberUser(uint16_t Number, const tChannel* Self) {
    tChannel* user = ExternalChannels().ReturnChannelOfExtChannel(Number);
    // A number that Self already holds counts as free.
    return user == Self ? nullptr : user;
}

std::string AFMObjectNumberUserName(uint16_t Number, const tChannel* Self) {
    const tChannel* user = AFMObjectNumberUser(Number, Self);
    if (!user) return {};
    return std::string(ChannelTypeConsts(MainChannelType(user->DataRec.ID)).DefaultPrefix) + " " +
           std::to_string(user->DataRec.nLogicalChannel);
}

[[maybe_unused]] const bool AFMObjectsResetRegistered = RegisterUnitReset("AFMObjects", &ResetAFMObjects);

} // namespace zx
