/*
 * Builds a panel of key names and descriptions and runs the command that opens, raises and closes
 * it. The command passes the shared form pointer to RunPanelCommand, whose hook stores the form
 * there, and the destructor clears the pointer if it still names that form. The constructor lays
 * out the full panel; FormCreate then hides the F5 rows where they don't apply, rewords the
 * snapshot line and darkens the bevels. The close button goes through the same command.
 */
#include "surfaces/forms/Help.h"

#include <string>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Utils.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "surfaces/forms/PanelCommands.h"

namespace zx {

namespace {

struct tHelpFormGlobals {
    THelpForm* Form = nullptr;
    tHelpGlobals Settings;
};

// Built at the first call, so the state is ready whichever unit asks for it first.
tHelpFormGlobals& HelpFormGlobals() {
    static tHelpFormGlobals g;
    return g;
}

// Forgets the form without freeing it and puts the settings back to their defaults, so
// Surface1ShowsMaster is true again. The state is assigned in place, which keeps its address
// valid.
void ResetHelpFormGlobals() { HelpFormGlobals() = tHelpFormGlobals{}; }
[[maybe_unused]] const bool HelpResetRegistered = RegisterUnitReset("Help", &ResetHelpFormGlobals);

// Red 166, green 169, blue 181.
constexpr TColor HelpColour = 0xB5A9A6;
constexpr int32_t KeyLeft = 12;
constexpr int32_t DescLeft = 112;
// The F5 rows are the last but one; without them the panel is this much shorter.
constexpr int32_t F5RowsHeight = 34;

// A line of text of the panel, in its designed font.
TLabel* AddText(THelpForm* Form, int32_t X, int32_t Y, const std::string& Text, bool Bold) {
    auto* l = Make<TLabel>(Form);
    l->SetParent(Form);
    l->Font().SetName("Arial");
    l->Font().SetHeight(-12);
    if (Bold) l->Font().SetStyle(fsBold);
    l->SetBounds(X, Y, l->Width(), l->Height());
    l->SetCaption(Text);
    return l;
}

// The rows of keys and what they do: the key name's top, the key name (empty for a row of
// description only) and the description's lines, 14 pixels apart.
struct tHelpRow {
    int32_t Top;
    const char* Key;
    const char* Lines[2];
};

constexpr tHelpRow HelpRows[] = {
    {80, "Right click ...........", {"simulates touching the screen under the mouse pointer", nullptr}},
    {100, "Tab key .................",
     {"moves between numbers and names while editing;", "Shift-Tab moves backwards"}},
    {134, "cursor keys",
     {"moves the channel assignment left or right.  Click on the surface",
      "to control (or open a channel setup panel on the console)"}},
    {168, "cursor keys", {"on a channel surface: scrolls the aux row assignment up or down;", nullptr}},
    {202, "Control key ..........",
     {"Option/All button: press & release quickly to latch ",
      "(must be held down to affect all unganged channels in a bank)"}},
    {236, "Shift key ...............",
     {"2nd Function button: press & release quickly to latch; ",
      "also affects how column widths are adjusted by mouse pointer"}},
    {270, "Pause key ............", {"centres the mouse pointer on the master screen ", nullptr}},
};

} // namespace

THelpForm* HelpForm() { return HelpFormGlobals().Form; }
tHelpGlobals& HelpGlobals() { return HelpFormGlobals().Settings; }

void KeyboardHelpCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // A reference to the shared pointer and not a copy: the hook writes the form through it and
    // hands its address to SetVarPointer, so it must outlive this call, as the static state does.
    THelpForm*& form = HelpFormGlobals().Form;
    RunPanelCommand(form, KeyboardHelpCommandSection, 0, Index, Value, ToNetwork,
                    tPanelCommandHooks<THelpForm>{[&form](THelpForm& F) {
                        form = &F;
                        F.SetVarPointer(&form);
                    }, "KeyboardHelp"});
}

void RegisterKeyboardHelpCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // A second registration leaves the first item in place.
    if (list.Find(KeyboardHelpCommandSection, 0)) return;
    list.CreateItem(KeyboardHelpCommandSection, 0, "Keyboard Help", KeyboardHelpMacroGroup,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        KeyboardHelpCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

// The comparison matters when another panel has taken the pointer in the meantime: that panel
// stays reachable.
THelpForm::~THelpForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (HelpFormGlobals().Form == this) HelpFormGlobals().Form = nullptr;
}

THelpForm::THelpForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("HelpForm");
    SetClientWidth(481);
    SetClientHeight(362);
    SetColor(HelpColour);
    SetTitle("Keyboard Help");

    Box1Bevel = Make<tPXBevel32>(this);
    Box1Bevel->SetName("Box1Bevel");
    Box1Bevel->SetParent(this);
    Box1Bevel->SetBounds(10, 79, 102, 242);
    Box1Bevel->SetColor(HelpColour);
    Box2Bevel = Make<tPXBevel32>(this);
    Box2Bevel->SetName("Box2Bevel");
    Box2Bevel->SetParent(this);
    // Starts at 112, where the first bevel ends (10 + 102), which is also the left edge of the
    // descriptions.
    Box2Bevel->SetBounds(112, 79, 361, 242);
    Box2Bevel->SetColor(HelpColour);

    AddText(this, KeyLeft, 40, "These keys emulate commands on the console", false);
    AddText(this, KeyLeft, 56,
            "They only work on one surface screen at a time, so click on the screen you want to control first", false);
    for (const tHelpRow& row : HelpRows) {
        // Key is turned into a std::string here, so a row without a key name needs an empty
        // string, not null. A null description line is skipped; the second line stands 14 lower,
        // so row 100 has its lines at 100 and 114.
        AddText(this, KeyLeft, row.Top, row.Key, true);
        for (int32_t i = 0; i < 2; ++i)
            if (row.Lines[i]) AddText(this, DescLeft, row.Top + 14 * i, row.Lines[i], false);
    }
    // Takes the second line of the row at 168, which the table leaves null. The label is kept in a
    // field because FormCreate rewrites its caption.
    SnapshotScrollLabel =
        AddText(this, DescLeft, 168 + 14, "on the master surface: scrolls up and down the Snapshot List", false);
    SnapshotScrollLabel->SetName("SnapshotScrollLabel");
    F5Label = AddText(this, KeyLeft, 290, "F5 ...........................", true);
    F5Label->SetName("F5Label");
    F5desc1Label = AddText(this, DescLeft, 290, "switches between master and channel screen", false);
    F5desc1Label->SetName("F5desc1Label");
    F5desc2Label = AddText(this, DescLeft, 304, "(can also use the Rotary Resolution button)", false);
    F5desc2Label->SetName("F5desc2Label");
    AddText(this, KeyLeft, 332, "The Function keys can be programmed with Macros, in the Setup menu", false);

    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
}

void THelpForm::FormCreate(TObject* Sender) {
    // The F5 labels are hidden and not freed, so their fields stay valid for the life of the form.
    if (!HelpGlobals().Surface1ShowsMaster) {
        F5Label->SetVisible(false);
        F5desc1Label->SetVisible(false);
        F5desc2Label->SetVisible(false);
        SetClientHeight(ClientHeight() - F5RowsHeight);
    }
    TTouchForm::FormCreate(Sender);
    // ApplySnapshotWord changes the string it is given, so the caption is copied out, changed and
    // set again.
    std::string scroll = SnapshotScrollLabel->Caption();
    ApplySnapshotWord(scroll);
    SnapshotScrollLabel->SetCaption(scroll);
    // Scales the colour the bevel has now, so a second run would darken it again.
    Box1Bevel->SetColor(ScaleColour(Box1Bevel->Color(), 0.3f));
    Box2Bevel->SetColor(ScaleColour(Box2Bevel->Color(), 0.3f));
}

void THelpForm::CloseButtonChange(TObject*) {
    BringToFront();
    // Value 0 asks for the close, and ToNetwork is set, so a click here takes the same path as the
    // command from elsewhere.
    KeyboardHelpCommand(0, 0, true);
}

} // namespace zx
