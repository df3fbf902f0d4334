// The login file appears whole: written under another name, then renamed.
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>
#include <gtest/gtest.h>

#include "service_options.h"

namespace
{
namespace po = boost::program_options;

// Checks how the wallet RPC server publishes its generated login. The test picks a loopback port,
// watches a scratch folder with inotify, starts the server from inside it, and then reads the
// queued events, the file's text and its mode. The port matters because it is part of the login
// file's name. Binding to port 0 lets the kernel choose one, getsockname reads it back, and
// closing the socket frees it for the server.
unsigned short free_login_port()
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

struct in_folder
{
  // Initialised before the constructor body runs, so it holds the folder from before the change.
  boost::filesystem::path saved = boost::filesystem::current_path();
  explicit in_folder(const boost::filesystem::path &p) { boost::filesystem::current_path(p); }
  ~in_folder() { boost::filesystem::current_path(saved); }
};

TEST(WalletRpcLoginFile, AppearsWholeUnderItsNameAndReadableByTheOwnerOnly)
{
  const boost::filesystem::path dir = boost::filesystem::temp_directory_path() /
                                      boost::filesystem::unique_path("login-file-%%%%-%%%%");
  ASSERT_TRUE(boost::filesystem::create_directories(dir / "wallets"));
  const std::string port = std::to_string(free_login_port());
  const std::string name = "ostrel-wallet-rpc." + port + ".login";
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch must exist before init so that the server's file events queue up. It covers direct
  // entries of dir, not the contents of wallets.
  ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
  {
    in_folder here(dir);
    po::variables_map vm = rpc_test::service_options({"--rpc-bind-port", port, "--rpc-bind-ip", "127.0.0.1",
                                            "--wallet-dir", (dir / "wallets").string()});
    // Declared after here, so the server is destroyed before the working folder is restored.
    tools::wallet_rpc_server server;
    ASSERT_TRUE(server.init(&vm));

    // Under its own name the file is never created or written: it arrives by rename.
    std::vector<std::string> under_name;
    alignas(inotify_event) char buffer[8192];
    // The descriptor is non-blocking, so read returns -1 once the queue is drained and the loop
    // ends instead of waiting.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
      for (char *p = buffer; p < buffer + n;)
      {
        const auto *e = reinterpret_cast<const inotify_event *>(p);
        if (e->len && name == e->name)
          under_name.push_back(e->mask & IN_MOVED_TO ? "moved" : "written");
        // Records vary in size: len counts the name with its padding, so the next record starts
        // after both.
        p += sizeof(inotify_event) + e->len;
      }
    EXPECT_EQ(under_name, std::vector<std::string>{"moved"});

    std::ifstream in((dir / name).string());
    std::stringstream text;
    text << in.rdbuf();
    const std::string login = text.str();
    const size_t colon = login.find(':');
    ASSERT_NE(colon, std::string::npos);
    EXPECT_EQ(login.substr(0, colon), "ostrel");
    // With the colon at index 6, a login needs at least 19 characters to pass.
    EXPECT_GE(login.size() - colon - 1, 12u);
    EXPECT_EQ(login.find(':', colon + 1), std::string::npos);
    struct stat st{};
    ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0400u);
    EXPECT_FALSE(boost::filesystem::exists(dir / (name + ".part")));
    server.stop();
  }
  ::close(watch);
  // The error_code overload keeps a failed cleanup from throwing.
  boost::system::error_code ec;
  boost::filesystem::remove_all(dir, ec);
}
}  // namespace
