# Precompiled headers under VORN_FAST_BUILD. Most of a file's compile time goes
# on the standard library, Boost, GoogleTest and Qt; here they are parsed once
# per kind of target (a donor) and every target of that kind loads the result
# (REUSE_FROM). GCC loads a precompiled header only into a compiler run with the
# same code-generation flags and the same definitions of the macros the headers
# test (-Winvalid-pch names a miss), hence a donor per kind: libraries (-fPIC),
# GoogleTest programs and benchmarks (-fPIE), and the Boost link macros set
# alike on every target. The normal build compiles every file as written.
if(NOT VORN_FAST_BUILD)
  function(vorn_pch_donor name kind)
  endfunction()
  function(vorn_pch target kind)
  endfunction()
  function(vorn_test_pch target)
  endfunction()
  function(vorn_pch_skip)
  endfunction()
  return()
endif()

add_compile_definitions(BOOST_ALL_NO_LIB BOOST_ATOMIC_DYN_LINK BOOST_CHRONO_DYN_LINK BOOST_FILESYSTEM_DYN_LINK
                        BOOST_PROGRAM_OPTIONS_DYN_LINK BOOST_REGEX_DYN_LINK BOOST_SERIALIZATION_DYN_LINK
                        BOOST_SYSTEM_DYN_LINK BOOST_THREAD_DYN_LINK)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)

# The headers nearly every file reaches, directly or through our own headers.
set(VORN_PCH_COMMON
  <algorithm> <array> <atomic> <cassert> <chrono> <cmath> <condition_variable> <cstdint> <cstdlib> <cstring>
  <deque> <functional> <iomanip> <iostream> <iterator> <limits> <list> <map> <memory> <mutex> <numeric>
  <optional> <set> <sstream> <stdexcept> <string> <string_view> <system_error> <thread> <tuple> <type_traits>
  <unordered_map> <unordered_set> <utility> <variant> <vector>
  <boost/system/error_code.hpp> <boost/shared_ptr.hpp> <boost/optional.hpp> <boost/function.hpp>
  <boost/date_time/posix_time/posix_time_types.hpp> <boost/thread/mutex.hpp> <boost/thread/thread.hpp>
  <boost/thread/condition_variable.hpp> <boost/lexical_cast.hpp> <boost/program_options.hpp>
  <boost/filesystem.hpp> <boost/asio/io_context.hpp>)
# The desktop wallet's libraries: Qt Core and Network, no Boost.
set(VORN_PCH_QT
  <algorithm> <atomic> <functional> <memory> <optional> <string> <vector>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash> <QtCore/QJsonArray>
  <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer>
  <QtCore/QProcess> <QtCore/QSet> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUrl>
  <QtCore/QVariant> <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QNetworkRequest>)

# vorn_pch_donor(name library|program header...): a target that compiles
# nothing but the precompiled header, with the flags of its kind.
function(vorn_pch_donor name kind)
  set(headers ${ARGN})
  if(kind STREQUAL "library")
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
  else()
    add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/pch/main.cpp)
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

vorn_pch_donor(vorn_pch_library library ${VORN_PCH_COMMON})
if(VORN_TESTS)
  vorn_pch_donor(vorn_pch_test program ${VORN_PCH_COMMON} <gtest/gtest.h> <gmock/gmock.h>)
  target_link_libraries(vorn_pch_test PRIVATE GTest::gtest GTest::gmock)
  vorn_test_optimisation(vorn_pch_test)
endif()
if(VORN_BENCH)
  vorn_pch_donor(vorn_pch_bench program ${VORN_PCH_COMMON} <benchmark/benchmark.h>)
  target_link_libraries(vorn_pch_bench PRIVATE benchmark::benchmark)
  vorn_test_optimisation(vorn_pch_bench)
endif()

# vorn_pch(target library|test|bench): the target's C++ files load that donor's header.
function(vorn_pch target kind)
  target_precompile_headers(${target} REUSE_FROM vorn_pch_${kind})
endfunction()

# vorn_test_pch(target header...): a test program's own precompiled header
# (vorn_test PCH_HEADERS) in place of the shared donor: the test donor's headers
# and a heavy project header nearly all its files reach. Worth it only where
# parsing that header costs the files more than loading the larger result.
# Files that do not reach the header skip it (vorn_pch_skip), so that none
# gains declarations it lacks.
function(vorn_test_pch target)
  set(headers ${VORN_PCH_COMMON} <gtest/gtest.h> <gmock/gmock.h> ${ARGN})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# vorn_pch_skip(file...): files of this directory's targets that compile
# without a precompiled header: files its headers would add declarations to,
# and small files that spend more on loading it than it saves them.
function(vorn_pch_skip)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
