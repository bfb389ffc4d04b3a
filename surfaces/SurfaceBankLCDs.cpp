/*
 * Draws the layer key and bank keys of a surface, finds and selects a channel's place in the bank
 * layout, and keeps the row function buttons and their keys in step. Drawing starts from the
 * surface's current layer, looks up each bank record and goes to a hardware LCD if there is one,
 * otherwise to the on-screen key. Bank changes leave through the surface form calls, layer changes
 * through the command list. One state, indexed by surface number and cleared by the unit reset,
 * remembers highlighted keys, button values and named layer pictures.
 */
#include "surfaces/SurfaceBankLCDs.h"

#include <algorithm>
#include <array>
#include <memory>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/LCDScreenCalls.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {

constexpr int32_t MaxSurfaces = 8;
// Both are ready LCD colour indices, whereas a bank's own colour must first pass through
// NearestLCDColour.
constexpr uint8_t CurrentBankColourIndex = 21, LayerColourIndex = 25;
constexpr int32_t BankTextSeparator = 16;
constexpr size_t RowFunctionKeyCount = 7;
constexpr uint16_t SurfaceBankLCDsSwitchLayerCommand = 925;

// Per surface form: the bank key drawn highlighted (0 none) and the assign buttons' values.
struct tSurfaceLCDState {
    // Holds a key position counted from 1, not a bank index, so the old key can still be redrawn
    // after the current position has moved.
    std::array<int32_t, MaxSurfaces> HighlightedBank{};
    // Slot k belongs to button value k + 1, because None takes no slot.
    std::array<std::array<bool, RowFunctionKeyCount>, MaxSurfaces> RowButtonOn{};
    // The named layer's picture, made once per surface and drawn again each time.
    std::array<std::shared_ptr<TBitmap32>, MaxSurfaces> NamedLayerImage{};
};
tSurfaceLCDState SurfaceBankLCDsFState;
// The initialiser does the registering at program start; the bool itself is not read. A reset
// assigns a fresh state, which also lets go of the named layer pictures.
[[maybe_unused]] const bool SurfaceBankLCDsResetRegistered = RegisterUnitReset("SurfaceBankLCDs", [] { SurfaceBankLCDsFState = {}; });

// Guards the state's arrays. SurfaceFormNumber answers a different question, whether the number
// belongs to a surface form, and the two ranges need not agree.
bool SurfaceBankLCDsValidSurface(int32_t S) { return S >= 0 && S < MaxSurfaces; }
bool SurfaceFormNumber(int32_t S) { return S >= Globals().FirstSurfaceNumber && S <= Globals().SurfaceCount; }

tSurfaceSection* FaderSection(int32_t S) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetFaderSection(S) : nullptr;
}

// The bank record at a layout entry; null for none or a free record.
tChannelBankRec* SurfaceBankLCDsUsedBank(int32_t BankIndex) {
    // A non-null result also proves that ChannelBanks() gave an object, which DisplayBankLCD
    // relies on when it calls BankEmpty.
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* bank = banks ? banks->Bank(BankIndex) : nullptr;
    return bank && bank->BankLocked != BankFree ? bank : nullptr;
}

int32_t BankKeyCount() { return std::clamp(BanksPerLayer(), 0, BankLayoutPositions); }
// Capped one below SpecialLayoutRow, so the channel search does not reach the special row.
int32_t HighestUsedLayer() { return std::clamp(HighestLayer(), 0, SpecialLayoutRow - 1); }

// The thin arrow marks the current bank while bit 3 of the console's LCD options is set.
const TBitmap32* CurrentBankImage() {
    const bool thin = (ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x08) != 0;
    return SurfaceFormCalls().Image(thin ? tSurfaceFormImage::LCDThinArrow : tSurfaceFormImage::LCDArrow);
}

// A switch's LED sits in the object list under the switch's own number + 256.
tSurfaceLed* SwitchLed(const tSurfaceSwitch* Switch) {
    if (!Switch) return nullptr;
    tSurfaceObjectID led = Switch->ID;
    // ObjectID 40 becomes 296, while the rest of the ID is kept. The cast below gives null both
    // when nothing is found and when the object is no LED, so callers test the result.
    led.ObjectID = static_cast<uint16_t>(led.ObjectID + 256);
    return dynamic_cast<tSurfaceLed*>(Switch->Surface.FindObjectID(led));
}

} // namespace

