# cmake -DGRAPH=<links.dot> -DMANIFEST=<layer-targets.txt> [-DBUILD=<build folder>]
#       -P CheckLayerLinks.cmake
#
# Fails, naming each offending chain of links, when a layer's library or one
# of the layer's test targets links (directly or through anything it links) a
# layer library above its own layer, or the library of a layer beside it.
# GRAPH is CMake's own graph of the configured build (cmake --graphviz), whose
# edges are the targets' links and the build-order dependencies between
# targets; MANIFEST is what quillmar_write_layer_manifest wrote: the layer and
# height of every target it names. The graph leaves out links written as
# generator expressions ($<LINK_ONLY:...> and the like), so the link commands
# the Makefile generator wrote in BUILD, when given, are read too: every
# archive of ours on a target's link line counts as linked by it.
cmake_minimum_required(VERSION 3.22)

foreach(input GRAPH MANIFEST)
    if(NOT EXISTS "${${input}}")
        message(FATAL_ERROR "check-layers: no ${input} file at '${${input}}'")
    endif()
endforeach()

# Target names hold characters (::, /, .) that a variable name may not.
macro(key_of out name)
    string(MAKE_C_IDENTIFIER "${name}" ${out})
endmacro()

file(STRINGS "${MANIFEST}" entries)
set(checked)
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([^ ]+) ([^ ]+) ([0-9]+) (library|test)$")
        message(FATAL_ERROR "check-layers: a manifest line is not '<target> <layer> <height> library|test': '${entry}'")
    endif()
    key_of(key "${CMAKE_MATCH_1}")
    set(layer_${key} "${CMAKE_MATCH_2}")
    set(height_${key} "${CMAKE_MATCH_3}")
    set(kind_${key} "${CMAKE_MATCH_4}")
    list(APPEND checked "${CMAKE_MATCH_1}")
endforeach()

# The graph writes every edge as: "nodeA" -> "nodeB" [ style ] // <from> -> <to>
file(STRINGS "${GRAPH}" edges REGEX "^ *\"node[0-9]+\" -> \"node[0-9]+\".*// ")
set(edgeCount 0)
foreach(edge IN LISTS edges)
    if(NOT edge MATCHES "// ([^ ]+) -> ([^ ]+)$")
        message(FATAL_ERROR "check-layers: an edge of the graph is not '// <from> -> <to>': '${edge}'")
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
        key_of(from "${CMAKE_MATCH_1}")
        list(APPEND links_${from} "${CMAKE_MATCH_2}")
        math(EXPR edgeCount "${edgeCount} + 1")
    endif()
endforeach()

if(BUILD)
    file(GLOB_RECURSE linkCommands "${BUILD}/*/link.txt")
    foreach(command IN LISTS linkCommands)
        if(NOT command MATCHES "/CMakeFiles/([^/]+)\\.dir/link\\.txt$")
            continue()
        endif()
        set(target "${CMAKE_MATCH_1}")
        if(NOT target IN_LIST checked)
            continue()
        endif()
        key_of(from "${target}")
        file(READ "${command}" line)
        string(REGEX MATCHALL "lib[A-Za-z0-9_]+\\.a" archives "${line}")
        foreach(archive IN LISTS archives)
            string(REGEX REPLACE "^lib(.*)\\.a$" "\\1" linked "${archive}")
            # juce_add_plugin names the shared code's archive after the product.
            string(REGEX REPLACE "_SharedCode$" "" linked "${linked}")
            if(NOT linked STREQUAL target)
                list(APPEND links_${from} "${linked}")
                math(EXPR edgeCount "${edgeCount} + 1")
            endif()
        endforeach()
    endforeach()
endif()

list(LENGTH checked checkedCount)
if(checkedCount EQUAL 0 OR edgeCount EQUAL 0)
    message(FATAL_ERROR "check-layers: nothing to check (${checkedCount} targets in the manifest, ${edgeCount} links in the graph)")
endif()

set(faults)
foreach(target IN LISTS checked)
    key_of(targetKey "${target}")
    if(NOT DEFINED links_${targetKey})
        continue()
    endif()
    # Breadth first over everything the target links, remembering how each
    # was reached so that a fault names its whole chain.
    set(seen "${target}")
    set(pending "${target}")
    set(via_${targetKey} "${target}")
    while(pending)
        list(POP_FRONT pending current)
        key_of(currentKey "${current}")
        foreach(next IN LISTS links_${currentKey})
            if(next IN_LIST seen)
                continue()
            endif()
            list(APPEND seen "${next}")
            list(APPEND pending "${next}")
            key_of(nextKey "${next}")
            set(via_${nextKey} "${via_${currentKey}} -> ${next}")

            if(NOT kind_${nextKey} STREQUAL "library")
                continue()
            endif()
            set(mine "${layer_${targetKey}}")
            set(theirs "${layer_${nextKey}}")
            if(height_${nextKey} GREATER height_${targetKey})
                list(APPEND faults "${target} (${mine}) links ${next} of the layer above, ${theirs}: ${via_${nextKey}}")
            elseif(height_${nextKey} EQUAL height_${targetKey} AND NOT mine STREQUAL theirs)
                list(APPEND faults "${target} (${mine}) links ${next} of the layer beside it, ${theirs}: ${via_${nextKey}}")
            endif()
        endforeach()
    endwhile()
    foreach(reached IN LISTS seen)
        key_of(reachedKey "${reached}")
        unset(via_${reachedKey})
    endforeach()
endforeach()

if(faults)
    list(LENGTH faults faultCount)
    list(JOIN faults "\n    " faultLines)
    message(FATAL_ERROR "check-layers: ${faultCount} links run upward or sideways:\n    ${faultLines}")
endif()
message(STATUS "check-layers: ${checkedCount} targets, ${edgeCount} links, every link runs downward")
