// A hostile node: one reply of the local test node is rewritten by the input,
// and a wallet that owns a few outputs of the chain refreshes through it.
// Whatever the refresh does, it may fail but never leaves a block half
// applied: every owned output sits in a block the wallet holds, its key image
// and public key are indexed at its place, and the balance covers what is
// unspent. A second, honest refresh then puts the wallet on the node's top.
//
// Input: byte 0 picks the route, byte 1 which of its requests is rewritten,
// then a list of edits (see `edit`). A real reply is always the base, so the
// blobs stay mostly valid and the edits reach the wallet's processing.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "logging/loggers.h"
#include "rpc/core_rpc_bin_commands.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet/refresh_access.h"
#include "wallet/wallet2.h"
#include "net/http.h"

namespace
{
using namespace testnode;
using access = tools::wallet2_refresh_test_access;
using blocks_reply = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response;

const char *const routes[] = {"/getblocks.bin", "/gethashes.bin", "/gettransactions", "/get_outs.bin",
                              "/get_transaction_pool_hashes.bin"};

void check(bool condition, const char *what)
{
  if (condition)
    return;
  std::fprintf(stderr, "inconsistent wallet: %s\n", what);
  std::abort();
}

// Bob: paid twice, mined twice, one block with both his coinbase and a
// payment; a transaction in the pool pays him too.
struct world
{
  cryptonote::account_base alice, bob;
  chain_builder chain{cryptonote::TESTNET};
  std::unique_ptr<test_node> node;
  std::string honest_state;

  cryptonote::transaction pay_bob(std::uint64_t from_height)
  {
    const cryptonote::account_keys &a = alice.get_keys();
    const std::uint64_t mined = chain.block_at(from_height).blk.miner_tx.vout[0].amount;
    const std::uint64_t part = mined / 3;
    return chain
        .transfer(a, from_height, 0,
                  {to(bob.get_keys().m_account_address, part), to(a.m_account_address, mined - part - mined / 100)},
                  a.m_account_address)
        .tx;
  }

