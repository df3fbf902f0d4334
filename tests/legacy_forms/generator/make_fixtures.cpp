// Writes the older-form fixtures through Boost's own native output archive and
// through Boost's example portable output archive, or checks that the
// checked-in files hold exactly those bytes.
//   make_fixtures --write DIR | --check DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/archive/binary_oarchive.hpp>
#include "portable_binary_oarchive.hpp"

#include "legacy_forms/generator/sample.h"
#include "legacy_forms/generator/savers.h"
#include "legacy_forms/generator/savers_construction.h"

namespace
{
struct fixture
{
  std::string name;
  std::function<void(boost::archive::binary_oarchive &)> native;
  std::function<void(portable_binary_oarchive &)> portable;
};

std::vector<fixture> g_fixtures;

template <class F> void add(std::string name, F f)
{
  g_fixtures.push_back({std::move(name), f, f});
}

template <class T, unsigned Low, unsigned... I>
void add_versions(const std::string &name, const T &value, std::integer_sequence<unsigned, I...>)
{
  (add(name + "_v" + std::to_string(Low + I),
       [value](auto &a) {
         const fixture_gen::at_version<T, Low + I> w{&value};
         a << w;
       }),
   ...);
}

template <unsigned Low, unsigned High, class T> void add_versions(const std::string &name, const T &value)
{
  add_versions<T, Low>(name, value, std::make_integer_sequence<unsigned, High - Low + 1>{});
}

template <unsigned V> void add_cache(const std::shared_ptr<tools::wallet2_cache_state> &state)
{
  add("cache_v" + std::to_string(V), [state](auto &a) {
    const fixture_gen::cache_at<V> w{state.get()};
    a << w;
  });
}

void add_sets()
{
  using records = tools::wallet2_records;
  records::signed_tx_set signed_set;
  signed_set.ptx = {fixture_sample::pending()};
  signed_set.key_images = {fixture_sample::filled<crypto::key_image>(0x50)};
  signed_set.tx_key_images.emplace(fixture_sample::filled<crypto::public_key>(0x51),
                                   fixture_sample::filled<crypto::key_image>(0x52));
  add_versions<0, 1>("signed_tx_set", signed_set);

  records::multisig_tx_set multisig_set;
  multisig_set.m_ptx = {fixture_sample::pending()};
  multisig_set.m_signers.insert(fixture_sample::filled<crypto::public_key>(0x53));
  add_versions<0, 1>("multisig_tx_set", multisig_set);

  records::unsigned_tx_set unsigned_set;
  unsigned_set.txes = {fixture_sample::construction()};
  unsigned_set.transfers = std::make_tuple(5, 6, std::vector<records::transfer_details>{fixture_sample::transfer(0x20)});
  add_versions<0, 1>("unsigned_tx_set", unsigned_set);

  const std::vector<records::multisig_info> infos = {fixture_sample::transfer(0x20).m_multisig_info[0]};
  add("multisig_infos", [infos](auto &a) { a << infos; });

  const fixture_gen::output_export outputs(3, 9, {fixture_sample::transfer(0x20)});
  add("output_export", [outputs](auto &a) { a << outputs; });

  fixture_gen::reserve_proof proof;
  records::reserve_proof_entry entry;
  entry.txid = fixture_sample::filled<crypto::hash>(0x54);
  entry.index_in_tx = 1;
  entry.shared_secret = fixture_sample::filled<crypto::public_key>(0x55);
  entry.key_image = fixture_sample::filled<crypto::key_image>(0x56);
  entry.shared_secret_sig = fixture_sample::filled<crypto::signature>(0x57);
  entry.key_image_sig = fixture_sample::filled<crypto::signature>(0x58);
  proof.entries = {entry};
  proof.signatures.emplace(fixture_sample::filled<crypto::public_key>(0x59), fixture_sample::filled<crypto::signature>(0x5A));
  add("reserve_proof", [proof](auto &a) { a << proof.entries << proof.signatures; });
}

void build()
{
  add_versions<0, 12>("owned_output", fixture_sample::transfer(0x20));
  add_versions<16, 18>("address_book", fixture_sample::address_book(true));
  add_versions<16, 18>("address_book_no_id", fixture_sample::address_book(false));
  add_versions<0, 5>("payment", fixture_sample::payment(0x90));
  tools::wallet2_records::pool_payment_details pool;
  pool.m_pd = fixture_sample::payment(0x91);
  pool.m_double_spend_seen = true;
  add_versions<0, 1>("pool_payment", pool);
  add_versions<0, 8>("unconfirmed_transfer", fixture_sample::unconfirmed());
  add_versions<0, 6>("confirmed_transfer", fixture_sample::confirmed());
  add_versions<0, 2>("destination", fixture_sample::destination());

  add_versions<0, 2>("prunable", fixture_sample::prunable(false));
  add_versions<0, 2>("prunable_range_sigs", fixture_sample::prunable(true));
  add_versions<0, 1>("source_entry", fixture_sample::source());
  add_versions<0, 1>("multisig_out", fixture_sample::multisig_out());
  add_versions<0, 1>("multisig_sig", fixture_sample::multisig_sig());
  add_versions<0, 4>("construction_data", fixture_sample::construction());
  add_versions<0, 3>("pending_tx", fixture_sample::pending());
  add_sets();

  // Damaged records the readers must refuse.
  tools::wallet2_records::transfer_details past = fixture_sample::transfer(0x20);
  past.m_internal_output_index = 2;
  add_versions<0, 0>("owned_output_index_past", past);
  cryptonote::tx_source_entry source = fixture_sample::source();
  source.real_output = 2;
  add_versions<1, 1>("source_entry_real_output_past", source);
  rct::multisig_out mismatch = fixture_sample::multisig_out();
  mismatch.mu_p.pop_back();
  add_versions<1, 1>("multisig_out_mu_p_mismatch", mismatch);

  auto state = std::make_shared<tools::wallet2_cache_state>();
  fixture_sample::cache(*state);
  add_cache<4>(state);
  add_cache<5>(state);
  add_cache<13>(state);
  add_cache<14>(state);
  add_cache<17>(state);
  add_cache<20>(state);
  add_cache<29>(state);
  add_cache<30>(state);
  add_cache<31>(state);
  add_cache<32>(state);
}

std::string native_bytes(const fixture &f)
{
  std::ostringstream os;
  {
    boost::archive::binary_oarchive a(os);
    f.native(a);
  }
  return os.str();
}

std::string portable_bytes(const fixture &f, unsigned flags)
{
  std::ostringstream os;
  {
    portable_binary_oarchive a(os, flags);
    f.portable(a);
  }
  return os.str();
}

std::string read_file(const std::filesystem::path &p)
{
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every fixture file with the bytes it must hold.
std::vector<std::pair<std::filesystem::path, std::string>> outputs()
{
  std::vector<std::pair<std::filesystem::path, std::string>> out;
  for (const fixture &f : g_fixtures)
  {
    out.emplace_back(std::filesystem::path("binary") / (f.name + ".bin"), native_bytes(f));
    out.emplace_back(std::filesystem::path("portable") / (f.name + ".bin"),
                     portable_bytes(f, endian_little));
  }
  for (const fixture &f : g_fixtures)
    if (f.name == "cache_v32")
      out.emplace_back(std::filesystem::path("portable") / "cache_v32_big_endian.bin",
                       portable_bytes(f, endian_big));
  return out;
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 3 || (std::string(argv[1]) != "--write" && std::string(argv[1]) != "--check"))
  {
    std::fprintf(stderr, "usage: %s --write DIR | --check DIR\n", argv[0]);
    return 2;
  }
  const bool write = std::string(argv[1]) == "--write";
  const std::filesystem::path dir(argv[2]);
  build();
  int failures = 0;
  for (const auto &[rel, bytes] : outputs())
  {
    const std::filesystem::path p = dir / rel;
    if (write)
    {
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    else if (read_file(p) != bytes)
    {
      std::fprintf(stderr, "differs from the generator: %s\n", p.c_str());
      ++failures;
    }
  }
  std::printf("%s %zu fixtures, %d differ\n", write ? "wrote" : "checked", g_fixtures.size(), failures);
  return failures == 0 ? 0 : 1;
}
