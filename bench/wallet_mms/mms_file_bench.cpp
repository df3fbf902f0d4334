// The store file: write then read of 1,000 messages of 10 KiB, beside the
// same work done bare: two slow hashes, the cipher over the bytes twice, one
// file write and one read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "crypto/pow/slow_hash.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/net/http_client.h"
#include "paired.h"
#include "smoke.h"
#include "wallet/multisig/mms/message_store.h"

namespace
{
// The constructor does all the slow preparation: it fills a store in memory, writes it once, and
// keeps the resulting file's bytes so the bare side handles exactly as much data as the store's
// own file holds.
struct fixture
{
  std::string dir = (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vorn-mms-%%%%-%%%%"))
                        .string();
  mms::multisig_wallet_state state;
  mms::message_store store{std::make_unique<hoxa::net_utils::http::http_simple_client>()};
  mms::message_store reader{std::make_unique<hoxa::net_utils::http::http_simple_client>()};
  std::string path;
  std::string bytes;
  std::string cipher;
  std::string back;

  fixture()
  {
    boost::filesystem::create_directories(dir);
    path = dir + "/w.mms";
    crypto::secret_key spend;
    // The view secret key ends up in the state itself, because both the store calls and the bare
    // hashes use it later; the spend secret is dropped with the constructor.
    crypto::generate_keys(state.address.m_spend_public_key, spend);
    crypto::generate_keys(state.address.m_view_public_key, state.view_secret_key);
    // No file while filling: each message would otherwise write the whole store.
    store.init(state, "me", "BM-me", 3, 2);
    const std::string content(10 * 1024, 'c');
    for (int i = 0; i < 1000; ++i)
      store.add_message(state, 1, mms::message_type::multisig_sync_data, mms::message_direction::in, content);
    store.write_to_file(state, path);
    hoxa::file_io_utils::load_file_to_string(path, bytes);
    // Sized once to the file's length, so the bare cipher calls have room for their whole output
    // and never allocate.
    cipher.resize(bytes.size());
  }
  // Also removes the bare file, which the benchmark puts in the same directory.
  ~fixture() { boost::filesystem::remove_all(dir); }
};

void BM_mms_write_read(benchmark::State &st)
{
  fixture f;
  const std::string bare = f.dir + "/bare";
  unsigned char key[32] = {1};
  unsigned char nonce[8] = {2};
  vorn_bench::paired(
      st, 1,
      [&] {
        // One object writes and another reads, so the messages read do not land in the store that
        // is written again next time.
        f.store.write_to_file(f.state, f.path);
        f.reader.read_from_file(f.state, f.path, false);
      },
      [&] {
        char hash[32];
        // One slow hash stands before each half, the write and the read, as each derives its key
        // anew.
        cn_slow_hash(&f.state.view_secret_key, 32, hash, 0, 0, 0);
        crypto_stream_chacha20_xor(reinterpret_cast<unsigned char *>(f.cipher.data()),
                                   reinterpret_cast<const unsigned char *>(f.bytes.data()), f.bytes.size(), nonce, key);
        hoxa::file_io_utils::save_string_to_file(bare, f.cipher);
        // Opened again only to flush the data to disk before it is read back; fsync needs a
        // descriptor, not write access.
        const int fd = ::open(bare.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
        hoxa::file_io_utils::load_file_to_string(bare, f.back);
        cn_slow_hash(&f.state.view_secret_key, 32, hash, 0, 0, 0);
        // ChaCha20 is an XOR with a key stream, so the same key and nonce turn the bytes back into
        // the plain ones. The length is unchanged, so the result fits in the same buffer, and the
        // source bytes stay intact for the next call.
        crypto_stream_chacha20_xor(reinterpret_cast<unsigned char *>(f.cipher.data()),
                                   reinterpret_cast<const unsigned char *>(f.back.data()), f.back.size(), nonce, key);
        benchmark::DoNotOptimize(f.cipher.data());
      });
}
BENCHMARK(BM_mms_write_read)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(vorn_bench::iterations(20));
} // namespace
