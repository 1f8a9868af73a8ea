# One static library per product folder, each linking only the layers below it
# and the framework.
#
# Every layer's headers are included as "<folder>/<Header>.h". A layer's
# compiler sees an include root only for its own folder and for the folders of
# the layers it links: each root is a folder in the build tree that holds one
# link named after the layer's folder, pointing at its sources. The repository
# root is on no layer's include path, so an include of a layer above fails to
# compile instead of slipping through.
#
# The framework's module code is compiled exactly once, into the static library
# quillmar_framework, with the definitions the plug-in is built with. Every
# layer, every test and tool that uses the layers, and the plug-in's shared code
# link it, so that they all see the same framework build; nothing links a
# layer above itself to reach the framework's symbols.

set(QUILLMAR_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include-roots")

# quillmar_add_framework(MODULES <module>... [DEFINITIONS <definition>...]
#                        [LINKS <target>...] [PLUGIN <target>]): makes the
# static library quillmar_framework, which compiles the framework's modules
# <module>... (and the modules they need) with DEFINITIONS and the build
# settings of LINKS and the framework's recommended ones, and gives whatever
# links it the modules' include folders, definitions and options, DEFINITIONS
# and those settings.
#
# PLUGIN names the shared-code target juce_add_plugin made: the framework is
# then compiled as that target's code is (the plug-in's identity macros, which
# plug-in formats it is built for, JUCE_SHARED_CODE), so that objects compiled
# against it, the framework's own among them, match the bundle exactly. The
# target itself then compiles only its plug-in client code and links this
# library instead of the modules.
function(quillmar_add_framework)
    cmake_parse_arguments(PARSE_ARGV 0 framework "" "PLUGIN" "MODULES;DEFINITIONS;LINKS")
    add_library(quillmar_framework STATIC)

    # The modules' sources compile here, and here only: linked PRIVATE, so
    # that their sources do not reach what links this library. Their include
    # folders, definitions (JUCE_MODULE_AVAILABLE_*, which must be the same in
    # every translation unit) and options are given onward by hand.
    foreach(module IN LISTS framework_MODULES)
        target_link_libraries(quillmar_framework PRIVATE juce::${module})
        target_include_directories(quillmar_framework INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(quillmar_framework INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options(quillmar_framework INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
    target_compile_definitions(quillmar_framework PUBLIC ${framework_DEFINITIONS})
    target_link_libraries(quillmar_framework PUBLIC ${framework_LINKS} juce::juce_recommended_config_flags)

    if(framework_PLUGIN)
        # What juce_add_plugin sets on the target itself: the JucePlugin_*
        # macros, JucePlugin_Build_<format>, JUCE_STANDALONE_APPLICATION and
        # JUCE_SHARED_CODE. They refer to the target's properties by its name,
        # so they mean the same here.
        get_target_property(pluginDefinitions ${framework_PLUGIN} COMPILE_DEFINITIONS)
        target_compile_definitions(quillmar_framework PUBLIC ${pluginDefinitions})
        # And what it links besides the modules for them: on Linux the
        # system's image libraries, which Debian's framework decodes with.
        if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
            target_link_libraries(quillmar_framework PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        endif()
        # Linked into the bundle's module, a shared library, and built like
        # the plug-in's own code there.
        set_target_properties(quillmar_framework PROPERTIES
            POSITION_INDEPENDENT_CODE TRUE
            VISIBILITY_INLINES_HIDDEN TRUE
            C_VISIBILITY_PRESET hidden
            CXX_VISIBILITY_PRESET hidden)
    endif()
endfunction()

# quillmar_add_layer(<name> [LINKS <layer>...] SOURCES <file>...): the static
# library quillmar_<name> from <file>... of the current folder, which sees the
# headers of this folder and of the layers quillmar_<layer>... it links, and
# nothing above. A folder may hold more than one such library.
function(quillmar_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "LINKS;SOURCES")
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set(target quillmar_${name})

    add_library(${target} STATIC)
    quillmar_add_sources(${target} ${layer_SOURCES})
    quillmar_add_include_root(${target} "${folder}" "${CMAKE_CURRENT_SOURCE_DIR}")

    set(lower)
    foreach(l IN LISTS layer_LINKS)
        list(APPEND lower quillmar_${l})
    endforeach()
    target_link_libraries(${target} PUBLIC ${lower} quillmar_framework)
    # Linked into the bundle's module, a shared library, and built like the
    # plug-in's own code there.
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# quillmar_add_include_root(<target> <folder> <source folder>): gives <target>
# (and what links it) the include root in which "<folder>/..." names the files
# of <source folder>.
function(quillmar_add_include_root target folder source)
    set(root "${QUILLMAR_INCLUDE_ROOTS}/${folder}")
    if(NOT EXISTS "${root}/${folder}")
        file(MAKE_DIRECTORY "${root}")
        file(CREATE_LINK "${source}" "${root}/${folder}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()

# The layers from the bottom up; one entry names the layers that sit side by
# side (which must not link each other either). The plug-in's shared code and
# its bundle module (the folder of the top-level CMakeLists.txt) sit on top.
set(QUILLMAR_LAYER_ORDER platform container core "presets|editor" presetui plugin)

# quillmar_write_layer_manifest(<file>): writes, for scripts/check-layers.sh,
# one line "<target> <layer> <height> library|test" for every target made in a
# layer's folder (library) or in that layer's folder under tests/ (test: the
# suites and their helpers), and for the plug-in's targets on top. The check
# reads the targets' links from CMake's own graph of the build.
function(quillmar_write_layer_manifest file)
    # Every folder the build has read (tests/ only when it builds the tests).
    set(folders "${PROJECT_SOURCE_DIR}")
    set(pending "${PROJECT_SOURCE_DIR}")
    while(pending)
        list(POP_FRONT pending folder)
        get_property(children DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${children})
        list(APPEND pending ${children})
    endwhile()

    set(lines)
    set(height 0)
    foreach(step IN LISTS QUILLMAR_LAYER_ORDER)
        string(REPLACE "|" ";" layers "${step}")
        foreach(layer IN LISTS layers)
            foreach(kind library test)
                if(kind STREQUAL "library")
                    set(folder "${PROJECT_SOURCE_DIR}/${layer}")
                else()
                    set(folder "${PROJECT_SOURCE_DIR}/tests/${layer}")
                endif()
                if(NOT folder IN_LIST folders)
                    continue()
                endif()
                get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
                foreach(target IN LISTS targets)
                    list(APPEND lines "${target} ${layer} ${height} ${kind}")
                endforeach()
            endforeach()
        endforeach()
        math(EXPR height "${height} + 1")
    endforeach()
    foreach(target Quillmar Quillmar_VST3)
        list(APPEND lines "${target} product ${height} library")
    endforeach()
    list(JOIN lines "\n" content)
    file(WRITE "${file}" "${content}\n")
endfunction()
