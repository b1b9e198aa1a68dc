# Fills in the texts of Quarrix::Version. They all live in one small source, so a commit recompiles only that.

set(QXAPI_BUILD_NUMBER "0" CACHE STRING "The build's sequence number on the build service")
set(QXAPI_BUILD_LABEL "local" CACHE STRING "The build's label")
set(QXAPI_BUILD_KEY "QXAPI-local" CACHE STRING "The build's key on the build service")
set(QXAPI_BUILD_SHORTKEY "local" CACHE STRING "The short form of the build's key")
set(QXAPI_BUILD_SERVICE "/builds" CACHE STRING "The address under which the build service lists builds by key")

# qxapi_add_build_identity(<target> <template>): adds the filled-in template to the target's sources.
function(qxapi_add_build_identity target template)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    string(STRIP "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}" CPPFLAGS)
    if(QXAPI_SANITIZE)
        string(APPEND CPPFLAGS " -fsanitize=${QXAPI_SANITIZE}")
    endif()
    string(REGEX MATCHALL " -D[^ ]+" DEFINES " ${CPPFLAGS}")
    string(JOIN "" DEFINES ${DEFINES})
    string(STRIP "${DEFINES}" DEFINES)

    set(BUILD "${CMAKE_BUILD_TYPE}")
    set(COMPILER "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
    execute_process(COMMAND id -un OUTPUT_VARIABLE USER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    cmake_host_system_information(RESULT HOST QUERY HOSTNAME)
    cmake_host_system_information(RESULT DISTRIBUTION QUERY DISTRIB_ID)
    cmake_host_system_information(RESULT DISTRIBUTION_VERSION QUERY DISTRIB_VERSION_ID)
    cmake_host_system_information(RESULT VERBOSE_PLATFORM QUERY DISTRIB_PRETTY_NAME)
    foreach(text BUILD USER HOST DISTRIBUTION DISTRIBUTION_VERSION VERBOSE_PLATFORM)
        if("${${text}}" STREQUAL "")
            set(${text} unknown)
        endif()
    endforeach()

    # These change between two runs of CMake, so they pass through to the step that every build takes.
    foreach(text REVISION COMMITDATE BRANCH DATE)
        set(${text} "@${text}@")
    endforeach()

    cmake_path(GET template STEM LAST_ONLY name)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name})
    configure_file(${template} ${source}.in @ONLY)

    add_custom_target(${target}_identity
        COMMAND ${CMAKE_COMMAND} -DCHECKOUT=${PROJECT_SOURCE_DIR} -DINPUT=${source}.in -DOUTPUT=${source}
                -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/StampRevision.cmake
        BYPRODUCTS ${source}
        COMMENT "Checking the revision"
        VERBATIM
    )
    add_dependencies(${target} ${target}_identity)
    target_sources(${target} PRIVATE ${source})
endfunction()
