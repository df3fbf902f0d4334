/*
 * Answers one text command by taking a copy of the node's accepted transactions and writing one of
 * them out as hex.
 */
#include "support/test_node_cold.h"

#include <ostream>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"

namespace testnode
{
bool cold_command(const std::string &cmd, std::istream &in, std::ostream &out, test_node &node)
{
  if (cmd != "sent_blob")
    return false;
  // A missing number leaves 0, which picks the first transaction.
  std::size_t n = 0;
  in >> n;
  const std::vector<cryptonote::transaction> sent = node.sent();
  if (n >= sent.size())
    out << "none" << std::endl;
  else
    out << "sent_blob " << hoxa::to_hex::string(hoxa::to_byte_span(cryptonote::tx_to_blob(sent[n]))) << std::endl;
  return true;
}
}  // namespace testnode
