/*
 * Drives the editor's header through a test rig that owns a processor, its editor and a temporary
 * preset folder. Catalogue changes come from background scans, so tests wait for them with
 * rescanUntil or waitForCatalog, then call tick, which brings the header's preset selector,
 * buttons and status line up to date with the processor. The selector's item IDs carry meaning: 1
 * is Custom, factory presets start at 100 (entries[3] is 103), and catalogued files start at 216;
 * a sound with no item shows its name with ID 0 selected. The tests cover layout and fonts,
 * listing and rebuilding, the order of menu choices, queued change messages and ticks, arrow keys
 * and step buttons, typed random amounts, error alerts and Tab order. Alerts are modal, so the
 * fixture closes any still open after each test.
 */
#include "editor/Palette.h"
#include "editor/header/HeaderComponent.h"
#include "editor/header/PresetList.h"
#include "tests/editor/header/HeaderTestSupport.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using namespace wrenfield;
using namespace wrenfield::gui;

class HeaderComponentTest : public ::testing::Test
{
protected:
    // An alert left open by a failed check would otherwise stay modal into the next test.
    void TearDown() override { test::dismissAllModals(); }

    static juce::ComboBox& selectorOf (test::EditorRig& rig) { return rig.find<juce::ComboBox> ("preset.selector"); }

    // Returns 0 when no item has the text; a juce::ComboBox item ID is never 0, so 0 cannot be
    // mistaken for a match.
    static int itemIdWithText (juce::ComboBox& selector, const juce::String& text)
    {
        for (int i = 0; i < selector.getNumItems(); ++i)
            if (selector.getItemText (i) == text)
                return selector.getItemId (i);
        return 0;
    }

    // Searches only the direct children of root and returns the first label with that text, or
    // null, which the callers assert against.
    static juce::Label* labelWithText (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return label;
        return nullptr;
    }
};

