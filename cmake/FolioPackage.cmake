# The installed package: the umbrella target Folio::Folio over every library, the exported targets, the CMake
# package files (lib/cmake/Folio) and a pkg-config file (folio.pc) for builds that don't use CMake.
include(CMakePackageConfigHelpers)

get_property(_folio_libraries GLOBAL PROPERTY FOLIO_INSTALLED_LIBRARIES)
add_library(folio_all INTERFACE)
target_link_libraries(folio_all INTERFACE ${_folio_libraries})
set_target_properties(folio_all PROPERTIES EXPORT_NAME Folio)
add_library(Folio::Folio ALIAS folio_all)
install(TARGETS folio_all EXPORT FolioTargets)

set(FOLIO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Folio)
install(EXPORT FolioTargets NAMESPACE Folio:: DESTINATION ${FOLIO_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/FolioConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/FolioConfig.cmake INSTALL_DESTINATION ${FOLIO_CMAKE_DIR})
# Until 1.0 a minor version may change the interface, so only the same minor version is compatible.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/FolioConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/FolioConfig.cmake ${PROJECT_BINARY_DIR}/FolioConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/FindUemf.cmake ${PROJECT_SOURCE_DIR}/cmake/FindZint.cmake
        DESTINATION ${FOLIO_CMAKE_DIR} COMPONENT development)

# pkg-config: the libraries in link order (users before what they use), then what they need from the system.
set(_folio_link_order reports preview controls engine export printer expr platform_printing platform_sql
                      platform_data platform_graphics platform_text platform_core)
set(FOLIO_PC_LIBS "")
foreach(_lib ${_folio_link_order})
  if(TARGET folio_${_lib})
    get_target_property(_type folio_${_lib} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      string(APPEND FOLIO_PC_LIBS " -lfolio_${_lib}")
    endif()
  endif()
endforeach()
if(FOLIO_SANITIZE)
  # Sanitized libraries need the sanitizers' runtime in the program.
  string(APPEND FOLIO_PC_LIBS " -fsanitize=address,undefined")
endif()
# The prefix is found from where the file lies, so that an installation moved elsewhere (or made with
# cmake --install --prefix) still describes itself.
file(RELATIVE_PATH FOLIO_PC_TO_PREFIX /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
configure_file(${PROJECT_SOURCE_DIR}/cmake/folio.pc.in ${PROJECT_BINARY_DIR}/folio.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/folio.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
