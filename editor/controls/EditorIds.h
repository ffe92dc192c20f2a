/*
 * Three constexpr tables name the window's fixed component ids, the group frames' names and the
 * explicit keyboard focus orders, and each row carries the EditorArea it sits in. focusOrderOf
 * maps an id to its order by scanning focusOrders. The tables are inline constexpr arrays in a
 * header, so every file that includes it shares one definition, and focusOrderOf can run at
 * compile time. The area tag plays no part in lookup and only groups rows. An id can sit in more
 * than one table: the three fx.position ids are fixed ids and also have focus orders 87 to 89.
 */
#pragma once

// The editor's component ids and keyboard focus orders in one place: the components set them from
// here and the tests read the same tables. Parameter widgets carry their parameter id.

#include <string_view>

namespace wrenfield::gui
{
// Grouping tag for the rows below. The tables list their groups in the same order as these
// enumerators, but no lookup reads the tag.
enum class EditorArea
{
    header,
    pageTabs,
    // The oscillator row is its own area, apart from the pages. Its focus orders, 10 to 18, fall
    // between the header's 1 to 5 and the main page's orders, which start at 20.
    oscillatorRow,
    mainPage,
    modulationPage,
    effectsPage,
    settingsPage,
    welcomeOverlay,
    // The footer has one fixed id and no focus orders.
    footer,
    keyboardPanel
};

// One row of componentIds or componentNames. Every id in the tables is a string literal, so the
// pointer stays valid for the whole program and the rows can be constant-initialised.
struct ComponentIdEntry
{
    EditorArea area;
    // Compared as whole text, dots included, so "page.main" and "page.main.content" are different
    // rows.
    const char* id;
};

// Every fixed id of the window apart from the parameter widgets' (those are in focusOrders).
// The keyboard panel's ids exist only in the standalone program.
inline constexpr ComponentIdEntry componentIds[] = {
    { EditorArea::header, "wrenfield.header" },
    { EditorArea::header, "brand.kicker" },
    { EditorArea::header, "brand.title" },
    { EditorArea::header, "preset.previous" },
    { EditorArea::header, "preset.selector" },
    { EditorArea::header, "preset.next" },
    { EditorArea::header, "preset.save" },
    { EditorArea::header, "preset.saveAs" },
    { EditorArea::header, "preset.delete" },
    { EditorArea::header, "preset.refresh" },
    { EditorArea::header, "preset.openFolder" },
    { EditorArea::header, "preset.status" },
    { EditorArea::header, "random.master" },
    { EditorArea::header, "random.undo" },
    { EditorArea::header, "random.amount" },
    { EditorArea::header, "output.meter" },
    { EditorArea::header, "output.meter.l" },
    { EditorArea::header, "output.meter.r" },

    { EditorArea::pageTabs, "wrenfield.tabs" },
    { EditorArea::pageTabs, "page.main" },
    { EditorArea::pageTabs, "page.modulation" },
    { EditorArea::pageTabs, "page.effects" },
    { EditorArea::pageTabs, "page.settings" },

    { EditorArea::oscillatorRow, "wrenfield.oscillatorRow" },
    { EditorArea::oscillatorRow, "random.oscillator1" },
    { EditorArea::oscillatorRow, "lock.oscillator1" },
    { EditorArea::oscillatorRow, "random.oscillator2" },
    { EditorArea::oscillatorRow, "lock.oscillator2" },

    { EditorArea::mainPage, "page.main.content" },
    { EditorArea::mainPage, "random.filter" },
    { EditorArea::mainPage, "lock.filter" },
    { EditorArea::mainPage, "random.ampEnvelope" },
    { EditorArea::mainPage, "lock.ampEnvelope" },
    { EditorArea::mainPage, "random.filterEnvelope" },
    { EditorArea::mainPage, "lock.filterEnvelope" },
    { EditorArea::mainPage, "random.unisonStereo" },
    { EditorArea::mainPage, "lock.unisonStereo" },
    { EditorArea::mainPage, "random.transient" },
    { EditorArea::mainPage, "lock.transient" },
    { EditorArea::mainPage, "random.noise" },
    { EditorArea::mainPage, "lock.noise" },

    { EditorArea::modulationPage, "page.modulation.content" },
    { EditorArea::modulationPage, "modulation.lfo.panel" },
    { EditorArea::modulationPage, "modulation.amounts.panel" },
    { EditorArea::modulationPage, "random.modulation" },
    { EditorArea::modulationPage, "lock.modulation" },

    { EditorArea::effectsPage, "page.effects.content" },
    { EditorArea::effectsPage, "fx.rack.header" },
    { EditorArea::effectsPage, "random.effectsRack" },
    { EditorArea::effectsPage, "lock.effectsRack" },
    { EditorArea::effectsPage, "fx.resetOrder" },
    { EditorArea::effectsPage, "fx.chorus.panel" },
    { EditorArea::effectsPage, "fx.delay.panel" },
    { EditorArea::effectsPage, "fx.reverb.panel" },
    { EditorArea::effectsPage, "fx.position.chorus" },
    { EditorArea::effectsPage, "fx.position.delay" },
    { EditorArea::effectsPage, "fx.position.reverb" },

    { EditorArea::settingsPage, "page.settings.content" },
    { EditorArea::settingsPage, "settings.hoverHelp" },
    { EditorArea::settingsPage, "settings.showWelcome" },
    { EditorArea::settingsPage, "settings.showWelcomeNow" },
    { EditorArea::settingsPage, "settings.about.product" },
    { EditorArea::settingsPage, "settings.about.version" },
    { EditorArea::settingsPage, "settings.about.description" },
    { EditorArea::settingsPage, "settings.about.formats" },
    { EditorArea::settingsPage, "settings.about.juce" },
    { EditorArea::settingsPage, "settings.about.platform" },
    { EditorArea::settingsPage, "settings.about.website" },

    { EditorArea::welcomeOverlay, "welcome.overlay" },
    { EditorArea::welcomeOverlay, "welcome.product" },
    { EditorArea::welcomeOverlay, "welcome.subtitle" },
    { EditorArea::welcomeOverlay, "welcome.orientation" },
    { EditorArea::welcomeOverlay, "welcome.hint" },
    { EditorArea::welcomeOverlay, "welcome.continue" },
    { EditorArea::welcomeOverlay, "welcome.dontShowAgain" },

    { EditorArea::footer, "wrenfield.footer" },

    { EditorArea::keyboardPanel, "standalone.keyboard.panel" },
    { EditorArea::keyboardPanel, "standalone.keyboard" },
    { EditorArea::keyboardPanel, "standalone.keyboard.octaveDown" },
    { EditorArea::keyboardPanel, "standalone.keyboard.octaveUp" },
};

// Group frames that carry these texts as their component name rather than as an id.
inline constexpr ComponentIdEntry componentNames[] = {
    { EditorArea::effectsPage, "fx.utilities" },
    { EditorArea::settingsPage, "settings.preferences.panel" },
    { EditorArea::settingsPage, "settings.about.panel" },
};

// One row of focusOrders. Every listed order is at least 1, which leaves 0 free as focusOrderOf's
// answer for an unlisted id. Within an area the orders count up by one. The areas after the header
// start at a multiple of ten (10, 20, 60, 70, 90), except that the main page's three enable
// switches jump to 50 to 52 after its knobs end at 41.
struct FocusOrderEntry
{
    EditorArea area;
    const char* id;
    // Distinct across the whole table, not only within an area.
    int order;
};

// Explicit focus orders, grouped by area with gaps between the areas. The settings page and the
// welcome overlay number their own few controls from 1 and are not listed.
inline constexpr FocusOrderEntry focusOrders[] = {
    { EditorArea::header, "preset.previous", 1 },
    { EditorArea::header, "preset.selector", 2 },
    { EditorArea::header, "preset.next", 3 },
    { EditorArea::header, "masterTune", 4 },
    { EditorArea::header, "outputGain", 5 },

    { EditorArea::oscillatorRow, "osc1Waveform", 10 },
    { EditorArea::oscillatorRow, "osc1PulseWidth", 11 },
    { EditorArea::oscillatorRow, "osc2Enabled", 12 },
    { EditorArea::oscillatorRow, "osc2Waveform", 13 },
    { EditorArea::oscillatorRow, "osc2PulseWidth", 14 },
    { EditorArea::oscillatorRow, "osc2Level", 15 },
    { EditorArea::oscillatorRow, "osc2Octave", 16 },
    { EditorArea::oscillatorRow, "osc2Semitone", 17 },
    { EditorArea::oscillatorRow, "osc2FineTune", 18 },

    { EditorArea::mainPage, "filterCutoff", 20 },
    { EditorArea::mainPage, "filterResonance", 21 },
    { EditorArea::mainPage, "filterDrive", 22 },
    { EditorArea::mainPage, "filterKeyTracking", 23 },
    { EditorArea::mainPage, "filterEnvAmount", 24 },
    { EditorArea::mainPage, "ampAttack", 25 },
    { EditorArea::mainPage, "ampDecay", 26 },
    { EditorArea::mainPage, "ampSustain", 27 },
    { EditorArea::mainPage, "ampRelease", 28 },
    { EditorArea::mainPage, "filterAttack", 29 },
    { EditorArea::mainPage, "filterDecay", 30 },
    { EditorArea::mainPage, "filterSustain", 31 },
    { EditorArea::mainPage, "filterRelease", 32 },
    { EditorArea::mainPage, "unisonVoices", 33 },
    { EditorArea::mainPage, "unisonDetune", 34 },
    { EditorArea::mainPage, "stereoSpread", 35 },
    { EditorArea::mainPage, "transientLevel", 36 },
    { EditorArea::mainPage, "transientDecay", 37 },
    { EditorArea::mainPage, "transientTone", 38 },
    { EditorArea::mainPage, "noiseLevel", 39 },
    { EditorArea::mainPage, "noiseDecay", 40 },
    { EditorArea::mainPage, "noiseTone", 41 },
    { EditorArea::mainPage, "filterEnabled", 50 },
    { EditorArea::mainPage, "transientEnabled", 51 },
    { EditorArea::mainPage, "noiseEnabled", 52 },

    { EditorArea::modulationPage, "lfoRate", 60 },
    { EditorArea::modulationPage, "lfoSync", 61 },
    { EditorArea::modulationPage, "lfoSyncDivision", 62 },
    { EditorArea::modulationPage, "lfoWaveform", 63 },
    { EditorArea::modulationPage, "lfoRestartMode", 64 },
    { EditorArea::modulationPage, "lfoFilterAmount", 65 },
    { EditorArea::modulationPage, "lfoPitchAmount", 66 },
    { EditorArea::modulationPage, "lfoSpreadAmount", 67 },

    { EditorArea::effectsPage, "chorusBypass", 70 },
    { EditorArea::effectsPage, "chorusRate", 71 },
    { EditorArea::effectsPage, "chorusDepth", 72 },
    { EditorArea::effectsPage, "chorusWidth", 73 },
    { EditorArea::effectsPage, "chorusMix", 74 },
    { EditorArea::effectsPage, "delayBypass", 75 },
    { EditorArea::effectsPage, "delaySync", 76 },
    { EditorArea::effectsPage, "delayTime", 77 },
    { EditorArea::effectsPage, "delaySyncDivision", 78 },
    { EditorArea::effectsPage, "delayFeedback", 79 },
    { EditorArea::effectsPage, "delayTone", 80 },
    { EditorArea::effectsPage, "delayMix", 81 },
    { EditorArea::effectsPage, "reverbBypass", 82 },
    { EditorArea::effectsPage, "reverbSize", 83 },
    { EditorArea::effectsPage, "reverbPreDelay", 84 },
    { EditorArea::effectsPage, "reverbDamping", 85 },
    { EditorArea::effectsPage, "reverbMix", 86 },
    { EditorArea::effectsPage, "fx.position.chorus", 87 },
    { EditorArea::effectsPage, "fx.position.delay", 88 },
    { EditorArea::effectsPage, "fx.position.reverb", 89 },

    { EditorArea::keyboardPanel, "standalone.keyboard.octaveDown", 90 },
    { EditorArea::keyboardPanel, "standalone.keyboard.octaveUp", 91 },
};

// The focus order of a listed id, 0 (no explicit order) for any other.
constexpr int focusOrderOf (std::string_view id) noexcept
{
    // id == entry.id turns the const char* into a string_view and compares text, not pointers. The
    // scan stops at the first match, so if an id were listed twice the earlier row would win. For
    // example, "filterEnabled" returns 50.
    for (const auto& entry : focusOrders)
        if (id == entry.id)
            return entry.order;
    // Every id not in focusOrders gets 0. That includes fixed ids such as preset.save and every
    // control of the settings page and the welcome overlay.
    return 0;
}
} // namespace wrenfield::gui
