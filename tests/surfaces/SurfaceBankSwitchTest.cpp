// A bank switch on a channel surface, wired as the program is, against a surface emulator on
// 127.0.0.1 (channel surface 1, port 1): the bytes the surface receives for a table of banks
// and layers, the fader moves that reach the bound channel's controller after the motors have
// travelled, and the strips without a strip form that send and change nothing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionState.h"
#include "macros/EncoderData.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/StripFormCallsDouble.h"
#include "platform/Bitmap32.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/SurfaceLayerUnit.h"

namespace zx::test_SurfaceBankSwitchTest {

namespace {

tControllerLibrary& Def() {
    static tControllerLibrary lib;
    return lib;
}

// One channel's strip as its strip form binds it: a fader and a mute button on their
// controllers.
struct tStrip {
    tController FaderCtl{nullptr, &Def()}, MuteCtl{nullptr, &Def()};
    tVSlider32* Fader = nullptr;
    tPXButton32* Mute = nullptr;
};

class SurfaceBankSwitch : public testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        // The wiring registers the real strip forms: the recording double goes back in front.
        tUpward<tStripFormCalls>::Register(&Strips);
        ASSERT_TRUE(Unit.Connect(1));
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        Form = MakeOwned<TSurfaceForm>(nullptr, 1);
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
        }
        HighestLayer() = 5;
        // Layer 0: bank 1 holds a channel on strip 1 (fader at 100, mute lit), bank 2 one on
        // strips 1 and 3 (faders at 200 and 7). Layer 1 bank 2 is the same record as layer 0 bank 1.
        BankA = Place(0, 1, {1});
        BankB = Place(0, 2, {1, 3});
        *tFaderBanks::Slot(1, 1, 2) = static_cast<int16_t>(BankA);
        Bind(BankA, 1, 100, true);
        Bind(BankB, 1, 200, false);
        Bind(BankB, 3, 7, false);
        Strips.OnAssignChannelFader = [this](int32_t Bank, int32_t Surface, int32_t Strip) {
            tStrip* s = Find(Bank, Strip);
            if (s) tSurfaceAssigner::AssignFader(S->GetFaderSection(Surface)->GetFader(Strip - 1), false, s->Fader);
            Calls.push_back(std::string("F").append(std::to_string(Strip)));
            return s != nullptr;
        };
        Strips.OnAssignChannelStrip = [this](int32_t Bank, int32_t Surface, int32_t Strip) {
            tStrip* s = Find(Bank, Strip);
            if (s) tSurfaceAssigner::AssignSwitch(S->GetFaderSection(Surface)->GetMuteSwitch(Strip - 1), s->Mute);
            Calls.push_back(std::string("S").append(std::to_string(Strip)));
            return s != nullptr;
        };
        Strips.OnBankActivated = [this](int32_t Bank) { Activated.push_back(Bank); };
        // The encoder rings have their colours from the start: a switch sends only the names.
        EncodersList().RefreshSurfaceEncoders(1);
        Drain();
    }
    void TearDown() override {
        Form.reset();
        Surfaces().clear();
        Unit.Disconnect();
        TouchFixture::TearDown();
    }
    int32_t Place(int32_t Layer, int32_t Bank, const std::vector<int32_t>& WithChannel) {
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        for (int32_t strip : WithChannel) b->ChannelIDs[static_cast<size_t>(strip - 1)] = static_cast<uint16_t>(0x100 + strip);
        *tFaderBanks::Slot(1, Layer, Bank) = static_cast<int16_t>(b->Key);
        return b->Key;
    }
    void Bind(int32_t Bank, int32_t Strip, int32_t Position, bool MuteOn) {
        tStrip& s = *(Bound[{Bank, Strip}] = std::make_unique<tStrip>());
        s.Fader = Make<tVSlider32>(Main);
        s.Fader->SetParent(Main);
        s.Fader->SetBounds(10 + 50 * Strip, 100, 40, 300);
        s.Fader->SetValue(Position);
        s.Fader->OnChange = [&s](TObject*) { s.FaderCtl.SetFromSurface(false, static_cast<float>(s.Fader->Value())); };
        s.Fader->TagController = &s.FaderCtl;
        s.Mute = Make<tPXButton32>(Main);
        s.Mute->SetParent(Main);
        s.Mute->SetBounds(10 + 50 * Strip, 10, 40, 40);
        s.Mute->TagController = &s.MuteCtl;
        s.Mute->SetValue(MuteOn ? 1 : 0);
    }
    tStrip* Find(int32_t Bank, int32_t Strip) {
        auto it = Bound.find({Bank, Strip});
        return it == Bound.end() ? nullptr : it->second.get();
    }
    void Tick() { Unit.Tick(*S); }
    void UnitSends(const std::string& HexText) { Unit.UnitSends(*S, HexText); }
    void Drain() { Unit.Drain(); }
    static void MotorsArrived() { testsupport::tSurfaceEmulator::MotorsArrived(); }
    static tBankLayoutRec& Layout() { return Session().ConsoleLayout.Layout(1); }

    testsupport::tSurfaceEmulator Unit;
    testsupport::tStripFormCallsDouble Strips;
    tSurface* S = nullptr;
    TOwned<TSurfaceForm> Form;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<tStrip>> Bound;
    int32_t BankA = 0, BankB = 0;
    std::vector<std::string> Calls;
    std::vector<int32_t> Activated;
};