TEST_F (HeaderComponentTest, ChildrenCarryTheirTextsIdsTooltipsAndPlaces)
{
    test::EditorRig rig;
    auto& header = rig.getEditor().getHeader();
    EXPECT_EQ (header.getComponentID(), "wrenfield.header");
    // The header sits 8 px in from the editor's left and 4 px down, 1520 x 112.
    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (8, 4, 1520, 112));

    struct ButtonCase { const char* id; const char* text; const char* tooltip; juce::Rectangle<int> bounds; };
    const ButtonCase buttons[] = {
        { "preset.previous", "<", "Previous catalog preset", { 292, 10, 34, 34 } },
        { "preset.next", ">", "Next catalog preset", { 949, 10, 34, 34 } },
        { "random.master", "Random", "Randomize all unlocked sound modules", { 995, 10, 101, 30 } },
        { "random.undo", "Undo", "Restore the sound from before the last randomization", { 995, 44, 101, 30 } },
        { "preset.save", "Save", "Save changes to the current editable preset", { 328, 54, 80, 30 } },
        { "preset.saveAs", "Save As...", "Save the current sound as a new User preset", { 412, 54, 80, 30 } },
        { "preset.delete", "Delete", "Delete the selected editable User preset", { 496, 54, 80, 30 } },
        { "preset.refresh", "Refresh", "Refresh the User and Pack preset catalog", { 580, 54, 80, 30 } },
        { "preset.openFolder", "Open Folder", "Open the Wrenfield preset folder", { 664, 54, 108, 30 } },
    };
    // Every button must be a direct child of the header, not of some group inside it.
    for (const auto& c : buttons)
    {
        SCOPED_TRACE (c.id);
        auto& button = rig.find<juce::TextButton> (c.id);
        EXPECT_EQ (button.getParentComponent(), &header);
        EXPECT_EQ (button.getButtonText(), c.text);
        EXPECT_EQ (button.getTooltip(), c.tooltip);
        EXPECT_EQ (button.getBounds(), c.bounds);
    }

    auto& selector = selectorOf (rig);
    EXPECT_EQ (selector.getTooltip(), "Choose an embedded Factory, User, or Pack preset");
    EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (332, 10, 611, 34));
    // The selector takes its background, text and outline colours from the palette, not from the
    // look-and-feel defaults.
    EXPECT_EQ (selector.findColour (juce::ComboBox::backgroundColourId), palette::background);
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), palette::text);
    EXPECT_EQ (selector.findColour (juce::ComboBox::outlineColourId), palette::outline);

    auto& amount = rig.find<juce::Slider> ("random.amount");
    EXPECT_EQ (amount.getTooltip(), "Set how strongly Random moves unlocked sound parameters");
    EXPECT_EQ (amount.getBounds(), juce::Rectangle<int> (1110, 24, 84, 88));
    EXPECT_EQ (amount.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (amount.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (amount.isTextBoxEditable());
    EXPECT_EQ (amount.getTextBoxWidth(), 62);
    EXPECT_EQ (amount.getTextBoxHeight(), 24);
    // The amount's value text is drawn in the accent colour.
    EXPECT_EQ (amount.findColour (juce::Slider::textBoxTextColourId), palette::accent);

    using J = juce::Justification;
    struct LabelCase
    {
        juce::Label* label;
        const char* text;
        juce::Rectangle<int> bounds;
        juce::Colour colour;
        int justification;
    };
    // Three labels are found by text, since they have no component ID; a missing one stays null
    // and fails the assertion in the loop.
    const LabelCase labels[] = {
        { &rig.find<juce::Label> ("brand.kicker"), "BRIARNOOK", { 8, 5, 226, 24 }, palette::brand, J::bottomLeft },
        { &rig.find<juce::Label> ("brand.title"), "NookSynth", { 8, 29, 226, 48 }, palette::brand, J::centredLeft },
        { labelWithText (header, "Wrenfield v0.13.0"), "Wrenfield v0.13.0", { 8, 77, 226, 24 }, palette::textMuted,
          J::centredLeft },
        { labelWithText (header, "Preset"), "Preset", { 242, 5, 48, 44 }, palette::text, J::centredLeft },
        { labelWithText (header, "Amount"), "Amount", { 1106, 0, 92, 24 }, palette::text, J::centred },
        { &rig.find<juce::Label> ("preset.status"), "", { 242, 89, 743, 18 }, palette::textMuted, J::centredLeft },
    };
    for (const auto& c : labels)
    {
        SCOPED_TRACE (c.text);
        ASSERT_NE (c.label, nullptr);
        EXPECT_EQ (c.label->getText(), c.text);
        EXPECT_EQ (c.label->getBounds(), c.bounds);
        EXPECT_EQ (c.label->findColour (juce::Label::textColourId), c.colour);
        EXPECT_EQ (c.label->getJustificationType().getFlags(), c.justification);
    }

    // Added in the order that also stacks them: the meter last, above everything.
    const juce::Component* const expectedOrder[] = {
        &rig.find ("brand.kicker"), &rig.find ("brand.title"), labelWithText (header, "Wrenfield v0.13.0"),
        labelWithText (header, "Preset"), &rig.find ("preset.previous"), &selector, &rig.find ("preset.next"),
        &rig.find ("random.master"), &rig.find ("random.undo"), labelWithText (header, "Amount"), &amount,
        &rig.find ("preset.save"), &rig.find ("preset.saveAs"), &rig.find ("preset.delete"),
        &rig.find ("preset.refresh"), &rig.find ("preset.openFolder"), &rig.find ("preset.status"),
    };
    // The header has 20 children, but only the first 17 are named here; the last three are checked
    // only by their bounds below.
    ASSERT_EQ (header.getNumChildComponents(), 20);
    for (int i = 0; i < (int) std::size (expectedOrder); ++i)
        EXPECT_EQ (header.getChildComponent (i), expectedOrder[i]) << "child " << i;
    for (int i = 0; i < header.getNumChildComponents(); ++i)
        EXPECT_TRUE (header.getChildComponent (i)->isVisible()) << "child " << i;

    // Children 17 to 19 stand side by side at the right, each 112 px high, after the last named
    // child.
    EXPECT_EQ (header.getChildComponent (17)->getBounds(), juce::Rectangle<int> (1206, 0, 105, 112));
    EXPECT_EQ (header.getChildComponent (18)->getBounds(), juce::Rectangle<int> (1319, 0, 105, 112));
    EXPECT_EQ (header.getChildComponent (19)->getBounds(), juce::Rectangle<int> (1442, 0, 76, 112));
}

// The brand lettering names a face the test machine may not have; what is drawn must still be a
// real bold italic face, or the lettering comes out in a fallback or not at all.
TEST_F (HeaderComponentTest, BrandLetteringResolvesToAnInstalledBoldItalicFace)
{
    test::EditorRig rig;
    const auto installed = juce::Font::findAllTypefaceNames();

    struct FontCase { const char* id; float height; float scale; };
    const FontCase cases[] = { { "brand.kicker", 15.5f, 0.92f }, { "brand.title", 31.0f, 0.9f } };
    // The font a label is drawn with is the one its look-and-feel gives for it.
    const auto drawnFont = [] (juce::Label& label) { return label.getLookAndFeel().getLabelFont (label); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& label = rig.find<juce::Label> (c.id);
        // The label asks for Arial, but what it draws with comes from its look-and-feel, which is
        // checked below.
        EXPECT_EQ (label.getFont().getTypefaceName(), "Arial");

        const auto font = drawnFont (label);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), c.scale);
        // The drawn font must ask for both bold and italic; the typeface checks below then show
        // that an installed face of that style was found.
        EXPECT_TRUE (font.isBold() && font.isItalic());

        const auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        // The face must be one of the installed typefaces, not a fallback the font system made up.
        EXPECT_TRUE (installed.contains (typeface->getName())) << typeface->getName();
        EXPECT_EQ (typeface->getStyle(), "Bold Italic");
        // A positive width shows the face has glyphs for the title text.
        EXPECT_GT (font.getStringWidthFloat ("NookSynth"), 0.0f);
    }

    // The plain and bold captions draw in an installed face of their own weight.
    auto& header = rig.getEditor().getHeader();
    struct CaptionCase { juce::Label* label; bool bold; };
    const CaptionCase captions[] = { { labelWithText (header, "Wrenfield v0.13.0"), false },
                                     { labelWithText (header, "Preset"), true },
                                     { labelWithText (header, "Amount"), true },
                                     { &rig.find<juce::Label> ("preset.status"), false } };
    for (const auto& c : captions)
    {
        ASSERT_NE (c.label, nullptr);
        SCOPED_TRACE (c.label->getText());
        const auto typeface = drawnFont (*c.label).getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_TRUE (installed.contains (typeface->getName())) << typeface->getName();
        // Only whether "Bold" appears in the style name is checked, so a "Bold Italic" face would
        // also count as bold.
        EXPECT_EQ (typeface->getStyle().containsIgnoreCase ("Bold"), c.bold) << typeface->getStyle();
    }

    const auto snapshot = test::snapshotOf (rig.getEditor()).getClippedImage (header.getBounds());
    // When the environment variable names a folder, the header's image is written there as a PNG
    // for inspection; positioning at 0 and truncating replace any earlier file.
    if (const auto* path = std::getenv ("WRENFIELD_SNAPSHOT_DIR"))
    {
        juce::FileOutputStream out (juce::File (path).getChildFile ("header-brand.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (snapshot, out);
    }

    // Lettering in the brand colour fills a good part of the title's box.
    const auto countBrandPixels = [&] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = snapshot.getPixelAt (x, y);
                // A pixel counts when each channel is within 40 of the brand colour, so
                // anti-aliased edges of the lettering also count.
                count += (std::abs (pixel.getRed() - palette::brand.getRed()) < 40
                          && std::abs (pixel.getGreen() - palette::brand.getGreen()) < 40
                          && std::abs (pixel.getBlue() - palette::brand.getBlue()) < 40) ? 1 : 0;
            }
        return count;
    };
    // The title box must hold more than 400 brand-coloured pixels and the kicker more than 80. The
    // row of file buttons must hold none, which shows the brand colour stays in the lettering.
    EXPECT_GT (countBrandPixels ({ 8, 29, 226, 48 }), 400);
    EXPECT_GT (countBrandPixels ({ 8, 5, 226, 24 }), 80);
    EXPECT_EQ (countBrandPixels ({ 242, 54, 500, 30 }), 0);
}

