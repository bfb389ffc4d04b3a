/*
 * Holds the fixed data behind the effect programs: a table of program records, the controller
 * definitions of each program's module, and the mapping from a program ID to an engine effect
 * type. The three are tied by number: a program's definition is keyed by its ID less 20000, so
 * 20253 has definition 253. The definitions are built together on the first call of
 * FXTypeDefinition and then handed out as shared pointers. The table lookups and the effect type
 * need no such build and work straight from constants.
 */
#include "effects/FXPrograms.h"

#include <deque>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "foundation/ResponseCurves.h"
#include "modules/ResponseSeeds.h"

namespace zx {

namespace {

// A row's position is the index FXProgramIndex returns, so inserting or reordering rows renumbers
// the programs after them. Each ID here has a definition under ID less 20000 in the store below; a
// new row needs a matching Define there and a matching branch in FXEffectType. Names may differ
// from the definition's, as with "Reverse Ambience" and "Reverse Ambienc", so match by number.
const std::array<tFXProgramRec, FXProgramCount> kPrograms = {{
    {"Simple delay", 20255, 1, 0},
    {"Studio delay", 20254, 2, 0},
    {"TenTap delay", 20253, 4, 2},
    {"Audio Enhancer", 20229, 2, 0},
    {"Guitar chorus", 20249, 2, 2},
    {"Piano chorus", 20247, 2, 2},
    {"Percussion chorus", 20248, 2, 2},
    {"Wide String chorus", 20246, 2, 2},
    {"Vocal Thicken", 20239, 2, 2},
    {"Vocal Unison", 20238, 2, 2},
    {"Guitar Thicken", 20237, 2, 2},
    {"Piano Thicken", 20236, 2, 2},
    {"Woodwind Thicken", 20235, 2, 2},
    {"Octave Down", 20234, 2, 2},
    {"Large hall", 20155, 2, 2},
    {"Warm hall", 20153, 2, 2},
    {"Stage hall", 20151, 2, 2},
    {"Ambient hall", 20152, 2, 2},
    {"Cathedral", 20157, 2, 2},
    {"Wood room", 20158, 2, 2},
    {"Clear room", 20160, 2, 2},
    {"Percussion room", 20161, 2, 2},
    {"Practice room", 20162, 2, 2},
    {"Live room", 20159, 2, 2},
    {"Short Plate", 20163, 2, 2},
    {"Medium Plate", 20164, 2, 2},
    {"Drum Plate", 20165, 2, 2},
    {"Percussion Plate", 20166, 2, 2},
    {"Vocal Plate", 20167, 2, 2},
    {"Non-Linear", 20171, 2, 2},
    {"Non-Linear Thick", 20172, 2, 2},
    {"Non-Linear Ambience", 20173, 2, 2},
    {"Reverse Ambience", 20174, 2, 2},
    {"Kick Ambience", 20175, 2, 2},
}};

// AutoFlags / SnapshotType / GangFlag / MacroFlag.
struct tFlags {
    // Filled by position from braces such as {1, 2, 2, 1}. All four have the same type, so two
    // swapped values compile without complaint.
    uint8_t Auto, Snapshot, Gang, Macro;
};

// The definition records: built once, never moved, shared by every module of a program.
class tDefinitionStore {
public:
    // Everything is built here, and no method adds definitions afterwards.
    tDefinitionStore() { Build(); }
    // Gives null for a number without a definition. The pointer reaches the one shared record, so
    // a change made through it shows in every module of that program.
    tModuleLibrary* Find(uint8_t ProgramNumber) {
        auto it = FLibs.find(ProgramNumber);
        return it == FLibs.end() ? nullptr : &it->second;
    }

private:
    // These are deques because the records point at each other: a controller holds its seed and
    // table, a seed holds its points. Appending to a deque leaves existing elements where they
    // are, while a growing vector would move them and leave those pointers dangling.
    std::deque<tControllerLibrary> FControllers;
    std::deque<tResponseSeed> FSeeds;
    std::deque<std::vector<tResponsePoint>> FPoints;
    std::deque<tResponseLUT> FTables;
    // Map nodes keep their address as further programs are defined, so the pointers Find gives out
    // stay good.
    std::map<uint8_t, tModuleLibrary> FLibs;

