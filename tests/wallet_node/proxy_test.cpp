// The node query proxy against a scripted node: which queries reach the node,
// what they carry, what the cache serves and the failure texts.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "scripted_node.h"
#include "rpc/rpc_payment_signature.h"
#include "wallet/node/node_rpc_proxy.h"

namespace
{
using wallet_node_test::has;
using wallet_node_test::scripted_node;
using opt = std::optional<std::string>;

// Runs the proxy against a scripted node and a clock the test moves by hand, so cache lifetimes
// can be checked to the second without waiting. Each test builds a fresh proxy_fixture, changes
// the node's scripted replies or the shared payment state, calls the proxy and then looks at the
// returned text, the outputs and the requests the node recorded. Queries give std::nullopt on
// success and a text on failure. Request counts add up over a test, so each expected count
// includes the calls made earlier in it.
constexpr std::uint64_t start_us = 1704067200000000ull;
constexpr std::uint64_t second = 1000000;
// 86 hex digits decode to 43 bytes, the blob length the payment tests expect to be accepted.
const std::string blob43(86, 'a');
// 64 hex digits make one 32-byte hash.
const std::string seed64(64, '1');

struct proxy_fixture
{
  scripted_node node;
  tools::rpc_payment_state_t state;
  std::recursive_mutex lock;
  // Microseconds. The proxy reads this through its clock callback, so adding to it ages the caches
  // at once.
  std::uint64_t now = start_us;
  // Declared last because its initializer uses the members above, and they must outlive it. The
  // lambda holds this, so a fixture must not be copied or moved.
  tools::NodeRPCProxy proxy{node, state, lock, [this] { return now; }};

  proxy_fixture()
  {
    node.results["get_info"] = R"({"status":"OK","height":100,"target_height":120,"block_size_limit":600,)"
                               R"("block_weight_limit":0,"adjusted_time":5555,"credits":0})";
    node.results["get_version"] = R"({"status":"OK","version":196613,"current_height":0,"target_height":0,)"
                                  R"("hard_forks":[{"hf_version":1,"height":0},{"hf_version":2,"height":10}]})";
    node.results["hard_fork_info"] = R"({"status":"OK","earliest_height":77})";
    node.results["get_fee_estimate"] = R"({"status":"OK","fee":9,"fees":[1,2,3,4],"quantization_mask":10000})";
    // With diff 0 no payment is asked for, so the unreadable blob "zz" and the empty seed must do
    // no harm.
    node.results["rpc_access_info"] = R"({"status":"OK","diff":0,"hashing_blob":"zz","seed_hash":"",)"
                                      R"("next_seed_hash":"","cookie":3,"credits_per_hash_found":5,"height":50})";
    node.results["getblockheaderbyheight"] = R"({"status":"OK","block_header":{"height":42}})";
  }
  // Replaces the whole rpc_access_info reply. diff is pasted in as a bare JSON number while blob
  // and seed go between quotes, so malformed hex still arrives as well-formed JSON.
  void access_info(const std::string &diff, const std::string &blob, const std::string &seed)
  {
    node.results["rpc_access_info"] = R"({"status":"OK","diff":)" + diff + R"(,"hashing_blob":")" + blob +
                                      R"(","seed_hash":")" + seed + R"(","next_seed_hash":"","cookie":3,)"
                                      R"("credits_per_hash_found":5,"height":50,"seed_height":48})";
  }
  struct payment
  {
    opt failure;
    bool required = false;
    std::string blob;
    crypto::hash seed{};
    std::uint64_t diff = 0;
  };
  // Calls the proxy and keeps only the outputs the tests look at; the rest go into locals that are
  // dropped.
  payment pay(bool mining = false)
  {
    payment p;
    std::uint64_t credits, cph, h, sh;
    crypto::hash next;
    std::uint32_t cookie;
    p.failure = proxy.get_rpc_payment_info(mining, p.required, credits, p.diff, cph, p.blob, h, sh, p.seed, next,
                                           cookie);
    return p;
  }
  opt height(std::uint64_t &h) { return proxy.get_height(h); }
};

