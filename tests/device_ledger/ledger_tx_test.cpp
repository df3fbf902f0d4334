/*
 * Drives the Ledger device class through whole transactions against an application double, and
 * checks both the bytes sent and the results returned. The host sees secrets only in wrapped form,
 * while the double keeps the clear values, so results are compared with the software device or
 * with plain ringct arithmetic. open_tx takes the device lock and close_tx gives it back; most of
 * the transaction steps run between the two. take_commands hands over the commands recorded so far
 * and empties the record, so tests call it just before the step whose commands they count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "device/device_default.h"
#include "fixture.h"
#include "hoxa/varint.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

using ledgertest::error_of;
using ledgertest::hex;
using standin::bytes;

namespace
{
// The five header bytes (class, instruction, two parameters, length) and the option byte that
// follows them. The command must hold at least these six bytes.
bytes header_of(const bytes &apdu) { return bytes(apdu.begin(), apdu.begin() + 6); }
}  // namespace

class LedgerTx : public ledgertest::connected_ledger
{
protected:
  // Asks from a second thread, because a lock that its owner may take again would tell the calling
  // thread nothing about what others see. The lock is given back at once if taken, and the join
  // makes reading the result free of a race.
  bool other_thread_can_lock()
  {
    bool got = false;
    std::thread t(
        [&]
        {
          got = dev->try_lock();
          if (got)
            dev->unlock();
        });
    t.join();
    return got;
  }

  // Gives repeatable addresses: seed 5 uses secret 5 for the view key, secret 105 for the spend
  // key, and an amount of 5000. Seeds 100 apart would share a key between them.
  cryptonote::tx_destination_entry destination(unsigned seed, bool subaddress = false)
  {
    cryptonote::tx_destination_entry d;
    crypto::secret_key_to_public_key(ledgertest::fixed_secret(seed), d.addr.m_view_public_key);
    crypto::secret_key_to_public_key(ledgertest::fixed_secret(seed + 100), d.addr.m_spend_public_key);
    d.is_subaddress = subaddress;
    d.amount = 1000 * seed;
    return d;
  }

  hw::core::device_default software;
};

TEST_F(LedgerTx, BracketHoldsTheDeviceAndRecordsTheSecrets)
{
  crypto::secret_key tx_key;
  ASSERT_TRUE(dev->open_tx(tx_key));
  // Length 05 covers the option byte and four zero bytes.
  EXPECT_EQ(take_commands().at(0), ledgertest::unhex("04700100050000000000"));
  EXPECT_TRUE(dev->is_transaction_open());
  // The key read from offset 32, the two further fields from 96 and 160.
  EXPECT_EQ(bytes(dev->received() + 32, dev->received() + 64),
            bytes(reinterpret_cast<const unsigned char *>(tx_key.data), reinterpret_cast<const unsigned char *>(tx_key.data) + 32));
  // The host's copy is the wrapped form of the key that the application holds in the clear.
  EXPECT_EQ(app->wrap(reinterpret_cast<const unsigned char *>(app->tx_key.data)),
            bytes(reinterpret_cast<const unsigned char *>(tx_key.data), reinterpret_cast<const unsigned char *>(tx_key.data) + 32));
  // Sending the two other fields back checks that opening recorded them as well. The offset is set
  // to 6 before each call, the first byte after header and option.
  int offset = 6;
  dev->send_secret(dev->received() + 96, offset);
  offset = 6;
  dev->send_secret(dev->received() + 160, offset);
  EXPECT_FALSE(other_thread_can_lock());

  // The device answers with the key the application holds.
  rct::key R;
  // The host passes the wrapped key, yet the result must match the clear one, so the application
  // has to unwrap it first.
  ASSERT_TRUE(dev->scalarmultBase(R, rct::sk2rct(tx_key)));
  EXPECT_EQ(R, rct::scalarmultBase(rct::sk2rct(app->tx_key)));

  ASSERT_TRUE(dev->close_tx());
  EXPECT_EQ(take_commands().back(), ledgertest::unhex("048000000100"));
  EXPECT_FALSE(dev->is_transaction_open());
  // Closing also forgets the secrets recorded since the opening, so none carries over into the
  // next transaction.
  EXPECT_TRUE(dev->lists_empty());
  EXPECT_TRUE(other_thread_can_lock());
}

TEST_F(LedgerTx, FailuresInsideTheBracketLetOthersIn)
{
  crypto::secret_key tx_key;
  ASSERT_TRUE(dev->open_tx(tx_key));
  app->inject_status = 0x6985;
  rct::key R;
  EXPECT_NE(error_of([&] { dev->scalarmultBase(R, rct::sk2rct(tx_key)); }), "");
  // A failed command inside the transaction does not end it: the lock stays held until close_tx.
  EXPECT_FALSE(other_thread_can_lock());
  app->inject_status = 0x6f00;
  // Limits the injected status to the closing command. Even when the device refuses to close, the
  // host must drop its lists and its lock, or other threads would wait for good.
  app->inject_for_ins = 0x80;
  EXPECT_EQ(error_of([&] { dev->close_tx(); }),
            "Wrong Device Status: 0x6f00 (SW_UNKNOWN), EXPECTED 0x9000 (SW_OK), MASK 0xffff");
  EXPECT_FALSE(dev->is_transaction_open());
  EXPECT_TRUE(dev->lists_empty());
  EXPECT_TRUE(other_thread_can_lock());

  // A failing opening gives its hold back too.
  app->inject_status = 0x6e00;
  app->inject_for_ins = 0x70;
  EXPECT_EQ(error_of([&] { dev->open_tx(tx_key); }), "Make sure no other program is communicating with the Ledger.");
  EXPECT_FALSE(dev->is_transaction_open());
  EXPECT_TRUE(other_thread_can_lock());
  // 100 bytes end four bytes into the field that starts at 96, so the answer is cut inside a field
  // the host needs.
  app->short_answer = 100;
  app->short_for_ins = 0x70;
  EXPECT_EQ(error_of([&] { dev->open_tx(tx_key); }), "Not enough data from device");
  EXPECT_TRUE(other_thread_can_lock());
}

TEST_F(LedgerTx, PrefixChunks)
{
  struct
  {
    // The rest of the prefix is one byte for no inputs, one for no outputs, two for the extra
    // length and the extra itself. With 250 that makes 254 bytes, which fills one chunk; with 251
    // it makes 255, so a single byte spills into a second chunk.
    std::size_t extra;
    std::vector<std::pair<std::size_t, unsigned char>> chunks;  // length, option
  } cases[] = {
      {250, {{254, 0x00}}},
      {251, {{254, 0x80}, {1, 0x00}}},
  };
  for (const auto &c : cases)
  {
    cryptonote::transaction_prefix tx;
    tx.version = 2;
    tx.unlock_time = 300;
    tx.extra.assign(c.extra, 0x33);
    crypto::hash h;
    // The stream grows from one call to the next, so it is emptied for each case.
    app->prefix_stream.clear();
    dev->get_transaction_prefix_hash(tx, h);
    crypto::hash expected;
    cryptonote::get_transaction_prefix_hash(tx, expected);
    EXPECT_EQ(h, expected);
    const auto &stream = app->prefix_stream;
    ASSERT_EQ(stream.size(), c.chunks.size() + 1);
    // The first command carries version and unlock time as varints: 02, then 300 as ac 02. With
    // the option byte that makes length 04.
    EXPECT_EQ(stream[0], ledgertest::unhex("047d010004000" "2ac02"));
    for (std::size_t i = 0; i < c.chunks.size(); ++i)
    {
      EXPECT_EQ(stream[i + 1][2], 2);
      // The opening command has counter 0, so the first chunk has 1.
      EXPECT_EQ(stream[i + 1][3], i + 1);
      // The length counts the option byte too, which is why a chunk holds at most 254 bytes, 255
      // less one.
      EXPECT_EQ(stream[i + 1][4], c.chunks[i].first + 1);
      // Option 0x80 says that more chunks follow; the last one carries 0x00.
      EXPECT_EQ(stream[i + 1][5], c.chunks[i].second);
    }
  }
}

TEST_F(LedgerTx, ChunkCounterWrapsAfter255)
{
  cryptonote::transaction_prefix tx;
  tx.version = 2;
  // 65034 bytes of extra plus five bytes of counts and length make 65039. That is 256 full chunks
  // and one of 15 bytes, so 258 commands with the opening one.
  tx.extra.assign(254 * 256 + 10, 0x44);
  crypto::hash h, expected;
  dev->get_transaction_prefix_hash(tx, h);
  cryptonote::get_transaction_prefix_hash(tx, expected);
  EXPECT_EQ(h, expected);
  const auto &stream = app->prefix_stream;
  ASSERT_GE(stream.size(), 258u);
  // The counter is a single byte: command 255 carries 255, command 256 starts again at 0, and the
  // hash must still come out right.
  EXPECT_EQ(stream[255][3], 255);
  EXPECT_EQ(stream[256][3], 0);
  EXPECT_EQ(stream[257][3], 1);
}

TEST_F(LedgerTx, OutputKeysEqualTheSoftwareDevice)
{
  crypto::secret_key tx_key;
  ASSERT_TRUE(dev->open_tx(tx_key));
  crypto::public_key tx_pub;
  dev->scalarmultBase(reinterpret_cast<rct::key &>(tx_pub), rct::sk2rct(tx_key));
  crypto::public_key add_pub;
  crypto::secret_key add_key;
  dev->generate_keys(add_pub, add_key);
  take_commands();

  // A subaddress at output index 1 with additional keys takes the longest path. The key list needs
  // two entries, since index 1 is the one read.
  const auto dst = destination(5, true);
  std::vector<crypto::public_key> add_pubs;
  std::vector<rct::key> amount_keys;
  crypto::public_key out_key;
  crypto::view_tag tag;
  ASSERT_TRUE(dev->generate_output_ephemeral_keys(2, placeholder_keys, tx_pub, tx_key, dst, std::nullopt, 1, true,
                                                  {add_key, add_key}, add_pubs, amount_keys, out_key, true, tag));
  const bytes cmd = take_commands().at(0);
  // Length 0xed is 237, the option byte included. The four bytes after the option are the
  // transaction version, 2, most significant byte first.
  EXPECT_EQ(bytes(cmd.begin(), cmd.begin() + 10), ledgertest::unhex("047b0000ed0000000002"));

  // The same output computed in software from the keys in the clear.
  std::vector<crypto::public_key> sw_add_pubs;
  std::vector<rct::key> sw_amount_keys;
  crypto::public_key sw_out_key;
  crypto::view_tag sw_tag;
  const crypto::secret_key clear_add = [&]
  {
    crypto::secret_key k;
    // Wrapping a wrapped key gives the clear one again, so the same call serves both ways here.
    const bytes plain = app->wrap(reinterpret_cast<const unsigned char *>(add_key.data));
    std::memcpy(k.data, plain.data(), 32);
    return k;
  }();
  software.generate_output_ephemeral_keys(2, app->keys, tx_pub, app->tx_key, dst, std::nullopt, 1, true,
                                          {clear_add, clear_add}, sw_add_pubs, sw_amount_keys, sw_out_key, true,
                                          sw_tag);
  EXPECT_EQ(out_key, sw_out_key);
  EXPECT_EQ(tag.data, sw_tag.data);
  ASSERT_EQ(add_pubs.size(), 1u);
  EXPECT_EQ(add_pubs[0], sw_add_pubs[0]);
  ASSERT_EQ(amount_keys.size(), 1u);
  // The device's amount key is wrapped and cannot equal the software one, so the masks derived
  // from both are compared instead.
  EXPECT_EQ(dev->genCommitmentMask(amount_keys[0]), software.genCommitmentMask(sw_amount_keys[0]));

  // Both devices start from the same tuple, since encoding overwrites it in place.
  rct::ecdhTuple t{rct::zero(), rct::d2h(123456)};
  rct::ecdhTuple sw_t = t;
  ASSERT_TRUE(dev->ecdhEncode(t, amount_keys[0], true));
  software.ecdhEncode(sw_t, sw_amount_keys[0], true);
  EXPECT_EQ(hex(t), hex(sw_t));
  const bytes blind = take_commands().back();
  // Option 0x02 asks for the short amount format. The two 64-byte fields and the option byte give
  // length 129.
  EXPECT_EQ(blind[5], 0x02);
  EXPECT_EQ(blind.size(), 6u + 64 + 64);
  ASSERT_TRUE(dev->ecdhDecode(t, amount_keys[0], true));
  // Decoding the encoded tuple must bring back the starting amount.
  EXPECT_EQ(t.amount, rct::d2h(123456));

  EXPECT_EQ(error_of([&] {
              dev->generate_output_ephemeral_keys(1, placeholder_keys, tx_pub, tx_key, dst, std::nullopt, 0, false, {},
                                                  add_pubs, amount_keys, out_key, false, tag);
            }),
            "TX version not supported1");
  take_commands();
  // 95 bytes, one short of 64 + 32, so the last field is incomplete by a single byte.
  app->short_answer = 64 + 31;
  app->short_for_ins = 0x7B;
  EXPECT_EQ(error_of([&] {
              dev->generate_output_ephemeral_keys(2, placeholder_keys, tx_pub, tx_key, dst, std::nullopt, 0, false,
                                                  {}, add_pubs, amount_keys, out_key, false, tag);
            }),
            "Not enough data from device");
  ASSERT_TRUE(dev->close_tx());
}

TEST_F(LedgerTx, PrehashAndConfirmations)
{
  crypto::secret_key tx_key;
  ASSERT_TRUE(dev->open_tx(tx_key));
  crypto::public_key tx_pub;
  dev->scalarmultBase(reinterpret_cast<rct::key &>(tx_pub), rct::sk2rct(tx_key));
  // The device accepts only outputs it generated in this transaction, so both are made through it
  // first and their keys are kept for the prehash.
  rct::ctkeyV outPk;
  std::vector<rct::key> amount_keys;
  for (unsigned i = 0; i < 2; ++i)
  {
    std::vector<crypto::public_key> add_pubs;
    crypto::public_key out_key;
    crypto::view_tag tag;
    ASSERT_TRUE(dev->generate_output_ephemeral_keys(2, placeholder_keys, tx_pub, tx_key, destination(7 + i),
                                                    std::nullopt, i, false, {}, add_pubs, amount_keys, out_key, true,
                                                    tag));
    outPk.push_back({rct::pk2rct(out_key), rct::scalarmultBase(rct::d2h(i + 1))});
  }
  // Base blob of a short-amount type: type, fee, 8-byte amounts, commitments.
  std::string blob(1, static_cast<char>(rct::rct_type_bulletproof_plus));
  // The varint a0 8d 06 is 32 + 13 * 128 + 6 * 16384 = 100000, the fee.
  blob += std::string("\xa0\x8d\x06", 3);
  for (unsigned i = 0; i < 2; ++i)
    blob += std::string(8, static_cast<char>(0x10 + i));
  for (const auto &o : outPk)
    blob.append(reinterpret_cast<const char *>(o.mask.bytes), 32);
  // The middle hash is that of the blob. The device works it out from the pieces it is sent, so
  // the prehash equals the software one only if this entry is right.
  rct::keyV hashes = {rct::d2h(11), rct::zero(), rct::d2h(33)};
  rct::cn_fast_hash(hashes[1], blob.data(), blob.size());
  take_commands();
  rct::key prehash;
  ASSERT_TRUE(dev->mlsag_prehash(blob, 2, 2, hashes, outPk, prehash));
  EXPECT_EQ(prehash, rct::cn_fast_hash(hashes));
  const auto commands = take_commands();
  // One command for type and fee, one for each output, one for each commitment and one for the
  // closing hashes.
  ASSERT_EQ(commands.size(), 1u + 2 + 2 + 1);
  // Length 05 is the option, the type byte 06 and the three fee bytes; 0x80 marks that more data
  // follows.
  EXPECT_EQ(commands[0], ledgertest::unhex("047c0101058006a08d06"));
  // Option 0x82 joins 0x80, more outputs to come, with 0x02, short amounts. The second output is
  // the last and keeps 0x02 alone.
  EXPECT_EQ(bytes(commands[1].begin(), commands[1].begin() + 6), ledgertest::unhex("047c0201e382"));
  EXPECT_EQ(commands[2][5], 0x02);
  EXPECT_EQ(bytes(commands[3].begin(), commands[3].begin() + 6), ledgertest::unhex("047c03012180"));
  // Length 0x41 is the option byte and two 32-byte values.
  EXPECT_EQ(bytes(commands[5].begin(), commands[5].begin() + 6), ledgertest::unhex("047c03034100"));

  app->deny_fee = true;
  EXPECT_EQ(error_of([&] { dev->mlsag_prehash(blob, 2, 2, hashes, outPk, prehash); }), "Fee denied on device.");
  app->deny_fee = false;
  app->deny_outputs = true;
  EXPECT_EQ(error_of([&] { dev->mlsag_prehash(blob, 2, 2, hashes, outPk, prehash); }),
            "Transaction denied on device.");
  app->deny_outputs = false;
  take_commands();
  rct::ctkeyV stranger = outPk;
  // A key the device never made for this transaction. The fee and the first output are sent, then
  // the lookup of the second fails before its command goes out, hence two commands.
  stranger[1].dest = rct::scalarmultBase(rct::d2h(99));
  EXPECT_EQ(error_of([&] { dev->mlsag_prehash(blob, 2, 2, hashes, stranger, prehash); }), "Pout not found");
  EXPECT_EQ(take_commands().size(), 2u);
  ASSERT_TRUE(dev->close_tx());
}

TEST_F(LedgerTx, ClsagThroughTheDeviceVerifies)
{
  crypto::secret_key tx_key;
  ASSERT_TRUE(dev->open_tx(tx_key));
  crypto::public_key P_real;
  crypto::secret_key p_protected;
  dev->generate_keys(P_real, p_protected);

  // A ring of four with the real member at index 2; the others are random keys with nothing known
  // about them.
  const std::size_t n = 4, l = 2;
  rct::ctkeyV pubs(n);
  const rct::key input_mask = rct::skGen(), pseudo_mask = rct::skGen();
  const rct::key amount = rct::d2h(5000);
  for (std::size_t i = 0; i < n; ++i)
  {
    pubs[i].dest = rct::scalarmultBase(rct::skGen());
    pubs[i].mask = rct::scalarmultBase(rct::skGen());
  }
  pubs[l].dest = rct::pk2rct(P_real);
  pubs[l].mask = rct::commit(5000, input_mask);
  const rct::key Cout = rct::commit(5000, pseudo_mask);
  (void)amount;
  rct::keyV P(n), C(n), C_nonzero(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    P[i] = pubs[i].dest;
    C_nonzero[i] = pubs[i].mask;
    // Each entry is a commitment less the pseudo output. At index l both hold 5000, so the amounts
    // cancel and input_mask less pseudo_mask is left, which is the z computed below.
    rct::subKeys(C[i], pubs[i].mask, Cout);
  }
  rct::key z;
  sc_sub(z.bytes, input_mask.bytes, pseudo_mask.bytes);
  const rct::key message = rct::d2h(77);
  take_commands();
  // The signing code gets the wrapped spend key, so the signature can verify only if the device
  // did the secret arithmetic with the right clear key.
  const rct::clsag sig = rct::CLSAG_Gen(message, P, rct::sk2rct(p_protected), C, z, C_nonzero, Cout, l, *dev);
  EXPECT_TRUE(rct::verRctCLSAGSimple(message, sig, pubs, Cout));
  const auto commands = take_commands();
  // One prepare, n hash streams of 2n + 5 keys, one sign.
  EXPECT_EQ(commands.size(), 1 + n * (2 * n + 5) + 1);
  // z crosses in the clear, so its commands are not traced whole.
  EXPECT_EQ(commands.back()[1], 0x7F);
  EXPECT_EQ(commands.back()[2], 0x03);
  ASSERT_TRUE(dev->close_tx());
}

TEST_F(LedgerTx, MlsagSignChecks)
{
  rct::keyV xx(2), alpha(2), ss(2);
  struct
  {
    std::size_t rows, dsRows, xx, alpha, ss;
    const char *error;
  } cases[] = {
      {2, 3, 2, 2, 2, "dsRows greater than rows"},
      {2, 1, 1, 2, 2, "xx size does not match rows"},
      {2, 1, 2, 1, 2, "alpha size does not match rows"},
      {2, 1, 2, 2, 1, "ss size does not match rows"},
  };
  for (const auto &c : cases)
  {
    rct::keyV x(c.xx), a(c.alpha), s(c.ss);
    EXPECT_EQ(error_of([&] { dev->mlsag_sign(rct::zero(), x, a, c.rows, c.dsRows, s); }), c.error);
  }
  // The sizes are checked before anything is sent: a refused call leaves the device untouched.
  EXPECT_TRUE(take_commands().empty());
  // dsRows 0: every row on the host.
  xx = {rct::skGen(), rct::skGen()};
  alpha = {rct::skGen(), rct::skGen()};
  const rct::key c = rct::skGen();
  ASSERT_TRUE(dev->mlsag_sign(c, xx, alpha, 2, 0, ss));
  EXPECT_TRUE(take_commands().empty());
  rct::key expected;
  // sc_mulsub gives alpha - c * x, the response of an MLSAG row.
  sc_mulsub(expected.bytes, c.bytes, xx[1].bytes, alpha[1].bytes);
  EXPECT_EQ(ss[1], expected);
}

TEST_F(LedgerTx, MlsagStepsAndCountersWrap)
{
  rct::key a, aG;
  ASSERT_TRUE(dev->mlsag_prepare(a, aG));
  EXPECT_EQ(take_commands().at(0), ledgertest::unhex("047e01000100"));
  rct::key again;
  ASSERT_TRUE(dev->scalarmultBase(again, a));
  // The random scalar comes back wrapped; multiplying it on the device must give the point that
  // was returned with it.
  EXPECT_EQ(again, aG);
  take_commands();

  const rct::key H = rct::pkGen();
  rct::key aHP, II;
  ASSERT_TRUE(dev->mlsag_prepare(H, rct::sk2rct(placeholder_keys.m_spend_secret_key), a, aG, aHP, II));
  // The placeholder stands for the account's spend key, so the key image must come from the key
  // held by the application.
  EXPECT_EQ(II, rct::scalarmultKey(H, rct::sk2rct(app->keys.m_spend_secret_key)));
  EXPECT_EQ(header_of(take_commands().at(0)), ledgertest::unhex("047e01004100"));

  // 257 keys take the one-byte counter past its end. It starts at 1, so command 254 has 255,
  // command 255 has 0 and command 256 has 1.
  rct::keyV keys(257);
  for (std::size_t i = 0; i < keys.size(); ++i)
    keys[i] = rct::d2h(i + 1);
  rct::key c;
  ASSERT_TRUE(dev->mlsag_hash(keys, c));
  EXPECT_EQ(c, rct::hash_to_scalar(keys));
  const auto commands = take_commands();
  ASSERT_EQ(commands.size(), 257u);
  EXPECT_EQ(header_of(commands[0]), ledgertest::unhex("047e02012180"));
  EXPECT_EQ(commands[254][3], 255);
  EXPECT_EQ(commands[255][3], 0);
  // The last key drops the 0x80 flag, which ends the stream and makes the device return the hash.
  EXPECT_EQ(header_of(commands[256]), ledgertest::unhex("047e02012100"));

  // One row on the device: its command carries 0x80, being the last.
  rct::keyV xx = {a, rct::skGen()}, alpha = {a, rct::skGen()}, ss(2);
  ASSERT_TRUE(dev->mlsag_sign(c, xx, alpha, 2, 1, ss));
  EXPECT_EQ(header_of(take_commands().at(0)), ledgertest::unhex("047e03014180"));
  rct::key expected;
  sc_mulsub(expected.bytes, c.bytes, xx[1].bytes, alpha[1].bytes);
  EXPECT_EQ(ss[1], expected);
}

TEST_F(LedgerTx, SimpleTypeSendsPseudoOutputs)
{
  crypto::secret_key tx_key;
  ASSERT_TRUE(dev->open_tx(tx_key));
  crypto::public_key tx_pub;
  dev->scalarmultBase(reinterpret_cast<rct::key &>(tx_pub), rct::sk2rct(tx_key));
  std::vector<crypto::public_key> add_pubs;
  std::vector<rct::key> amount_keys;
  crypto::public_key out_key;
  crypto::view_tag tag;
  ASSERT_TRUE(dev->generate_output_ephemeral_keys(2, placeholder_keys, tx_pub, tx_key, destination(3), std::nullopt,
                                                  0, false, {}, add_pubs, amount_keys, out_key, false, tag));
  const rct::ctkeyV outPk = {{rct::pk2rct(out_key), rct::pkGen()}};
  // This type lists the pseudo outputs after the fee and uses full 64-byte amounts. The blob is 1
  // + 1 + 3 * 32 + 64 + 32 = 194 bytes.
  std::string blob(1, static_cast<char>(rct::rct_type_simple));
  blob += '\x05';
  for (int i = 0; i < 3; ++i)
    blob += std::string(32, static_cast<char>(0x20 + i));
  blob += std::string(64, '\x01');
  blob.append(reinterpret_cast<const char *>(outPk[0].mask.bytes), 32);
  rct::keyV hashes = {rct::d2h(1), rct::zero(), rct::d2h(3)};
  rct::cn_fast_hash(hashes[1], blob.data(), blob.size());
  take_commands();
  rct::key prehash;
  ASSERT_TRUE(dev->mlsag_prehash(blob, 3, 1, hashes, outPk, prehash));
  EXPECT_EQ(prehash, rct::cn_fast_hash(hashes));
  const auto commands = take_commands();
  // Type and fee, three pseudo outputs, one output, one commitment and the closing hashes.
  ASSERT_EQ(commands.size(), 1u + 3 + 1 + 1 + 1);
  // The pseudo outputs carry on the counter of the fee command, from 2 to 4, and only the last
  // drops 0x80.
  EXPECT_EQ(header_of(commands[1]), ledgertest::unhex("047c01022180"));
  EXPECT_EQ(header_of(commands[3]), ledgertest::unhex("047c01042100"));
  // Neither flag is set: the only output is also the last, and its amount is in the long format.
  EXPECT_EQ(commands[4][5], 0x00);
  ASSERT_TRUE(dev->close_tx());
}
