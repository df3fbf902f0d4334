/*
 * Checks the JSON form of transactions and the low-level array and blob output of the JSON
 * archive. Exact strings pin the spacing of a small version-1 coinbase, both indented and on one
 * line. RingCT transactions are built by make_rct_tx for each type, rendered, and handed in one
 * batch to the Python helper, which lists their keys per object for comparison. Transactions with
 * a bad version or mismatched member counts must render as an empty string, not as partial JSON.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "helpers.h"

using namespace archive_test;

namespace
{
cryptonote::transaction coinbase_example()
{
  cryptonote::transaction tx;
  tx.version = 1;
  tx.unlock_time = 60;
  tx.vin.push_back(cryptonote::txin_gen{5});
  add_output(tx, 1000, cryptonote::txout_to_key{filled<crypto::public_key>(0xa0)});
  tx.extra = {1, 2};
  return tx;
}
} // namespace

TEST(JsonArchive, WorkedExample)
{
  const cryptonote::transaction tx = coinbase_example();
  // The key bytes run from a0 up to bf, so a reversed or shifted hex dump would show.
  const std::string k = hex(std::string(filled<crypto::public_key>(0xa0).data, 32));
  const std::string expected = "{\n"
                               "  \"version\": 1, \n"
                               "  \"unlock_time\": 60, \n"
                               "  \"vin\": [ {\n"
                               "      \"gen\": {\n"
                               "        \"height\": 5\n"
                               "      }\n"
                               "    }\n"
                               "  ], \n"
                               "  \"vout\": [ {\n"
                               "      \"amount\": 1000, \n"
                               "      \"target\": {\n"
                               "        \"key\": \"" +
                               k +
                               "\"\n"
                               "      }\n"
                               "    }\n"
                               "  ], \n"
                               "  \"extra\": [ 1, 2\n"
                               "  ], \n"
                               "  \"signatures\": [ ]\n"
                               "}";
  EXPECT_EQ(cryptonote::obj_to_json_str(tx), expected);
}

TEST(JsonArchive, WithoutIndentOneLine)
{
  cryptonote::transaction tx = coinbase_example();
  std::ostringstream out;
  serialization::json_archive ar(out, false);
  // The archive is driven by hand here because do_serialize_object writes just the members; the
  // caller supplies the enclosing braces.
  ar.begin_object();
  ASSERT_TRUE(serialization::do_serialize_object(ar, tx));
  ar.end_object();
  EXPECT_EQ(out.str().find('\n'), std::string::npos);
  EXPECT_EQ(out.str().substr(0, 33), "{\"version\": 1, \"unlock_time\": 60,");
  EXPECT_NE(out.str().find("\"extra\": [ 1, 2], \"signatures\": [ ]}"), std::string::npos) << out.str();
}

TEST(JsonArchive, ArraysAndBlobs)
{
  std::ostringstream out;
  serialization::json_archive ar(out, true);
  ar.begin_array(0);
  ar.end_array();
  // The declared size drives the layout, not the number of elements that follow. The inner
  // begin_array(0) is the last size seen, so closing the outer array of 3 adds no newline even
  // with indenting on.
  ar.begin_array(3);
  ar.begin_array(0);
  ar.end_array();
  ar.end_array();
  const unsigned char ten = 10;
  ar.serialize_blob(&ten, 1);
  // An empty delimiter drops the quotes: the same byte 10 gives "0a" in quotes first and then a
  // bare 0a.
  ar.serialize_blob(&ten, 1, "");
  EXPECT_EQ(out.str(), "[ ][ [ ]]\"0a\"0a") << "only the last array size decides the newline";
}

TEST(JsonArchive, RefusedTransactionsRenderEmpty)
{
  cryptonote::transaction tx = coinbase_example();
  for (std::uint64_t version : {0, 4})
  {
    tx.version = version;
    EXPECT_EQ(cryptonote::obj_to_json_str(tx), "");
  }
  tx = make_rct_tx(rct::type_clsag, 1, 2, 11);
  // One outPk entry is left for two outputs, so the signature base is refused and the text already
  // rendered is dropped.
  tx.rct_signatures.outPk.pop_back();
  EXPECT_EQ(cryptonote::obj_to_json_str(tx), "");
}

TEST(JsonArchive, VersionOneRings)
{
  cryptonote::transaction tx;
  cryptonote::txin_to_key empty_ring;
  cryptonote::txin_to_key two;
  two.key_offsets = {1, 2};
  tx.vin = {cryptonote::txin_gen{1}, two};
  tx.signatures = {{}, {filled<crypto::signature>(1), filled<crypto::signature>(2)}};
  const std::string json = cryptonote::obj_to_json_str(tx);
  // A ring is rendered as one hex string over its signatures laid end to end: two signatures of 64
  // bytes make 128 bytes, or 256 digits. The generating input has no ring and leaves no entry in
  // the array.
  const std::string ring = hex(std::string(reinterpret_cast<const char *>(tx.signatures[1].data()), 128));
  EXPECT_NE(json.find("\"signatures\": [ \"" + ring + "\"]"), std::string::npos) << json;

  // One signature for two key offsets breaks the ring size rule.
  tx.signatures[1].pop_back();
  EXPECT_EQ(cryptonote::obj_to_json_str(tx), "");
}

TEST(JsonArchive, KeysInOrderForEveryType)
{
  std::string documents;
  for (std::uint8_t type = 0; type <= 6; ++type)
  {
    cryptonote::transaction tx = make_rct_tx(type, 2, 2, 3);
    // Type 6 is rendered as version 3 so that the staking_fee key is covered too; the other types
    // use version 2, which must leave that key out.
    tx.version = type == 6 ? 3 : 2;
    const std::string json = cryptonote::obj_to_json_str(tx);
    ASSERT_FALSE(json.empty()) << int(type);
    documents += json + "\n----\n";
  }
  // One script run serves the seven documents. Its answer keeps their order and closes each key
  // list with the same ---- line, so the loop below can walk it by type.
  const std::string all_keys = run_python("json_keys", documents);
  std::size_t from = 0;
  for (std::uint8_t type = 0; type <= 6; ++type)
  {
    const std::size_t end = all_keys.find("----\n", from);
    ASSERT_NE(end, std::string::npos);
    const std::string keys = all_keys.substr(from, end - from);
    // Steps over the five characters of "----\n" to the start of the next list.
    from = end + 5;
    std::string top = "version,unlock_time,";
    top += type == 6 ? "staking_fee,vin,vout,extra,rct_signatures" : "vin,vout,extra,rct_signatures";
    if (type != 0)
      top += ",rctsig_prunable";
    EXPECT_NE(keys.find(": " + top + "\n"), std::string::npos) << keys;
    std::string base = "type";
    // Type 2 is the one type with pseudoOuts in the base; from type 3 on they appear under
    // rctsig_prunable.
    if (type != 0)
      base += type == 2 ? ",txnFee,pseudoOuts,ecdhInfo,outPk" : ",txnFee,ecdhInfo,outPk";
    EXPECT_NE(keys.find("/rct_signatures: " + base + "\n"), std::string::npos) << keys;
    // Indexed by type. Slot 0 is a filler, since type 0 has no prunable object and the check below
    // skips it.
    const char *prunable[] = {"",
                              "rangeSigs,MGs",
                              "rangeSigs,MGs",
                              "nbp,bp,MGs,pseudoOuts",
                              "nbp,bp,MGs,pseudoOuts",
                              "nbp,bp,CLSAGs,pseudoOuts",
                              "nbp,bpp,CLSAGs,pseudoOuts"};
    if (type != 0)
    {
      EXPECT_NE(keys.find("/rctsig_prunable: " + std::string(prunable[type]) + "\n"), std::string::npos) << keys;
    }
    if (type >= 4)
    {
      // From type 4 on the mask is not part of the form, so amount must be the sole key.
      EXPECT_NE(keys.find("/rct_signatures/ecdhInfo[0]: amount\n"), std::string::npos) << keys;
    }
    if (type == 6)
    {
      EXPECT_NE(keys.find("/rctsig_prunable/bpp[0]: A,A1,B,r1,s1,d1,L,R\n"), std::string::npos) << keys;
    }
    if (type == 3)
    {
      EXPECT_NE(keys.find("/rctsig_prunable/bp[0]: A,S,T1,T2,taux,mu,L,R,a,b,t\n"), std::string::npos) << keys;
    }
    if (type == 5)
    {
      EXPECT_NE(keys.find("/rctsig_prunable/CLSAGs[1]: s,c1,D\n"), std::string::npos) << keys;
    }
    if (type == 1)
    {
      EXPECT_NE(keys.find("/rctsig_prunable/rangeSigs[1]: asig,Ci\n"), std::string::npos) << keys;
    }
  }
}
