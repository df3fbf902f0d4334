# ccache when present; the base dir makes a second clone of the tree hit the same cache.
# ccache caches no step that loads a precompiled header (all of them under
# VORN_FAST_BUILD) unless these two sloppiness settings allow it; the header
# file itself is still hashed.
find_program(VORN_CCACHE ccache)
if(VORN_CCACHE)
  set(VORN_CCACHE_ENV CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${VORN_CCACHE_ENV} ${VORN_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${VORN_CCACHE_ENV} ${VORN_CCACHE})
endif()
