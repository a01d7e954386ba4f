# What `cmake --install` puts in place: the shared library with its public
# header, the command-line host, a pkg-config file and a CMake package
# configuration, so that a host does find_package(TamoMakeMenu) or
# pkg-config --cflags --libs TamoMakeMenu (or tamomakemenu).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAMO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/TamoMakeMenu)
set(TAMO_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS TamoMakeMenu EXPORT TamoMakeMenuTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The installed tool finds the library next to it, wherever the prefix is.
if(TARGET tamomakemenu)
  file(RELATIVE_PATH tamo_bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(tamomakemenu PROPERTIES INSTALL_RPATH "$ORIGIN/${tamo_bin_to_lib}")
  install(TARGETS tamomakemenu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT TamoMakeMenuTargets NAMESPACE TamoMakeMenu:: DESTINATION ${TAMO_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TamoMakeMenuConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TamoMakeMenuConfig.cmake INSTALL_DESTINATION ${TAMO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TamoMakeMenuConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TamoMakeMenuConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/TamoMakeMenuConfigVersion.cmake
        DESTINATION ${TAMO_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so the install
# may go to any prefix (cmake --install --prefix).
file(RELATIVE_PATH TAMO_PC_TO_PREFIX /prefix/${TAMO_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" TAMO_PC_TO_PREFIX "${TAMO_PC_TO_PREFIX}")
# It answers to the library's name and to the lower-case one that pkg-config
# users type by habit (pkg-config tamomakemenu).
configure_file(${CMAKE_CURRENT_LIST_DIR}/TamoMakeMenu.pc.in ${CMAKE_CURRENT_BINARY_DIR}/TamoMakeMenu.pc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/TamoMakeMenu.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tamomakemenu.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TamoMakeMenu.pc ${CMAKE_CURRENT_BINARY_DIR}/tamomakemenu.pc
        DESTINATION ${TAMO_PKGCONFIG_DIR})
