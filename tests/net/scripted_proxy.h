// A one-connection SOCKS peer on 127.0.0.1 that plays a fixed script: read an
// exact number of bytes, answer with fixed bytes, and so on; it records every
// byte it read. Both our client and outside clients talk to it.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace nettest
{
struct script_step
{
  std::size_t read;   // bytes to read before answering
  std::string reply;  // sent after them; empty sends nothing
};

class scripted_proxy
{
public:
  // After the script, `payload` is sent (the destination's first bytes) and
  // the peer waits for the client to close, at most `linger`.
  explicit scripted_proxy(std::vector<script_step> script, std::string payload = {},
                          std::chrono::milliseconds linger = std::chrono::milliseconds(3000));
  ~scripted_proxy();
  scripted_proxy(const scripted_proxy &) = delete;
  scripted_proxy &operator=(const scripted_proxy &) = delete;

  unsigned short port() const { return m_port; }
  // Everything read, once the connection has ended.
  std::string received();

private:
  void serve();

  std::vector<script_step> m_script;
  std::string m_payload;
  std::chrono::milliseconds m_linger;
  int m_listener = -1;
  unsigned short m_port = 0;
  std::string m_received;
  std::thread m_thread;
};

std::string bytes(std::initializer_list<int> values);
std::string hex(const std::string &data);
}  // namespace nettest
