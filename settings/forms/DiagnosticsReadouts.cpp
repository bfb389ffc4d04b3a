#include "settings/forms/DiagnosticsReadouts.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "foundation/Gangs.h"
#include "foundation/Globals_Ports.h"
#include "links/KPXCards.h"
#include "links/Optocore.h"
#include "links/OptocoreLoop.h"
#include "modules/ModuleMachinery.h"
#include "platform/widgets/StdCtrls.h"
#include "settings/Diagnostics.h"

namespace zx {

namespace {

constexpr int32_t NodalPool = 4;
constexpr uint8_t DanteSPIDCardType = 31;

// A caption wide enough for its text and the readout after it.
tPXLabel32* WideReadout(TDiagnosticsForm& F, TWinControl* Sheet, const std::string& Name, const std::string& Caption,
                        int32_t Left, int32_t Top, int32_t CaptionWidth) {
    tPXLabel32* r = F.AddReadout(Sheet, Name, Caption, Left, Top, 60);
    F.Label(Name + "Caption")->SetWidth(CaptionWidth);
    r->SetLeft(Left + CaptionWidth + 4);
    return r;
}

// The card's name as the diagnostics report gives it: characters 5 to 11 of its kind's name,
// in upper case.
std::string KPXCardName(const tKPXCard& Card) {
    std::string name = RackKindName(static_cast<uint8_t>(Card.CardType + 20));
    name = name.size() > 4 ? name.substr(4, 7) : std::string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

TTabsheet* PageOf(TDiagnosticsForm& F, TTabsheet* Sheet) {
    return F.PageControl->HasPage(Sheet) ? Sheet : nullptr;
}

} // namespace

std::string GetKPXStatus(int32_t Slot) {
    const tKPXCard* card = KPXCard(Slot);
    if (!card || card->CardType == 0) return "";
    // The card link keeps no version byte: it reads as never reported.
    constexpr int32_t version = 0;
    std::string text = KPXCardName(*card) + "  (v" + std::to_string(version) + " " + card->VersionText;
    // Nor the SPID version of the Dante64 card.
    if (card->CardType == DanteSPIDCardType) text += " SPID: v";
    const uint32_t rate = card->RateIndex < card->SampleRates.size() ? card->SampleRates[card->RateIndex] : 0;
    return text + "), " + std::to_string(card->Temperature) + "\xBA" "C, " + std::to_string(rate) + "Hz";
}

tDiagnosticsReadouts::tDiagnosticsReadouts(TDiagnosticsForm& Form) : F(Form) {
    const tDiagnosticsConsole& console = DiagnosticsConsole();
    // Engine page: the nodal processors, then the delays in use.
    WideReadout(F, F.AudioSheet, "NodalInUseLabel", "Nodal Processor In Use", 240, 290, 170);
    WideReadout(F, F.AudioSheet, "NodalRemainingLabel", "Nodal Processor Remaining", 240, 312, 170);
    DelayCountsPanel = Make<TPanel>(&F);
    DelayCountsPanel->SetName("DelayCountsPanel");
    DelayCountsPanel->SetParent(F.AudioSheet);
    DelayCountsPanel->SetBounds(240, 338, 300, 70);
    // Made after the sheets turned dark: the sheet's colour, as the panels made before it have.
    DelayCountsPanel->SetColor(F.AudioSheet->Color());
    WideReadout(F, DelayCountsPanel, "InputDelaysLabel", "input delays", 4, 4, 170);
    WideReadout(F, DelayCountsPanel, "OutputDelaysLabel", "output delays", 4, 26, 170);
    WideReadout(F, DelayCountsPanel, "MatrixDelaysLabel", "matrix node delays", 4, 48, 170);
    DelayCountsPanel->SetVisible(console.ExtendedDiagnostics);
    for (const char* n : {"MatrixDelaysLabel", "MatrixDelaysLabelCaption"}) F.Control(n)->SetVisible(console.MatrixNode);

    // "Audio I/O" page, side by side below the racks' grid: the two card slots.
    for (int32_t slot = 0; slot < KPXSlotCount; ++slot) {
        const std::string n = std::to_string(slot + 1);
        const int32_t left = 8 + 322 * slot;
        F.AddIndicator(F.IOSheet, "KPX" + n + "Indicator", "KPX " + n, left, 512);
        F.Label("KPX" + n + "IndicatorCaption")->SetWidth(46);
        F.AddReadout(F.IOSheet, "KPX" + n + "StatusLabel", "", left + 72, 512, 240);
    }

    // "Optocore" page: the net commander light, only on the protocols after 220.
    if (TWinControl* opto = PageOf(F, F.OptocoreSheet)) {
        F.AddIndicator(opto, "NetComIndicator", "net com", 490, 8);
        const bool shown = OptocoreProtocol() > 220;
        for (const char* n : {"NetComIndicator", "NetComIndicatorCaption"}) F.Control(n)->SetVisible(shown);
    }
}

void tDiagnosticsReadouts::GetValues() {
    // Set A counts only among the console's first N processors; set B among its 256.
    const tResourcePool& pool = ResourcePools().Pools[NodalPool];
    const int32_t n = pool.Size;
    const auto used = [&](int32_t Page, int32_t Among) {
        const auto& p = pool.Pages[size_t(Page)];
        return int32_t(std::count(p.begin(), p.begin() + std::clamp(Among, 0, 256), true));
    };
    const int32_t a = used(0, n), b = used(1, 256);
    F.Label("NodalInUseLabel")->SetCaption(std::to_string(a + b));
    F.Label("NodalRemainingLabel")->SetCaption(std::to_string(n - a - b));
    const auto& delays = ModuleMachinery().DelayInUse;
    F.Label("InputDelaysLabel")->SetCaption(std::to_string(delays[0]));
    F.Label("OutputDelaysLabel")->SetCaption(std::to_string(delays[1]));
    F.Label("MatrixDelaysLabel")->SetCaption(std::to_string(delays[2]));

    for (int32_t slot = 0; slot < KPXSlotCount; ++slot) {
        const std::string s = std::to_string(slot + 1);
        const tKPXCard* card = KPXCard(slot);
        F.Indicator("KPX" + s + "Indicator")->SetValue(card && card->CardType != 0 ? 1 : 0);
        F.Label("KPX" + s + "StatusLabel")->SetCaption(GetKPXStatus(slot));
    }
    ShowOptocoreNetCommander();
}

void tDiagnosticsReadouts::ShowOptocoreNetCommander() {
    if (!PageOf(F, F.OptocoreSheet)) return;
    F.Indicator("NetComIndicator")->SetValue(OptocoreLoopState().OptocorePollState == 1 ? 1 : 0);
}

void ShowOptocoreNetCommander() {
    TDiagnosticsForm* panel = DiagnosticsForm();
    if (!panel) return;
    for (const auto& p : panel->PageUnits())
        if (auto* r = dynamic_cast<tDiagnosticsReadouts*>(p.get())) r->ShowOptocoreNetCommander();
}

void RegisterDiagnosticsReadouts() {
    RegisterDiagnosticsPage("DiagnosticsReadouts",
                            [](TDiagnosticsForm& F) { return std::make_unique<tDiagnosticsReadouts>(F); });
}

} // namespace zx
