# What the tools that make the bundle's files at build time (the skin, the
# factory bank) share: how the tool is run, and how its file reaches the bundle.

# Sets <out_command> to the command that runs the tool of <target> here, and
# <out_depends> to what that command depends on: the natively built tool
# <prebuilt> when one is given, else the target itself, through
# CMAKE_CROSSCOMPILING_EMULATOR in a cross build. Both empty for a cross build
# with neither: a tool built for the target cannot run here.
function(quillmar_tool_command target prebuilt out_command out_depends)
    if(prebuilt)
        set(command "${prebuilt}")
        set(depends "${prebuilt}")
    elseif(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
        set(command ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:${target}>")
        set(depends ${target})
    elseif(CMAKE_CROSSCOMPILING)
        set(command "")
        set(depends "")
    else()
        set(command "$<TARGET_FILE:${target}>")
        set(depends ${target})
    endif()
    set(${out_command} ${command} PARENT_SCOPE)
    set(${out_depends} ${depends} PARENT_SCOPE)
endfunction()

# Copies <source> (made by the target <producer>) into the bundle as
# Quillmar_artefacts/<config>/VST3/Quillmar.vst3/Contents/Resources/<destination>.
# A POST_BUILD step can only be added where the plug-in target is made, so a
# copy target <name> runs before the bundle's module is linked (the bundle
# folder is created here if it does not exist yet) and the plug-in depends on
# it. Nothing without the plug-in target.
function(quillmar_place_in_bundle name source destination producer comment)
    if(NOT TARGET Quillmar_VST3)
        return()
    endif()
    get_target_property(bundle Quillmar_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
    set(placed "${bundle}/Contents/Resources/${destination}")
    get_filename_component(folder "${placed}" DIRECTORY)
    add_custom_target(${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${placed}"
        DEPENDS "${source}"
        COMMENT "${comment}"
        VERBATIM)
    add_dependencies(${name} ${producer})
    add_dependencies(Quillmar_VST3 ${name})
endfunction()