    // The points are first copied into FPoints, because the braced list passed in dies with the
    // call expression while the seed keeps a bare pointer to its points. The result points into
    // FSeeds and is owned by the store.
    pResponseSeed Seed(tCurveType Curve, std::string_view Units, std::initializer_list<tResponsePoint> Points) {
        FPoints.emplace_back(Points);
        tResponseSeed s;
        s.CurveType = Curve;
        s.UnitDesc = Units;
        s.nPoints = static_cast<uint16_t>(FPoints.back().size());
        s.ResponsePoints = FPoints.back().data();
        FSeeds.push_back(s);
        return &FSeeds.back();
    }
    // Two end points over the controller positions 0 to 255; the curve type decides the course
    // between them. A "lo pass" with Range(cv_Log2, "Hz", 500, 20000) has 500 at position 0 and
    // 20000 at 255.
    pResponseSeed Range(tCurveType Curve, std::string_view Units, float Low, float High) {
        return Seed(Curve, Units, {{0, Low}, {255, High}});
    }
    // Two halves meeting at Mid in the middle positions.
    pResponseSeed Centred(std::string_view Units, float Low, float Mid, float High) {
        // Positions 0 to 255 have no exact middle, so 127 and 128 both give Mid and the centre
        // value can be hit exactly. For the trim's -18, 0, 18 each half spans 127 steps of about
        // 0.14 dB, with 0 dB at both 127 and 128.
        return Seed(cv_Lin, Units, {{0, Low}, {127, Mid}, {128, Mid}, {255, High}});
    }

    // Makes one controller definition and returns its lasting address, which may be put into
    // several programs' lists. Curve may be null, as for switches and meters; the record then gets
    // no response table. Each call makes a new record, even with equal arguments.
    tControllerLibrary* Ctl(const char* Name, uint8_t ID, uint8_t Band, uint8_t DataType, float Default,
                            const char* Units, pResponseSeed Curve, tFlags F, TColor Colour, uint8_t DataFlags = 0) {
        tControllerLibrary c;
        c.Name = Name;
        c.ControllerID = ID;
        c.BandID = Band;
        c.DataType = DataType;
        c.DefaultValue = Default;
        c.Units = Units;
        c.ResponseSeed = Curve;
        // The definitions keep their own tables: a cleared table cache leaves them intact.
        if (Curve) {
            // The table is calculated in place inside the deque, so the address taken on the next
            // line is its final one. A curve passed to two controllers is calculated twice, once
            // into each one's own table.
            CalculateResponseLUT(*Curve, FTables.emplace_back());
            c.ResponseLUT = &FTables.back();
        }
        c.AutoFlags = F.Auto;
        c.SnapshotType = F.Snapshot;
        c.GangFlag = F.Gang;
        c.MacroFlag = F.Macro;
        c.Colour = Colour;
        c.DataFlags = DataFlags;
        FControllers.push_back(c);
        return &FControllers.back();
    }

    // Controllers that every program has. Define copies these pointers, not the records, so all
    // programs share the same common definitions.
    std::vector<tControllerLibrary*> FCommon;

    // The common controllers come first, so they have the same list positions in every program,
    // and the program's own follow in the order given. Kick Ambience gets 9 common and 3 own, so
    // nControllers is 12. Defining a number a second time would replace its earlier list.
    void Define(uint8_t Number, const char* Name, std::initializer_list<tControllerLibrary*> Own) {
        tModuleLibrary& lib = FLibs[Number];
        lib.TypeID = mtFX;
        lib.Name = Name;
        lib.Controllers = FCommon;
        lib.Controllers.insert(lib.Controllers.end(), Own.begin(), Own.end());
        lib.nControllers = static_cast<uint16_t>(lib.Controllers.size());
    }

