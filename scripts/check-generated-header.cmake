# A committed generated header is what its generator writes now: fails when
# a generator or its network table changed and the header was not written
# again (or the header was edited by hand).
#
#   cmake -DFDEK_PYTHON=<python3> -DFDEK_GENERATOR=<script> -DFDEK_HEADER=<header>
#         -DFDEK_OUTPUT=<scratch file> -P check-generated-header.cmake
#
# To write it again: python3 <script> > <header>.

foreach(variable FDEK_PYTHON FDEK_GENERATOR FDEK_HEADER FDEK_OUTPUT)
    if(NOT ${variable})
        message(FATAL_ERROR "check-generated-header: ${variable} is not set")
    endif()
endforeach()

execute_process(COMMAND "${FDEK_PYTHON}" "${FDEK_GENERATOR}"
    OUTPUT_FILE "${FDEK_OUTPUT}"
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "check-generated-header: ${FDEK_GENERATOR} failed (${result}):\n${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${FDEK_OUTPUT}" "${FDEK_HEADER}"
    RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "check-generated-header: ${FDEK_HEADER} is not what ${FDEK_GENERATOR} writes "
        "(see ${FDEK_OUTPUT}; write it again with: python3 <generator> > <header>)")
endif()
message("check-generated-header: ${FDEK_HEADER} is current")
