/*
 * Writes PNG pictures of the editor header and of each preset dialog and menu it opens, for a
 * person to inspect, and skips unless an environment variable names the output folder. A single
 * rig is driven through several states in turn: fresh, a factory preset, a randomized sound, then
 * a loaded user preset, and the header is pictured after each `tick`. Dialog pictures go through
 * `capture`, which clicks a header button, pictures the front alert box, runs an optional
 * follow-up while the box is open, then dismisses every modal. The test checks little beyond each
 * box appearing; its output is the image files.
 */
#include "tests/editor/header/HeaderTestSupport.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Pictures of the header and of every preset dialog for a person to look at; written only when
// WRENFIELD_SNAPSHOT_DIR names a folder.
TEST (HeaderSnapshotTest, WritesPicturesOfTheHeaderAndItsDialogsWhenAsked)
{
    // The test cannot run without this variable, so it is skipped rather than failed when the
    // variable is unset.
    const auto* folderName = std::getenv ("WRENFIELD_SNAPSHOT_DIR");
    if (folderName == nullptr)
        GTEST_SKIP() << "set WRENFIELD_SNAPSHOT_DIR to write the pictures";
    const juce::File folder (folderName);
    ASSERT_TRUE (folder.createDirectory());

    const auto writeImage = [&] (const juce::Image& image, const juce::String& name)
    {
        const auto file = folder.getChildFile (name + ".png");
        // `juce::FileOutputStream` appends to an existing file, so an older picture is deleted
        // first to keep a rerun from producing a corrupt PNG.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // An ASSERT inside this lambda returns only from the lambda, so a failed write is reported
        // while the test goes on to the next picture.
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    };
    const auto write = [&] (juce::Component& component, const juce::String& name)
    { writeImage (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name); };

    test::EditorRig rig (test::desktopOptions());
    auto& processor = rig.getProcessor();
    auto& header = rig.getEditor().getHeader();
    // The header on the window's own background, as it is seen.
    const auto writeHeader = [&] (const juce::String& name)
    { writeImage (test::snapshotOf (rig.getEditor()).getClippedImage (header.getBounds().expanded (4)), name); };
    // The follow-up runs while the box is still open, which lets it press the box's buttons and
    // picture a second box; `dismissAllModals` then clears whatever is left.
    const auto capture = [&] (const char* buttonId, const juce::String& name, std::function<void()> then)
    {
        test::click (rig.find (buttonId));
        // Gives the click time to open its box before the front alert is looked up.
        test::pumpMessages (20);
        auto* box = test::frontAlert();
        ASSERT_NE (box, nullptr) << name;
        write (*box, name);
        if (then != nullptr)
            then();
        test::dismissAllModals();
    };

    rig.tick();
    writeHeader ("header-fresh");

    // One readable user preset and one file holding only "{"; the wait below passes once the
    // catalogue lists exactly one entry, so the unparseable file is not counted.
    test::writePresetFile (rig, "User/Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "", 400.0f);
    test::TemporaryHome::writeFile (rig.getPresetRoot().getChildFile ("User/broken.wrenfieldpreset"), "{");
    test::rescanUntil (rig, [] (const wrenfield::PresetCatalog& c) { return c.entries.size() == 1; });

    juce::String error;
    ASSERT_TRUE (processor.loadPresetById (processor.getFactoryLibrary().entries[9].id, error));
    rig.tick();
    writeHeader ("header-factory");

    // Moves the sound away from the loaded factory preset, which is the state pictured as
    // header-custom.
    processor.randomizeAll();
    rig.tick();
    writeHeader ("header-custom");
    capture ("preset.save", "dialog-save-custom", nullptr);

    // User preset ids are "user:" followed by the lower-cased path below the root.
    ASSERT_TRUE (processor.loadPresetById ("user:user/bass/warm bass.wrenfieldpreset", error)) << error;
    rig.tick();
    writeHeader ("header-user");
    write (rig.getEditor(), "editor-user");

    capture ("preset.save", "dialog-overwrite-current", nullptr);
    capture ("preset.delete", "dialog-delete", nullptr);
    // "broken" collides with the broken.wrenfieldpreset file written above, so pressing Save
    // brings up the name-exists box that is pictured next.
    capture ("preset.saveAs", "dialog-save-as", [&]
    {
        auto* dialog = test::frontAlert();
        dialog->getTextEditor ("name")->setText ("broken");
        test::click (*test::findButtonWithText (*dialog, "Save"));
        test::pumpMessages (20);
        ASSERT_NE (test::frontAlert(), nullptr);
        write (*test::frontAlert(), "dialog-name-exists");
    });
    capture ("preset.saveAs", "dialog-save-as-prefilled", [&]
    {
        auto* dialog = test::frontAlert();
        // A name made only of dots is refused, so pressing Save leads to the error box pictured as
        // dialog-error.
        dialog->getTextEditor ("name")->setText ("...");
        test::click (*test::findButtonWithText (*dialog, "Save"));
        test::pumpMessages (20);
        ASSERT_NE (test::frontAlert(), nullptr);
        write (*test::frontAlert(), "dialog-error");
    });

    test::click (rig.find ("preset.selector"));
    test::pumpMessages (50);
    // If no popup window is found the menu picture is simply not written, and the test does not
    // fail.
    if (auto* menu = test::findPopupMenuWindow (&rig.getEditor()))
        write (*menu, "menu");
    test::dismissAllModals();
}
} // namespace
