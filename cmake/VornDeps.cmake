# Every outside library, found once; directories link the imported targets.
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem program_options thread chrono system regex serialization date_time)
find_package(OpenSSL 3 REQUIRED)

# Plain C libraries from Debian, as imported targets Vorn::<name>.
function(vorn_find_c_library target header library)
  find_path(${target}_INCLUDE_DIR ${header})
  find_library(${target}_LIBRARY ${library})
  if(NOT ${target}_INCLUDE_DIR OR NOT ${target}_LIBRARY)
    message(FATAL_ERROR "${library} not found: run scripts/install-deps.sh")
  endif()
  add_library(Vorn::${target} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(Vorn::${target} PROPERTIES IMPORTED_LOCATION ${${target}_LIBRARY}
                                                   INTERFACE_INCLUDE_DIRECTORIES ${${target}_INCLUDE_DIR})
endfunction()

vorn_find_c_library(unbound unbound.h unbound)
vorn_find_c_library(sodium sodium.h sodium)
vorn_find_c_library(lmdb lmdb.h lmdb)
vorn_find_c_library(randomx randomx.h randomx)
vorn_find_c_library(hidapi hidapi/hidapi.h hidapi-libusb)

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h)
if(NOT RAPIDJSON_INCLUDE_DIR)
  message(FATAL_ERROR "RapidJSON not found: run scripts/install-deps.sh")
endif()
add_library(Vorn::rapidjson INTERFACE IMPORTED GLOBAL)
set_target_properties(Vorn::rapidjson PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${RAPIDJSON_INCLUDE_DIR})

# The tests' outside references run Debian's own Python, which has the Debian
# modules (pycryptodome, PyNaCl, protobuf); another python3 may come first on PATH.
find_program(VORN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VORN_PYTHON)
  find_program(VORN_PYTHON NAMES python3 REQUIRED)
endif()
