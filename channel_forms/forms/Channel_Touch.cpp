// Touch, pen and mouse input of a channel strip: one touch message, whatever brought it.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/EQGraphs.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// Frame kinds (low byte of a frame's help context) as touch reads them.
constexpr int32_t fkSetup = 1, fkSends = 2, fkEQ = 4, fkDynamics = 5, fkMatrixSends = 6, fkFilters = 7,
                  fkInsert = 8, fkBussTrim = 11, fkPanner = 13, fkOutputs = 14, fkExternal = 19,
                  fkNotAssigned = 21, fkVantlePreAmp = 26, fkVantleEQ = 28, fkVantleDynamics = 29,
                  fkVantleGate = 30;

// The IntegrationMode value under which IsProcessingRackPort also counts the ports of a transform
// rack.
constexpr uint8_t TransformEngineIntegration = 2;

bool IsSendKind(int32_t Kind) { return Kind == fkSends || Kind == fkMatrixSends; }

// An output port of a rack whose kind processes what it is sent (kinds 28, 45 and 53), or of
// the transform.engine's first rack while it is integrated.
bool IsProcessingRackPort(uint8_t Port) {
    const int32_t rack = RackOfPort(Port);
    // RackOfPort may give a number outside the rack table, so the range is checked before Rack()
    // is indexed.
    if (rack < 0 || rack >= RackCount) return false;
    const uint8_t kind = Rack(rack).Kind;
    if (kind == 28 || kind == 45 || kind == 53) return true;
    if (IOServices().IntegrationMode != TransformEngineIntegration) return false;
    // The search starts at rack 1 and stops at the first rack of the transform kind. If racks 4
    // and 6 both have that kind, a port of rack 4 passes and one of rack 6 does not.
    for (int32_t r = 1; r < RackCount; ++r)
        if (Rack(r).Kind == IOServices().TransformRackKind) return r == rack;
    return false;
}

// Null is accepted and gives false, which lets umTouchScreen ask before it knows that a control
// was hit. Horizontal sliders count as knobs, vertical ones do not.
bool IsKnob(const TControl* C) {
    const auto* d = dynamic_cast<const tIndicator32*>(C);
    return d && (d->ControlType == ctlRotary || d->ControlType == ctlHSlider);
}

// Null and components that are not controls give 0, the value umTouchScreen reads as "no frame
// kind".
int32_t HelpContextOf(const TComponent* C) {
    const auto* c = dynamic_cast<const TControl*>(C);
    return c ? c->HelpContext : 0;
}

// Pt of Form's client area in the client area of In (a control inside the form).
TPoint PointInside(const TControl* Form, const TControl* In, TPoint Pt) {
    // Takes off the offset of In and of each parent below Form; Form's own position is left out,
    // so In == Form returns Pt unchanged. With In at (10,20) in a frame at (100,50), the form
    // point (130,90) becomes (20,20).
    for (const TControl* c = In; c && c != Form; c = c->Parent()) {
        Pt.X -= c->Left();
        Pt.Y -= c->Top();
    }
    return Pt;
}

// Pt of Control's area in Form's client area.
TPoint PointOnForm(const TControl* Form, const TControl* Control, TPoint Pt) {
    // The inverse of PointInside: it adds the offsets on the way up to Form.
    for (const TControl* c = Control; c && c != Form; c = c->Parent()) {
        Pt.X += c->Left();
        Pt.Y += c->Top();
    }
    return Pt;
}

// X goes into the low 16 bits and Y into the high 16, the layout umTouchScreen unpacks. The int16
// casts keep negative coordinates: (-5,10) packs as 0x000AFFFB and reads back as -5 and 10.
// Coordinates outside the int16 range would wrap.
intptr_t PackPoint(TPoint P) {
    return intptr_t((uint32_t(uint16_t(int16_t(P.Y))) << 16) | uint16_t(int16_t(P.X)));
}

// Buttons that react to touch on every strip.
constexpr std::array<const char*, 9> TouchAlwaysButtons{
    "FXOutputButton", "ExternalButton",  "EQPreInsertButton",    "UnfoldButton",      "AuxSendsButton",
    "LabelListButton", "KeyboardButton", "VantlePositionButton", "EQPostInsertButton"};

