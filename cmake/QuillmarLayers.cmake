# One static library per product folder, each linking only the layers below it.
#
# Every layer's headers are included as "<folder>/<Header>.h". A layer's
# compiler sees an include root only for its own folder and for the folders of
# the layers it links: each root is a folder in the build tree that holds one
# link named after the layer's folder, pointing at its sources. The repository
# root is on no layer's include path, so an include of a layer above fails to
# compile instead of slipping through.
#
# The framework's module code is compiled exactly once, into one target (the
# plug-in's shared code in the product build): the layers compile against its
# headers with that target's definitions and options, and link it for the
# framework's symbols, so that the layers, the bundle and the tests all see the
# same framework build.

set(QUILLMAR_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include-roots")

# quillmar_add_framework(<holder>): makes quillmar_framework, which every layer
# links: the include folders of the framework's modules, the definitions and
# compile options <holder> is built with, and <holder> itself at link time.
# <holder> is the static library that compiles the framework's modules.
function(quillmar_add_framework holder)
    add_library(quillmar_framework INTERFACE)
    # Only the modules' own include folders: the holder's include path also
    # holds the roots of every layer it links.
    foreach(module IN LISTS ARGN)
        target_include_directories(quillmar_framework INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_compile_definitions(quillmar_framework INTERFACE
        $<TARGET_PROPERTY:${holder},COMPILE_DEFINITIONS>)
    target_compile_options(quillmar_framework INTERFACE
        $<TARGET_PROPERTY:${holder},COMPILE_OPTIONS>)
    # Linked for its symbols only: its usage requirements would bring the
    # include roots of every layer.
    target_link_libraries(quillmar_framework INTERFACE $<LINK_ONLY:${holder}>)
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
    target_link_libraries(${target} PUBLIC ${lower} PRIVATE quillmar_framework)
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