TEST_F (HeaderComponentTest, TheSelectorListsTheCatalogueAndCountsSkippedFiles)
{
    test::EditorRig rig;
    // Two presets share the name "Warm Bass", one in a User subfolder and one at the User root, so
    // their items must be told apart by their folder.
    test::writePresetFile (rig, "User/Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "Ann", 400.0f);
    test::writePresetFile (rig, "User/Warm Bass.wrenfieldpreset", "Warm Bass", "Ann", 410.0f);
    test::writePresetFile (rig, "Glass/Keys/Bell.wrenfieldpreset", "Bell", "Bo", 420.0f);
    // Three unreadable files, two under User and one at the root, are counted as skipped rather
    // than listed.
    for (const char* broken : { "User/a.wrenfieldpreset", "User/b.wrenfieldpreset", "c.wrenfieldpreset" })
        test::TemporaryHome::writeFile (rig.getPresetRoot().getChildFile (broken), "{ not json");
    // The scan runs in the background; this waits until a catalogue with the three good entries
    // and three skipped files has arrived.
    test::rescanUntil (rig, [] (const PresetCatalog& c) { return c.entries.size() == 3 && c.skippedFileCount == 3; });
    rig.tick();

    auto& selector = selectorOf (rig);
    // ID 1 is Custom and IDs from 100 to 215 hold the factory list (text not checked). The three
    // files follow from 216: the subfolder copy first, shown as "Bass / Warm Bass", then the root
    // "Warm Bass", then "Keys / Bell", whose folder path omits its top folder "Glass".
    const std::pair<int, const char*> expected[] = { { 1, "Custom" }, { 100, nullptr }, { 215, nullptr },
                                                     { 216, "Bass / Warm Bass" }, { 217, "Warm Bass" },
                                                     { 218, "Keys / Bell" } };
    for (const auto& [id, text] : expected)
    {
        SCOPED_TRACE (id);
        const auto itemText = selector.getItemText (selector.indexOfItemId (id));
        EXPECT_TRUE (itemText.isNotEmpty());
        if (text != nullptr)
        {
            EXPECT_EQ (itemText, text);
        }
    }
    // Nothing is listed past the third catalogued file.
    EXPECT_EQ (selector.indexOfItemId (219), -1);
    EXPECT_EQ (rig.find<juce::Label> ("preset.status").getText(), "3 preset file(s) skipped");

    // A fresh sound is the first legacy preset, which the factory list does not hold.
    EXPECT_EQ (selector.getSelectedId(), 0);
    EXPECT_EQ (selector.getText(), "Low Strum");

    test::setPlain (rig.getProcessor(), "filterCutoff", 1234.5f);
    rig.tick();
    // Changing a parameter away from the loaded sound makes the next tick select Custom, ID 1.
    EXPECT_EQ (selector.getSelectedId(), 1);
    EXPECT_EQ (selector.getText(), "Custom");
}

// The menu shows a copy of the items and answers with an item id: a rebuild while it is open
// would hand that id to another preset.
TEST_F (HeaderComponentTest, ARescanWhileTheMenuIsOpenDoesNotRenumberTheChoice)
{
    // desktopOptions gives the editor a peer, which the popup menu and the key presses below need.
    test::EditorRig rig (test::desktopOptions());
    test::writePresetFile (rig, "User/b.wrenfieldpreset", "b", "Ann", 500.0f);
    test::writePresetFile (rig, "User/c.wrenfieldpreset", "c", "Ann", 510.0f);
    test::rescanUntil (rig, [] (const PresetCatalog& c) { return c.entries.size() == 2; });
    rig.tick();
    auto& selector = selectorOf (rig);
    // With only b and c catalogued, b takes the first catalogue ID, 216.
    ASSERT_EQ (itemIdWithText (selector, "b"), 216);

    test::click (selector);
    test::pumpMessages (50);
    auto* menu = test::findPopupMenuWindow (&rig.getEditor());
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (selector.isPopupActive());

    // Adding a sorts ahead of b, so a rebuild now would give b's ID to a while the open menu still
    // answers with 216.
    test::writePresetFile (rig, "User/a.wrenfieldpreset", "a", "Ann", 490.0f);
    test::rescanUntil (rig, [] (const PresetCatalog& c) { return c.entries.size() == 3; });
    rig.tick();
    // While the popup is open the tick leaves the items as they were, so b keeps 216.
    EXPECT_EQ (itemIdWithText (selector, "b"), 216);

    ASSERT_TRUE (test::pressMenuItem (*menu, "b"));
    test::pumpMessages (20);
    EXPECT_EQ (rig.getProcessor().getCurrentPresetInfo().id, "user:user/b.wrenfieldpreset");

    rig.tick();
    // Once the menu has closed, the next tick rebuilds: a takes 216 and b, the loaded preset, is
    // selected at 217.
    EXPECT_EQ (itemIdWithText (selector, "a"), 216);
    EXPECT_EQ (selector.getSelectedId(), 217);
    EXPECT_EQ (selector.getText(), "b");
}

// A choice reaches onChange only through a queued message; a tick that runs first must neither
// move the selection back nor rebuild under it.
TEST_F (HeaderComponentTest, ATickBeforeTheChangeMessageKeepsTheChoice)
{
    test::EditorRig rig (test::desktopOptions());
    auto& processor = rig.getProcessor();
    const auto& library = processor.getFactoryLibrary();
    juce::String error;
    // entries[3] has item ID 103, as the assertion after the tick confirms.
    ASSERT_TRUE (processor.loadPresetById (library.entries[3].id, error)) << error;
    rig.tick();
    auto& selector = selectorOf (rig);
    ASSERT_EQ (selector.getSelectedId(), 103);

    selector.grabKeyboardFocus();
    ASSERT_TRUE (selector.hasKeyboardFocus (false));
    // The key goes through the peer so it takes the same path as a real press; Down moves the
    // selection to 104 and only queues the change message.
    ASSERT_TRUE (selector.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey)));

    const auto generation = processor.getPresetCatalogGeneration();
    processor.refreshPresetCatalog();
    test::waitForCatalog (rig, [&] (const PresetCatalog& c) { return c.generation > generation; });
    // This tick runs after a finished scan but before the queued change message; it must neither
    // rebuild under the new selection nor move it back to the loaded 103.
    rig.tick();
    EXPECT_EQ (selector.getSelectedId(), 104);

    // Delivering the queued message loads the chosen preset, entries[4], and later ticks keep 104
    // selected.
    test::pumpMessages();
    EXPECT_EQ (processor.getCurrentPresetInfo().id, library.entries[4].id);
    rig.tick();
    EXPECT_EQ (selector.getSelectedId(), 104);
}

