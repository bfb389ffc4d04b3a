#pragma once
// The surface form "Channel Surface": the on-screen twin of one surface. It puts a bank of the
// layout on its surface (creating the bank record behind an empty key), switches the layer
// past excluded ones, applies a recalled layout, and places the strips of a bank and of an
// unfolded multi-channel. The strip forms themselves belong to the channel strip forms and
// are not made here.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Globals_Layout.h"
#include "foundation/Listeners.h"
#include "surfaces/SurfaceFormCalls.h"
#include "platform/widgets/Forms.h"

namespace zx {

class tIndicator32;
class tPXButton32;
class TAutoUpdateOptionDisplayForm;
class tSurfaceObject;
class TSurfaceLayerForm;

class TSurfaceForm : public TForm {
public:
    TSurfaceForm(TComponent* AOwner, int32_t aSurfaceNumber);
    ~TSurfaceForm() override;

    const int32_t SurfaceNumber;
    // The on-screen layer key and bank keys 1..6 (the bank keys' Tag is their bank).
    tPXButton32* LayerButton = nullptr;
    std::array<tPXButton32*, 6> BankButtons{};
    // The on-screen twins of the channel section's keys, which the surface's keys are bound to
    // when the console session starts (AssignSurfaceFormSwitches).
    tPXButton32* LCDfunctionButton = nullptr;
    tPXButton32* Function2Button = nullptr;
    tPXButton32* OptionButton = nullptr;
    tPXButton32* ScreenAssignButton = nullptr;
    tPXButton32* SurfaceUndoButton = nullptr;
    tPXButton32* ScrollUpButton = nullptr;
    tPXButton32* ScrollDownButton = nullptr;
    tPXButton32* ScrollLeftButton = nullptr;
    tPXButton32* ScrollRightButton = nullptr;
    tPXButton32* AuxRow1Button = nullptr;
    tPXButton32* AuxRow2Button = nullptr;
    tPXButton32* AllAuxButton = nullptr;
    tPXButton32* LogoButton = nullptr;
    // The countdown the aux-sends, aux-node and external-channel forms restart while armed.
    bool CountdownArmed = false;
    int32_t Countdown = 0;
    // Ticks left of a turned rotary's parameter on the encoder LCD and on the aux-row LCDs of
    // rows 1 and 2 (0: the LCD shows its own text); the encoder LCD's own first line.
    int32_t EncoderLCDCountdown = 0;
    std::array<int32_t, 2> AuxRowLCDCountdowns{};
    std::string EncoderCaption;

    // 2nd function and Option/All toggle through their commands; the scroll and aux-row keys
    // scroll the strips (908), scroll left and right move the selected strip; the screen key
    // switches the screens (920); the LCD key opens the LCD menu or leaves it for solo.
    void Function2ButtonChange(TObject* Sender);
    void OptionButtonChange(TObject* Sender);
    void VerticalScrollButtonChange(TObject* Sender);
    void ScrollSideButtonChange(TObject* Sender);
    void ScreenAssignButtonChange(TObject* Sender);
    void LCDfunctionButtonChange(TObject* Sender);

    // The panels that hold the strip forms of (layer 0..6, bank 1..6), made on demand and owned
    // by the form; the one in front.
    std::array<std::array<TSurfaceLayerForm*, BankLayoutPositions>, BankLayoutRows> LayerForms{};
    TSurfaceLayerForm* CurrentLayerForm = nullptr;

    // The unfold of a multi-channel: the panel in front while it lasts, its twelve strip forms
    // (owned by this form, closed when the unfold ends), the channel button that opened it, and
    // what the bank had of its selected strip and locked rows before.
    TSurfaceLayerForm* UnfoldPanel = nullptr;
    std::array<TForm*, 12> UnfoldForms{};
    std::array<std::weak_ptr<bool>, 12> UnfoldFormsAlive{};
    tIndicator32* ChannelButton = nullptr;
    // The strip of the unfold form in front of the members; 0 while nothing is unfolded.
    int32_t UnfoldChannelStrip = 0;
    uint8_t SavedAssignedStrip = 0;
    // The aux row (1..3) waiting for a touched knob to take it; 0 none.
    uint8_t RowForTouchAssignment = 0;
    std::array<std::array<uint32_t, 4>, 12> StripRowIDs{};
    std::array<uint8_t, 12> StripLockedRows{};
    bool Unfolded() const;
    // The unfold form of strip 1..12; none when it went or nothing is unfolded.
    TForm* UnfoldForm(int32_t Strip) const;
    // The unfold panel, made on the first unfold, at a layer panel's place.
    TSurfaceLayerForm* GetUnfoldPanel();

