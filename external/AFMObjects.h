#pragma once
// What the AFM object views share: the meaning, defaults and readouts of the AFM controllers of
// the external module, the two position notations (X/Y and distance/azimuth) and their
// conversions, the console-wide dragging and outside-the-circle state, the rule the object
// number picker applies to a touched number, and the lists of AFM frames and channel views
// that a notation switch walks. Headless: the views register themselves through
// tAFMNotationView.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zx {

class tChannel;

// The AFM controllers of the external module by parameter.
namespace afm {
inline constexpr uint8_t ObjectNumber = 5, StereoLink = 6, PanX = 10, DelayMode = 11, DistanceY = 12, LayerOn = 13,
                         Width = 14, ReverbOn = 15, LayerLevel = 16, Mapping = 17, ReverbLevel = 18, RightPanX = 20,
                         RightDistanceY = 22, Spread = 24, RightLayerLevel = 26, PrevObjectNumber = 27,
                         RightReverbLevel = 28, RightWidth = 29;
}

// How a controller's value reads in the AFM views.
enum class tAFMReadout : uint8_t {
    None,
    ObjectNumber,   // "NONE", n, or n "+" n + 1 for a stereo channel
    Position,       // "%-1.2f"; the Y controller as azimuth in distance/azimuth notation
    Width,          // "%-1.2f" of value x 2
    Level,          // "%-1.2f" of value x 96 - 84 (dB)
    Mapping,        // "DEF", "s1".."s4", "EXT"
};

struct tAFMControllerRow {
    uint8_t Parameter;
    const char* Controller;
    bool HasDefault;     // the AFM defaults set it
    float Default;
    tAFMReadout Readout;
};
inline constexpr size_t AFMControllerCount = 18;
// The table of the AFM controllers the views drive, by parameter.
const std::array<tAFMControllerRow, AFMControllerCount>& AFMControllerTable();
// The row of Parameter, or null.
const tAFMControllerRow* AFMController(uint8_t Parameter);

// The text a view shows for Value of the controller Parameter.
std::string AFMReadoutText(uint8_t Parameter, float Value, bool DistanceAzimuth, bool Stereo);
// The object number's text: "NONE" for 0, n, or (stereo) n "+" n + 1 run together.
std::string AFMObjectNumberText(int32_t Number, bool Stereo);
// The mapping space's text for a mapping value: "DEF", "s" and the space, or "EXT".
std::string AFMMappingText(float Value);
// The mapping space of a mapping value: value x 4 rounded.
int32_t AFMMappingArea(float Value);

// Console-wide notation (tConsoleOptionsRec.AFMXYDAValue): 1 distance/azimuth, else X/Y.
bool AFMDistanceAzimuth();

// Joystick positions: 0..255 each way, (127, 127) the centre; the joystick's Y grows downwards.
struct tAFMPoint {
    int32_t X = 127, Y = 127;
    bool operator==(const tAFMPoint&) const = default;
};
// The joystick point of a distance slider r and an azimuth slider v (0..255 each): azimuth 0
// points down on the screen, a quarter turn right.
tAFMPoint AFMPointFromDistanceAzimuth(double r, double v);
// The point at radius Radius (pixels of the grid) and azimuth slider v.
tAFMPoint AFMPointFromRadius(double Radius, double v);

// A joystick point as distance and azimuth: Distance 0..~360 (255 on the circle), the distance
// controller Distance / 255 and the azimuth controller as a part of a turn (0..1).
struct tAFMPolarValue {
    double Distance = 0;
    float DistanceControl = 0, AzimuthControl = 0;
};
// Offset is added to both differences from the centre (0.01; the stereo view's second pass 0.1).
tAFMPolarValue AFMPolarFromPoint(int32_t X, int32_t Y, double Offset = 0.01);

// A dragged grid point in distance/azimuth notation stays inside the circle of radius 127.5:
// Inside tells whether it lay inside; outside it is moved onto the circle.
tAFMPoint AFMKeepInCircle(int32_t a, int32_t b, bool* Inside = nullptr);

// The console-wide state the AFM views share.
struct tAFMShared {
    bool AbsoluteDragging = false;   // set on at start-up; the ABS/REL buttons change it
    bool Outside = false;            // the last position lay outside the circle
    int32_t OutsideDistance = 0;     // its rounded distance
};
tAFMShared& AFMShared();

// A view that shows positions in the console's notation.
class tAFMNotationView {
public:
    virtual ~tAFMNotationView() = default;
    // Converts what the view shows to the notation; changes no value.
    virtual void XYDAValueUpdate(uint8_t XYDA) = 0;
};

// The AFM frames of the input strips and the AFM channel views (not owned), made at start-up;
// before that a view joins nothing.
void JoinAFMFrames(tAFMNotationView& View);
void LeaveAFMFrames(tAFMNotationView& View);
void JoinAFMChannelViews(tAFMNotationView& View);
void LeaveAFMChannelViews(tAFMNotationView& View);
std::vector<tAFMNotationView*> AFMFrames();
std::vector<tAFMNotationView*> AFMChannelViews();
// Start-up: makes both lists and sets absolute dragging on.
void StartAFMObjects();
// The notation changed: every frame, then every channel view, converts.
void UpdateAFMNotation(uint8_t XYDA);

// What the object number picker does with a touched number n (1..128).
enum class tAFMPick : uint8_t {
    Ask,      // n is used by another channel: ask before taking it
    Refuse,   // the right object's n + 1 is used elsewhere: release the touched button
    Take,     // choose n (and n + 1 for a stereo pair)
};
// UsedElsewhere: n is routed to another channel; NextUsedElsewhere: n + 1 is; NextPressed: the
// button of n + 1 is down.
tAFMPick AFMPickRule(bool Stereo, bool UsedElsewhere, bool NextUsedElsewhere, bool NextPressed);
// The channel other than Self that uses the object number, or null.
tChannel* AFMObjectNumberUser(uint16_t Number, const tChannel* Self);
// Its name as the picker shows it ("IN 3"); "" when none.
std::string AFMObjectNumberUserName(uint16_t Number, const tChannel* Self);

} // namespace zx