// The match is by component name, so renaming one of these buttons in a form takes it out of this
// rule.
bool TouchesAlways(const TControl* C) {
    if (!dynamic_cast<const tPXButton32*>(C)) return false;
    return std::any_of(TouchAlwaysButtons.begin(), TouchAlwaysButtons.end(),
                       [&](const char* Name) { return C->Name() == Name; });
}

// Drawn controls that take a touch handed to them.
bool TakesTouch(const tIndicator32& C, bool AllowFaderTouch) {
    // A label qualifies by itself if it is editable or has a touch area of its own, neither empty
    // nor equal to its bounds. Other labels fall through and depend on AllowFaderTouch, as knobs
    // and sliders do.
    if (const auto* label = dynamic_cast<const tPXLabel32*>(&C))
        if (label->Editable() || (!label->TouchRect.IsEmpty() && !(label->TouchRect == label->BoundsRect())))
            return true;
    return AllowFaderTouch || dynamic_cast<const tPXButton32*>(&C) || dynamic_cast<const tEQGraph*>(&C) ||
           dynamic_cast<const tVScroller32*>(&C);
}

} // namespace

// These accessors tie a role to a fixed slot of SendComponents. An empty slot or a component of
// another type gives null, so callers must test the result.
tRotary32* tSendRec::SendGain() const { return dynamic_cast<tRotary32*>(SendComponents[0]); }
tPXButton32* tSendRec::OnButton() const { return dynamic_cast<tPXButton32*>(SendComponents[1]); }
tRotary32* tSendRec::SendDelay() const { return dynamic_cast<tRotary32*>(SendComponents[5]); }
tPXButton32* tSendRec::DelaySwitch() const { return dynamic_cast<tPXButton32*>(SendComponents[6]); }

// ---- Pointer and mouse ----

void TChannelForm::wmPointer(TMessage& Message) {
    const uint32_t id = PointerIdOf(Message.WParam);
    TPointerInfo info;
    // A pointer whose data can't be read is dropped before FTouchPointer changes.
    if (!GetPointerInfo(id, info)) return;
    // DOWN is tested before INCONTACT because Windows sets both on the first contact; the other
    // order would turn each touch into a slide.
    const uint8_t state = (info.PointerFlags & POINTER_FLAG_DOWN)        ? tsTouch
                          : (info.PointerFlags & POINTER_FLAG_INCONTACT) ? tsSlide
                                                                         : tsRelease;
    // A second finger neither starts a touch nor moves or ends the first one's.
    if (state == tsTouch) {
        // Another finger is refused only while a control is pressed. If the first finger pressed
        // none, the new one takes over, and the slides and release of the first are then dropped
        // by the id test below.
        if (FTouchPointer != 0 && FTouchPointer != id && PressedControl()) return;
        FTouchPointer = id;
    } else if (id != FTouchPointer) {
        return;
    } else if (state == tsRelease) {
        FTouchPointer = 0;
    }
    // Windows reports pointer positions in screen pixels, while umTouchScreen expects the form's
    // client area.
    Perform(zx::umTouchScreen, state, PackPoint(ScreenToClient(info.PixelLocation)));
}

// Entry for the mouse handlers. It goes straight to the touch message and leaves FTouchPointer
// alone, so mouse touches take no part in the finger bookkeeping.
void TChannelForm::SendTouch(uint8_t State, TPoint P) { Perform(zx::umTouchScreen, State, PackPoint(P)); }

namespace {

// The right button always acts as touch, the left one when the form says so.
bool MouseTouches(TMouseButton Button, bool LeftButtonTouch) {
    return Button == mbRight || (Button == mbLeft && LeftButtonTouch);
}

} // namespace

// X and Y are relative to Sender. Sender only supplies the origin here: umTouchScreen searches for
// the touched control again from the form point.
void TChannelForm::IndicatorMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    auto* c = dynamic_cast<TControl*>(Sender);
    if (c && MouseTouches(Button, LeftButtonTouch)) SendTouch(tsTouch, PointOnForm(this, c, {X, Y}));
}