    // The displays of 2nd function and Option/All while they are on (shared by surfaces 0 and 3,
    // so a display may be owned by the partner form), each at a position 0..7 along the bottom.
    struct tOptionDisplayRef {
        TAutoUpdateOptionDisplayForm* Form = nullptr;
        std::weak_ptr<bool> Alive;
        int32_t Slot = -1;
        TAutoUpdateOptionDisplayForm* Get() const { return Alive.expired() ? nullptr : Form; }
    };
    tOptionDisplayRef SecondFunctionDisplay, OptionAllDisplay;
    tOptionDisplayRef& OptionDisplay(tOptionDisplay Display) {
        return Display == tOptionDisplay::SecondFunction ? SecondFunctionDisplay : OptionAllDisplay;
    }
    // Shows (On) or closes the display of the mode, after taking the partner's (0 and 3).
    void SetOptionDisplay(tOptionDisplay Display, bool On, bool Show);
    // The display takes the lowest position the form's other display leaves free and moves right
    // 85 pixels a position.
    void PlaceOptionDisplay(tOptionDisplay Display);

    // A bank key puts its bank of the current layer on the surface, and tells the network.
    void BankButtonTouch(TObject* Sender);
    // The layer key steps to the next layer.
    void LayerButtonTouch(TObject* Sender);