  world()
  {
    alice.generate();
    bob.generate();
    chain.add_blocks(4, alice.get_keys().m_account_address);
    chain.add_blocks(20, throwaway_address());
    chain.add_block(throwaway_address(), {pay_bob(1)});
    chain.add_blocks(2, bob.get_keys().m_account_address);
    chain.add_block(bob.get_keys().m_account_address, {pay_bob(2)});
    chain.add_blocks(2, throwaway_address());
    node = std::make_unique<test_node>(chain);
    node->add_pool_tx(pay_bob(3), 1);
    if (!node->start())
      std::abort();
  }
};

world &the_world()
{
  static world w;
  return w;
}

std::string state_of(const tools::wallet2 &w)
{
  std::ostringstream out;
  out << w.m_blockchain.size() << " " << w.m_blockchain[w.m_blockchain.size() - 1] << "\n";
  for (const auto &td : w.m_transfers)
    out << td.m_txid << " " << td.m_internal_output_index << " " << td.amount() << " " << td.m_spent << " "
        << td.m_block_height << " " << td.m_key_image << "\n";
  out << w.balance_all(false) << " " << w.m_payments.size() << " " << w.m_confirmed_txs.size() << "\n";
  return out.str();
}

void check_consistent(const tools::wallet2 &w)
{
  std::uint64_t unspent = 0;
  for (std::size_t i = 0; i < w.m_transfers.size(); ++i)
  {
    const auto &td = w.m_transfers[i];
    check(td.m_block_height < w.m_blockchain.size(), "an output above the wallet's chain");
    check(i == 0 || w.m_transfers[i - 1].m_block_height <= td.m_block_height, "outputs out of chain order");
    const auto pk = w.m_pub_keys.find(td.get_public_key());
    check(pk != w.m_pub_keys.end() && pk->second == i, "an output's public key not indexed at its place");
    if (td.m_key_image_known && !td.m_key_image_partial)
    {
      const auto ki = w.m_key_images.find(td.m_key_image);
      check(ki != w.m_key_images.end() && ki->second == i, "an output's key image not indexed at its place");
    }
    if (!td.m_spent)
      unspent += td.amount();
  }
  check(w.m_pub_keys.size() == w.m_transfers.size(), "public keys of outputs the wallet does not hold");
  for (const auto &ki : w.m_key_images)
    check(ki.second < w.m_transfers.size(), "a key image of an output the wallet does not hold");
  for (const auto &p : w.m_payments)
    check(p.second.m_block_height < w.m_blockchain.size(), "a payment above the wallet's chain");
  for (const auto &c : w.m_confirmed_txs)
    check(c.second.m_block_height < w.m_blockchain.size(), "a sent transaction above the wallet's chain");
  check(w.balance_all(false) >= unspent, "balance below what is unspent");
}

struct reader
{
  const std::uint8_t *p;
  std::size_t n;
  bool empty() const { return n == 0; }
  std::uint8_t byte()
  {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
  std::string rest()
  {
    std::string s(reinterpret_cast<const char *>(p), n);
    n = 0;
    return s;
  }
  std::string bytes(std::size_t len)
  {
    len = std::min(len, n);
    std::string s(reinterpret_cast<const char *>(p), len);
    p += len;
    n -= len;
    return s;
  }
};

rct::key not_a_point()
{
  rct::key k{};
  for (unsigned char b = 2;; ++b)
  {
    k.bytes[0] = b;
    ge_p3 p;
    if (ge_frombytes_vartime(&p, k.bytes) != 0)
      return k;
  }
}

template <class V> std::size_t pick(reader &in, const V &v)
{
  return v.empty() ? 0 : in.byte() % v.size();
}

// One edit of a block-list reply; false when it cannot apply.
bool edit_blocks(std::uint8_t op, reader &in, blocks_reply &r)
{
  auto &blocks = r.blocks;
  auto &indices = r.output_indices;
  switch (op % 14)
  {
  case 0:
    if (blocks.empty())
      return false;
    blocks.erase(blocks.begin() + pick(in, blocks));
    return true;
  case 1:
    if (blocks.empty())
      return false;
    blocks.push_back(blocks[pick(in, blocks)]);
    return true;
  case 2:
    if (indices.empty())
      return false;
    indices.erase(indices.begin() + pick(in, indices));
    return true;
  case 3:
  {
    if (indices.empty())
      return false;
    auto &lists = indices[pick(in, indices)].indices;
    if (lists.empty())
      return false;
    auto &list = lists[pick(in, lists)].indices;
    list.resize(in.byte() % 6);
    for (auto &v : list)
      v = in.byte();
    return true;
  }
  case 4:
  {
    if (indices.empty())
      return false;
    auto &lists = indices[pick(in, indices)].indices;
    lists.resize(in.byte() % 5);
    return true;
  }
  case 5:
  case 6:
  {
    if (blocks.empty())
      return false;
    std::string &blob = blocks[pick(in, blocks)].block;
    if (blob.empty())
      return false;
    const std::size_t at = in.u16() % blob.size();
    if (op % 14 == 5)
      blob[at] = static_cast<char>(blob[at] ^ (in.byte() | 1));
    else
      blob.resize(at);
    return true;
  }
  case 7:
  case 8:
  {
    if (blocks.empty())
      return false;
    auto &txs = blocks[pick(in, blocks)].txs;
    if (txs.empty())
      return false;
    std::string &blob = txs[pick(in, txs)].blob;
    if (blob.empty())
      return false;
    const std::size_t at = in.u16() % blob.size();
    if (op % 14 == 7)
      blob[at] = static_cast<char>(blob[at] ^ (in.byte() | 1));
    else
      blob.resize(at);
    return true;
  }
  case 9:
  {
    if (blocks.empty())
      return false;
    auto &txs = blocks[pick(in, blocks)].txs;
    if (txs.empty())
      return false;
    txs.erase(txs.begin() + pick(in, txs));
    return true;
  }
  case 10:
  {
    // Commitments that are not points, in a transaction that may pay the wallet.
    if (blocks.empty())
      return false;
    auto &txs = blocks[pick(in, blocks)].txs;
    if (txs.empty())
      return false;
    auto &entry = txs[pick(in, txs)];
    cryptonote::transaction tx;
    if (!cryptonote::parse_and_validate_tx_base_from_blob(entry.blob, tx) || tx.rct_signatures.outPk.empty())
      return false;
    static const rct::key bad = not_a_point();
    tx.rct_signatures.outPk[pick(in, tx.rct_signatures.outPk)].mask = bad;
    entry.blob = cryptonote::tx_to_blob(tx);
    return true;
  }
  case 11:
    r.start_height = r.start_height + static_cast<std::int8_t>(in.byte());
    return true;
  case 12:
    r.current_height = r.current_height + static_cast<std::int8_t>(in.byte());
    return true;
  default:
  {
    // A transaction moved to another block, or into the pool view.
    if (blocks.empty())
      return false;
    auto &from = blocks[pick(in, blocks)].txs;
    if (from.empty())
      return false;
    const std::size_t t = pick(in, from);
    const auto entry = from[t];
    if (in.byte() & 1)
      r.added_pool_txs.push_back({crypto::null_hash, entry.blob, false});
    else
      blocks[pick(in, blocks)].txs.push_back(entry);
    return true;
  }
  }
}

// Applies the input's edits to a reply body.
void edit(reader &in, const std::string &route, std::string &body)
{
  while (!in.empty())
  {
    const std::uint8_t op = in.byte();
    switch (op >> 5)
    {
    case 0:
      body = in.rest();
      return;
    case 1:
      if (!body.empty())
      {
        const std::size_t at = in.u16() % body.size();
        const std::string b = in.bytes(in.byte() % 16);
        body.replace(at, std::min(b.size(), body.size() - at), b);
      }
      break;
    case 2:
      if (!body.empty())
        body.resize(in.u16() % body.size());
      break;
    case 3:
      body.insert(body.empty() ? 0 : in.u16() % body.size(), in.bytes(in.byte() % 16));
      break;
    default:
    {
      if (route != "/getblocks.bin")
        break;
      blocks_reply r;
      if (!hoxa::serialization::load_t_from_binary(r, body))
        break;
      if (edit_blocks(op, in, r))
      {
        hoxa::serialization::portable_storage stg;
        r.store(stg);
        body.clear();
        stg.store_to_binary(body);
      }
      break;
    }
    }
  }
}

std::unique_ptr<tools::wallet2> new_wallet(world &w)
{
  auto wallet = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  access::account(*wallet) = w.bob;
  access::account(*wallet).set_createtime(0);
  access::lookahead_major(*wallet) = 2;
  access::lookahead_minor(*wallet) = 5;
  wallet->setup_new_blockchain();
  if (!wallet->set_daemon("127.0.0.1:" + std::to_string(w.node->port()), std::nullopt, true,
                          hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""))
    std::abort();
  return wallet;
}

bool refresh(tools::wallet2 &wallet)
{
  try
  {
    std::uint64_t fetched = 0;
    bool received = false;
    wallet.refresh(true, 0, fetched, received);
    return true;
  }
  catch (const std::exception &)
  {
    return false;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  world &w = the_world();
  if (w.honest_state.empty())
  {
    auto honest = new_wallet(w);
    if (!refresh(*honest) || honest->m_transfers.size() < 4)
      std::abort();
    w.honest_state = state_of(*honest);
  }
  if (size < 2)
    return 0;

  reader in{data + 2, size - 2};
  const std::string route = routes[data[0] % std::size(routes)];
  const unsigned target = data[1] % 4;
  std::mutex lock;
  unsigned seen = 0;
  w.node->set_reply_hook([&](const std::string &r, std::string &body) {
    std::lock_guard<std::mutex> guard(lock);
    if (r != route || seen++ != target)
      return;
    edit(in, route, body);
  });

  auto wallet = new_wallet(w);
  // The block-id route is asked only by a wallet whose scan starts higher up.
  if (route == "/gethashes.bin")
    access::refresh_from(*wallet) = 3;
  refresh(*wallet);
  check_consistent(*wallet);

  w.node->set_reply_hook(nullptr);
  // The hostile reply may have had the wallet follow a chain of its own;
  // the honest node then splits it off, unless that split is deeper than
  // the wallet allows.
  access::max_reorg_depth(*wallet) = 1000;
  if (refresh(*wallet))
  {
    check_consistent(*wallet);
    // Only the top is compared: a block the hostile reply changed below it
    // keeps its id, as the node is asked from the newest id it knows.
    check(wallet->m_blockchain.size() == w.chain.height(), "an honest refresh ends short of the node's top");
    check(wallet->m_blockchain[w.chain.height() - 1] == w.chain.block_at(w.chain.height() - 1).id,
          "an honest refresh ends on another top");
  }
  return 0;
}