int32_t SurfaceCurrentLayer(int32_t Side) {
    // Layout -1 uses up one of the BankLayoutCount layouts, so the highest valid number is
    // BankLayoutCount - 2. With 8 layouts, 6 passes and 7 gives 0.
    if (Side < -1 || Side >= BankLayoutCount - 1) return 0;
    return std::min<int32_t>(Session().ConsoleLayout.Layout(Side).CurrentLayer, BankLayoutRows - 1);
}

int32_t BankSlotAddress(int32_t Surface, int32_t Bank) {
    // Surface 2 on layer 1 with bank 3 gives 131072 + 256 + 3 = 131331. Layers count from 0 here,
    // banks from 1.
    if (SurfaceFormNumber(Surface)) return Surface * 65536 + SurfaceCurrentLayer(Surface) * 256 + Bank;
    if (!SurfaceFormCalls().MasterFadersFormExists()) return 0;
    const int32_t side = Surface == 0 ? 0 : -1;
    // Side -1 makes the address negative: layer 0, bank 3 gives -65533. Callers must therefore not
    // take a negative result for a failure.
    return side * 65536 + SurfaceCurrentLayer(side) * 256 + Bank;
}

void SwitchSurfaceToBank(int32_t Surface, int32_t Bank, bool Echo) {
    const bool hasForm = SurfaceFormNumber(Surface) ? SurfaceFormCalls().SurfaceFormExists(Surface)
                                                    : SurfaceFormCalls().MasterFadersFormExists();
    // Without a form the request is dropped silently; the caller gets no sign of it.
    if (!hasForm) return;
    const int32_t side = SurfaceFormNumber(Surface) ? Surface : -1;
    SurfaceFormCalls().SwitchToBankCommand(Surface, side * 65536 + SurfaceCurrentLayer(side) * 256 + Bank, Echo);
}

bool FindChannelInLayout(const tChannel& Channel, int32_t& Surface, int32_t& Layer, int32_t& Strip, int32_t& Bank) {
    const tConsoleLayoutRec& layout = Session().ConsoleLayout;
    // Stops at the last layout or the last surface, whichever comes first. The master side's
    // second set, -1, is not searched.
    const int32_t lastSurface = std::min(Globals().SurfaceCount, BankLayoutCount - 2);
    // The loop order decides which place wins when a channel sits on several strips: lowest layer,
    // then bank, then surface, then strip. Layer 0, bank 4 on surface 2 is found before layer 1,
    // bank 1 on surface 0.
    for (int32_t l = 0; l <= HighestUsedLayer(); ++l)
        for (int32_t b = 1; b <= BankLayoutPositions; ++b)
            for (int32_t s = 0; s <= lastSurface; ++s) {
                // The tables count from 0, but the reported bank and strip count from 1, hence the
                // - 1 here and at ChannelIDs.
                const tChannelBankRec* bank = SurfaceBankLCDsUsedBank(layout.Layout(s).Slots[static_cast<size_t>(l)][static_cast<size_t>(b - 1)]);
                if (!bank) continue;
                for (int32_t strip = 1; strip <= BankStrips; ++strip)
                    if (bank->ChannelIDs[static_cast<size_t>(strip - 1)] == Channel.DataRec.ID) {
                        Surface = s;
                        Layer = l;
                        Strip = strip;
                        Bank = b;
                        return true;
                    }
            }
    // On a miss the four outputs keep the caller's values, so they mean something only after true.
    return false;
}