// The release acts on the control remembered as pressed, not on the one now under the mouse, so a
// button let go elsewhere still ends its touch.
void TChannelForm::IndicatorMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    auto* c = dynamic_cast<TControl*>(Sender);
    if (c && MouseTouches(Button, LeftButtonTouch)) SendTouch(tsRelease, PointOnForm(this, c, {X, Y}));
}

void TChannelForm::BackgroundBevelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                                            int32_t Y) {
    // The frame kind comes from the help context of the bevel's owner. In a send frame the
    // scrolled rows are taken off Y: with SendScrollIndex 3 and a SendHeight of 40, a Y of 130
    // becomes 10, a place in the rows on view.
    auto* bevel = dynamic_cast<TControl*>(Sender);
    if (!bevel || !MouseTouches(Button, LeftButtonTouch)) return;
    // A send frame's bevel scrolls with the rows.
    if (IsSendKind(HelpContextOf(bevel->Owner()) & 0xFF)) Y -= SendScrollIndex * SendHeight;
    (void)Shift;
    SendTouch(tsTouch, PointOnForm(this, bevel, {X, Y}));
}

void TChannelForm::BackgroundBevelMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    auto* bevel = dynamic_cast<TControl*>(Sender);
    if (!bevel || !MouseTouches(Button, LeftButtonTouch)) return;
    // The same shift as on mouse down, so that both ends of a click are in the same coordinates.
    if (IsSendKind(HelpContextOf(bevel->Owner()) & 0xFF)) Y -= SendScrollIndex * SendHeight;
    SendTouch(tsRelease, PointOnForm(this, bevel, {X, Y}));
}

void TChannelForm::BackgroundImageMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int32_t X,
                                            int32_t Y) {
    auto* image = dynamic_cast<TControl*>(Sender);
    if (image && MouseTouches(Button, LeftButtonTouch)) SendTouch(tsTouch, PointOnForm(this, image, {X, Y}));
}

void TChannelForm::BackgroundImageMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    auto* image = dynamic_cast<TControl*>(Sender);
    if (image && MouseTouches(Button, LeftButtonTouch)) SendTouch(tsRelease, PointOnForm(this, image, {X, Y}));
}

void TChannelForm::AssignMouseHandlerAndVisualProperties(TComponent& Comp) {
    // Walks owned components and descends into frames. The handlers still belong to this form,
    // whichever frame owns the control, so touches from nested frames arrive at one place.
    for (int32_t i = 0; i < Comp.ComponentCount(); ++i) {
        TComponent* c = Comp.Components(i);
        if (auto* bevel = dynamic_cast<tPXBevel32*>(c); bevel && bevel->Name() == "BackgroundBevel") {
            // The lambda holds a bare pointer to the form, so the control must not report mouse
            // events after the form is gone.
            bevel->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
                BackgroundBevelMouseDown(S, B, Sh, X, Y);
            };
            bevel->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
                BackgroundBevelMouseUp(S, B, Sh, X, Y);
            };
        } else if (auto* drawn = dynamic_cast<tIndicator32*>(c)) {
            drawn->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
                IndicatorMouseDown(S, B, Sh, X, Y);
            };
            drawn->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
                IndicatorMouseUp(S, B, Sh, X, Y);
            };
        } else if (auto* frame = dynamic_cast<TFrame*>(c)) {
            AssignMouseHandlerAndVisualProperties(*frame);
        }
    }
}

// ---- Finding the touched control ----

TControl* TChannelForm::FindTouchedControl(TWinControl* InControl, TPoint Pt) {
    if (!InControl) return nullptr;
    // Goes from the last control to the first, so where controls overlap the one with the highest
    // index wins. Pt and TouchRect are both in InControl's client area.
    for (int32_t i = InControl->ControlCount() - 1; i >= 0; --i) {
        TControl* c = InControl->Controls(i);
        if (auto* drawn = dynamic_cast<tIndicator32*>(c)) {
            if (drawn->Visible() && drawn->TouchRect.Contains(Pt)) return drawn;
        } else if (c->IsWindowed() && c->Visible() && c->BoundsRect().Contains(Pt)) {
            // A visible windowed child that contains the point decides the result, even when
            // nothing inside it is hit: null comes back and the siblings below it are not tried.
            // The point is moved into the child's client area first.
            return FindTouchedControl(static_cast<TWinControl*>(c), {Pt.X - c->Left(), Pt.Y - c->Top()});
        }
    }
    return nullptr;
}

