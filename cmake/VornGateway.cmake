# vorn_check_gateway(url): stops the configuration unless url is the wallet-node
# endpoint over HTTPS, or over plain HTTP on a loopback host (a build folder of
# its own for a local chain: nothing leaves the machine unencrypted).
function(vorn_check_gateway url)
  set(path "/vorn/mainnet/wallet-node\\.php")
  if(NOT url MATCHES "^https://[^/]+${path}$" AND
     NOT url MATCHES "^http://(127\\.0\\.0\\.1|\\[::1\\]|localhost)(:[0-9]+)?${path}$")
    message(FATAL_ERROR "VORN_GATEWAY must be an HTTPS URL with the path /vorn/mainnet/wallet-node.php "
                        "(plain HTTP only on 127.0.0.1, [::1] or localhost)")
  endif()
endfunction()
