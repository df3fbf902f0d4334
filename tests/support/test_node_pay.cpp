/*
 * Answers two text commands for a running test node: one lists the routes it was asked, the other
 * arms a hook that overwrites a later send reply.
 */
#include "support/test_node_pay.h"

#include <memory>
#include <ostream>
#include <set>

namespace testnode
{
bool pay_command(const std::string &cmd, std::istream &in, std::ostream &out, test_node &node)
{
  if (cmd == "routes")
  {
    // The set drops repeats and sorts the names.
    std::set<std::string> routes;
    for (const recorded_request &r : node.requests())
      routes.insert(r.route);
    out << "routes";
    for (const std::string &r : routes)
      out << ' ' << r;
    out << std::endl;
    return true;
  }
  if (cmd == "reject_send")
  {
    unsigned n = 0;
    in >> n;
    // Shared, because the hook outlives this call and keeps counting there.
    auto seen = std::make_shared<unsigned>(0);
    node.set_reply_hook([n, seen](const std::string &route, std::string &body) {
      if (route == "/sendrawtransaction" && ++*seen == n)
        body = R"({"status":"Failed","reason":"rejected by the test","double_spend":true})";
    });
    out << "ok" << std::endl;
    return true;
  }
  return false;
}
}  // namespace testnode
