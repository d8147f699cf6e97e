# The sources whose code is built for particular processor features (functions
# marked with a target attribute, FDEK_WIDE_TARGET) compile with clang as well
# as with GCC. The two compilers differ there: GCC only warns where a value of
# a wide vector type crosses a call between code built with and without those
# features, clang refuses it, and the libFuzzer targets are built with clang.
#
# clang reports that break only while it generates code, not in a syntax-only
# pass, so each such source is compiled to LLVM text, unoptimised, thrown
# away (-O0 -S -emit-llvm -o /dev/null): a few seconds a source.
#
#   cmake -DFDEK_CLANGXX=<clang++> -DFDEK_SOURCE_DIR=<Source>
#         "-DFDEK_INCLUDES=<dir>|<dir>..." "-DFDEK_DEFINES=<name[=value]>|..." -P check-clang-targets.cmake
#
# Picks every .cpp under FDEK_SOURCE_DIR whose text or whose quoted includes
# (followed through the tree) hold a target attribute, compiles each and
# fails on the first source clang refuses, printing its errors.

foreach(required FDEK_CLANGXX FDEK_SOURCE_DIR)
    if(NOT ${required})
        message(FATAL_ERROR "check-clang-targets: ${required} is not set")
    endif()
endforeach()

string(REPLACE "|" ";" fdek_include_dirs "${FDEK_INCLUDES}")
string(REPLACE "|" ";" fdek_defines "${FDEK_DEFINES}")
set(fdek_flags -std=c++17 -O0 -S -emit-llvm -o /dev/null -w)
foreach(dir IN LISTS fdek_include_dirs)
    list(APPEND fdek_flags "-I${dir}")
endforeach()
foreach(define IN LISTS fdek_defines)
    list(APPEND fdek_flags "-D${define}")
endforeach()

# Whether a file, or a file it includes from the tree, holds a target
# attribute. Results are kept per file in a global property: 1, 0, or "busy"
# while the file's includes are being read (a cycle of includes counts as 0).
set(fdek_target_regex "FDEK_WIDE_TARGET|__attribute__[ \t]*\\(\\([ \t]*target")
function(fdek_marks file out)
    get_property(known GLOBAL PROPERTY "fdek_marks:${file}" SET)
    if(known)
        get_property(value GLOBAL PROPERTY "fdek_marks:${file}")
        if(value STREQUAL "busy")
            set(value 0)
        endif()
        set(${out} ${value} PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY "fdek_marks:${file}" busy)
    file(READ "${file}" text)
    set(result 0)
    if(text MATCHES "${fdek_target_regex}")
        set(result 1)
    else()
        string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]+\"" includes "${text}")
        get_filename_component(here "${file}" DIRECTORY)
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#[ \t]*include[ \t]*\"([^\"]+)\"$" "\\1" path "${line}")
            set(candidate "${FDEK_SOURCE_DIR}/${path}")
            if(NOT EXISTS "${candidate}")
                set(candidate "${here}/${path}")
            endif()
            if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
                get_filename_component(candidate "${candidate}" REALPATH)
                fdek_marks("${candidate}" included)
                if(included)
                    set(result 1)
                    break()
                endif()
            endif()
        endforeach()
    endif()
    set_property(GLOBAL PROPERTY "fdek_marks:${file}" ${result})
    set(${out} ${result} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE fdek_sources "${FDEK_SOURCE_DIR}/*.cpp")
set(fdek_checked 0)
foreach(source IN LISTS fdek_sources)
    get_filename_component(source "${source}" REALPATH)
    fdek_marks("${source}" marked)
    if(NOT marked)
        continue()
    endif()
    file(RELATIVE_PATH shown "${FDEK_SOURCE_DIR}" "${source}")
    execute_process(COMMAND "${FDEK_CLANGXX}" ${fdek_flags} "${source}"
        RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
        message("${errors}")
        message(FATAL_ERROR "check-clang-targets: clang refuses ${shown}")
    endif()
    message("  ${shown}: compiles with clang")
    math(EXPR fdek_checked "${fdek_checked} + 1")
endforeach()

if(fdek_checked EQUAL 0)
    message(FATAL_ERROR "check-clang-targets: no source under ${FDEK_SOURCE_DIR} holds a target attribute")
endif()
message("check-clang-targets: ${fdek_checked} sources with target attributes compile with clang")