// Strip 1's fader to 100 (0x64) and its mute lamp lit: bank A on strip 1.
const char* const BankABytes = "04 32 00 64 9a 05 35 00 17 0f 60";
// Without a selected strip the processing controls let go: the dynamics LCD (36) is cleared
// (border and background colour 0, context 18). The encoder LCD (37) takes context 30 after
// every switch.
// The four default encoders' names in the encoder LCD's slots 6, 7, 9 and 10: shown when the
// processing controls let go and after every switch.
#define ZX_ENCODER_NAMES                                                                                            \
    "0a 80 25 06 01 41 75 78 20 31 35 0a 80 25 07 01 41 75 78 20 32 37 0a 80 25 09 01 41 75 78 20 33 3a "         \
    "0a 80 25 0a 01 41 75 78 20 34 3c"
const char* const ProcessingLetGo =
    ZX_ENCODER_NAMES " 06 78 24 00 00 00 a2 06 7a 24 00 00 00 a4 04 7e 24 12 b8 04 7e 25 1e c5 " ZX_ENCODER_NAMES;
const char* const EncoderContextOnly = "04 7e 25 1e c5 " ZX_ENCODER_NAMES;
#undef ZX_ENCODER_NAMES

TEST_F(SurfaceBankSwitch, TheSurfaceReceivesTheFadersLampsAndLCDContextOfATableOfBanksAndLayers) {
    struct tCase {
        const char* Name;
        int32_t Layer, Bank;
        std::string Bytes;
        std::vector<std::string> Calls;
    };
    const std::vector<std::string> faders = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    auto then = [&](std::vector<std::string> Rest) {
        std::vector<std::string> all = faders;
        all.insert(all.end(), Rest.begin(), Rest.end());
        return all;
    };
    const tCase cases[] = {
        {"bank A: strip 1's fader and lamp", 0, 1, std::string(BankABytes) + " " + ProcessingLetGo, then({"S1"})},
        // Strip 1's fader to 200 and strip 3's to 7; strip 1's lamp goes out (B's mute is off);
        // strip 3 is selected and keeps the processing controls.
        {"bank B: its two faders, A's lamp out", 0, 2,
         std::string("04 32 00 c8 fe 04 32 02 07 3f 05 35 00 17 00 51 ") + EncoderContextOnly,
         then({"S1", "S3", "M3"})},
        // A key without a bank gets a new one: every strip unbound, the faders stay where they are.
        {"an empty key on layer 1", 1, 3, ProcessingLetGo, faders},
        {"bank A again, from layer 1's bank 2", 1, 2, std::string(BankABytes) + " " + ProcessingLetGo, then({"S1"})},
        // The fader and lamp stand where they are: only the LCDs are sent again.
        {"the same bank once more", 1, 2, ProcessingLetGo, then({"S1"})},
    };
    ChannelBanks()->Bank(BankB)->AssignedStrip = 3;
    Strips.OnAssignModules = [&](int32_t Bank, int32_t Surface, int32_t Strip) {
        EXPECT_EQ(Bank, BankB);
        EXPECT_EQ(Surface, 1);
        Calls.push_back(std::string("M").append(std::to_string(Strip)));
        return true;
    };
    const int32_t recordsBefore = ChannelBanks()->Count();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Calls.clear();
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, c.Layer, c.Bank), 0,
                              false);
        EXPECT_EQ(Unit.Wire(c.Bytes), c.Bytes);
        EXPECT_TRUE(Unit.Quiet());
        EXPECT_EQ(Layout().CurrentLayer, c.Layer);
        EXPECT_EQ(Layout().CurrentBank[static_cast<size_t>(c.Layer)], c.Bank);
        // Every fader first, then the rest of the strips that have a strip form.
        EXPECT_EQ(Calls, c.Calls);
    }
    EXPECT_EQ(ChannelBanks()->Count(), recordsBefore + 1);
    const int16_t created = *tFaderBanks::Slot(1, 1, 3);
    EXPECT_EQ(Activated, (std::vector<int32_t>{BankA, BankB, created, BankA, BankA}));
}