    // The order matters twice. FCommon must be filled before the first Define, which copies it.
    // BuildReverbs must run before BuildDelays, because it creates FReverbMix, which the delays
    // list too; the other way round they would store a null pointer.
    void Build() {
        const pResponseSeed none = nullptr;
        // A controller is told apart by ControllerID and BandID together: "fx source" and "fx
        // source right" share ID 0 and differ in band 0 and 1. Keep the pair unique within a
        // program, including against these common ones, when adding controllers.
        FCommon = {
            Ctl("fx resource", 128, 0, 0, 0, "", none, {1, 1, 0, 0}, 0),
            Ctl("fx  trim", 60, 0, 1, 0, "dB", Centred("dB", -18, 0, 18), {64, 1, 3, 0}, 0),
            Ctl("fx source", 0, 0, 2, 0, "", none, {1, 1, 3, 0}, 0),
            Ctl("fx source right", 0, 1, 2, 0, "", none, {1, 1, 3, 0}, 0),
            Ctl("fx in meter", 48, 0, 3, 0, "", none, {1, 0, 0, 0}, 0),
            Ctl("fx in meter", 52, 0, 3, 0, "", none, {1, 0, 0, 0}, 0),
            Ctl("name", 255, 0, 4, 0, "", none, {1, 1, 0, 0}, 0, 2),
            Ctl("gang", 5, 0, 0, 0, "", none, {1, 1, 0, 0}, 0),
            Ctl("full safe", 240, 0, 0, 0, "", none, {1, 2, 2, 1}, 0, 4),
        };
        BuildReverbs();
        BuildEnhancer();
        BuildPitch();
        BuildChoruses();
        BuildDelays();
    }

    // ---- Reverbs of the fReverb engine ----
    static constexpr tFlags kRev{1, 1, 3, 1};
    // One mix record shared by all the reverbs and the three delays; changing its default or flags
    // changes it for all of them.
    tControllerLibrary* FReverbMix = nullptr;

    tControllerLibrary* ErLevel(float Default) {
        return Ctl("er level", 46, 0, 1, Default, "dB", Range(cv_Log10, "dB", -150, 0), kRev, 0x00FF0013);
    }
    tControllerLibrary* PreDelay(float Default, float Max) {
        return Ctl("pre-delay", 15, 0, 1, Default, "", Range(cv_RevLog10, kTimeUnits, 0, Max), kRev, 0x00FF8000);
    }
    // Shares ControllerID 20 with the lo pass below and is told apart by band 1. The bottom of the
    // range is fixed at 32 Hz; the caller sets the top.
    tControllerLibrary* HiPass(float Default, float Max) {
        return Ctl("hi pass", 20, 1, 1, Default, "Hz", Range(cv_Log2, kFrequencyUnits, 32, Max), kRev, 0x00115EFD);
    }
    // The mirror of HiPass: the top is fixed at 20000 Hz and the caller sets the bottom.
    tControllerLibrary* LoPass(float Default, float Min) {
        return Ctl("lo pass", 20, 0, 1, Default, "Hz", Range(cv_Log2, "Hz", Min, 20000), kRev, 0x00E702FC);
    }
    tControllerLibrary* HiDamp(float Default, float Min) {
        return Ctl("hi damp", 55, 0, 1, Default, "Hz", Range(cv_Log2, "Hz", Min, 20000), kRev, 0x00FF0026);
    }
    tControllerLibrary* Decay(float Default, float Min, float Max) {
        return Ctl("decay", 18, 0, 1, Default, "", Range(cv_Log2, "", Min, Max), kRev, 0x00C4FF37);
    }
    // Makes a fresh seed on each call. 50 % sits on the two middle positions.
    pResponseSeed MixCurve() { return Centred("", 0, 50, 100); }

