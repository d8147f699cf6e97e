# The source tree's layers, lowest first: the DSP (Source/Dsp), the processor
# and module chain (Source/Processor), the editor (Source/Gui). A file may
# include its own layer and the layers below it, never one above: the DSP is
# built, tested and benchmarked without the editor, and the processor runs
# headless (tests, a host that opens no editor window).
#
# The module base classes and the module-engine frame stand under the DSP
# (Dsp/Base): every engine derives from them, and only there can the DSP
# keep clear of the processor and of the modules over it (Source/Modules).
# The base includes nothing else of the DSP, whose blocks build on it. The
# modules stand over the processor: the processor declares the catalogue's
# interface and the modules' table defines it, so the processor (and a test
# of it) never reads an engine.
#
#   cmake -DFDEK_SOURCE_DIR=<folder holding Dsp/, Processor/, Gui/> -P check-layers.cmake
#
# Lists every include that points upwards and fails when there is one.

if(NOT FDEK_SOURCE_DIR)
    message(FATAL_ERROR "check-layers: FDEK_SOURCE_DIR is not set")
endif()

# Each rule: the folder it reads, the folders it may not include, those of
# them it may include after all (or nothing) and the rule in words, which a
# failure names.
set(fdek_layer_rules
    "Dsp:Processor|Modules|Gui::Dsp includes no Processor, Modules or Gui file"
    "Dsp/Base:Dsp:Dsp/Base:Dsp/Base includes nothing else of Dsp"
    "Processor:Gui::Processor includes no Gui file"
    "Processor:Modules::Processor includes nothing of Modules")

set(fdek_upward_includes 0)
set(fdek_files_read "")
set(fdek_broken_rules "")
foreach(rule IN LISTS fdek_layer_rules)
    if(NOT rule MATCHES "^([^:]+):([^:]+):([^:]*):([^:]+)$")
        message(FATAL_ERROR "check-layers: the rule \"${rule}\" is not layer:above:allowed:words")
    endif()
    set(layer "${CMAKE_MATCH_1}")
    set(above "${CMAKE_MATCH_2}")
    set(allowed "${CMAKE_MATCH_3}")
    set(words "${CMAKE_MATCH_4}")
    set(rule_broken FALSE)
    file(GLOB_RECURSE layer_files
        "${FDEK_SOURCE_DIR}/${layer}/*.h" "${FDEK_SOURCE_DIR}/${layer}/*.hpp"
        "${FDEK_SOURCE_DIR}/${layer}/*.cpp" "${FDEK_SOURCE_DIR}/${layer}/*.inl")
    list(APPEND fdek_files_read ${layer_files})
    foreach(file IN LISTS layer_files)
        file(STRINGS "${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line IN LISTS include_lines)
            # The quoted or bracketed path, with any leading ../ or ./ dropped,
            # so a relative spelling of an upward include is caught too.
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" written "${line}")
            string(REGEX REPLACE "^(\\.\\.?/)+" "" path "${written}")
            string(REGEX REPLACE "^Source/" "" path "${path}")
            set(paths "${path}")
            # A relative path also as the folder it points to, so that
            # "../Blocks/x.h" from Dsp/Base is read as Dsp/Blocks/x.h.
            if(written MATCHES "^\\.\\.?/")
                get_filename_component(folder "${file}" DIRECTORY)
                get_filename_component(resolved "${folder}/${written}" ABSOLUTE)
                file(RELATIVE_PATH resolved "${FDEK_SOURCE_DIR}" "${resolved}")
                list(APPEND paths "${resolved}")
            endif()
            foreach(path IN LISTS paths)
                if(path MATCHES "^(${above})/" AND NOT (allowed AND path MATCHES "^(${allowed})/"))
                    file(RELATIVE_PATH shown "${FDEK_SOURCE_DIR}" "${file}")
                    message("  ${shown} includes ${path} (${words})")
                    math(EXPR fdek_upward_includes "${fdek_upward_includes} + 1")
                    set(rule_broken TRUE)
                    break()
                endif()
            endforeach()
        endforeach()
    endforeach()
    if(rule_broken)
        list(APPEND fdek_broken_rules "${words}")
    endif()
endforeach()

list(REMOVE_DUPLICATES fdek_files_read)
list(LENGTH fdek_files_read fdek_files_read)
if(fdek_files_read EQUAL 0)
    message(FATAL_ERROR "check-layers: no source files under ${FDEK_SOURCE_DIR}")
endif()
if(fdek_upward_includes GREATER 0)
    list(JOIN fdek_broken_rules "; " broken)
    message(FATAL_ERROR "check-layers: ${fdek_upward_includes} includes point to a layer above their own "
        "(${broken})")
endif()
message("check-layers: ${fdek_files_read} files, no include points upwards")
