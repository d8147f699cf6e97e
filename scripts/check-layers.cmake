# The source tree's layers, lowest first: the DSP (Source/Dsp), the processor
# and module chain (Source/Processor), the editor (Source/Gui). A file may
# include its own layer and the layers below it, never one above: the DSP is
# built, tested and benchmarked without the editor, and the processor runs
# headless (tests, a host that opens no editor window).
#
# The module base classes and the module-engine frame stand under the DSP
# (Dsp/Base): every engine derives from them, and only there can the DSP
# keep clear of the processor and of the modules over it (Source/Modules).
#
#   cmake -DFDEK_SOURCE_DIR=<folder holding Dsp/, Processor/, Gui/> -P check-layers.cmake
#
# Lists every include that points upwards and fails when there is one.

if(NOT FDEK_SOURCE_DIR)
    message(FATAL_ERROR "check-layers: FDEK_SOURCE_DIR is not set")
endif()

# layer:the folders above it
set(fdek_layer_rules
    "Dsp:Processor|Modules|Gui"
    "Processor:Gui")

set(fdek_upward_includes 0)
set(fdek_files_read 0)
foreach(rule IN LISTS fdek_layer_rules)
    string(REGEX MATCH "^([^:]+):(.+)$" _ "${rule}")
    set(layer "${CMAKE_MATCH_1}")
    set(above "${CMAKE_MATCH_2}")
    file(GLOB_RECURSE layer_files
        "${FDEK_SOURCE_DIR}/${layer}/*.h" "${FDEK_SOURCE_DIR}/${layer}/*.hpp"
        "${FDEK_SOURCE_DIR}/${layer}/*.cpp" "${FDEK_SOURCE_DIR}/${layer}/*.inl")
    foreach(file IN LISTS layer_files)
        math(EXPR fdek_files_read "${fdek_files_read} + 1")
        file(STRINGS "${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line IN LISTS include_lines)
            # The quoted or bracketed path, with any leading ../ or ./ dropped,
            # so a relative spelling of an upward include is caught too.
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" path "${line}")
            string(REGEX REPLACE "^(\\.\\.?/)+" "" path "${path}")
            string(REGEX REPLACE "^Source/" "" path "${path}")
            if(path MATCHES "^(${above})/")
                file(RELATIVE_PATH shown "${FDEK_SOURCE_DIR}" "${file}")
                message("  ${shown} includes ${path}")
                math(EXPR fdek_upward_includes "${fdek_upward_includes} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(fdek_files_read EQUAL 0)
    message(FATAL_ERROR "check-layers: no source files under ${FDEK_SOURCE_DIR}")
endif()
if(fdek_upward_includes GREATER 0)
    message(FATAL_ERROR "check-layers: ${fdek_upward_includes} includes point to a layer above their own "
        "(Dsp includes no Processor, Modules or Gui file; Processor no Gui file)")
endif()
message("check-layers: ${fdek_files_read} files, no include points upwards")