    void BuildReverbs() {
        FReverbMix = Ctl("mix", 1, 0, 1, 100, "%", MixCurve(), kRev, 0x00FFFFD7);
        struct tRev {
            uint8_t No;
            const char* Name;
            float Er, Pre, PreMax, HiPass, LoPass, LoMin, Damp, DampMin, Decay, DecayMin, DecayMax;
        };
        // Defaults stand beside the limits of their ranges, and each default must lie within its
        // own range. Short Plate, for instance, has decay 0.692 within 0.1 to 3, while the other
        // rows reach up to 10.
        static constexpr tRev kRevs[] = {
            {151, "Stage Hall", -1.2f, 0, 0.15f, 32, 12849, 2000, 12941, 2000, 1.5f, 1, 10},
            {152, "Ambient Hall", 0, 0.0254f, 0.15f, 48.5f, 11052, 500, 12820, 100, 1.75f, 1, 10},
            {153, "Warm Hall", 0, 0, 0.15f, 64.7f, 5440, 500, 15396, 100, 2.7f, 1, 10},
            {155, "Large Hall", -1.2f, 0, 0.15f, 62.4f, 17785, 2000, 12165, 2000, 2.9f, 1, 10},
            {157, "Cathedral", 0, 0.07f, 0.5f, 32, 7016, 2000, 20000, 2000, 5, 1, 10},
            {158, "Wood Room", 0, 0, 0.5f, 82.8f, 13699, 500, 7041, 100, 0.662f, 0.4f, 10},
            {159, "Live Room", 0, 0.021f, 0.5f, 86.25f, 9293.7f, 500, 11082, 100, 1, 0.4f, 10},
            {160, "Clear Room", 0, 0, 0.5f, 32, 12273, 500, 7452, 100, 1.534f, 0.4f, 10},
            {161, "Percussion Room", 0, 0.02f, 0.5f, 32, 4679.3f, 500, 12537, 100, 0.718f, 0.4f, 10},
            {162, "Practice Room", 0, 0.02f, 0.5f, 32, 6692.6f, 500, 12537, 100, 1.039f, 0.4f, 10},
            {163, "Short Plate", 0, 0.01f, 0.5f, 32, 6773.5f, 500, 10050, 100, 0.692f, 0.1f, 3},
            {164, "Medium Plate", 0, 0.03f, 0.5f, 61.36f, 7924.1f, 500, 11884, 100, 1.022f, 0.5f, 10},
            {165, "Drum Plate", 0, 0.0214f, 0.5f, 32, 4724.7f, 500, 17347, 100, 0.947f, 0.5f, 10},
            {166, "Perc Plate", 0, 0.016f, 0.5f, 92.43f, 6243.1f, 500, 14459, 100, 1.506f, 0.5f, 10},
            {167, "Vocal Plate", 0, 0, 0.5f, 61.36f, 9645.7f, 500, 20000, 100, 1.841f, 0.5f, 10},
        };
        // These programs have the same seven own controllers and differ just in defaults and
        // ranges, so a row is all a further one of this kind needs here.
        for (const tRev& r : kRevs)
            Define(r.No, r.Name,
                   {ErLevel(r.Er), PreDelay(r.Pre, r.PreMax), HiPass(r.HiPass, 2000), LoPass(r.LoPass, r.LoMin),
                    HiDamp(r.Damp, r.DampMin), Decay(r.Decay, r.DecayMin, r.DecayMax), FReverbMix});

        // Shared by two programs with different defaults; each call still makes a separate record.
        auto diffSize = [&](float Default) {
            return Ctl("input diff size", 27, 0, 1, Default, "", Range(cv_Log2, "", 0.5f, 1.5f), kRev, 0x000080FF);
        };
        // This and the next four programs have their own choice of controllers, so they are
        // written out instead of being rows above. NonLin, for example, has no er level and no
        // decay, and its hi pass stops at 400 Hz instead of 2000.
        Define(171, "NonLin",
               {PreDelay(0, 0.8f), HiPass(50.94f, 400), LoPass(7812.5f, 500), diffSize(0.767f), FReverbMix});
        Define(172, "NonLin Thick",
               {PreDelay(0, 0.5f), HiPass(32, 2000), LoPass(9645.7f, 500),
                Ctl("tank size", 16, 0, 1, 1, "", Range(cv_Log2, "", 0.1f, 1), kRev, 0x000080FF), FReverbMix});
        Define(173, "NonLin Ambience", {ErLevel(-3), PreDelay(0, 0.5f), diffSize(0.673f), FReverbMix});
        Define(174, "Reverse Ambienc",
               {PreDelay(0, 0.5f), HiPass(107.68f, 2000), LoPass(5010, 500),
                Ctl("swirl", 38, 0, 1, 25, "%", Range(cv_Lin, "", 0, 100), kRev, 0x0037FFA0), Decay(0.23f, 0.1f, 10),
                FReverbMix});
        // Controller IDs have meaning only within a program: 12 is "er size" here, "mid freq" in
        // the enhancer and "width" in the choruses.
        Define(175, "Kick Ambience",
               {PreDelay(0.01f, 0.2f), Ctl("er size", 12, 0, 1, 1, "", Range(cv_Log2, "", 0.6f, 1.5f), kRev, 0x000080FF),
                FReverbMix});
    }