// A legacy sound beside the factory list has no item: its name shows with nothing selected, even
// when a user preset shares the name, and that user preset can still be chosen.
TEST_F (HeaderComponentTest, ASoundMissingFromTheListShowsItsNameWithoutSelectingANamesake)
{
    test::EditorRig rig (test::desktopOptions());
    const auto userFile = test::writePresetFile (rig, "User/Low Strum.wrenfieldpreset", "Low Strum", "Ann", 700.0f);
    test::rescanUntil (rig, [] (const PresetCatalog& c) { return c.entries.size() == 1; });

    auto& processor = rig.getProcessor();
    juce::String error;
    // factory:0 is the fresh sound's preset, which has no item in the list.
    ASSERT_TRUE (processor.loadPresetById ("factory:0", error)) << error;
    rig.tick();

    auto& selector = selectorOf (rig);
    EXPECT_EQ (selector.getSelectedId(), 0);
    // The box shows "Low Strum" with ID 0 selected, even though the user preset of that name sits
    // at 216.
    EXPECT_EQ (selector.getText(), "Low Strum");
    ASSERT_EQ (itemIdWithText (selector, "Low Strum"), 216);

    test::click (selector);
    test::pumpMessages (50);
    auto* menu = test::findPopupMenuWindow (&rig.getEditor());
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (test::pressMenuItem (*menu, "Low Strum"));
    test::pumpMessages (20);

    // Choosing the item loads the user file; the ID in the processor's preset info is lower case,
    // while the file name stays as it was written.
    EXPECT_EQ (processor.getCurrentPresetInfo().id, "user:user/low strum.wrenfieldpreset");
    rig.tick();
    EXPECT_EQ (selector.getSelectedId(), 216);
    EXPECT_EQ (userFile.getFileName(), "Low Strum.wrenfieldpreset");
}

