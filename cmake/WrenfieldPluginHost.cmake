# One build of the framework with VST3 and LV2 hosting on, shared by the real-host tests and the
# peer comparison. It never links the shared Wrenfield library, whose framework has hosting off:
# those programs load the built plug-in exactly as a DAW does.
add_library(WrenfieldPluginHost STATIC)

target_compile_definitions(WrenfieldPluginHost PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    WRENFIELD_VST3_BUNDLE="${WRENFIELD_VST3_BUNDLE}")

target_link_libraries(WrenfieldPluginHost
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PUBLIC
        juce::juce_recommended_config_flags)

# Programs that link it see the framework's headers and module settings as it was built.
target_include_directories(WrenfieldPluginHost INTERFACE
    $<TARGET_PROPERTY:WrenfieldPluginHost,INCLUDE_DIRECTORIES>
    ${PROJECT_SOURCE_DIR})
target_compile_definitions(WrenfieldPluginHost INTERFACE
    $<TARGET_PROPERTY:WrenfieldPluginHost,COMPILE_DEFINITIONS>)

add_dependencies(WrenfieldPluginHost Wrenfield_VST3)