std::string ChannelLayoutText(const tChannel& Channel) {
    int32_t s = 0, l = 0, strip = 0, b = 0;
    std::string text;
    // The order of the tests matters: a place in the layout beats the multi-channel title, and the
    // solo test comes last, so a solo channel that sits in a bank still shows its place.
    if (FindChannelInLayout(Channel, s, l, strip, b)) {
        static constexpr std::array<const char*, 4> Prefixes{"CU: ", "L: ", "R: ", "CL: "};
        const uint8_t type = Session().ConsoleType;
        // Console types 18 and 27 show no prefix, nor do surfaces past the four listed. Elsewhere
        // surface 1, layer index 1, bank 3 reads "L: L2 B3".
        if (type != 18 && type != 27 && s >= 0 && s < static_cast<int32_t>(Prefixes.size()))
            text = Prefixes[static_cast<size_t>(s)];
        text += "L" + std::to_string(l + 1) + " B" + std::to_string(b);
    } else if (const tChannel* main = Channel.DataRec.MultiChannelID != 0 && Console()
                                          ? Console()->FindChannelID(Channel.DataRec.MultiChannelID)
                                          : nullptr) {
        text = "(" + main->DataRec.Title.str() + ")";
    } else if (Channel.DataRec.ID >> 8 == ctSolo) {
        return {};
    } else {
        text = "unassigned";
    }
    // A long title is cut here too, which can take the closing bracket with it.
    return text.substr(0, MaxLCDLineLength);
}

void GoToChannelBank(tChannel& Channel) {
    int32_t s = 0, l = 0, strip = 0, b = 0;
    tChannel* found = &Channel;
    if (!FindChannelInLayout(Channel, s, l, strip, b)) {
        // From here on the multi-channel stands in for the member, so the last assigned channel
        // set at the end is the one that really has the strip.
        found = Channel.DataRec.MultiChannelID != 0 && Console() ? Console()->FindChannelID(Channel.DataRec.MultiChannelID)
                                                                 : nullptr;
        if (!found || !FindChannelInLayout(*found, s, l, strip, b)) return;
    }
    if (SurfaceCurrentLayer(s) == l) {
        if (BankLayoutCurrentPosition(s) != b) SwitchSurfaceToBank(s, b, true);
    } else {
        EnsureCommandList();
        // The layer must change before the bank, because SwitchSurfaceToBank builds its address
        // from the layer that is current at that moment.
        CommandList().Execute(SurfaceBankLCDsSwitchLayerCommand, 0, l, s, true);
        SwitchSurfaceToBank(s, b, true);
    }
    SurfaceFormCalls().UpdateLayerLabels();
    // Reached even when layer and bank were already right, so the strip still takes the controls.
    // The last assigned channel is recorded only when AssignStripModules returns true.
    if (SurfaceFormCalls().AssignStripModules(s, strip) && Console()) Console()->SetLastAssignedChannel(found, s);
}

const TBitmap32* LayerLCDImage(int32_t Surface, int32_t Layer) {
    if (Layer == SpecialLayoutRow) return SurfaceFormCalls().Image(tSurfaceFormImage::LayerSpill);
    if (Layer < 0 || Layer > 5) return nullptr;
    // A name is drawn only for a surface that has a slot in the state; otherwise the layer falls
    // back to its stock image.
    if (const std::string name = tFaderBanks::LayerName(Surface, Layer); !name.empty() && SurfaceBankLCDsValidSurface(Surface)) {
        auto& image = SurfaceBankLCDsFState.NamedLayerImage[static_cast<size_t>(Surface)];
        if (!image) image = std::make_shared<TBitmap32>(LCDImageWidth, LCDImageHeight);
        // Redrawn on each call, since layer or name may have changed. A surface has one bitmap, so
        // a pointer returned earlier shows the newest picture; the state owns it and callers must
        // not delete it.
        DrawNamedLayerImage(*image, Layer, name);
        return image.get();
    }
    // Relies on the six layer images standing in order without gaps in the enum: layer 2 picks
    // Layer1 + 2.
    return SurfaceFormCalls().Image(static_cast<tSurfaceFormImage>(static_cast<int32_t>(tSurfaceFormImage::Layer1) + Layer));
}

bool FireNextBank(int32_t /*Surface*/, int32_t Bank) {
    // Does not look at the bank itself; DisplayBankLCD asks only once it knows the key's bank is
    // empty. With six keys per layer only bank 6 can pass.
    return Bank == BankKeyCount() && Globals().FireNext && SurfaceFormCalls().SnapshotsFormExists();
}

void DisplayFireNext(tSurfaceLCD* LCD, const TBitmap32* Image) {
    DrawBitmapLCD(LCD, "FIRE  NEXT", "", BankTextSeparator, NearestLCDColour(RGB(255, 0, 0)), Image);
}

