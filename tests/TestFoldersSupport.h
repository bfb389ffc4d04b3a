#pragma once
// Folders the tests read at run time (built libraries, reviewed reference pictures). They are found
// when the test runs, never compiled in, so that a test's object file is the same in every checkout
// and one clone's compiler cache serves another.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// The folder of the running test executable.
inline std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// The folder the environment variable Name gives (ctest sets it), else Beside taken from the test
// executable's own folder; with a trailing '/'. A folder that is not there fails the test with
// what to set.
inline std::string TestFolder(const char* Name, const char* Beside) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder;
    if (const char* v = std::getenv(Name); v != nullptr && v[0] != '\0') {
        folder = v;
    } else {
        folder = ExecutableFolder() / Beside;
    }
    if (!fs::is_directory(folder, ec)) {
        throw std::runtime_error("test folder " + folder.string() + " not found: run the test through ctest, "
                                 "or set " + std::string(Name) + " to the folder");
    }
    std::string s = folder.lexically_normal().string();
    if (s.back() != '/') s += '/';
    return s;
}

// The built engine access libraries, the external control stand-ins, the channel LCD, strip
// background and options panel references.
inline std::string EngineLibsFolder() { return TestFolder("ZX_ENGINE_LIBS_DIR", "engine_libs"); }
inline std::string StandInsFolder() { return TestFolder("ZX_STANDIN_DIR", "standins"); }
inline std::string LCDPicturesFolder() {
    return TestFolder("ZX_LCD_PICTURES_DIR", "../tests/surfaces/lcd_pictures");
}
inline std::string BackgroundPicturesFolder() {
    return TestFolder("ZX_BACKGROUND_PICTURES_DIR", "../tests/channel_forms/background_pictures");
}
// The whole input strips.
inline std::string InputStripPicturesFolder() {
    return TestFolder("ZX_INPUT_STRIP_PICTURES_DIR", "../tests/channel_forms/input_strip_pictures");
}
// The options panel's pages.
inline std::string OptionsPicturesFolder() {
    return TestFolder("ZX_OPTIONS_PICTURES_DIR", "../tests/settings/options_pictures");
}
// The diagnostics panel's traces and pages.
inline std::string DiagnosticsPicturesFolder() {
    return TestFolder("ZX_DIAGNOSTICS_PICTURES_DIR", "../tests/settings/diagnostics_pictures");
}
// The macro list form.
inline std::string MacrosPicturesFolder() { return TestFolder("ZX_MACROS_PICTURES_DIR", "../tests/macros/macros_pictures"); }
inline std::string ExternalPicturesFolder() {
    return TestFolder("ZX_EXTERNAL_PICTURES_DIR", "../tests/external/external_pictures");
}
// The expanded forms' pop-ups.
inline std::string ExpandedFormsPicturesFolder() {
    return TestFolder("ZX_EXPANDED_FORMS_PICTURES_DIR", "../tests/expanded_forms/expanded_form_pictures");
}

// The dynamics and filter graphs.
inline std::string GraphPicturesFolder() { return TestFolder("ZX_GRAPH_PICTURES_DIR", "../tests/ui/graph_pictures"); }

// The effect panels.
inline std::string EffectsPicturesFolder() {
    return TestFolder("ZX_EFFECTS_PICTURES_DIR", "../tests/effects/effects_pictures");
}

// The expanded dynamics rows and views.
inline std::string DynamicsPicturesFolder() {
    return TestFolder("ZX_DYNAMICS_PICTURES_DIR", "../tests/expanded_forms/dynamics_pictures");
}

// The lower master strips and the buss setup panels.
inline std::string MasterAndSetupPicturesFolder() {
    return TestFolder("ZX_MASTER_AND_SETUP_PICTURES_DIR", "../tests/channel_forms/master_and_setup_pictures");
}

// The socket strips and the channel safes panel.
inline std::string SocketAndSafesPicturesFolder() {
    return TestFolder("ZX_SOCKET_AND_SAFES_PICTURES_DIR", "../tests/channel_forms/socket_and_safes_pictures");
}

// The overview strips.
inline std::string OverviewPicturesFolder() {
    return TestFolder("ZX_OVERVIEW_PICTURES_DIR", "../tests/channel_forms/overview_pictures");
}

// The channel outputs panel's views.
inline std::string OutputsPanelPicturesFolder() {
    return TestFolder("ZX_OUTPUTS_PANEL_PICTURES_DIR", "../tests/channel_forms/outputs_panel_pictures");
}
inline std::string SetupPanelPicturesFolder() {
    return TestFolder("ZX_SETUP_PANEL_PICTURES_DIR", "../tests/channel_forms/setup_panel_pictures");
}

} // namespace testsupport