TEST_F(SurfaceBankSwitch, AFaderMovedReachesTheNewBanksChannelOnceTheMotorsHaveTravelled) {
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 1), 0, false);
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 2), 0, false);
    Drain();
    tStrip& a = *Find(BankA, 1);
    tStrip& b = *Find(BankB, 1);
    const float aBefore = a.FaderCtl.Value, bBefore = b.FaderCtl.Value;

    // While the motors travel, what the fader reports is no move.
    UnitSends("04 32 00 50 86");
    EXPECT_EQ(b.FaderCtl.Value, bBefore);
    EXPECT_EQ(b.Fader->Value(), 200);

    MotorsArrived();
    UnitSends("04 32 00 50 86");
    EXPECT_EQ(b.Fader->Value(), 0x50);
    EXPECT_EQ(b.FaderCtl.Value, 80.0f);
    EXPECT_EQ(a.FaderCtl.Value, aBefore);   // the old bank's channel is left alone
    EXPECT_EQ(a.Fader->Value(), 100);

    // Strip 2 has no channel in bank B: its fader and mute key change nothing and send nothing.
    const float b3 = Find(BankB, 3)->FaderCtl.Value;
    UnitSends("04 32 01 50 87");
    UnitSends("04 35 18 01 52");
    EXPECT_EQ(Find(BankB, 3)->FaderCtl.Value, b3);
    EXPECT_EQ(b.FaderCtl.Value, 80.0f);
    EXPECT_EQ(a.FaderCtl.Value, aBefore);
    EXPECT_TRUE(Unit.Quiet());

    // A fader held through a switch lets the old control go and holds the new bank's.
    UnitSends("04 33 00 01 38");
    EXPECT_EQ(b.Fader->TouchCount, 1);
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 1), 0, false);
    EXPECT_EQ(b.Fader->TouchCount, 0);
    EXPECT_EQ(a.Fader->TouchCount, 1);
    UnitSends("04 33 00 00 37");
    EXPECT_EQ(a.Fader->TouchCount, 0);
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 2), 0, false);
    Drain();

    // The old bank's controller moves no fader any more; the new one's does.
    a.FaderCtl.SetFromSnapshot(true, 30);
    Settle();
    EXPECT_TRUE(Unit.Quiet());
    b.FaderCtl.SetFromSnapshot(true, 30);
    Settle();
    EXPECT_EQ(Unit.Wire("04 32 00 1e 54"), "04 32 00 1e 54");
}