    // Puts bank N (1..6) of the current layer on the surface: a key without a bank, or with a
    // released one, gets a new bank record; the layer's current bank becomes N.
    void SwitchSurfaceBank(int32_t S, int32_t N);
    // The panel of (Layer, Bank): right of the keys, at the left edge on the master side and
    // the centre surface.
    TSurfaceLayerForm* CreateLayerForm(int32_t Layer, int32_t Bank);
    // The strip form of strip 1..12 of the bank at (Layer, Bank), on that bank's panel; nothing
    // without a bank there.
    void CreateStripChannelForm(int32_t Layer, int32_t Bank, int32_t Strip);
    // The strip forms of the current bank bind their strips again (after a pop-up gave the
    // faders back); without a bank every strip is unbound.
    void RefreshBankStripForms();
    // Takes the strips off the surface: an unfolded multi-channel folds (its forms close, the
    // bank gets its selected strip and locked rows back); a bank's own strip forms stay.
    void ClearSurfaceBank();
    // The faders go back from the pop-ups that borrow them (none but Except): the aux sends on
    // the faders switch off.
    void ReleaseSurfaceFaderOverrides(const TForm* Except);
    // Layer 0..6, or -1 for the next layer that is not excluded.
    void SwitchSurfaceLayer(int32_t Layer);
    // From the highest layer down to 1, the first that is not empty (the one above it when it
    // is full and below the highest); 0 when all are empty.
    int32_t LastUsedLayer() const;
    // Upward from Current, wrapping once after Last to 0, past the excluded layers; Current
    // when no other layer is left.
    int32_t NextLayer(int32_t Current, int32_t Last) const;
    // The recalled current layer and current banks of this surface, when they differ from the
    // live ones; the bank then goes on the surface.
    void ApplySurfaceLayout(const tConsoleLayoutRec& Layout);

private:
    // Strips 1..12 of surface S go to the strip forms of bank record BankIndex (-1: none).
    static void AssignBankStrips(int32_t S, int32_t BankIndex);
};

// The surface forms by surface number (0 the master side, 1.. the channel surfaces); null
// where none is open. Not owned.
inline constexpr int32_t SurfaceFormCount = 8;
std::array<TSurfaceForm*, SurfaceFormCount>& SurfaceForms();
TSurfaceForm* SurfaceFormOf(int32_t S);

// Left edge of strip 1..12 of a bank: strips 85 pixels apart at the display scale, with one
// pixel more after every fourth.
int32_t StripFormLeft(int32_t Strip, double Scale);
// The strip of an unfolded multi-channel of M members (its members follow it).
int32_t UnfoldStrip(int32_t Members);

// Strips 1..12 of surface form S show RowID on their assigned row as far as their channels can,
// and the row keys follow.
void SwitchRowOnSurface(int32_t S, uint32_t RowID);
// RowID on surface form S; with bit 4 of the console's ExtraOptions (and nothing unfolded on S)
// also on every other surface and on the strips of every bank, kept locked in the bank records.
void QuickSelect(int32_t S, uint32_t RowID);

// The scroll keys 66 (left) and 67 (right) of surface form S: the selected strip moves to the
// next strip with a channel (of the unfold, or of the bank), which hears the key and selects
// itself; with the other scroll key held the selected strip hears the key instead.
void ScrollSurfaceStrips(int32_t S, int32_t Key);
// From strip From (13 for 0 going left) in Direction, the first strip of the surface whose form
// has a channel that is no control group; From when there is none.
int32_t NextStripWithChannel(int32_t S, int32_t From, int32_t Direction);

// The strip keys of channel section Section reach the strip forms of surface form S as the key
// message (1301, object type x 65536 + the object number's low byte, 0): the rotaries and keys of
// rows 0..2 their own strip's form, the processing controls (EQ, filters, dynamics) the form of
// the strip selected on S. Each is heard after its own binding has acted.
void WireStripKeyNotify(int32_t S, int32_t Section);
void StripKeyNotify(int32_t S, const tSurfaceObject& Sender);
void SelectedStripKeyNotify(int32_t S, const tSurfaceObject& Sender);

// The keys of surface form S bound to their surface keys: the bank keys and LCD key of its
// fader section, and for a channel section its screen, layer, aux-row, undo, 2nd function,
// Option/All, scroll, logo, master-screen and all-aux keys with the strip keys' messages. On
// the master side (0) only the master section's screen-assign key. Run when the console
// session starts.
void AssignSurfaceFormSwitches(int32_t S);
// Surface S takes over the centre section's (3) undo, 2nd function, Option/All and side scroll
// keys and its strip keys; the selected strip's form takes the processing controls.
void AssignSurfaceChannelSwitches(int32_t S);
// Row Row (1..2) of strips First..Last of surface S goes back to the strip forms; a strip
// without a form has its aux key and rotary of that row unbound (also on the centre section
// while it carries S). Nothing on the master side or with the touch-turn mouse wheel setting.
void UnassignAuxRows(int32_t S, int32_t Row, int32_t First, int32_t Last);
bool SurfaceOptionOrMaster(int32_t S);
// The screen key of surface form S switches the screens (920, echoed): 2 on surface 0, 1 on
// surface 3, 0 elsewhere or for any other button.
void SwitchScreenFromSurface(int32_t S, const TObject* Button);
// After a session load or on a network request: the surface options run again, the master
// faders and every surface form's bank are put on the surfaces again, the hardware refreshed.
void RefreshSurfaceAssignments();
// Announced at the end of RefreshSurfaceAssignments: the standing strips outside the surface
// forms (the video link's) bind their surface switches again.
tListenerList<>& SurfaceAssignmentsRefreshed();
// At session close: the surface forms forget the strip forms they showed.
void ResetSurfaceFormsState();
// The countdown of surface form S restarts (10) while armed.
void ResetSurfaceFormCountdown(int32_t S);
// The surface forms 0 .. surface count, made where missing (owned by Owner), their keys bound
// and their current banks put on the surfaces.
void AssignSurfaceForms(TComponent* Owner);

// The surface forms' side of the fader bank layout's calls.
void RegisterFaderBankCalls();
// The surface forms hear a console session close (ResetSurfaceFormsState).
void RegisterSurfaceFormsSessionClose();

} // namespace zx
