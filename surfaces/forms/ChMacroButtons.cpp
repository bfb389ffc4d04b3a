/*
 * Shows a channel's four macro keys on a strip and runs the macro of a pressed key. SetChannel
 * picks the channel whose macros count and paints each key in the colour and name of its macro;
 * UpdateButtons repaints after the macro list changes. Living forms are listed, so one registered
 * command reaches them all. ChMacroControlUpdate ties the first two keys to the surface's switches
 * and FormClose unties them by the same surface and strip, so these must not change in between.
 */
#include "surfaces/forms/ChMacroButtons.h"

#include <algorithm>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/MacroCalls.h"
#include "macros/ChMacroCommands.h"
#include "macros/ChMacroData.h"
#include "platform/Graphics.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"

namespace zx {

namespace {

// Red 238, green 230, blue 0.
constexpr TColor KeyActiveColour = 59118;
constexpr int32_t MaxCaptionLines = 3;

struct tTemplate {
    int32_t Top, Height;
    uint32_t MessageHeader;
    const char* Caption;
};
// The low byte of a header ties a key to its slot through MacroKeyOf: 3289 - 12 x 256 = 217, and
// 217 - 215 = 2, the third key. The headers and the base 215 must change together.
constexpr std::array<tTemplate, ChMacroButtonCount> Templates{{
    {8, 54, 3287, "Macro 1"}, {70, 53, 3288, "Macro 2"}, {132, 54, 3289, "Macro 3"}, {194, 54, 3290, "Macro 4"}}};
constexpr std::array<const char*, ChMacroButtonCount> ButtonLetters = {"a", "b", "c", "d"};

// The macro key (0..3) a key stands for, by the low byte of its header (215..218); -1 none.
int32_t MacroKeyOf(const tPXButton32& Button) {
    const int32_t k = static_cast<int32_t>(Button.MessageHeader & 0xFF) - 215;
    return k >= 0 && k < ChMacroButtonCount ? k : -1;
}

// The channel whose macros a strip shows: a multi-channel's member on top.
tChannel* MacroChannelOf(tChannel* Channel) {
    // The result can be null, for a null channel or a missing member, and callers test for it.
    if (Channel && Channel->ChannelGroup() == ctMultis) return GetMultiMember(*Channel, Channel->DataRec.OnTopIndex);
    return Channel;
}

// The list index of a channel's macro key; -1 when the key has none or its macro is not listed.
int32_t MacroIndexOf(const tChannel& Channel, int32_t Key) {
    // The slot refers to the macro itself, and its place in the list is looked up on each use, so
    // no key holds an index that goes stale when the list changes.
    const tItemRef& ref = Channel.DataRec.ButtonMacros[static_cast<size_t>(Key)];
    if (ChMacroSlotEmpty(ref)) return -1;
    return ChMacrosList().IndexOf(dynamic_cast<const tChMacroRec*>(ref.Item));
}

// The forms alive, in the order they were made.
std::vector<tChMacroButtonsForm*>& LiveForms() {
    static std::vector<tChMacroButtonsForm*> forms;
    return forms;
}

// Null when there is no global surface; callers then leave the switches alone.
tChannelSection* SectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

} // namespace

// Takes over place, look, header and handlers from a plain key, so the template must be fully set
// up beforehand. Its hidden and disabled state is not copied.
tChMacroButton::tChMacroButton(TComponent* AOwner, const tPXButton32& Template) : tPXButton32(AOwner) {
    SetParent(Template.Parent());
    SetBounds(Template.Left(), Template.Top(), Template.Width(), Template.Height());
    SetColor(Template.Color());
    MessageHeader = Template.MessageHeader;
    Font() = Template.Font();
    OnTouch = Template.OnTouch;
    OnRelease = Template.OnRelease;
    OnChange = Template.OnChange;
    SetActiveColour(Template.ActiveColour());
    SetBorderColour1(Template.BorderColour1());
    SetCaption(Template.Caption());
    SetBorderSize(0);
    SetAlignment(taCenter);
    SetEditable(false);
    SetLatching(false);
}

void tChMacroButton::Paint() {
    // The base paints first, so that the frame and letter lie on top of the key.
    tPXButton32::Paint();
    if (!FramedSlot || !Canvas) return;
    // A rounded frame (corners of 4 x 4) on the key's colour, yellow while pressed, and the
    // slot letter in its top left corner.
    TCanvas& c = *Canvas;
    // The right and bottom edges are the last pixels inside the key: left 1 and width 103 give
    // 103.
    const int32_t l = Left(), t = Top(), r = Left() + Width() - 1, b = Top() + Height() - 1;
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.Pen.Color = Value() == 1 ? clYellow : clWhite;
    // Each corner is cut by 2 pixels, and the first point is repeated at the end to close the
    // line.
    c.Polyline({{l + 2, t}, {r - 2, t}, {r, t + 2}, {r, b - 2}, {r - 2, b}, {l + 2, b}, {l, b - 2}, {l, t + 2}, {l + 2, t}});
    c.Font.Assign(Font());
    // A clear brush lets the key's colour show behind the letter.
    c.Brush.Style = bsClear;
    c.TextOut(l + 2, t + 2, buttonlabel);
}

tChMacroButtonsForm::tChMacroButtonsForm(TComponent* AOwner, int32_t aChannelType)
    : TForm(AOwner), channeltype(aChannelType) {
    SetName("ChMacroButtonsForm");
    SetCaption("_ChMacroButtonsForm");
    SetBorderStyle(bsNone);
    SetClientWidth(103);
    SetClientHeight(256);
    SetColor(clBlack);

    BackgroundBevel = Make<tPXBevel32>(this);
    BackgroundBevel->SetName("BackgroundBevel");
    BackgroundBevel->SetParent(this);
    BackgroundBevel->SetBounds(0, 0, 103, 256);
    BackgroundBevel->Anchors = akLeft | akTop | akRight | akBottom;
    BackgroundBevel->SetColor(clNone);
    BackgroundBevel->SetBorderSize(0);
    BackgroundBevel->TouchRect = {};

    // These plain keys serve only as templates for the keys made below, and stay hidden and
    // disabled under them.
    for (size_t i = 0; i < Templates.size(); ++i) {
        const tTemplate& t = Templates[i];
        auto* b = Make<tPXButton32>(this);
        b->SetName("MacroButton" + std::to_string(i + 1));
        b->SetParent(this);
        b->SetBounds(1, t.Top, 103, t.Height);
        b->SetColor(clBlack);
        b->Font().SetName("Arial");
        b->Font().SetHeight(-15);
        b->Font().SetColor(clWhite);
        b->SetAlignment(taCenter);
        b->SetActiveColour(KeyActiveColour);
        b->SetEditable(false);
        b->SetLatching(false);
        b->SetBorderColour1(clWhite);
        b->SetBorderSize(0);
        b->MessageHeader = t.MessageHeader;
        b->SetCaption(t.Caption);
        b->OnTouch = [](TObject*) {};
        b->OnRelease = [this](TObject* S) { OnButtonRelease(S); };
        b->OnChange = [this](TObject* S) { OnButtonChange(S); };
        b->SetVisible(false);
        b->SetEnabled(false);
        MacroButtons[i] = b;
    }
    // Only the copies are handed to the touch handling; the templates are left out.
    std::vector<tIndicator32*> live;
    for (size_t i = 0; i < Templates.size(); ++i) {
        auto* b = Make<tChMacroButton>(this, *MacroButtons[i]);
        b->SetName("ChMacroButton" + std::to_string(i + 1));
        b->buttonlabel = ButtonLetters[i];
        Buttons[i] = b;
        live.push_back(b);
    }
    Touches.Install(*this, live);
    OnClose = [this](TObject* S, TCloseAction& A) { FormClose(S, A); };
    // Pairs with the removal in the destructor, so the list holds no dead form.
    LiveForms().push_back(this);
}

tChMacroButtonsForm::~tChMacroButtonsForm() { std::erase(LiveForms(), this); }

void RegisterChMacroButtonsCommand() {
    EnsureCommandList();
    CommandList().CreateItem(ChMacroButtonsCommandSection, 0, "ChMacrosUpdateAllButtons", 0,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool) {
                                 // A form may close while another refreshes: a copy is walked.
                                 const std::vector<tChMacroButtonsForm*> forms = LiveForms();
                                 // A form destroyed by an earlier refresh is gone from LiveForms
                                 // but still in the copy, so each pointer is looked up again
                                 // before use. Index and Value arrive in UpdateButtons as
                                 // WhichMacro and Action.
                                 for (tChMacroButtonsForm* f : forms)
                                     if (std::find(LiveForms().begin(), LiveForms().end(), f) != LiveForms().end())
                                         f->UpdateButtons(Index, Value);
                             }, 0, 1);
}