TEST_F(SurfaceBankSwitch, TheOnScreenBankKeysSwitchAndShowTheCurrentBank) {
    Session().BankRowCount = 4;
    Form->Show();
    auto press = [](tPXButton32& B) {
        SimulateMouse(B, TMouseAction::Down, mbLeft, B.Width() / 2, B.Height() / 2);
        SimulateMouse(B, TMouseAction::Up, mbLeft, B.Width() / 2, B.Height() / 2);
    };
    press(*Form->BankButtons[1]);
    const std::string bankB = std::string("04 32 00 c8 fe 04 32 02 07 3f ") + ProcessingLetGo;
    EXPECT_EQ(Unit.Wire(bankB), bankB);
    EXPECT_TRUE(Unit.Quiet());
    EXPECT_EQ(Layout().CurrentBank[0], 2);
    EXPECT_EQ(Form->BankButtons[1]->Color(), LCDPalette[21]);   // the current bank
    EXPECT_EQ(Form->BankButtons[2]->Color(), LCDPalette[0]);    // no bank: cleared

    press(*Form->BankButtons[0]);
    const std::string bankA = std::string(BankABytes) + " " + ProcessingLetGo;
    EXPECT_EQ(Unit.Wire(bankA), bankA);
    EXPECT_TRUE(Unit.Quiet());
    EXPECT_EQ(Form->BankButtons[0]->Color(), LCDPalette[21]);
    EXPECT_NE(Form->BankButtons[1]->Color(), LCDPalette[21]);   // bank B in its own colour again

    // The layer key: layer 1's bank 1 (no bank yet) unbinds every strip.
    press(*Form->LayerButton);
    EXPECT_EQ(Layout().CurrentLayer, 1);
    const std::string lampOut = std::string("05 35 00 17 00 51 ") + ProcessingLetGo;
    EXPECT_EQ(Unit.Wire(lampOut), lampOut);
    // The layer switch then sends every mute lamp of the section again as it stands (23..34).
    const std::string mutes = "05 35 00 17 00 51 05 35 00 18 00 52 05 35 00 19 00 53 05 35 00 1a 00 54 "
                              "05 35 00 1b 00 55 05 35 00 1c 00 56 05 35 00 1d 00 57 05 35 00 1e 00 58 "
                              "05 35 00 1f 00 59 05 35 00 20 00 5a 05 35 00 21 00 5b 05 35 00 22 00 5c";
    EXPECT_EQ(Unit.Wire(mutes), mutes);
    EXPECT_TRUE(Unit.Quiet());
    EXPECT_EQ(Form->LayerButton->Color(), LCDPalette[25]);
}

TEST_F(SurfaceBankSwitch, RefreshingTheBankBindsItsStripsAgainAndABankWithoutRecordUnbindsThem) {
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 2), 0, false);
    Drain();
    // A pop-up borrowed strip 1's fader; when it gives it back the bank's strip takes it again.
    tSurfaceAssigner::AssignFader(S->GetFaderSection(1)->GetFader(0), false, nullptr);
    tStrip& b = *Find(BankB, 1);
    Calls.clear();
    Form->RefreshBankStripForms();
    EXPECT_EQ(Calls.size(), 14u);   // twelve faders, then strips 1 and 3
    b.FaderCtl.SetFromSnapshot(true, 30);
    Settle();
    EXPECT_EQ(Unit.Wire("04 32 00 1e 54"), "04 32 00 1e 54");

    // The current key's record released: no strip form is asked, every strip is unbound.
    ChannelBanks()->ClearBank(BankB);
    Calls.clear();
    Form->RefreshBankStripForms();
    EXPECT_TRUE(Calls.empty());
    b.FaderCtl.SetFromSnapshot(true, 60);
    Settle();
    EXPECT_TRUE(Unit.Quiet());
}

TEST_F(SurfaceBankSwitch, EachBankHasItsOwnPanelAndTheSwitchedOneIsInFront) {
    std::vector<std::string> made;
    Strips.OnCreateStripChannelForm = [&](int32_t s, int32_t l, int32_t b, int32_t j) {
        // The strip form finds its panel ready.
        EXPECT_NE(SurfaceFormOf(s)->LayerForms[static_cast<size_t>(l)][static_cast<size_t>(b - 1)], nullptr);
        made.push_back(std::to_string(l) + "/" + std::to_string(b) + "/" + std::to_string(j));
        return false;
    };
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 2), 0, false);
    TSurfaceLayerForm* b = Form->LayerForms[0][1];
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Form->CurrentLayerForm, b);
    EXPECT_TRUE(b->VisibleFlag());
    EXPECT_EQ(b->Parent(), Form.get());
    EXPECT_EQ(b->BoundsRect(), Rect(1280, 256, 1280 + 1024, 256 + 768));
    ASSERT_EQ(made.size(), 12u);
    EXPECT_EQ(made.front(), "0/2/1");
    EXPECT_EQ(made.back(), "0/2/12");

    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 1, 3), 0, false);
    EXPECT_EQ(Form->CurrentLayerForm, Form->LayerForms[1][2]);
    EXPECT_NE(Form->CurrentLayerForm, b);
    EXPECT_EQ(Form->LayerForms[0][1], b);   // the other bank's panel stays for the next switch

    // The centre surface's panels stand at the left edge.
    TOwned<TSurfaceForm> centre = MakeOwned<TSurfaceForm>(nullptr, 3);
    EXPECT_EQ(centre->CreateLayerForm(2, 6)->BoundsRect(), Rect(96, 256, 96 + 1024, 256 + 768));
    EXPECT_EQ(centre->CreateLayerForm(7, 1), nullptr);
}