TEST(node_query_proxy, HeightsAndGetInfoCache)
{
  proxy_fixture f;
  std::uint64_t v = 0;
  EXPECT_EQ(f.height(v), std::nullopt); // all times are 0 at first
  EXPECT_EQ(v, 100u);
  EXPECT_EQ(f.node.count("get_info"), 1);
  // This and the next two queries are served from the reply that brought the height: the get_info
  // count is still 1 after them.
  EXPECT_EQ(f.proxy.get_block_weight_limit(v), std::nullopt);
  EXPECT_EQ(v, 600u); // weight limit 0 takes the size limit
  EXPECT_EQ(f.proxy.get_adjusted_time(v), std::nullopt);
  EXPECT_EQ(v, 5555u);
  EXPECT_EQ(f.proxy.get_target_height(v), std::nullopt);
  EXPECT_EQ(v, 120u);
  f.now += 29 * second;
  EXPECT_EQ(f.height(v), std::nullopt);
  EXPECT_EQ(f.node.count("get_info"), 1);
  // 29 s were still served from the cache; at exactly 30 s the reply counts as old and the node is
  // asked again.
  f.now += second;
  EXPECT_EQ(f.height(v), std::nullopt);
  EXPECT_EQ(f.node.count("get_info"), 2);

  // The clock stands still here, so only the invalidation can cause the third request.
  f.proxy.invalidate();
  EXPECT_EQ(f.height(v), std::nullopt);
  EXPECT_EQ(f.node.count("get_info"), 3);
}

TEST(node_query_proxy, OfflineRules)
{
  proxy_fixture f;
  std::uint64_t v = 0;
  f.proxy.set_offline(true);
  // A height set by hand is stamped with the current time, so it is served offline for the same 30
  // s as a fetched one, and refused after that.
  f.proxy.set_height(321);
  f.now += 29 * second;
  EXPECT_EQ(f.height(v), std::nullopt);
  EXPECT_EQ(v, 321u);
  f.now += second;
  EXPECT_EQ(f.height(v), opt("offline"));

  std::uint32_t version;
  std::vector<std::pair<std::uint8_t, std::uint64_t>> forks;
  std::uint64_t t;
  cryptonote::block_header_response header;
  const opt offline("offline");
  EXPECT_EQ(f.proxy.get_block_weight_limit(v), offline);
  EXPECT_EQ(f.proxy.get_adjusted_time(v), offline);
  EXPECT_EQ(f.proxy.get_rpc_version(version, forks, v, t), offline);
  EXPECT_EQ(f.proxy.get_earliest_height(2, v), offline);
  EXPECT_EQ(f.proxy.get_block_header_by_height(1, header), offline);
  // Refreshes the height that had run out above. Without it the fee queries would already stop at
  // their height query and their own offline check would not be reached.
  f.proxy.set_height(5); // the fee queries refuse after their height query
  EXPECT_EQ(f.proxy.get_dynamic_base_fee_estimate(10, v), offline);
  EXPECT_EQ(f.proxy.get_fee_quantization_mask(v), offline);
  // Every refusal above has to happen before a request is sent.
  EXPECT_TRUE(f.node.methods.empty());

  // Payment parameters and transactions still reach the node.
  EXPECT_EQ(f.pay().failure, std::nullopt);
  f.proxy.get_transactions({crypto::hash{}}, [](auto &, auto &, bool) {});
  // The exact list also proves the order, and that one hash makes one request.
  EXPECT_EQ(f.node.methods, (std::vector<std::string>{"rpc_access_info", "/gettransactions"}));
}

TEST(node_query_proxy, StatusTexts)
{
  // Each row pairs a reply with the text the caller gets and the line that is logged. The two can
  // differ: a reply without a status returns an empty text, which is still a failure because it is
  // not std::nullopt.
  struct
  {
    const char *result;
    bool fail;
    opt failure;
    std::string line;
  } cases[] = {
      {"{}", true, opt("Failed to connect to daemon"), "Failed to connect to daemon"},
      {R"({"height":1})", false, opt(""), "No connection to daemon"},
      {R"({"status":"BUSY"})", false, opt("BUSY"), "Daemon busy"},
      {R"({"status":"PAYMENT REQUIRED"})", false, opt("PAYMENT REQUIRED"), "Payment required"},
      {R"({"status":"Too Many Oranges"})", false, opt("Too Many Oranges"), "Error calling get_info daemon RPC"},
  };
  for (const auto &c : cases)
  {
    // Opened anew for each row, so lines logged for one row are not counted in the next.
    test::log_capture capture("*:ERROR");
    proxy_fixture f;
    f.node.results["get_info"] = c.result;
    f.node.fail = c.fail;
    // 7 is a marker: a failed query must leave the caller's value alone.
    std::uint64_t v = 7;
    EXPECT_EQ(f.height(v), c.failure) << c.line;
    EXPECT_EQ(v, 7u);
    // Counted before the repeated call below, which fails in the same way and could log the line
    // again.
    EXPECT_EQ(capture.count(el::Level::Error, "net.http", c.line), 1u) << c.line;
    // A failure caches nothing: the next call asks again.
    f.height(v);
    EXPECT_EQ(f.node.count("get_info"), 2) << c.line;
  }
}