    // ---- Audio enhancer ----
    void BuildEnhancer() {
        constexpr tFlags f{1, 1, 3, 1};
        constexpr tFlags sw{0, 1, 2, 1};
        constexpr tFlags listen{0, 0, 2, 1};
        // The in/out and listen switches pass no curve and so have no response table. The mix is a
        // record of its own because its macro flag is 0, unlike that of FReverbMix.
        Define(229, "Audio Enhancer",
               {Ctl("low drive", 99, 0, 1, 5, "", Range(cv_Lin, "", 0, 10), f, 0),
                Ctl("low freq", 2, 0, 1, 89.5f, "Hz", Range(cv_Log2, kFrequencyUnits, 50, 200), f, 0),
                Ctl("mid drive", 17, 0, 1, 9.07f, "", Range(cv_Sqr, "", 1, 40), f, 0),
                Ctl("mid freq", 12, 0, 1, 641, "Hz", Range(cv_Log2, kFrequencyUnits, 200, 2000), f, 0),
                Ctl("cross freq", 13, 0, 1, 2993.4f, "Hz", Range(cv_Log2, kFrequencyUnits, 800, 6000), f, 0),
                Ctl("hi drive", 11, 0, 1, 0.75f, "", Range(cv_Lin, "", 0, 2), f, 0),
                Ctl("hi boost", 6, 0, 1, 47.1f, "%", Range(cv_Lin, "", 0, 100), f, 0),
                Ctl("in/out", 7, 0, 0, 1, "", nullptr, sw, 0),
                Ctl("lo listen", 100, 0, 0, 0, "", nullptr, listen, 0),
                Ctl("mid listen", 101, 0, 0, 0, "", nullptr, listen, 0),
                Ctl("hi listen", 102, 0, 0, 0, "", nullptr, listen, 0),
                Ctl("mix", 1, 0, 1, 100, "%", MixCurve(), {1, 1, 3, 0}, 0)});
    }

    // ---- Pitch shifters ----
    void BuildPitch() {
        struct tPitch {
            uint8_t No;
            const char* Name;
            float Left, Right, RatioMin, RatioMax, CrossFB, Size, Search, Detect, Splice;
        };
        // Left and Right are frequency ratios, 1 being unchanged pitch. Octave Down centres on
        // 0.5, twelve semitones down, and its range of 0.47 to 0.53 allows roughly one semitone
        // either way. The others stay near 1: a ratio of 1.0136 is about 23 cents up, and 0.95 to
        // 1.05 spans about 89 cents down to 84 up.
        static constexpr tPitch kPitches[] = {
            {234, "Octave Down", 0.5f, 0.5f, 0.47f, 0.53f, 28.63f, 70.618f, 70.618f, 66.322f, 13.87f},
            {235, "Woodwind Thick", 0.9915f, 1.0136f, 0.95f, 1.05f, 7.84f, 46.72f, 42.019f, 283.79f, 38.47f},
            {236, "Piano Thicken", 0.9978f, 1.002f, 0.95f, 1.05f, 0, 63.174f, 52.988f, 79.415f, 28.48f},
            {237, "Guitar Thicken", 0.9966f, 1.0033f, 0.95f, 1.05f, 10.2f, 70.618f, 69.834f, 73.182f, 17.91f},
            {238, "Vocal Unison", 0.9818f, 1.024f, 0.95f, 1.05f, 0, 49.462f, 49.462f, 101.611f, 21.56f},
            {239, "Vocal Thicken", 0.9946f, 1.0044f, 0.95f, 1.05f, 0, 39.277f, 37.318f, 140.645f, 24.25f},
        };
        constexpr tFlags ratio{1, 1, 2, 1};
        constexpr tFlags f{1, 1, 2, 0};
        // One record for all six pitch programs. Its default is 50 %, where the reverbs, delays,
        // choruses and enhancer start at 100 %.
        tControllerLibrary* mix = Ctl("mix", 1, 0, 1, 50, "%", MixCurve(), kRev, 0x00FFFFD7);
        for (const tPitch& p : kPitches) {
            // Left and right use the same curve, so equal positions of the two controllers mean
            // equal ratios.
            const pResponseSeed ratioCurve = Range(cv_Log2, "", p.RatioMin, p.RatioMax);
            Define(p.No, p.Name,
                   {Ctl("left ratio", 2, 0, 1, p.Left, "", ratioCurve, ratio, 0x00BBFF09),
                    Ctl("right ratio", 2, 1, 1, p.Right, "", ratioCurve, ratio, 0x00BBFF09),
                    Ctl("feedback", 6, 0, 1, 0, "%", Range(cv_Lin, "", 0, 100), f, 0),
                    Ctl("cross feedback", 8, 0, 1, p.CrossFB, "%", Range(cv_Lin, "", 0, 100), f, 0),
                    Ctl("size", 11, 0, 1, p.Size, "%", Range(cv_Lin, "", 0.1f, 100), f, 0),
                    Ctl("search time", 7, 0, 1, p.Search, "%", Range(cv_Lin, "", 0.1f, 100), f, 0),
                    Ctl("detect filter", 9, 0, 1, p.Detect, "Hz", Range(cv_Log2, "Hz", 30, 1000), f, 0),
                    Ctl("splice rate", 10, 0, 1, p.Splice, "%", Range(cv_Lin, "Hz", 1, 50), f, 0), mix});
        }
    }