// For a multi-channel the member on top is picked here and kept, so a change of that member needs
// another call. A null channel leaves the keys looking as they did.
void tChMacroButtonsForm::SetChannel(tChannel* aChannel) {
    Channel = aChannel;
    MacroButtonsChannel = MacroChannelOf(aChannel);
    if (!MacroButtonsChannel) return;
    for (int32_t i = 0; i < ChMacroButtonCount; ++i)
        ShowMacro(*Buttons[static_cast<size_t>(i)], MacroIndexOf(*MacroButtonsChannel, i));
}

// Only stores the place; the switches are assigned by ChMacroControlUpdate.
void tChMacroButtonsForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = Surface;
    nStrip = Strip;
}

void tChMacroButtonsForm::ChMacroControlUpdate() {
    tChannelSection* section = SectionOf(nWS);
    if (!section) return;
    // Strips count from 1 on the form and from 0 in the section: strip 5 asks for switch 4. Only
    // the first two keys have a switch here.
    tSurfaceAssigner::AssignSwitch(section->GetChannelMacroSwitch(0, nStrip - 1), Buttons[0]);
    tSurfaceAssigner::AssignSwitch(section->GetChannelMacroSwitch(1, nStrip - 1), Buttons[1]);
}

void tChMacroButtonsForm::FormClose(TObject*, TCloseAction& Action) {
    // A form closed by itself empties its cell and asks to be freed. When the screen closes it,
    // VarPointer is already null and the screen does the freeing.
    if (VarPointer) {
        *VarPointer = nullptr;
        VarPointer = nullptr;
        Action = caFree;
    }
    // The switches are released in both cases, or they would keep pointing at keys about to be
    // destroyed.
    tChannelSection* section = SectionOf(nWS);
    if (!section) return;
    tSurfaceAssigner::UnassignSwitch(section->GetChannelMacroSwitch(0, nStrip - 1));
    tSurfaceAssigner::UnassignSwitch(section->GetChannelMacroSwitch(1, nStrip - 1));
}