// ---- The touch message ----

void TChannelForm::umTouchScreen(TMessage& Message) {
    // A locked console hears no touch, as every touch form.
    if (!Channel || ControllerSettings().ConsoleLockState == LockLocked) return;
    const auto state = static_cast<uint8_t>(Message.WParam);
    // The int16 casts restore the sign that PackPoint stored, which matters when a slide leaves
    // the form to the left or above.
    TPoint p{int16_t(uint16_t(Message.LParam & 0xFFFF)), int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF))};
    // p is moved into frames and parents below; TouchForm and TouchPoint need the point as it was
    // on the form.
    const TPoint onForm = p;
    int32_t kind = 0;
    TComponent* component = this;
    tIndicator32* c = nullptr;
    // Some calls below can end this form. The token is tested after them, before members are used
    // again.
    std::weak_ptr<bool> alive = AliveToken();

    if (state == tsTouch) {
        if (PressedControl()) return;   // a touch is in progress
        ++TouchesCounted;
        TFrame* frame = nullptr;
        for (int32_t i = ControlCount() - 1; i >= 0 && !frame; --i)
            if (auto* f = dynamic_cast<TFrame*>(Controls(i)); f && f->Visible() && f->BoundsRect().Contains(p))
                frame = f;
        // The whole form is searched first. If that finds nothing but a visible frame lies under
        // the point, the search is repeated inside that frame, which can succeed when another
        // windowed child covered it.
        c = dynamic_cast<tIndicator32*>(FindTouchedControl(this, p));
        if (!frame || c) {
            if (c) {
                component = c->Owner() ? c->Owner() : this;
                // From here p is relative to the control's parent, so subtracting Left and Top
                // later gives a point inside the control.
                p = PointInside(this, c->Parent(), p);
            }
        } else {
            p = PointInside(this, frame, p);
            c = dynamic_cast<tIndicator32*>(FindTouchedControl(frame, p));
            component = frame;
        }
        // Set for a new touch only. Slides and releases keep kind 0 and so never reach the frame
        // handling further down.
        kind = HelpContextOf(component);
        // Also stores null when no control was hit, which leaves the form open to another touch.
        SetPressedControl(c);
    } else {
        c = dynamic_cast<tIndicator32*>(PressedControl());
        // Cleared before the control hears of its release, so a new touch is not turned away as
        // still in progress; c keeps the pointer for the call.
        if (state == tsRelease) SetPressedControl(nullptr);
        if (c) {
            component = c->Owner() ? c->Owner() : this;
            p = PointInside(this, c->Parent(), p);
        }
    }
    // The low byte is the frame kind and the next byte a number within it: 0x0108 is an insert
    // frame (8) with sub 1.
    const int32_t low = kind & 0xFF, sub = (kind >> 8) & 0xFF;
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];

    // A knob goes to the touch-turn encoder.
    if (UsesTouchTurn && state == tsTouch && IsKnob(c) && TouchTurnerCalls().TouchTurnerControl() != c) {
        // Reached only if the encoder does not hold this knob yet. A touch on the knob it already
        // holds goes on to the steps below.
        if (IsSendKind(low)) {
            // A send control's HelpContext is its row on view, so the scroll position is added:
            // scroll 4 and row 2 give Sends[6].
            const int32_t i = SendScrollIndex + c->HelpContext;
            if (i < 0 || i >= static_cast<int32_t>(Sends.size())) return;
            const tSendRec& send = Sends[static_cast<size_t>(i)];
            if (SecondFunctionActive(nWS)) {
                // With the second function active the delay knob is taken if visible, otherwise
                // the gain; the button stays the delay switch in both cases.
                tRotary32* delay = send.SendDelay();
                AssignTouchTurn(delay && delay->Visible() ? static_cast<tIndicator32*>(delay) : send.SendGain(),
                                send.DelaySwitch());
            } else {
                AssignTouchTurn(send.SendGain(), send.OnButton());
            }
        } else {
            AssignTouchTurn(c, GetAssociatedButton(c->MessageHeader));
        }
        return;
    }

    // A send or a row goes onto the surface.
    TSurfaceForm* surfaceForm = SurfaceFormOf(nWS);
    // 0 means that the surface is not waiting for a row. Any other value lets a control outside
    // the send frames be assigned to that row.
    const int32_t selectedRow = surfaceForm ? surfaceForm->RowForTouchAssignment : 0;
    if (c && state == tsTouch && (IsSendKind(low) || selectedRow != 0)) {
        const int32_t i = SendScrollIndex + c->HelpContext;
        if (nWS == 0 && Parent() && (Parent()->Name() == "AuxNodesForm" || Parent()->Name() == "MatrixInputsForm")) {
            SetAssignedSend(i);
            return;
        }
        if (screen.AuxSendsForm) {
            ManualAssignment();
            return;
        }
        // Finds the first unlocked row and how many are unlocked. With row 1 locked and 2 and 3
        // open, row is 2 and count is 2; if all are locked both stay 0.
        int32_t row = 0, count = 0;
        if (selectedRow != 0) {
            row = selectedRow;
            count = 1;
        } else {
            for (size_t r = 1; r <= 3; ++r)
                if (!AssignedRowLocked[r]) {
                    if (row == 0) row = static_cast<int32_t>(r);
                    ++count;
                }
        }
        if (!IsKnob(c) || c->MessageHeader == 0) return;
        const uint8_t type = Session().ConsoleType;
        const bool rowsAlways = type == 19 || type == 20 || type == 22 || type == 24;
        if (count != 0 || rowsAlways) {
            // Sends AssignedSend to AssignedSend + count - 1 are already on the rows. With
            // AssignedSend 4 and count 2, a touch on send 6 is assigned, while one on send 5 goes
            // on to the panel. A waiting row takes the control in either case.
            if (row != 0 && (i < AssignedSend || i > AssignedSend + count - 1 || !IsSendKind(low))) {
                SetRowAssignment(row, c);
                return;
            }
            if (selectedRow != 0) {
                SetRowAssignment(row, c);
                return;
            }
        }
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
        // The sends panel opens only from the strip the bank already has assigned; a touch on
        // another strip assigns that strip first.
        if (!bank || bank->AssignedStrip != nStrip) {
            ManualAssignment();
        } else {
            // The panel is given a number counted from 1, while i counts from 0.
            DisplayAuxSendsForm(i + 1);
            if (alive.expired()) return;
            if (Channel)
                if (tConsole* console = Console()) console->SetLastAssignedChannel(Channel, nWS);
        }
        return;
    }

    // The control takes the touch.
    if (c) {
        const auto* owner = dynamic_cast<const TControl*>(component);
        // Permission comes from the form, from a keyword help type on the control's owner, or from
        // the name list. TakesTouch must agree as well; a control that fails either test leaves
        // the touch to the code below.
        const bool allowed = AllowButtonTouch || (owner && owner->HelpType == htKeyword) || TouchesAlways(c);
        if (allowed && TakesTouch(*c, AllowFaderTouch)) {
            if (state == tsRelease) {
                c->Release();
            } else if (state == tsTouch) {
                TouchPoint = onForm;   // where a title drag starts
                c->Touch(p.X - c->Left(), p.Y - c->Top());
            }
            else if (state == tsSlide) {
                c->Slide(p.X - c->Left(), p.Y - c->Top());
                // Only knobs, sliders and scrollers follow the finger: otherwise it drags the form
                // or the list under it.
                const uint8_t t = c->ControlType;
                // The form gets its own coordinates, not the control's, because it follows the
                // finger across the whole strip.
                if (!alive.expired() && t != ctlScroller && t != ctlVSlider && t != ctlHSlider && t != ctlRotary &&
                    t != ctlJoystick)
                    TouchForm(tsSlide, onForm.X, onForm.Y);
            }
            return;
        }
    }

    if (kind == 0 || state != tsTouch) {
        // What the strip kind does with a touch no control took (a list it scrolls, say).
        TouchForm(state, onForm.X, onForm.Y);
        return;
    }

    // A frame of the strip: the assigned strip opens the frame's panel, another strip is selected.
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    // A surface screen needs a bank to know its assigned strip. Screen 0 goes on without one, and
    // then only a nodal channel can open panels.
    if (nWS != 0 && !bank) return;
    const bool nodal = Channel->ChannelGroup() == ctNodal;
    // True on screen 0 when the setup form shows another channel of this group. The touch then
    // moves the selection to this channel instead of opening a panel.
    bool setupOfSameGroup = false;
    if (nWS == 0)
        if (auto* setup = dynamic_cast<TChannelForm*>(screen.SetupForm);
            setup && setup->Channel && setup->Channel != Channel &&
            setup->Channel->ChannelGroup() == Channel->ChannelGroup())
            setupOfSameGroup = true;
    if (low != fkNotAssigned && ((bank && bank->AssignedStrip == nStrip) || nodal) && !setupOfSameGroup) {
        // The band is bits 16 to 23 of the control's ID, so 0x030500 gives 3. Without a control it
        // is 0, which is why the dynamics case tests c as well.
        const int32_t band = static_cast<int32_t>((c ? c->MessageHeader : 0) >> 16 & 0xFF);
        // While the sends form is up, a frame touch assigns the strip and opens no panel, except
        // for band 3 of a nodal channel's dynamics.
        if (screen.AuxSendsForm) {
            if (low == fkDynamics && c && nodal && band == 3) DisplayDynamicsForm(3);
            else ManualAssignment();
        } else {
            switch (low) {
            case fkSetup:
            case fkFilters:
            case fkBussTrim: DisplaySetupForm(); break;
            case fkEQ: DisplayEQForm(); break;
            case fkDynamics: {
                // Band 0 shows page 2, 1 page 0, 2 page 1, 3 page 3.
                constexpr std::array<int32_t, 4> Pages{2, 0, 1, 3};
                if (c && band < 4) DisplayDynamicsForm(Pages[static_cast<size_t>(band)]);
                break;
            }
            // sub counts from 0, and RouteView 0 is kept for the outputs frame, so inserts pass 1
            // and up.
            case fkInsert: OutputTouched(p, static_cast<uint8_t>(sub + 1)); break;
            case fkPanner:
            case fkExternal: PannerTouched(); break;
            case fkOutputs: OutputTouched(p, 0); break;
            case fkVantlePreAmp: DisplayVantlePreAmpForm(); break;
            case fkVantleEQ: DisplayVantleEQForm(); break;
            case fkVantleDynamics:
            // Both kinds share one form; low tells it which of the two was touched.
            case fkVantleGate: DisplayVantleDynamicsForm(low); break;
            default: break;
            }
        }
        if (alive.expired()) return;
        if (Channel)
            if (tConsole* console = Console()) console->SetLastAssignedChannel(Channel, nWS);
        return;
    }
    if (!screen.AuxSendsForm) {
        // The open panel that matches the touched frame is handed over as the one to keep, so it
        // can stay up while the selection moves to this strip.
        const TControl* keep = nullptr;
        switch (low) {
        case fkSetup:
        case fkFilters:
        case fkBussTrim: keep = screen.SetupForm; break;
        case fkEQ: keep = screen.EQForm; break;
        case fkDynamics: keep = screen.DynamicsForm; break;
        case fkInsert:
        case fkOutputs:
            // FeedsForm can hold other forms too; only the one named ChannelOutputsForm matches
            // these frames.
            if (auto* feeds = dynamic_cast<TChannelForm*>(screen.FeedsForm);
                feeds && feeds->Name() == "ChannelOutputsForm")
                keep = feeds;
            break;
        case fkVantlePreAmp: keep = screen.VantlePreAmpForm; break;
        case fkVantleEQ: keep = screen.VantleEQForm; break;
        case fkVantleDynamics:
        case fkVantleGate: keep = screen.VantleDynamicsForm; break;
        default: break;
        }
        // Kinds without a panel of their own close nothing.
        const bool closes = low == fkSetup || low == fkFilters || low == fkBussTrim || low == fkEQ ||
                            low == fkDynamics || low == fkInsert || low == fkOutputs || low == fkVantlePreAmp ||
                            low == fkVantleEQ || low == fkVantleDynamics || low == fkVantleGate;
        if (closes) CloseExpandedForms(nWS, keep);
    }
    if (alive.expired()) return;
    ManualAssignment();
    if (alive.expired()) return;
    // Read from the screen record after the assignment, so it is the form open now. A multiband
    // form then turns to the touched frame's sub.
    if (auto* dynamics = dynamic_cast<TChannelForm*>(screen.DynamicsForm);
        dynamics && dynamics->Name() == "DynamicsMultibandForm")
        dynamics->DisplayDynamicsForm(sub);
}