    // ---- Choruses ----
    void BuildChoruses() {
        struct tChorus {
            uint8_t No;
            const char* Name;
            float Rate, Depth, DepthMax, Shape, Phase, Feedback, CrossFB, Filtered, Unfiltered, Width, FilterFreq,
                FilterQ, FilterType, Delay, DelayMax, DelayedLevel;
        };
        // Some defaults sit at the very top of their range, such as Piano Chorus with depth 0.006
        // of 0.006 and delay 0.014 of 0.014. Raising such a default means raising its maximum as
        // well.
        static constexpr tChorus kChoruses[] = {
            {246, "Wide Str Chorus", 0.167f, 0.0052f, 0.007f, 1, 180, -0.215f, 0.3f, 0.482f, 0, 0.3f, 20000, 0.759f, 0,
             0.013f, 0.013f, 0.494f},
            {247, "Piano Chorus", 0.103f, 0.006f, 0.006f, 1, 180, -0.138f, 0.215f, 0.494f, 0.506f, 0.095f, 212.8f, 0.759f,
             2, 0.014f, 0.014f, 0.486f},
            {248, "Perc Chorus", 0.232f, 0.0053f, 0.008f, 1, 180, -0.131f, -0.124f, 0.51f, 0.498f, 0.109f, 1113.2f,
             0.208f, 2, 0.012f, 0.012f, 0.855f},
            {249, "Guitar Chorus", 0.329f, 0.0057f, 0.008f, 1, 180, 0.074f, 0.293f, 0.478f, 0.51f, 0.156f, 1643, 0.186f, 5,
             0.0093f, 0.012f, 0.545f},
        };
        // The three sets differ in one value each from f: m has macro 1, g2 has gang 2.
        constexpr tFlags f{1, 1, 3, 0};
        constexpr tFlags m{1, 1, 3, 1};
        constexpr tFlags g2{1, 1, 2, 0};
        tControllerLibrary* mix = Ctl("mix", 1, 0, 1, 100, "%", MixCurve(), f, 0);
        // Each chorus gets 15 own controllers, the last being the shared mix, and so 24 with the
        // common ones. The filter type is a plain number without a curve, unlike its neighbours.
        for (const tChorus& c : kChoruses)
            Define(c.No, c.Name,
                   {Ctl("mod rate", 4, 0, 1, c.Rate, "Hz", Range(cv_Log2, "Hz", 0.01f, 10), f, 0),
                    Ctl("mod depth", 3, 0, 1, c.Depth, "", Range(cv_Lin, kTimeUnits, 0.001f, c.DepthMax), m, 0x0037FFA0),
                    Ctl("mod shape", 6, 0, 1, c.Shape, "", Range(cv_Lin, "", 0, 1), f, 0),
                    Ctl("mod phase", 7, 0, 1, c.Phase, "", Range(cv_Lin, "", 0, 360), f, 0),
                    Ctl("feedback", 8, 0, 1, c.Feedback, "", Range(cv_Lin, "", -0.9f, 0.9f), f, 0),
                    Ctl("cross feedback", 9, 0, 1, c.CrossFB, "", Range(cv_Lin, "", -0.9f, 0.9f), f, 0),
                    Ctl("filtered level", 10, 0, 1, c.Filtered, "", Range(cv_Lin, "", 0, 1), f, 0),
                    Ctl("unfiltered level", 11, 0, 1, c.Unfiltered, "", Range(cv_Lin, "", 0, 1), f, 0),
                    Ctl("width", 12, 0, 1, c.Width, "", Range(cv_Lin, "", -0.3f, 0.3f), m, 0x00FF0013),
                    Ctl("filter freq", 13, 0, 1, c.FilterFreq, "", Range(cv_Log2, "Hz", 40, 20000), g2, 0),
                    Ctl("filter Q", 14, 0, 1, c.FilterQ, "", Range(cv_RevLog10, "", 0.1f, 10), f, 0),
                    Ctl("filter type", 16, 0, 0, c.FilterType, "", nullptr, g2, 0),
                    Ctl("delay", 17, 0, 1, c.Delay, "", Range(cv_Lin, kTimeUnits, 0.002f, c.DelayMax), m, 0x00FFFF09),
                    Ctl("delayed level", 18, 0, 1, c.DelayedLevel, "", Range(cv_Lin, "", 0, 1), f, 0), mix});
    }