// An unlisted sound is the box's value, not a faded hint: drawn at the strength of a chosen preset
// and read out by a screen reader as the box's title and value.
TEST_F (HeaderComponentTest, AnUnlistedSoundReadsLikeAChosenPreset)
{
    test::EditorRig rig (test::desktopOptions());
    auto& processor = rig.getProcessor();
    auto& selector = selectorOf (rig);

    // The brightest channel of any pixel where the box draws its text (inside the outline, left of
    // the chevron).
    const auto brightestTextPixel = [&]
    {
        const auto image = test::snapshotOf (rig.getEditor());
        // The sampled area is 3 px inside the outline and stops 30 px short of the right edge,
        // where the chevron is drawn.
        const auto area =
            rig.getEditor().getLocalArea (&selector, selector.getLocalBounds().reduced (3).withTrimmedRight (30));
        int brightest = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                brightest = juce::jmax (brightest, (int) pixel.getRed(), (int) pixel.getGreen(), (int) pixel.getBlue());
            }
        return brightest;
    };

    struct Case
    {
        const char* name;
        const char* presetId;
        bool listed;
    };
    // The fresh sound with no load and factory:1 are both unlisted; entries[9] is listed and gives
    // the brightness the others are compared with.
    const Case cases[] = { { "Low Strum", nullptr, false },
                           { "Soft Pluck", "factory:1", false },
                           { processor.getFactoryLibrary().entries[9].name.toRawUTF8(),
                             processor.getFactoryLibrary().entries[9].id.toRawUTF8(), true } };
    int listedBrightness = -1;
    std::vector<int> unlistedBrightness;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        if (c.presetId != nullptr)
        {
            ASSERT_TRUE (processor.loadPresetById (c.presetId, error)) << error;
        }
        rig.tick();

        EXPECT_EQ (selector.getText(), c.name);
        // A selected ID at or above firstPresetItemId means the sound has an item of its own; the
        // unlisted rows select nothing.
        EXPECT_EQ (selector.getSelectedId() >= PresetList::firstPresetItemId, c.listed);
        auto* reader = selector.getAccessibilityHandler();
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getTitle(), c.name);
        ASSERT_NE (reader->getValueInterface(), nullptr);
        // A screen reader must hear the sound's name both as the box's title and as its value.
        EXPECT_EQ (reader->getValueInterface()->getCurrentValueAsString(), c.name);

        const int brightness = brightestTextPixel();
        EXPECT_GT (brightness, 200);
        if (c.listed)
            listedBrightness = brightness;
        else
            unlistedBrightness.push_back (brightness);
    }
    // Unlisted text must be drawn within 12 of the listed brightness, so it does not read as a
    // faded hint.
    for (const int brightness : unlistedBrightness)
        EXPECT_NEAR (brightness, listedBrightness, 12);
}