// ---- The output section ----

void TChannelForm::OutputTouched(TPoint TouchPoint, uint8_t RouteView) {
    tChannel* t = GetOnTopChannel();
    if (!t) return;
    // RouteView 0 asks for module 14 band 0, 1 for module 8 band 0 and 2 for module 8 band 1.
    tControlID module{};
    module.Module = RouteView == 0 ? 14 : 8;
    module.Band = RouteView == 2 ? 1 : 0;
    // DataRec.ID holds the channel number in its low byte and the type in the next: 0x0205 is
    // channel 5 of type 2.
    module.Channel = static_cast<uint8_t>(t->DataRec.ID);
    module.ChannelType = static_cast<uint8_t>(t->DataRec.ID >> 8);
    int32_t route = 0;
    // The ports are tried in this order and the first route found wins; 0 means none.
    for (uint8_t port : {uint8_t{17}, uint8_t{14}, uint8_t{24}})
        if (route == 0) route = FindSendRoute(*t, module, port);
    // Else a rack of processing: a plug-in, AMM or transform.engine rack's output port.
    for (int32_t port = 77; port <= 125 && route == 0; ++port)
        if (IsProcessingRackPort(static_cast<uint8_t>(port))) route = FindSendRoute(*t, module, static_cast<uint8_t>(port));
    // The split is the middle of the channel label: with Top 20 and Height 30, a Y below 35 is the
    // upper half. Without a label there is no upper half.
    const bool upperHalf = ChannelLabel && TouchPoint.Y < ChannelLabel->Top() + ChannelLabel->Height() / 2;
    if (route != 0 && (RouteView != 0 || (upperHalf && CheckedSingleFXOutput(nullptr))))
        Display_GEQ_FX_Waves(static_cast<uint32_t>(module.Module) << 8 | static_cast<uint32_t>(module.Band) << 16 |
                                 static_cast<uint32_t>(module.ChannelType) << 24,
                             static_cast<uint32_t>(route), 3);
    else DisplayFeedsForm(RouteView);
}

