#include "editor/WrenfieldStandaloneKeyboardPanel.h"

namespace wrenfield::gui
{
WrenfieldStandaloneKeyboardPanel::WrenfieldStandaloneKeyboardPanel (juce::MidiKeyboardState::Listener*) {}
WrenfieldStandaloneKeyboardPanel::~WrenfieldStandaloneKeyboardPanel() = default;
void WrenfieldStandaloneKeyboardPanel::allNotesOff() {}
void WrenfieldStandaloneKeyboardPanel::resized() {}
} // namespace wrenfield::gui
