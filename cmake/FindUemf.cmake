# Finds libUEMF, the enhanced-metafile record library, and provides the imported target Uemf::Uemf.
# The library ships neither a CMake package nor a pkg-config file, so its header and library are looked up.
find_path(Uemf_INCLUDE_DIR NAMES uemf.h)
find_library(Uemf_LIBRARY NAMES uemf)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Uemf REQUIRED_VARS Uemf_LIBRARY Uemf_INCLUDE_DIR)

if(Uemf_FOUND AND NOT TARGET Uemf::Uemf)
  add_library(Uemf::Uemf UNKNOWN IMPORTED)
  set_target_properties(Uemf::Uemf PROPERTIES
    IMPORTED_LOCATION "${Uemf_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Uemf_INCLUDE_DIR}")
endif()
mark_as_advanced(Uemf_INCLUDE_DIR Uemf_LIBRARY)