// ---- Row assignment called by touch ----

namespace {

constexpr uint8_t RowModPanner = 13, RowParPan = 35, RowParFrontBack = 22, RowModVantleComp = 29,
                  RowModVantleGate = 30, RowModDynamics = 5, RowGateBand = 3;
// Module 13 and parameter 35 with band 0: 13 * 256 + 35.
constexpr uint32_t RowPan = 3363;

bool InputOrMulti(const tChannel& C) {
    const uint8_t kind = C.ChannelGroup();
    return kind == ctInputs || kind == ctMultis;
}

// The row a strip takes for a touched control: a send row the strip's own send at the same
// place, a second pan row the front-back pan on surround consoles, the branded dynamics rows the
// standard dynamics' (the gate's band 3).
uint32_t RowForStrip(const TChannelForm& Strip, int32_t Row, const tIndicator32& Control, int32_t Send, int32_t Slot) {
    uint32_t id = Control.MessageHeader;
    const auto module = static_cast<uint8_t>(id >> 8);
    // Slot is the touched control's place within its send. If it is -1, or this strip lacks that
    // send, the touched control's own ID stays.
    if ((module == mtAuxSend || module == 6) && Slot >= 0 && Send >= 0 && Send < static_cast<int32_t>(Strip.Sends.size()))
        if (const auto* own = dynamic_cast<const tIndicator32*>(
                Strip.Sends[static_cast<size_t>(Send)].SendComponents[static_cast<size_t>(Slot)]))
            id = own->MessageHeader;
    if (module == RowModPanner && static_cast<uint8_t>(id) == RowParPan) {
        tConsole* console = Console();
        bool panned = false;
        // Looks for plain pan on the strip's other rows; the mask drops the top byte, which RowPan
        // does not contain.
        for (int32_t r = 0; r < 4; ++r)
            if (r != Row && (static_cast<uint32_t>(Strip.AssignedRowIDs[static_cast<size_t>(r)]) & 0xFFFFFFu) == RowPan)
                panned = true;
        // Only the parameter byte changes, so 0x0D23 becomes 0x0D16.
        if (panned && console && console->MaxSurroundMode() >= 4) id = (id & 0xFFFFFF00u) | RowParFrontBack;
    }
    // Replaces the module byte and keeps the band: 0x021D04 becomes 0x020504. The gate below
    // replaces the band too, so 0x001E04 becomes 0x030504.
    if (module == RowModVantleComp) id = (id & 0xFFFF00FFu) | uint32_t{RowModDynamics} << 8;
    else if (module == RowModVantleGate)
        id = (id & 0xFF0000FFu) | uint32_t{RowModDynamics} << 8 | uint32_t{RowGateBand} << 16;
    return id;
}

} // namespace