void DisplayBankLCD(int32_t Surface, int32_t Bank, bool Highlight) {
    tSurfaceLCD* lcd = GetBankLCD(FaderSection(Surface), Bank - 1);
    const int32_t bankIndex = BankLayoutChannel(Surface, Bank);
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(bankIndex) : nullptr;
    // Compares the layout entries, not the key positions, so two keys holding the same bank are
    // both highlighted. Highlight false draws even the current key plain.
    const bool highlighted = Highlight && bankIndex == BankLayoutCurrentChannel(Surface);
    const TBitmap32* image =
        highlighted ? CurrentBankImage() : SurfaceFormCalls().Image(tSurfaceFormImage::LCDNoArrow);
    // An unhighlighted key takes the colour of the record even if that record is free; 0 stands
    // for no record.
    const uint8_t colour =
        highlighted ? CurrentBankColourIndex : bank ? NearestLCDColour(bank->LCDColour) : uint8_t{0};
    // A free record counts as no bank, whatever channels it still lists.
    const bool empty = !SurfaceBankLCDsUsedBank(bankIndex) || banks->BankEmpty(bankIndex);
    const bool currentKey = Bank == BankLayoutCurrentPosition(Surface);
    // No hardware LCD, so the on-screen key is drawn instead. This path has no FIRE NEXT picture;
    // an empty key shows the current-bank image or is blanked.
    if (!lcd) {
        TObject* key = SurfaceFormCalls().BankKey(Surface, Bank);
        if (!key) return;
        if (!empty) {
            DrawBitmapLCDComponent(key, bank->Name.str(), bank->SubName.str(), BankTextSeparator, colour, image);
        } else if (currentKey) {
            DrawBitmapLCDComponent(key, "", "", 0, colour, image);
        } else {
            LCDScreenCalls().PaintLCDComponentImage(key, nullptr, 0, LCDImageHeight);
            LCDScreenCalls().SetLCDComponentColour(key, 0);
        }
        return;
    }
    if (!empty) {
        DrawBitmapLCD(lcd, bank->Name.str(), bank->SubName.str(), BankTextSeparator, colour, image);
        // The border follows the same colour index as the key, so a highlighted bank changes both.
        SetLCDBorderColourIndex(lcd, colour, true);
    } else if (FireNextBank(Surface, Bank)) {
        DisplayFireNext(lcd, image);
    } else if (currentKey) {
        DrawBitmapLCD(lcd, "", "", 0, colour, image);
    } else {
        ClearLCD(lcd);
    }
}

void DisplayLayerAndBankLCDs(int32_t Surface) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    tSurfaceLCD* layerLCD = section ? section->GetLayerLCD() : nullptr;
    const int32_t layer = SurfaceCurrentLayer(Surface);
    const TBitmap32* image = LayerLCDImage(Surface, layer);
    TObject* key = SurfaceFormCalls().LayerKey(Surface);
    if (layerLCD) {
        if (image) {
            // The picture may be the surface's shared named-layer bitmap, so the LCD call is
            // handed a bitmap of its own.
            TBitmap32 copy(*image);
            ShowLCDImage(layerLCD, copy, 0, LCDImageHeight);
        }
        SetLCDBorderColourIndex(layerLCD, LayerColourIndex, true);
    } else if (key) {
        LCDScreenCalls().PaintLCDComponentImage(key, image, 0, LCDImageHeight);
    }
    DrawLayerLCD(layerLCD, layer, tFaderBanks::LayerName(Surface, layer));
    // The key's colour is set even when a hardware LCD took the picture, so the on-screen key
    // keeps its layer colour in both cases.
    if (key) LCDScreenCalls().SetLCDComponentColour(key, LayerColourIndex);
    for (int32_t n = 1; n <= BankKeyCount(); ++n) DisplayBankLCD(Surface, n, true);
}