    // ---- Delays ----
    void BuildDelays() {
        constexpr tFlags f{1, 1, 3, 1};
        // The longest delay differs by program: 1 for TenTap, 5 for the other two. The default of
        // 0.3 fits both ranges.
        auto delay = [&](float Max) {
            return Ctl("delay", 2, 0, 1, 0.3f, "S", Range(cv_RevLog10, "mS", 0.01f, Max), f, 0x00FFFF09);
        };
        tControllerLibrary* tapLevel = Ctl("tap level", 16, 0, 1, 1, "", Range(cv_Lin, "", 0, 1), {1, 1, 3, 0}, 0);
        // This record and the two after it are shared by all three delay programs.
        tControllerLibrary* tempo = Ctl("tempo", 84, 0, 3, 11, "", nullptr, {1, 0, 0, 1}, 0);
        tControllerLibrary* globalTempo = Ctl("global tempo", 85, 0, 3, 11, "", nullptr, {1, 0, 0, 0}, 0);
        tControllerLibrary* ratio = Ctl("global tempo ratio", 86, 0, 0, 0, "", nullptr, {1, 1, 2, 1}, 0);
        // Carries a curve although its data type is 0, which elsewhere goes with curveless
        // switches and selectors; cv_Int spans 1 to 10 and the default is 3.
        tControllerLibrary* echoes = Ctl("echoes", 90, 0, 0, 3, "", Range(cv_Int, "", 1, 10), f, 0x0000BFFF);
        tControllerLibrary* ramp = Ctl("ramp", 91, 0, 1, 6, "dB", Centred("dB", -20, 0, 20), f, 0x0037FFA0);
        // Signed, with 0 % at the two middle positions, so the default of 0 rests in the centre
        // and either sign is half the travel.
        tControllerLibrary* feedback = Ctl("feedback", 3, 0, 1, 0, "%", Centred("", -100, 0, 100), f, 0x0000BFFF);
        tControllerLibrary* crossFB = Ctl("cross fb", 4, 0, 0, 0, "%", nullptr, {1, 1, 2, 1}, 0);
        tControllerLibrary* hiPass =
            Ctl("hi pass", 6, 0, 1, 100, "Hz", Range(cv_Log2, kFrequencyUnits, 32, 10000), f, 0x00115EFD);
        const pResponseSeed loCurve = Range(cv_Log2, kFrequencyUnits, 20, 20000);
        // The caller gives ID and band because the programs keep the lo pass at different places:
        // TenTap at ID 9, the other two at ID 6.
        auto loPass = [&](uint8_t ID, uint8_t Band, float Default) {
            return Ctl("lo pass", ID, Band, 1, Default, "Hz", loCurve, f, 0x00E702FC);
        };
        tControllerLibrary* modRate = Ctl("mod 1 rate", 12, 0, 1, 0, "Hz", Range(cv_RevLog10, "mS", 0, 5), f, 0x0037FFA0);
        tControllerLibrary* modDepth = Ctl("mod 1 depth", 13, 0, 1, 0, "%", Range(cv_Lin, "", 0, 100), f, 0x0037FFA0);
        tControllerLibrary* modMeter = Ctl("mod 1 meter", 80, 0, 3, 9, "", nullptr, {1, 0, 0, 0}, 0);
        tControllerLibrary* modShape = Ctl("mod 1 shape", 15, 0, 0, 0, "%", nullptr, {1, 1, 2, 1}, 0);
        tControllerLibrary* spread = Ctl("spread", 92, 0, 1, 18, "dB", Range(cv_RevLog10, "dB", 0, 150), f, 0x00FF8000);
        Define(253, "TenTap Delay",
               {delay(1), tempo, globalTempo, ratio, echoes, ramp, hiPass, loPass(9, 0, 3000), spread, FReverbMix});
        // The hi pass already holds ID 6 band 0 here, so the lo pass takes band 16. Simple Delay
        // has no hi pass and uses ID 6 band 0 for its lo pass.
        Define(254, "Studio Delay",
               {delay(5), tapLevel, tempo, globalTempo, ratio, feedback, crossFB, hiPass, loPass(6, 16, 5000), modRate,
                modDepth, modMeter, modShape, FReverbMix});
        Define(255, "Simple Delay", {delay(5), tempo, globalTempo, ratio, feedback, loPass(6, 0, 5000), FReverbMix});
    }
};

// Built on first use, which the language does exactly once even with several threads calling, and
// independent of the start-up order of other source files. The first caller pays for building all
// the programs and their tables.
tDefinitionStore& Store() {
    static tDefinitionStore s;
    return s;
}

} // namespace

const std::array<tFXProgramRec, FXProgramCount>& FXProgramTable() { return kPrograms; }

// Returns the row in kPrograms, or -1 for an ID that is not there. 20255 gives 0 and 20175 gives
// 33. The index must be signed, as the loop ends by going below 0. Were an ID entered twice, the
// later row would win.
int32_t FXProgramIndex(uint16_t ProgramID) {
    for (int32_t i = FXProgramCount - 1; i >= 0; --i)
        if (kPrograms[static_cast<size_t>(i)].ID == ProgramID) return i;
    return -1;
}

// Takes the short number, not the full program ID: 20253 passed whole would be cut to 8 bits,
// giving 29, and find nothing. Callers must expect null for an unknown number.
tModuleLibrary* FXTypeDefinition(uint8_t ProgramNumber) { return Store().Find(ProgramNumber); }

// Returns 0 for an ID outside every branch. StereoMode matters only to the studio and simple
// delays, where 2 picks the stereo type and any other value, 0 included, the mono one.
uint16_t FXEffectType(uint16_t ProgramID, uint16_t StereoMode) {
    const uint16_t id = ProgramID;
    if (id >= 20001 && id <= 20022) return 4;
    if (id >= 20051 && id <= 20072) return 5;
    if (id >= 20101 && id <= 20122) return 6;
    // Range ends are inclusive and also cover IDs without a program: 20154 yields the reverb type
    // although it has neither a table row nor a definition. A non-zero result is therefore no
    // proof that the program exists; FXProgramIndex answers that.
    if (id >= 20151 && id <= 20175) return etStereoReverb;
    if (id == 20229) return etEnhancer;
    if (id >= 20234 && id <= 20239) return etPitchShift;
    if (id >= 20246 && id <= 20249) return etChorus;
    if (id == 20253) return etTenTapDelay;
    if (id == 20254) return StereoMode == 2 ? etStereoStudioDelay : etMonoStudioDelay;
    if (id == 20255) return StereoMode == 2 ? etStereoSimpleDelay : etMonoSimpleDelay;
    return 0;
}

} // namespace zx
