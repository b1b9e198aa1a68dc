# A script: copies INPUT to OUTPUT with the revision of CHECKOUT and today's date filled in.
# OUTPUT is left untouched if it would come out the same.

cmake_minimum_required(VERSION 3.25)

function(ask_git variable)
    # With the directory named, sources unpacked inside another checkout do not take on its revision.
    execute_process(COMMAND git --git-dir=${CHECKOUT}/.git ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0)
        set(answer unknown)
    endif()
    set(${variable} "${answer}" PARENT_SCOPE)
endfunction()

ask_git(REVISION rev-parse HEAD)
ask_git(COMMITDATE log -1 --no-show-signature --format=%cI)
ask_git(BRANCH rev-parse --abbrev-ref HEAD)
string(TIMESTAMP DATE "%Y-%m-%d" UTC)

configure_file(${INPUT} ${OUTPUT} @ONLY)