// Actions 1 and 2 repaint all keys with a listed macro; other actions repaint just the key whose
// macro is WhichMacro. Action 2 also clears keys whose macro is no longer listed. With WhichMacro
// 4 and Action 0, only a key holding list entry 4 is painted again.
void tChMacroButtonsForm::UpdateButtons(int32_t WhichMacro, int32_t Action) {
    if (!MacroButtonsChannel) return;
    const bool all = Action == 1 || Action == 2;
    for (int32_t i = 0; i < ChMacroButtonCount; ++i) {
        tChMacroButton& b = *Buttons[static_cast<size_t>(i)];
        // An emptied slot is cleared on any action, whichever macro was named.
        if (ChMacroSlotEmpty(MacroButtonsChannel->DataRec.ButtonMacros[static_cast<size_t>(i)])) {
            if (!b.Caption().empty()) ClearButton(b);
            continue;
        }
        const int32_t k = MacroIndexOf(*MacroButtonsChannel, i);
        if (k >= 0 && (k == WhichMacro || all)) ShowMacro(b, k);
        else if (Action == 2 && !b.Caption().empty()) ClearButton(b);
    }
}

void tChMacroButtonsForm::ShowMacro(tChMacroButton& Button, int32_t ListIndex) {
    const tChMacroRec* m = ChMacrosList().ChMacro(ListIndex);
    if (!m) {
        ClearButton(Button);
        return;
    }
    // The colour must be set before the caption, because UpdateChMacroCaption picks the text
    // colour from the key's colour.
    Button.SetColor(m->LEDColour);
    UpdateCaption(Button, m->Name.str());
    Button.Font().SetColor(ContrastTextColour(m->LEDColour));
}

