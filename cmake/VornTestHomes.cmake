# The folders every CTest entry runs with, read when configuring and by CTest
# before it runs (vorn_test_homes_here, cmake/VornTestEntries.cmake): a home,
# configuration, data and runtime folder of the entry's own under ROOT (the
# build folder's test-homes), so that no entry reads or writes the user's
# settings, ring database or audio cookie, and entries that run side by side
# write no settings file of each other's; one cache folder that they share
# (the media, font and QML caches an entry would otherwise build again), and
# the audio client's settings, which start no sound server of its own; and
# GoogleTest's own temporary files (captured output) in the entry's home.

# vorn_test_home_environment(ENTRY ROOT TIED_CHILD OUT): the entry's variables,
# NAME=VALUE each; TIED_CHILD is the program that starts children tied to
# their test (tests/common/tied_child).
function(vorn_test_home_environment entry root tied_child out)
  string(REGEX REPLACE "[^A-Za-z0-9._-]" "_" slug "${entry}")
  set(home "${root}/${slug}")
  set(${out} "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" "XDG_DATA_HOME=${home}/.local/share"
             "XDG_RUNTIME_DIR=${home}/.run" "XDG_CACHE_HOME=${root}/.cache"
             "PULSE_CLIENTCONFIG=${root}/pulse-client.conf" "VORN_TIED_CHILD=${tied_child}"
             "TEST_TMPDIR=${home}" PARENT_SCOPE)
endfunction()

# vorn_test_make_homes(ROOT ENTRY...): the folders the entries' variables
# name, made before CTest runs them; a runtime folder is the user's alone.
function(vorn_test_make_homes root)
  file(MAKE_DIRECTORY "${root}/.cache")
  if(NOT EXISTS "${root}/pulse-client.conf")
    file(WRITE "${root}/pulse-client.conf" "autospawn = no\n")
  endif()
  foreach(entry IN LISTS ARGN)
    string(REGEX REPLACE "[^A-Za-z0-9._-]" "_" slug "${entry}")
    if(NOT IS_DIRECTORY "${root}/${slug}/.run")
      file(MAKE_DIRECTORY "${root}/${slug}/.run")
      file(CHMOD "${root}/${slug}/.run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endif()
  endforeach()
endfunction()