TEST(node_query_proxy, VersionAndEarliestHeights)
{
  proxy_fixture f;
  std::uint32_t version = 0;
  std::vector<std::pair<std::uint8_t, std::uint64_t>> forks;
  std::uint64_t h = 0, t = 0;
  f.proxy.set_height(1000);
  EXPECT_EQ(f.proxy.get_rpc_version(version, forks, h, t), std::nullopt);
  EXPECT_EQ(version, 196613u);
  EXPECT_EQ(forks, (std::vector<std::pair<std::uint8_t, std::uint64_t>>{{1, 0}, {2, 10}}));
  EXPECT_EQ(h, 1000u); // heights zero: the set height stays
  EXPECT_EQ(f.proxy.get_rpc_version(version, forks, h, t), std::nullopt);
  // The second call is answered from the cache.
  EXPECT_EQ(f.node.count("get_version"), 1);
  // No client key was set, so the request carries no client field.
  EXPECT_EQ(f.node.bodies[0].find("client"), std::string::npos);

  // set_height stamps the height but not the target height, so the first version query had to
  // fetch get_info once.
  EXPECT_EQ(f.node.count("get_info"), 1); // the target height had no time yet
  f.proxy.invalidate();
  f.node.results["get_version"] =
      R"({"status":"OK","version":0,"current_height":500,"target_height":600,"hard_forks":[]})";
  // This reply brings both heights itself. They fill the emptied height cache, which is why
  // get_info stays at one request although everything was invalidated.
  EXPECT_EQ(f.proxy.get_rpc_version(version, forks, h, t), std::nullopt);
  EXPECT_EQ(h, 500u);
  EXPECT_EQ(t, 600u);
  EXPECT_EQ(f.node.count("get_info"), 1);
  f.proxy.get_rpc_version(version, forks, h, t); // version 0 is asked again
  // One request before the invalidation and two after it, as a version of 0 is not taken as known.
  EXPECT_EQ(f.node.count("get_version"), 3);

  std::uint64_t e = 0;
  EXPECT_EQ(f.proxy.get_earliest_height(2, e), std::nullopt);
  EXPECT_EQ(e, 77u);
  f.proxy.get_earliest_height(2, e);
  // The repeated question for version 2 is served from the cache.
  EXPECT_EQ(f.node.count("hard_fork_info"), 1);
  f.node.results["hard_fork_info"] = R"({"status":"OK","earliest_height":0})";
  f.proxy.get_earliest_height(3, e);
  f.proxy.get_earliest_height(3, e);
  // An earliest height of 0 is not kept, so both questions for version 3 reach the node: 1 + 2 =
  // 3.
  EXPECT_EQ(f.node.count("hard_fork_info"), 3);
  EXPECT_TRUE(has(f.node.bodies.back(), "version", "3")) << f.node.bodies.back();
}

