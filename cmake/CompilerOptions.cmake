# Options for our own targets. They are set on this directory, so none of them reaches a consumer.

option(QXAPI_WERROR "Treat compiler warnings as errors" OFF)
set(QXAPI_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize= takes them")

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra -Wpedantic $<$<BOOL:${QXAPI_WERROR}>:-Werror>)

if(QXAPI_SANITIZE)
    add_compile_options(-fsanitize=${QXAPI_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QXAPI_SANITIZE})
endif()