// The arrow keys on the focused box: from a sound the box cannot select (unlisted or Custom) they
// load what the step buttons load; from a preset they walk the list, and never onto Custom.
TEST_F (HeaderComponentTest, ArrowKeysOnTheSelectorStepLikeTheButtons)
{
    using Prepare = std::function<void (WrenfieldAudioProcessor&)>;
    // A fresh instance needs no preparation; custom moves one parameter so the sound no longer
    // matches a preset.
    const Prepare fresh = [] (WrenfieldAudioProcessor&) {};
    const Prepare custom = [] (WrenfieldAudioProcessor& p) { test::setPlain (p, "filterCutoff", 1234.5f); };
    const auto factory = [] (size_t index)
    {
        return Prepare (
            [index] (WrenfieldAudioProcessor& p)
            {
                juce::String error;
                EXPECT_TRUE (p.loadPresetById (p.getFactoryLibrary().entries[index].id, error)) << error;
            });
    };

    struct Case
    {
        const char* name;
        Prepare prepare;
        int key;
        const char* sameAsButton; // null: the sound stays
    };
    // Every row but the last names the button whose result the key must match. Up from the first
    // preset, unlike the previous button, does not wrap, so the sound stays.
    const Case cases[] = {
        { "Down from a fresh instance", fresh, juce::KeyPress::downKey, "preset.next" },
        { "Up from a fresh instance", fresh, juce::KeyPress::upKey, "preset.previous" },
        { "Down from Custom", custom, juce::KeyPress::downKey, "preset.next" },
        { "Up from Custom", custom, juce::KeyPress::upKey, "preset.previous" },
        { "Right from a fresh instance", fresh, juce::KeyPress::rightKey, "preset.next" },
        { "Down from a preset", factory (3), juce::KeyPress::downKey, "preset.next" },
        { "Up from a preset", factory (3), juce::KeyPress::upKey, "preset.previous" },
        { "Up from the first preset", factory (0), juce::KeyPress::upKey, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::EditorRig rig (test::desktopOptions());
        auto& processor = rig.getProcessor();
        c.prepare (processor);
        rig.tick();
        const auto before = processor.getCurrentPresetInfo();

        auto& selector = selectorOf (rig);
        selector.grabKeyboardFocus();
        ASSERT_TRUE (selector.hasKeyboardFocus (false));
        // pressKey must report the key as handled by the focused selector.
        EXPECT_TRUE (test::pressKey (selector, juce::KeyPress (c.key)));
        // No detour through Custom, which a later tick would only take back.
        if (! before.isCustom)
        {
            EXPECT_NE (selector.getSelectedId(), PresetList::customItemId);
        }
        rig.tick();

        auto expected = before;
        if (c.sameAsButton != nullptr)
        {
            // A second rig prepared the same way presses the matching button, and its resulting
            // preset is what the key must have loaded.
            test::EditorRig twin;
            c.prepare (twin.getProcessor());
            twin.find<juce::TextButton> (c.sameAsButton).triggerClick();
            test::pumpMessages();
            expected = twin.getProcessor().getCurrentPresetInfo();
            // The button must move the sound, so a row naming a button really checks a step and
            // not a key that does nothing.
            ASSERT_NE (expected.id, before.id);
        }
        const auto after = processor.getCurrentPresetInfo();
        EXPECT_EQ (after.id, expected.id);
        EXPECT_EQ (after.isCustom, expected.isCustom);

        // What the box shows stays put on later ticks.
        EXPECT_EQ (selector.getText(), after.isCustom ? juce::String ("Custom") : after.name);
        rig.tick();
        EXPECT_EQ (selector.getText(), after.isCustom ? juce::String ("Custom") : after.name);
        // A step that failed would leave an alert open.
        EXPECT_TRUE (test::modalComponents().empty());
    }
}

TEST_F (HeaderComponentTest, ChoosingCustomOrAHeadingLoadsNothing)
{
    test::EditorRig rig;
    auto& processor = rig.getProcessor();
    const auto firstId = processor.getFactoryLibrary().entries[0].id;
    test::setPlain (processor, "filterCutoff", 1234.5f);
    rig.tick();

    // The selections a menu or the arrow keys make, with their queued notification.
    auto& selector = selectorOf (rig);
    // The changed cutoff made the sound Custom, ID 1.
    EXPECT_EQ (selector.getSelectedId(), 1);
    // setSelectedId notifies through a queued message, the same way a menu choice does, so the
    // message pump must run before the load happens.
    selector.setSelectedId (100);
    test::pumpMessages();
    EXPECT_EQ (processor.getCurrentPresetInfo().id, firstId);

    rig.tick();
    ASSERT_EQ (selector.getSelectedId(), 100);
    // Choosing Custom while a preset is loaded must load nothing and open no alert.
    selector.setSelectedId (1);
    test::pumpMessages();
    EXPECT_EQ (processor.getCurrentPresetInfo().id, firstId);
    EXPECT_TRUE (test::modalComponents().empty());
    rig.tick();
    // The sound is still the first factory preset, so the tick moves the box from Custom back to
    // 100.
    EXPECT_EQ (selector.getSelectedId(), 100);
}

TEST_F (HeaderComponentTest, StepsWrapAroundAndFailuresShowTheirText)
{
    test::EditorRig rig;
    auto& processor = rig.getProcessor();
    const auto& library = processor.getFactoryLibrary();
    test::setPlain (processor, "filterCutoff", 1234.5f);

    auto& previous = rig.find<juce::TextButton> ("preset.previous");
    auto& next = rig.find<juce::TextButton> ("preset.next");

    // From Custom, next loads the first factory preset; previous from there wraps round to the
    // last, and next wraps back to the first.
    next.triggerClick();
    test::pumpMessages();
    EXPECT_EQ (processor.getCurrentPresetInfo().id, library.entries.front().id);
    previous.triggerClick();
    test::pumpMessages();
    EXPECT_EQ (processor.getCurrentPresetInfo().id, library.entries.back().id);
    next.triggerClick();
    test::pumpMessages();
    EXPECT_EQ (processor.getCurrentPresetInfo().id, library.entries.front().id);

    // A catalogued file that went away after the scan: the step to it fails with the load's text.
    const auto file = test::writePresetFile (rig, "User/Gone.wrenfieldpreset", "Gone", "Ann", 300.0f);
    // With one catalogued file, the step after the last factory entry leads to that file.
    test::rescanUntil (rig, [] (const PresetCatalog& c) { return c.entries.size() == 1; });
    juce::String error;
    ASSERT_TRUE (processor.loadPresetById (library.entries.back().id, error)) << error;
    // Deleting the file after the scan leaves the catalogue pointing to a file that is gone, so
    // the step's load fails.
    ASSERT_TRUE (file.deleteFile());
    next.triggerClick();
    test::pumpMessages();

    auto* box = test::frontAlert();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Wrenfield");
    // The alert's description is its title, a full stop, then the load's error text.
    EXPECT_EQ (box->getDescription(), "Wrenfield. Preset file is missing or exceeds the 1 MiB limit.");
    EXPECT_EQ (box->getNumButtons(), 1);
    ASSERT_NE (test::findButtonWithText (*box, "OK"), nullptr);
    test::click (*test::findButtonWithText (*box, "OK"));
    EXPECT_TRUE (test::modalComponents().empty());
}

// Only digits and separators count, wherever they stand ("x5" is 5 %); the knob then keeps the
// value in 0..1 on its 0.01 grid. Text without a digit leaves the amount as it was.
TEST_F (HeaderComponentTest, TypedAmountsReachTheRandomiser)
{
    test::EditorRig rig;
    auto& amount = rig.find<juce::Slider> ("random.amount");
    EXPECT_EQ (amount.getTextFromValue (0.25), "25%");
    EXPECT_NEAR (amount.getValue(), rig.getProcessor().getRandomizer().getAmount(), 1.0e-6);

    struct TypingCase { const char* typed; double value; const char* shown; };
    // Only digits and separators are read: "-5" is 5 %, "250" is clamped to 100 %, "33,3" is 0.333
    // held at 0.33 on the 0.01 grid. Text with no digit ("abc", "", "%") keeps the previous
    // amount, carried over from the row before.
    const TypingCase cases[] = { { "45", 0.45, "45%" },  { "abc", 0.45, "45%" }, { "-5", 0.05, "5%" },
                                 { "", 0.05, "5%" },     { "250", 1.0, "100%" }, { "%", 1.0, "100%" },
                                 { "x5", 0.05, "5%" },   { "33,3", 0.33, "33%" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // The value box is a Label child of the slider; the first child is tried, then every
        // child.
        auto* box = dynamic_cast<juce::Label*> (amount.getChildComponent (0));
        for (int i = 0; box == nullptr && i < amount.getNumChildComponents(); ++i)
            box = dynamic_cast<juce::Label*> (amount.getChildComponent (i));
        ASSERT_NE (box, nullptr);

        box->showEditor();
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // The text is set without notification and committed with Return, the way a user finishes
        // typing.
        editor->setText (c.typed, false);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        test::pumpMessages();

        EXPECT_NEAR (amount.getValue(), c.value, 1.0e-9);
        EXPECT_NEAR (rig.getProcessor().getRandomizer().getAmount(), c.value, 1.0e-6);
        EXPECT_EQ (box->getText(), c.shown);
    }

    // The knob is not re-read on a tick: the randomiser is only ever told.
    rig.getProcessor().getRandomizer().setAmount (0.7f);
    rig.tick();
    EXPECT_NEAR (amount.getValue(), 0.33, 1.0e-9);
}

TEST_F (HeaderComponentTest, ButtonsFollowUndoEditabilityAndFileAccess)
{
    test::EditorRig rig;
    auto& processor = rig.getProcessor();
    auto& undo = rig.find<juce::TextButton> ("random.undo");
    auto& remove = rig.find<juce::TextButton> ("preset.delete");
    const char* const fileButtons[] = { "preset.save", "preset.saveAs", "preset.refresh", "preset.openFolder" };

    rig.tick();
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_FALSE (remove.isEnabled());
    for (const auto* id : fileButtons)
        EXPECT_TRUE (rig.find (id).isEnabled()) << id;

    // A randomisation enables Undo and makes the sound Custom; undoing disables it again and
    // brings back the fresh sound's name.
    rig.find<juce::TextButton> ("random.master").triggerClick();
    test::pumpMessages();
    rig.tick();
    EXPECT_TRUE (undo.isEnabled());
    EXPECT_EQ (rig.find<juce::ComboBox> ("preset.selector").getText(), "Custom");

    undo.triggerClick();
    test::pumpMessages();
    rig.tick();
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_EQ (rig.find<juce::ComboBox> ("preset.selector").getText(), "Low Strum");

    test::writePresetFile (rig, "User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f);
    test::rescanUntil (rig, [] (const PresetCatalog& c) { return c.entries.size() == 1; });
    juce::String error;
    ASSERT_TRUE (processor.loadPresetById ("user:user/warm.wrenfieldpreset", error)) << error;
    rig.tick();
    // Delete is enabled only while an editable user preset is loaded, not for a factory one.
    EXPECT_TRUE (remove.isEnabled());
    ASSERT_TRUE (processor.loadPresetById (processor.getFactoryLibrary().entries[0].id, error)) << error;
    rig.tick();
    EXPECT_FALSE (remove.isEnabled());

    // Without preset file access the four file buttons are disabled, but stepping through presets
    // still works.
    auto options = test::EditorRig::Options {};
    options.presetFileAccess = false;
    test::EditorRig withoutFiles (options);
    withoutFiles.tick();
    for (const auto* id : fileButtons)
        EXPECT_FALSE (withoutFiles.find (id).isEnabled()) << id;
    EXPECT_TRUE (withoutFiles.find ("preset.previous").isEnabled());
}

// A restored host state forgets the preset; matching finds the factory preset again on the next
// tick. Ticks without a finished scan leave the list alone; any finished scan rebuilds it.
TEST_F (HeaderComponentTest, TicksFollowTheSoundAndRebuildOnlyForANewCatalogue)
{
    test::EditorRig rig;
    auto& processor = rig.getProcessor();
    const auto& library = processor.getFactoryLibrary();
    juce::String error;

    ASSERT_TRUE (processor.loadPresetById (library.entries[7].id, error)) << error;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_TRUE (processor.loadPresetById (library.entries[20].id, error)) << error;
    rig.tick();
    auto& selector = rig.find<juce::ComboBox> ("preset.selector");
    // entries[20] has item ID 120.
    EXPECT_EQ (selector.getSelectedId(), 120);

    // Restoring host state does not carry over which preset was loaded; the tick finds entries[7]
    // again by its sound and selects 107.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    rig.tick();
    EXPECT_EQ (selector.getSelectedId(), 107);
    EXPECT_EQ (selector.getText(), library.entries[7].name);

    // Waiting for every pending scan first keeps a late scan from rebuilding the list during the
    // marker check.
    test::waitForScansToSettle (rig);
    rig.tick();
    // A rebuild would write back the factory name over this marker text, so the marker surviving
    // five ticks shows no rebuild ran.
    selector.changeItemText (100, "marker");
    for (int i = 0; i < 5; ++i)
        rig.tick();
    EXPECT_EQ (selector.getItemText (selector.indexOfItemId (100)), "marker");

    const auto generation = processor.getPresetCatalogGeneration();
    rig.find<juce::TextButton> ("preset.refresh").triggerClick();
    test::pumpMessages();
    test::waitForCatalog (rig, [&] (const PresetCatalog& c) { return c.generation > generation; });
    rig.tick();
    // A finished refresh, even one with nothing new, rebuilds the list, which brings back
    // entries[0]'s name at ID 100 and keeps the selection at 107.
    EXPECT_EQ (selector.getItemText (selector.indexOfItemId (100)), library.entries[0].name);
    EXPECT_EQ (selector.getSelectedId(), 107);
}

// Starting a child process succeeds whenever fork does: without an opener on PATH the user must
// hear that the folder did not open.
TEST_F (HeaderComponentTest, OpenFolderWithoutAnOpenerSaysSo)
{
    test::EditorRig rig (test::desktopOptions());
    rig.tick();

    // PATH is pointed at the empty temporary home for the click only, so no opener can be found,
    // and then it is put back.
    const auto savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", rig.getHome().getFolder().getFullPathName().toRawUTF8(), 1);
    test::click (rig.find ("preset.openFolder"));
    ::setenv ("PATH", savedPath.toRawUTF8(), 1);

    auto* box = test::frontAlert();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getDescription(), "Wrenfield. The preset folder could not be opened.");
    // The User folder is created even though opening it failed.
    EXPECT_TRUE (rig.getPresetRoot().getChildFile ("User").isDirectory());
    // Return closes the alert, so no modal component remains afterwards.
    test::pressKey (*box, juce::KeyPress (juce::KeyPress::returnKey));
    test::pumpMessages (10);
    EXPECT_TRUE (test::modalComponents().empty());
}

// Tab starts in the header: its numbered controls first, then the others by place; a knob's value
// box is reached through its knob, and a disabled button is no stop.
TEST_F (HeaderComponentTest, TabVisitsTheHeaderByNumberThenByPlace)
{
    struct TabCase
    {
        const char* trace;
        bool fileAccess;
        std::function<void (test::EditorRig&)> arrange;
        std::vector<juce::String> expected;
    };
    const auto loadUserPreset = [] (test::EditorRig& rig)
    {
        test::writePresetFile (rig, "User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f);
        test::rescanUntil (rig, [] (const PresetCatalog& c) { return c.entries.size() == 1; });
        juce::String error;
        ASSERT_TRUE (rig.getProcessor().loadPresetById ("user:user/warm.wrenfieldpreset", error)) << error;
    };
    // The header's numbered controls come first in this order, including masterTune and
    // outputGain.
    const std::vector<juce::String> numbered { "preset.previous", "preset.selector", "preset.next", "masterTune",
                                               "outputGain", "random.master", "random.amount" };
    const auto with = [&] (std::vector<juce::String> rest)
    {
        auto all = numbered;
        all.insert (all.end(), rest.begin(), rest.end());
        return all;
    };
    // The others follow by place. Undo is a stop only after Random and Delete only with a user
    // preset loaded, since a disabled button is skipped. Without file access none of the file
    // buttons is a stop.
    const TabCase cases[] = {
        { "fresh", true, nullptr,
          with ({ "preset.save", "preset.saveAs", "preset.refresh", "preset.openFolder" }) },
        { "after Random", true, [] (test::EditorRig& rig) { rig.getProcessor().randomizeAll(); },
          with ({ "random.undo", "preset.save", "preset.saveAs", "preset.refresh", "preset.openFolder" }) },
        { "a user preset", true, loadUserPreset,
          with ({ "preset.save", "preset.saveAs", "preset.delete", "preset.refresh", "preset.openFolder" }) },
        { "no file access", false, nullptr, with ({}) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.trace);
        auto options = test::desktopOptions();
        options.presetFileAccess = c.fileAccess;
        test::EditorRig rig (options);
        if (c.arrange != nullptr)
            c.arrange (rig);
        rig.tick();

        auto& editor = rig.getEditor();
        std::vector<juce::Component*> expected;
        for (const auto& id : c.expected)
            expected.push_back (&rig.find (id));

        auto& header = editor.getHeader();
        // The editor's own traverser gives the full Tab order; its first entries must be the
        // header's stops, and the entry after them must lie outside the header.
        const auto all = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);
        ASSERT_GE (all.size(), expected.size());
        EXPECT_EQ (std::vector<juce::Component*> (all.begin(), all.begin() + (long) expected.size()), expected);
        EXPECT_FALSE (header.isParentOf (all[expected.size()]));

        // Pressing Tab from the first stop must then visit the same stops in the same order.
        expected.front()->grabKeyboardFocus();
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected.front());
        std::vector<juce::Component*> visited { expected.front() };
        for (size_t i = 1; i < expected.size(); ++i)
        {
            test::pressKey (editor, juce::KeyPress (juce::KeyPress::tabKey));
            visited.push_back (juce::Component::getCurrentlyFocusedComponent());
        }
        EXPECT_EQ (visited, expected);
    }
}
} // namespace