TEST(node_query_proxy, FeeCacheAndMask)
{
  proxy_fixture f;
  // A fresh height lets the fee queries decide by height whether their cache still holds.
  f.proxy.set_height(100);
  std::vector<std::uint64_t> fees;
  std::uint64_t fee = 0, mask = 0;
  EXPECT_EQ(f.proxy.get_dynamic_base_fee_estimate_2021_scaling(10, fees), std::nullopt);
  EXPECT_EQ(fees, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  f.proxy.get_dynamic_base_fee_estimate_2021_scaling(5, fees);
  f.proxy.get_dynamic_base_fee_estimate_2021_scaling(5, fees);
  // The first call used 10 grace blocks. Changing to 5 costs one request and the repeat costs
  // none, which makes 2.
  EXPECT_EQ(f.node.count("get_fee_estimate"), 2);
  EXPECT_EQ(f.proxy.get_fee_quantization_mask(mask), std::nullopt);
  EXPECT_EQ(mask, 10000u);
  // The mask came with the fee reply, so reading it needs no request at the same height.
  EXPECT_EQ(f.node.count("get_fee_estimate"), 2);

  // A new height: the mask query refreshes with the cached grace count.
  f.node.results["get_fee_estimate"] = R"({"status":"OK","fee":9,"fees":[],"quantization_mask":0})";
  f.proxy.set_height(101);
  {
    test::log_capture capture("*:ERROR");
    EXPECT_EQ(f.proxy.get_fee_quantization_mask(mask), std::nullopt);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(f.proxy.get_fee_quantization_mask(mask), std::nullopt);
    EXPECT_EQ(mask, 1u);
    // Both reads log the line, though only the first one refreshes: the 0 is replaced with 1 on
    // each query.
    EXPECT_EQ(capture.count(el::Level::Error, "net.http", "Fee quantization mask is 0, forcing to 1"), 2u);
  }
  // 5 is the grace count of the last fee query, since the mask query takes none of its own.
  EXPECT_TRUE(has(f.node.bodies.back(), "grace_blocks", "5"));
  EXPECT_EQ(f.proxy.get_dynamic_base_fee_estimate(5, fee), std::nullopt);
  EXPECT_EQ(fee, 9u); // no "fees": the one-entry list of "fee"
  // The height of 101 cost a single request, made by the mask query. This fee query has the same
  // height and grace count and reuses it.
  EXPECT_EQ(f.node.count("get_fee_estimate"), 3);

  f.node.results["get_fee_estimate"] = R"({"status":"OK","fee":9,"fees":[3]})";
  f.proxy.set_height(102);
  f.proxy.get_fee_quantization_mask(mask);
  EXPECT_EQ(mask, 1u); // no mask sent
}

TEST(node_query_proxy, PaymentParameters)
{
  // The blob is measured after decoding: 86 digits give 43 bytes, and dropping two digits gives
  // 42, which is refused. The outputs of a refused row are not compared.
  struct
  {
    const char *name;
    std::string diff, blob, seed;
    opt failure;
    bool required;
    std::size_t blob_size;
  } cases[] = {
      {"no payment", "0", "zz", "", std::nullopt, false, 0},
      {"43-byte blob", "7", blob43, seed64, std::nullopt, true, 43},
      {"42-byte blob", "7", blob43.substr(2), seed64, opt("Invalid hashing blob"), false, 0},
      {"not hex", "7", "zz" + blob43, seed64, opt("Invalid hashing blob"), false, 0},
      {"63-digit seed", "7", blob43, seed64.substr(1), opt("Invalid seed hash"), false, 0},
  };
  for (const auto &c : cases)
  {
    proxy_fixture f;
    f.access_info(c.diff, c.blob, c.seed);
    const auto p = f.pay();
    EXPECT_EQ(p.failure, c.failure) << c.name;
    // Holds for refused replies too: a failed refresh does not leave the state marked stale.
    EXPECT_FALSE(f.state.stale) << c.name;
    if (!c.failure)
    {
      EXPECT_EQ(p.required, c.required) << c.name;
      EXPECT_EQ(p.blob.size(), c.blob_size) << c.name;
      // The seed must be all zero exactly when the row sent none.
      EXPECT_EQ(p.seed == crypto::hash{}, c.seed.empty()) << c.name;
    }
    else
    {
      // The refresh is not complete: the next query asks again.
      f.pay();
      EXPECT_EQ(f.node.count("rpc_access_info"), 2) << c.name;
    }
  }
}

TEST(node_query_proxy, RefusedBlobIsNeverServed)
{
  proxy_fixture f;
  f.access_info("7", blob43, seed64);
  // Puts a good blob in the cache first; without it the empty blob at the end would prove nothing.
  ASSERT_EQ(f.pay().blob.size(), 43u);
  // Forces a refresh although no time has passed.
  f.state.stale = true;
  f.access_info("7", blob43 + "zz", seed64);
  EXPECT_EQ(f.pay().failure, opt("Invalid hashing blob"));
  f.access_info("7", blob43, seed64); // now unused: the cache is read below
  // Any request from here on would come back as a failure, so a success below can only come from
  // the cache.
  f.node.fail = true;
  // The refused reply did not reset the refresh time, and the good one's still counts because the
  // clock has not moved. The refused reply did empty the cached blob, so the old 43 bytes are not
  // handed out either.
  const auto p = f.pay(); // not due yet: the cache answers
  EXPECT_EQ(p.failure, std::nullopt);
  EXPECT_TRUE(p.blob.empty());
}

TEST(node_query_proxy, PaymentRefreshRules)
{
  proxy_fixture f;
  f.access_info("7", blob43, seed64);
  f.pay();
  // One second short of the mining interval, so the first reply is still used.
  f.now += 9 * second;
  f.pay(true);
  EXPECT_EQ(f.node.count("rpc_access_info"), 1);
  f.now += second;
  f.pay(true); // 10 s when mining
  EXPECT_EQ(f.node.count("rpc_access_info"), 2);
  // Counted from the mining refresh at 10 s, not from the first one: 299 s later is still inside
  // the longer interval.
  f.now += 299 * second;
  f.pay();
  EXPECT_EQ(f.node.count("rpc_access_info"), 2);
  f.now += second;
  f.pay(); // 300 s otherwise
  EXPECT_EQ(f.node.count("rpc_access_info"), 3);
  // The stale mark overrides the interval; the clock has not moved since the third request.
  f.state.stale = true;
  f.pay();
  EXPECT_EQ(f.node.count("rpc_access_info"), 4);
}

TEST(node_query_proxy, ChargedCallsAndSignatures)
{
  proxy_fixture f;
  crypto::secret_key key;
  crypto::public_key pub;
  crypto::generate_keys(pub, key);
  f.proxy.set_client_secret_key(key);
  // The cost of a call is the drop in balance: 100 before and 99 in the reply make 1 credit, which
  // is added to expected_total.
  f.state.credits = 100;
  f.node.results["get_info"] = R"({"status":"OK","height":100,"target_height":1,"block_size_limit":6,)"
                               R"("adjusted_time":1,"credits":99})";
  // Must exist before the call whose lines it counts.
  test::log_capture capture("*:DEBUG");
  std::uint64_t v;
  f.height(v);
  EXPECT_EQ(f.state.credits, 99u);
  EXPECT_EQ(f.state.expected_total, 1u);
  EXPECT_EQ(capture.count(el::Level::Debug, "serialization", "Call get_info cost 1 credits"), 1u);

  static const std::regex client_re("\"client\":\\s*\"([0-9a-f]*)\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(f.node.bodies[0], m, client_re)) << f.node.bodies[0];
  // Copied out because the match only refers into bodies[0], and the next request adds to that
  // vector.
  const std::string text = m[1];
  crypto::public_key client;
  std::uint64_t stamp;
  EXPECT_TRUE(cryptonote::verify_rpc_payment_signature(text, client, stamp, f.now));
  // The stamp comes from the proxy's injected clock, not from the system's.
  EXPECT_EQ(stamp, start_us);
  EXPECT_EQ(client, pub);

  cryptonote::block_header_response header;
  // The balance is 99 by now, so 98 is again a cost of 1.
  f.node.results["getblockheaderbyheight"] = R"({"status":"OK","credits":98,"block_header":{"height":42}})";
  EXPECT_EQ(f.proxy.get_block_header_by_height(42, header), std::nullopt);
  EXPECT_EQ(header.height, 42u);
  EXPECT_EQ(capture.count(el::Level::Debug, "serialization", "Call getblockheaderbyheight cost 1 credits"), 1u);
}

TEST(node_query_proxy, TransactionsInChunks)
{
  proxy_fixture f;
  f.node.results["/gettransactions"] = R"({"status":"OK"})";
  std::vector<crypto::hash> hashes(250);
  // Puts the index in the first byte, so a chunk's first hash tells where it starts: 0, 100 and
  // 200 read as 00, 64 and c8 in hex.
  for (std::size_t i = 0; i < hashes.size(); ++i)
    hashes[i].data[0] = static_cast<char>(i);
  std::vector<std::size_t> sizes;
  std::vector<std::string> firsts;
  // Every request fails, yet all three chunks must still be sent. The failure reaches the callback
  // as ok == false, while the call itself returns std::nullopt.
  f.node.fail = true;
  EXPECT_EQ(f.proxy.get_transactions(hashes,
                                     [&](const auto &req, const auto &, bool ok) {
                                       EXPECT_FALSE(ok);
                                       sizes.push_back(req.txs_hashes.size());
                                       firsts.push_back(req.txs_hashes.front().substr(0, 2));
                                     }),
            std::nullopt);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  EXPECT_EQ(firsts, (std::vector<std::string>{"00", "64", "c8"}));
  EXPECT_EQ(f.node.count("/gettransactions"), 3);
  EXPECT_TRUE(has(f.node.bodies[0], "prune", "true"));
  EXPECT_TRUE(has(f.node.bodies[0], "decode_as_json", "false"));

  // Only the method list is cleared, as it alone is checked below; an empty hash list must send
  // nothing and call nobody.
  f.node.methods.clear();
  int calls = 0;
  f.proxy.get_transactions({}, [&](const auto &, const auto &, bool) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(f.node.methods.empty());
}
} // namespace