void HighlightCurrentBankLCD(int32_t Surface, bool On) {
    if (!SurfaceBankLCDsValidSurface(Surface)) return;
    int32_t& highlighted = SurfaceBankLCDsFState.HighlightedBank[static_cast<size_t>(Surface)];
    // The remembered key is redrawn plain before the new one is drawn. With 2 remembered and 5
    // current, key 2 loses its highlight, 5 is stored and key 5 is drawn highlighted. With On
    // false only the first half happens and 0 remains.
    if (highlighted != 0) {
        DisplayBankLCD(Surface, highlighted, false);
        highlighted = 0;
    }
    if (On) {
        highlighted = BankLayoutCurrentPosition(Surface);
        DisplayBankLCD(Surface, highlighted, true);
    }
}

void ResendMuteLeds(int32_t Surface) {
    const tSurfaceSection* section = FaderSection(Surface);
    if (!section) return;
    for (int32_t i = 0; i < BankStrips; ++i)
        if (tSurfaceLed* led = SwitchLed(GetMuteSwitch(section, i))) led->Resend();
}

tRowFunctionButton RowFunctionButton(const tControlID& RowID) {
    using B = tRowFunctionButton;
    // Some modules need the band as well: module 5 gives Gates for band 3 and Comps otherwise.
    // Module 12 gives None for parameter 30 on band 2, but Auxes for the same parameter on band 5.
    switch (RowID.Module) {
        case 1: case 9: case 11: case 17: return B::Gains;
        case 5: return RowID.Band == 3 ? B::Gates : B::Comps;
        case 7: case 27: return RowID.Band == 0 ? B::LPFs : RowID.Band == 1 ? B::HPFs : B::None;
        case 12:
            return (RowID.Parameter == 30 || RowID.Parameter == 32) && RowID.Band >= 1 && RowID.Band <= 4 ? B::None
                                                                                                          : B::Auxes;
        case 2: return B::Auxes;
        case 13: return B::Pans;
        case 29: return B::Comps;
        case 30: return B::Gates;
        default: return B::None;
    }
}

void HighlightRowFunction(int32_t Surface, const tControlID& RowID) {
    SelectRowFunctionButton(Surface, RowFunctionButton(RowID));
}

void SelectRowFunctionButton(int32_t Surface, tRowFunctionButton Button) {
    SurfaceFormCalls().SelectViewSelectorAssignButton(Surface, Button);
    if (!SurfaceBankLCDsValidSurface(Surface)) return;
    tSurface* surface = GlobalSurface();
    // The keys come from channel section 1 whatever the surface; the centre test in the loop
    // decides whether they are touched.
    const tChannelSection* keys = surface ? surface->GetChannelSection(1) : nullptr;
    // The row function keys in the order of the assign buttons (Gains .. Pans).
    const std::array<tSurfaceSwitch*, RowFunctionKeyCount> rowKeys =
        keys ? std::array<tSurfaceSwitch*, RowFunctionKeyCount>{keys->GetGainsSelectSwitch(), keys->GetLoPassSelectSwitch(),
                                                                 keys->GetHiPassSelectSwitch(), keys->GetDynamics1SelectSwitch(),
                                                                 keys->GetDynamics2SelectSwitch(), keys->GetSendsSelectSwitch(),
                                                                 keys->GetPansSelectSwitch()}
             : std::array<tSurfaceSwitch*, RowFunctionKeyCount>{};
    auto& values = SurfaceBankLCDsFState.RowButtonOn[static_cast<size_t>(Surface)];
    for (size_t k = 0; k < RowFunctionKeyCount; ++k) {
        const bool on = static_cast<size_t>(Button) == k + 1;
        // An unchanged value is skipped, so neither the key nor its LED is written again.
        if (values[k] == on) continue;
        // Stored before the key test, so RowFunctionButtonOn is right for surfaces without lit
        // keys too.
        values[k] = on;
        if (!rowKeys[k] || Surface != Globals().CentreSectionNumber) continue;
        rowKeys[k]->LED = on;
        if (tSurfaceLed* led = SwitchLed(rowKeys[k])) led->SetOn(on);
    }
}

bool RowFunctionButtonOn(int32_t Surface, tRowFunctionButton Button) {
    // None is turned away first, because subtracting 1 for the slot would leave the array.
    if (!SurfaceBankLCDsValidSurface(Surface) || Button == tRowFunctionButton::None) return false;
    return SurfaceBankLCDsFState.RowButtonOn[static_cast<size_t>(Surface)][static_cast<size_t>(Button) - 1];
}

} // namespace zx
