# Generates the API types and the backend protocol from schema/ into the build tree, and adds them to the library.

set(QXAPI_API_SIGNATURE "" CACHE STRING
    "The API signature to announce at log-in (32 hexadecimal digits), in place of the schema's own digest")

# The first Python on the PATH is often not the one that the system's Jinja2 was installed for.
function(qxapi_can_generate result python)
    execute_process(COMMAND ${python} -c "import jinja2, tomllib" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()
find_program(QXAPI_PYTHON NAMES python3 VALIDATOR qxapi_can_generate REQUIRED DOC "Python 3.11 or later, with Jinja2")

block()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/schema/*.toml ${PROJECT_SOURCE_DIR}/codegen/*.py ${PROJECT_SOURCE_DIR}/codegen/*.j2)
    set(generate ${QXAPI_PYTHON} -B ${PROJECT_SOURCE_DIR}/codegen/generate.py
        ${PROJECT_SOURCE_DIR}/schema ${PROJECT_BINARY_DIR}/qxapi/generated --api-signature=${QXAPI_API_SIGNATURE})

    # Which files there are depends on the schema, so a change to it configures the build again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
    execute_process(COMMAND ${generate} --list
        OUTPUT_VARIABLE outputs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" outputs "${outputs}")

    add_custom_command(OUTPUT ${outputs} COMMAND ${generate} DEPENDS ${inputs}
        COMMENT "Generating the protocol's types" VERBATIM)

    set(installed ${outputs})
    list(FILTER installed INCLUDE REGEX "\\.h$")
    list(FILTER installed EXCLUDE REGEX "/Members\\.h$")
    list(REMOVE_ITEM outputs ${installed})
    target_sources(qxapi
        PRIVATE ${outputs}
        PUBLIC FILE_SET generated TYPE HEADERS BASE_DIRS ${PROJECT_BINARY_DIR} FILES ${installed})
endblock()
