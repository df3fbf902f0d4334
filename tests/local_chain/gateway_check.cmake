cmake_minimum_required(VERSION 3.25)
# The build's check of VORN_GATEWAY over a table of URLs, each in a cmake -P
# of its own: plain HTTP passes only to a loopback host.
#   cmake -DMODULES=<source>/cmake -P gateway_check.cmake
if(DEFINED URL)
  list(APPEND CMAKE_MODULE_PATH ${MODULES})
  include(VornGateway)
  vorn_check_gateway("${URL}")
  return()
endif()

set(path /vorn/mainnet/wallet-node.php)
set(accepted
    "https://node.vorn.network${path}"
    "https://127.0.0.1:8443${path}"
    "http://127.0.0.1:28700${path}"
    "http://127.0.0.1${path}"
    "http://[::1]:28700${path}"
    "http://localhost:28700${path}")
set(refused
    "http://node.vorn.network${path}"
    "http://192.168.1.2:28700${path}"
    "http://127.0.0.2:28700${path}"
    "http://localhost.example.org${path}"
    "http://127.0.0.1.example.org${path}"
    "http://127.0.0.1@example.org${path}"
    "http://127.0.0.1:28700@example.org${path}"
    "http://127.0.0.1:28700/other.php"
    "http://127.0.0.1:28700${path}?route=x"
    "ftp://127.0.0.1${path}")
set(failures "")
foreach(kind IN ITEMS accepted refused)
  foreach(url IN LISTS ${kind})
    execute_process(COMMAND ${CMAKE_COMMAND} -DMODULES=${MODULES} -DURL=${url} -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
    if((kind STREQUAL "accepted" AND NOT code EQUAL 0) OR (kind STREQUAL "refused" AND code EQUAL 0))
      string(APPEND failures "\n  ${url} should be ${kind}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "VORN_GATEWAY check:${failures}")
endif()
