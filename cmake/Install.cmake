# What "cmake --install" gives: the library, its headers, a CMake package and a pkg-config file.
# Both descriptions find the rest from where they lie, so the installed tree can be moved.

include(CMakePackageConfigHelpers)

install(TARGETS qxapi EXPORT QXAPITargets
    FILE_SET HEADERS
    FILE_SET generated
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

block()
    set(destination ${CMAKE_INSTALL_LIBDIR}/cmake/QXAPI)
    list(JOIN QXAPI_BOOST_COMPONENTS " " BOOST_COMPONENTS)
    configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QXAPIConfig.cmake.in QXAPIConfig.cmake
        INSTALL_DESTINATION ${destination} NO_SET_AND_CHECK_MACRO)
    write_basic_package_version_file(QXAPIConfigVersion.cmake COMPATIBILITY SameMajorVersion)

    install(EXPORT QXAPITargets NAMESPACE QXAPI:: DESTINATION ${destination})
    install(FILES ${PROJECT_BINARY_DIR}/QXAPIConfig.cmake ${PROJECT_BINARY_DIR}/QXAPIConfigVersion.cmake
        DESTINATION ${destination})
endblock()

block()
    file(RELATIVE_PATH INCLUDEDIR_FROM_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})

    # Boost has no pkg-config files to require. Its directories are named unless the compiler looks there anyway.
    list(REMOVE_ITEM Boost_INCLUDE_DIRS ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(REMOVE_ITEM Boost_LIBRARY_DIRS ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
    list(TRANSFORM Boost_INCLUDE_DIRS PREPEND -I)
    list(TRANSFORM Boost_LIBRARY_DIRS PREPEND -L)
    list(TRANSFORM QXAPI_BOOST_COMPONENTS PREPEND -lboost_)
    string(JOIN " " DEPENDENCY_CFLAGS ${Boost_INCLUDE_DIRS} -pthread)
    string(JOIN " " DEPENDENCY_LIBS ${Boost_LIBRARY_DIRS} ${QXAPI_BOOST_COMPONENTS} -pthread)

    configure_file(${CMAKE_CURRENT_LIST_DIR}/qxapi.pc.in qxapi.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/qxapi.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endblock()
