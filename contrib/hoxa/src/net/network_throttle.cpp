#include "hoxa/net/network_throttle.h"

namespace hoxa
{
namespace net_utils
{
std::mutex network_throttle_manager::m_lock_get_global_throttle_in;
std::mutex network_throttle_manager::m_lock_get_global_throttle_inreq;
std::mutex network_throttle_manager::m_lock_get_global_throttle_out;

network_throttle_bw::network_throttle_bw(const std::string &name)
    : m_in("in/" + name, name + "-DOWNLOAD", -1),
      m_inreq("inreq/" + name, name + "-DOWNLOAD-REQUESTS", -1),
      m_out("out/" + name, name + "-UPLOAD", -1)
{
}

i_network_throttle &network_throttle_manager::get_global_throttle_in()
{
  static network_throttle obj_get_global_throttle_in("in/all", "<<< global-IN", 10);
  return obj_get_global_throttle_in;
}

i_network_throttle &network_throttle_manager::get_global_throttle_inreq()
{
  static network_throttle obj_get_global_throttle_inreq("inreq/all", "<== global-IN-REQ", 10);
  return obj_get_global_throttle_inreq;
}

i_network_throttle &network_throttle_manager::get_global_throttle_out()
{
  static network_throttle obj_get_global_throttle_out("out/all", ">>> global-OUT", 10);
  return obj_get_global_throttle_out;
}
}  // namespace net_utils
}  // namespace hoxa