void tChMacroButtonsForm::ClearButton(tChMacroButton& Button) {
    Button.SetCaption("");
    Button.SetColor(clBlack);
}

// Breaks the text into at most three lines that fit the key, joined by commas, which the key draws
// as line breaks through CRchar. Breaks fall between characters, not words.
void UpdateChMacroCaption(tPXButton32& Button, const std::string& Text) {
    Button.SetTextLeft(4);
    Button.SetTextTop(2);
    Button.SetAlignment(taCenter);
    Button.CRchar = ',';
    Button.Font().SetColor(ContrastTextColour(Button.Color()));
    const TFont& font = Button.Font();
    // A line must stay narrower than the key less one letter and both margins: with a key 103 wide
    // and an "a" of 8, that is 103 - 8 - 2 x 4 = 87.
    const int32_t limit = Button.Width() - TextWidthOf(font, "a") - 2 * Button.TextLeft();
    size_t at = 0;
    while (at < Text.size() && static_cast<uint8_t>(Text[at]) < 33) ++at;
    std::string result, line;
    int32_t lines = 0;
    while (at < Text.size() && lines < MaxCaptionLines) {
        const char c = Text[at];
        // A comma in the text ends the line, but an empty line is not added: "Gain,,Mute" becomes
        // "Gain,Mute".
        if (c == ',') {
            if (!line.empty()) {
                result += line + ",";
                ++lines;
            }
            line.clear();
            ++at;
        } else if (TextWidthOf(font, line + c) < limit) {
            line += c;
            ++at;
        } else {
            // The character that did not fit is not consumed and starts the next line. Even if no
            // character fits at all, the line count rises, so the loop ends after three.
            result += line + ",";
            ++lines;
            line.clear();
        }
    }
    // Text beyond the third line is dropped: "A,B,C,D" gives "A,B,C,".
    if (lines < MaxCaptionLines && !line.empty()) result += line;
    Button.SetCaption(result);
}

void tChMacroButtonsForm::UpdateCaption(tPXButton32& Button, const std::string& Text) {
    UpdateChMacroCaption(Button, Text);
}

void tChMacroButtonsForm::CloseMacroEditor() {
    EnsureCommandList();
    CommandList().Execute(ChMacrosEditorCommand, 0, 1, 0, true);
}

void tChMacroButtonsForm::OnButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // The channel is worked out at the press, so a multi-channel uses the member now on top.
    tChannel* channel = MacroChannelOf(Channel);
    const int32_t key = b ? MacroKeyOf(*b) : -1;
    if (!channel || key < 0) return;
    const int32_t k = MacroIndexOf(*channel, key);
    // A key with an empty slot or an unlisted macro finds no record here and does nothing.
    if (tChMacroRec* m = ChMacrosList().ChMacro(k)) MacroCalls().RecallChMacro(*channel, *m, 1);
}

void tChMacroButtonsForm::OnButtonRelease(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // The keys do not latch, so the value is put back by hand; this also ends the yellow frame
    // drawn while it is 1.
    b->SetValue(0);
    b->Font().SetColor(clWhite);
}

} // namespace zx
