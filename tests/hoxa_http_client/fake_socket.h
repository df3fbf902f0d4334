// A scripted stand-in for the blocking socket: each recv hands out the next
// piece of the script (an empty piece is the peer closing), every send is
// kept as one write.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "hoxa/net/http_client_impl.h"
#include "hoxa/net/net_ssl.h"

namespace test
{
struct fake_socket
{
  std::deque<std::string> script;
  std::vector<std::string> writes;
  bool connected = false;
  bool connect_result = true;
  int connects = 0;
  int disconnects = 0;
  int reads = 0;

  void set_ssl(hoxa::net_utils::ssl_options_t) {}
  bool connect(const std::string &, const std::string &, std::chrono::milliseconds)
  {
    ++connects;
    connected = connect_result;
    return connect_result;
  }
  bool send(std::string_view data, std::chrono::milliseconds)
  {
    writes.emplace_back(data);
    return true;
  }
  bool recv(std::string &buff, std::chrono::milliseconds)
  {
    ++reads;
    if (script.empty())
    {
      connected = false;
      return false;
    }
    buff = script.front();
    script.pop_front();
    return true;
  }
  bool disconnect()
  {
    if (connected)
      ++disconnects;
    connected = false;
    return true;
  }
  bool is_connected(bool *ssl = nullptr)
  {
    if (!connected)
      return false;
    if (ssl)
      *ssl = false;
    return true;
  }
  std::uint64_t get_bytes_sent() const { return 0; }
  std::uint64_t get_bytes_received() const { return 0; }

  // The same bytes cut into pieces of the given size.
  void add_pieces(const std::string &bytes, std::size_t size)
  {
    for (std::size_t i = 0; i < bytes.size(); i += size)
      script.push_back(bytes.substr(i, size));
  }
};

class scripted_client : public hoxa::net_utils::http::http_simple_client_template<fake_socket>
{
public:
  scripted_client()
  {
    set_server("127.0.0.1", "8080", std::nullopt, hoxa::net_utils::ssl_options_t{});
    m_socket.connected = true;
  }
  fake_socket &socket() { return m_socket; }

  bool accept_header = true;
  // The body piece (counted from 0) that the receiver refuses.
  std::size_t refuse_piece = SIZE_MAX;
  std::size_t pieces_seen = 0;
  bool on_header(const hoxa::net_utils::http::http_response_info &) override { return accept_header; }
  bool handle_target_data(std::string &piece) override
  {
    if (pieces_seen++ == refuse_piece)
      return false;
    return http_simple_client_template<fake_socket>::handle_target_data(piece);
  }
};
}  // namespace test