// Dark pixels of the rows From..To of a key's picture (the picture stands at (7, 6) of the glyph).
int32_t DarkRows(const tIndicator32& Key, int32_t From, int32_t To) {
    int32_t n = 0;
    for (int32_t y = From; y <= To; ++y)
        for (int32_t x = 0; x < LCDImageWidth; ++x) n += (Key.Glyphs()->Pixel(7 + x, 6 + y) & 0xFFFFFF) == 0 ? 1 : 0;
    return n;
}

TEST_F(SurfaceBankSwitch, ANamedLayerShowsItsNumberAndNameOnTheLayerKey) {
    ASSERT_TRUE(tFaderBanks::SetLayerName(1, 1, "Str"));
    Form->Show();
    auto press = [](tPXButton32& B) {
        SimulateMouse(B, TMouseAction::Down, mbLeft, B.Width() / 2, B.Height() / 2);
        SimulateMouse(B, TMouseAction::Up, mbLeft, B.Width() / 2, B.Height() / 2);
    };
    press(*Form->LayerButton);
    ASSERT_EQ(Layout().CurrentLayer, 1);
    const tPXButton32& key = *Form->LayerButton;
    // "LAYER 2" above row 10, the name below it, nothing at the edges of the name's band.
    EXPECT_GT(DarkRows(key, 0, 8), 15);
    EXPECT_GT(DarkRows(key, 11, 22), 15);
    EXPECT_EQ(DarkRows(key, 9, 9), 0);

    // The picture itself: black on white only, the same for the same name, another for another.
    TBitmap32 a(LCDImageWidth, LCDImageHeight), b(LCDImageWidth, LCDImageHeight);
    DrawNamedLayerImage(a, 1, "Str");
    DrawNamedLayerImage(b, 1, "Vox");
    int32_t other = 0, topDiffer = 0, nameDiffer = 0;
    for (int32_t y = 0; y < LCDImageHeight; ++y)
        for (int32_t x = 0; x < LCDImageWidth; ++x) {
            const TColor32 c = a.Pixel(x, y) & 0xFFFFFF;
            other += c != 0 && c != 0xFFFFFF ? 1 : 0;
            (y < 10 ? topDiffer : nameDiffer) += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
        }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(topDiffer, 0);
    EXPECT_GT(nameDiffer, 0);

    // Back on an unnamed layer the key shows that layer's own picture: "LAYER" and its number.
    press(*Form->LayerButton);
    EXPECT_EQ(Layout().CurrentLayer, 0);
    const TBitmap32& own = *SurfaceKeyImage(tSurfaceFormImage::Layer1);
    int32_t differ = 0;
    for (int32_t y = 0; y < LCDImageHeight; ++y)
        for (int32_t x = 0; x < LCDImageWidth; ++x)
            differ += ((key.Glyphs()->Pixel(7 + x, 6 + y) & 0xFFFFFF) == 0) != ((own.Pixel(x, y) & 0xFFFFFF) == 0) ? 1 : 0;
    EXPECT_EQ(differ, 0);
    EXPECT_GT(DarkRows(key, 0, 23), 0);
}

TEST_F(SurfaceBankSwitch, APendingAssignmentKeepsItsFunctionOnlyOnItsOwnBank) {
    tFaderFunctionState& f = FaderFunctionState();
    f.PendingBank = BankB;
    f.PendingStrips = 1u << 2;
    f.FaderFunction[1] = ffAssignTarget;
    const struct {
        int32_t Bank;
        uint8_t Code;
    } rows[] = {{2, ffAssignFaders}, {1, ffAssignTarget}, {2, ffAssignFaders}};
    for (const auto& r : rows) {
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, r.Bank), 0, false);
        EXPECT_EQ(f.FaderFunction[1], r.Code) << r.Bank;
    }
    EXPECT_EQ(f.PendingBank, BankB);   // the selection stays pending
    // Another function is left alone.
    f.FaderFunction[1] = ffGang;
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 1), 0, false);
    EXPECT_EQ(f.FaderFunction[1], ffGang);
}

} // namespace

} // namespace zx::test_SurfaceBankSwitchTest