void TChannelForm::SetRowAssignment(int32_t Row, TControl* Control) {
    auto* touched = dynamic_cast<tIndicator32*>(Control);
    // Row indexes the four-entry row arrays, so values outside 0 to 3 are refused here.
    if (!touched || !Channel || Row < 0 || Row > 3 || nWS >= ChannelFormScreens) return;
    const TSurfaceForm* surface = SurfaceFormOf(nWS);
    // Taken before the strips lock their rows, which ends the surface's wait.
    const bool arming = surface && surface->RowForTouchAssignment == Row;
    const int32_t screen = nWS;
    const int32_t send = SendScrollIndex + touched->HelpContext;
    // Stays -1 when the touched control is not part of a send, and RowForStrip then keeps its ID.
    int32_t slot = -1;
    if (send >= 0 && send < static_cast<int32_t>(Sends.size())) {
        const auto& parts = Sends[static_cast<size_t>(send)].SendComponents;
        for (size_t k = 0; k < parts.size() && slot < 0; ++k)
            if (parts[k] == touched) slot = static_cast<int32_t>(k);
    }
    const bool inputs = InputOrMulti(*Channel);
    // The strips are collected with their tokens before any is changed, because a call on one
    // strip may remove another. The loop below tests the token before using each.
    std::vector<std::pair<TChannelForm*, std::weak_ptr<bool>>> strips;
    for (int32_t j = 1; j <= 12; ++j)
        if (TChannelForm* f = StripFormOn(screen, j); f && f->Channel && InputOrMulti(*f->Channel) == inputs)
            strips.emplace_back(f, f->AliveToken());
    const uint8_t type = Session().ConsoleType;
    const int32_t surfaces = Globals().SurfaceCount - (type == 19 || type == 20 || type == 24 ? 1 : 0);
    for (auto& [f, alive] : strips) {
        if (alive.expired() || !f->Channel) continue;
        if (arming) {
            const uint32_t id = RowForStrip(*f, Row, *touched, send, slot);
            f->AssignedRowIDs[static_cast<size_t>(Row)] = static_cast<int32_t>(id);
            if (f->SendCount > 0) f->LockAssignedRow(Row, true);
            // Locking the row can end the strip, so the token is tested again.
            if (alive.expired()) continue;
            f->AssignRow(Row);
            tControlID lcdID;
            // The display needs the strip's own channel and type, so the top byte is dropped and
            // both are filled in from DataRec.ID.
            lcdID.SetID32(id & 0xFFFFFFu);
            lcdID.Channel = static_cast<uint8_t>(f->Channel->DataRec.ID);
            lcdID.ChannelType = static_cast<uint8_t>(f->Channel->DataRec.ID >> 8);
            f->DisplayRowLCD(lcdID.ID32(), screen, Row);
            if (f->AssignedToCentre()) f->DisplayRowLCD(lcdID.ID32(), 3, Row);
        } else {
            // Without a waiting row, the strips move to the touched send instead of changing what
            // a row holds.
            f->SetAssignedSend(send);
            if (screen >= 1 && screen <= surfaces) RefreshStripRowSwitches(screen);
        }
        if (!alive.expired()) f->UpdateBankRec();
    }
}

} // namespace zx
