// The shared ring database. Every operation grows the map first (the map size
// may only change with no transaction of this process open), then runs in
// exactly one read-write transaction that a guard aborts on every failure, so
// an operation is applied wholly or not at all.
#include "wallet/node/ringdb.h"

#include <algorithm>
#include <cerrno>
#include <endian.h>
#include <cstring>
#include <sstream>

#include <boost/filesystem.hpp>

#include "common/file_util.h"
#include "common/varint_data.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex_stream.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "hoxa/varint.h"
#include "logging/log.h"
#include "wallet/wallet_errors.h"

#define RINGDB_CATEGORY "wallet.ringdb"
#define RINGDB_THROW_IF(cond, ...) \
  THROW_WALLET_EXCEPTION_IF_CAT(RINGDB_CATEGORY, cond, tools::error::wallet_internal_error, ##__VA_ARGS__)

// make_iv puts the field byte at offset 64 + 8 = 72, so a salt of another size would break its
// layout and change the derived IVs.
static_assert(sizeof(cryptonote::config::HASH_KEY_RINGDB) == 8, "the salt is 8 bytes, its zero byte included");

namespace
{
enum
{
  BLACKBALL_BLACKBALL = 0,
  BLACKBALL_UNBLACKBALL = 1,
  BLACKBALL_QUERY = 2,
  BLACKBALL_CLEAR = 3,
  // Clear and write in the same transaction.
  BLACKBALL_REPLACE = 4,
};

// Both the least free room kept in the map and its least growth step, 100 MiB, so that small
// writes do not each force a remap.
constexpr std::size_t MIN_MAP_GROWTH = 104857600;

std::string lmdb_text(int code) { return mdb_strerror(code); }

// Aborts the transaction on every way out unless it was handed to the commit.
struct txn_scope
{
  MDB_txn *txn = nullptr;
  bool active = false;
  // Declared last and therefore destroyed first, while txn and active still exist for its handler
  // to read.
  hoxa::misc_utils::auto_scope_leave_caller guard;

  // Call this once mdb_txn_begin has succeeded; before that txn is no valid handle. The handler
  // captures this, so an armed scope must stay where it is: a copied or moved one would still
  // point at the old object.
  void arm()
  {
    active = true;
    guard = hoxa::misc_utils::create_scope_leave_handler([this]() {
      if (active)
        mdb_txn_abort(txn);
    });
  }
  int commit()
  {
    // LMDB ends the transaction whether or not the commit succeeds.
    active = false;
    return mdb_txn_commit(txn);
  }
};

void begin(MDB_env *env, txn_scope &scope)
{
  // Flags of 0 ask for a write transaction. LMDB allows one writer at a time, so this call waits
  // for any other, including one in another process.
  const int dbr = mdb_txn_begin(env, nullptr, 0, &scope.txn);
  RINGDB_THROW_IF(dbr, "Failed to create LMDB transaction: " + lmdb_text(dbr));
  scope.arm();
}

std::string join(const std::vector<std::uint64_t> &v)
{
  std::ostringstream s;
  for (std::size_t i = 0; i < v.size(); ++i)
    s << (i ? " " : "") << v[i];
  return s.str();
}

// Writes one record: its key is the key image encrypted as field 0, its value the tag and the
// offsets as varints, encrypted as field 1. The two fields give different IVs, so key and value do
// not share a keystream. A put without flags replaces a ring already stored for that key image.
void store_relative_ring(MDB_txn *txn, MDB_dbi &dbi, const crypto::key_image &key_image,
                         const std::vector<std::uint64_t> &relative_ring, const crypto::chacha_key &chacha_key)
{
  using namespace tools::ringdb_format;
  std::string key = encrypt(key_image, chacha_key, 0);
  // The leading tag is how get_rings tells this layout from the older one without a tag.
  std::string payload = tools::get_varint_data(RING_TAG);
  for (const std::uint64_t o : relative_ring)
    payload += tools::get_varint_data(o);
  std::string value = encrypt(payload, key_image, chacha_key, 1);
  MDB_val k{key.size(), &key[0]};
  MDB_val v{value.size(), &value[0]};
  const int dbr = mdb_put(txn, dbi, &k, &v, 0);
  RINGDB_THROW_IF(dbr, "Failed to set ring for key image in LMDB table: " + lmdb_text(dbr));
}

// Reads up to 32 bytes of a key, zero past its end.
void load_hash32(const MDB_val *v, unsigned char (&out)[32], std::size_t &present)
{
  present = std::min<std::size_t>(v->mv_size, 32);
  std::memset(out, 0, sizeof(out));
  if (present)
    std::memcpy(out, v->mv_data, present);
}

// Built byte by byte, so the result is the same on hosts of either byte order and the pointer
// needs no alignment.
std::uint32_t le32(const unsigned char *p)
{
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
} // namespace

namespace tools
{
namespace ringdb_format
{
// The IV is the start of a hash over the key image, the key, the salt and, for a nonzero field,
// the field byte. Equal inputs give an equal IV, and this repeatability is what lets an encrypted
// key image serve as a lookup key.
crypto::chacha_iv make_iv(const crypto::key_image &key_image, const crypto::chacha_key &key, std::uint8_t field)
{
  unsigned char buffer[32 + 32 + sizeof(cryptonote::config::HASH_KEY_RINGDB) + 1];
  std::memcpy(buffer, &key_image, 32);
  std::memcpy(buffer + 32, key.data(), 32);
  std::memcpy(buffer + 64, cryptonote::config::HASH_KEY_RINGDB, sizeof(cryptonote::config::HASH_KEY_RINGDB));
  buffer[72] = field;
  // Field 0 hashes 72 bytes and leaves its own byte out; field 1 hashes 73. Counting the byte for
  // field 0 too would change every database key, and stored rings would no longer be found.
  const crypto::hash hash = crypto::cn_fast_hash(buffer, field ? 73 : 72);
  // The buffer contains the secret key, so it is wiped before the stack space is reused.
  memwipe(buffer, sizeof(buffer));
  crypto::chacha_iv iv;
  std::memcpy(iv.data, hash.data, sizeof(iv.data));
  return iv;
}

// The result is the IV followed by the ciphertext, so it is sizeof(iv) bytes longer than the
// plaintext.
std::string encrypt(const std::string &plaintext, const crypto::key_image &key_image, const crypto::chacha_key &key,
                    std::uint8_t field)
{
  const crypto::chacha_iv iv = make_iv(key_image, key, field);
  std::string ciphertext(sizeof(iv) + plaintext.size(), '\0');
  std::memcpy(&ciphertext[0], iv.data, sizeof(iv));
  crypto::chacha20(plaintext.data(), plaintext.size(), key, iv, &ciphertext[sizeof(iv)]);
  return ciphertext;
}

// Here the key image is both the text to encrypt and an input to the IV; field 0 gives the form
// used as database key.
std::string encrypt(const crypto::key_image &key_image, const crypto::chacha_key &key, std::uint8_t field)
{
  return encrypt(std::string(reinterpret_cast<const char *>(&key_image), sizeof(key_image)), key_image, key, field);
}

// The IV is derived again, and the stored copy is just skipped. A wrong key or field is not
// noticed here: the result is then meaningless bytes, and it is left to the tag test in
// decompress_ring to reject them.
std::string decrypt(const std::string &ciphertext, const crypto::key_image &key_image, const crypto::chacha_key &key,
                    std::uint8_t field)
{
  const crypto::chacha_iv iv = make_iv(key_image, key, field);
  // Must come before the subtraction below, which is unsigned and would wrap for a shorter text.
  RINGDB_THROW_IF(ciphertext.size() < sizeof(iv), "Bad ciphertext text");
  std::string plaintext(ciphertext.size() - sizeof(iv), '\0');
  crypto::chacha20(ciphertext.data() + sizeof(iv), ciphertext.size() - sizeof(iv), key, iv, &plaintext[0]);
  return plaintext;
}

// Reads varints up to the end of the string. With a nonzero tag the first value must equal it and
// is dropped: for tag 7, the values 7 100 3 give {100, 3}, while 9 100 3 give an empty list. With
// tag 0 every value is returned. An empty result can therefore mean a mismatch or an empty ring,
// and get_rings has to tell them apart.
std::vector<std::uint64_t> decompress_ring(const std::string &s, std::uint64_t tag)
{
  std::vector<std::uint64_t> ring;
  const auto *p = reinterpret_cast<const std::uint8_t *>(s.data());
  for (std::size_t pos = 0; pos < s.size();)
  {
    std::uint64_t v;
    const int read = static_cast<int>(hoxa::read_varint(p + pos, s.size() - pos, v));
    // Besides rejecting malformed input, this ensures that pos moves forward on each round, so the
    // loop ends.
    RINGDB_THROW_IF(read <= 0 || read > 256, "Internal error decompressing ring");
    pos += read;
    if (tag)
    {
      if (v != tag)
        return {};
      // The tag is used up: from here on values count as offsets, even one equal to the tag.
      tag = 0;
    }
    else
      ring.push_back(v);
  }
  return ring;
}

// Words 7 down to 0 of the first 32 bytes, as the stored order has it. A key
// shorter than 32 bytes (written by another program) is read as far as it
// goes and sorts before longer keys equal on those bytes.
int compare_hash32(const MDB_val *a, const MDB_val *b)
{
  // The usual case, two full keys. Bytes from the 33rd on take no part in the order.
  if (a->mv_size >= 32 && b->mv_size >= 32)
  {
    const auto *pa = static_cast<const unsigned char *>(a->mv_data);
    const auto *pb = static_cast<const unsigned char *>(b->mv_data);
    // Starting with the last word makes byte 31 the most significant: a key with only byte 31 set
    // to 1 sorts after one whose bytes 0 to 30 are all 255. Existing files are sorted this way, so
    // another order would make lookups miss stored records.
    for (int n = 7; n >= 0; --n)
    {
      const std::uint32_t wa = le32(pa + 4 * n), wb = le32(pb + 4 * n);
      if (wa != wb)
        return wa < wb ? -1 : 1;
    }
    return 0;
  }
  unsigned char ka[32], kb[32];
  std::size_t la, lb;
  load_hash32(a, ka, la);
  load_hash32(b, kb, lb);
  for (int n = 7; n >= 0; --n)
  {
    const std::uint32_t wa = le32(ka + 4 * n), wb = le32(kb + 4 * n);
    if (wa != wb)
      return wa < wb ? -1 : 1;
  }
  // Zero filling can make a short key look equal to a longer one that ends in zeros; the length,
  // counted up to 32, then decides.
  return la < lb ? -1 : la > lb ? 1 : 0;
}

// Sorts the output indices of one amount by number. As stored bytes, 256 is 00 01 and 255 is FF
// 00, so a plain byte comparison would put 256 first. Copying into locals avoids any demand on
// alignment, and a value shorter than 8 bytes is filled with zeros.
int compare_uint64(const MDB_val *a, const MDB_val *b)
{
  std::uint64_t va = 0, vb = 0;
  std::memcpy(&va, a->mv_data, std::min<std::size_t>(a->mv_size, 8));
  std::memcpy(&vb, b->mv_data, std::min<std::size_t>(b->mv_size, 8));
  va = le64toh(va);
  vb = le64toh(vb);
  return va < vb ? -1 : va > vb ? 1 : 0;
}

// Returns 0 or an error code instead of throwing, so each caller has to check it before beginning
// its transaction. needed is an estimate of the bytes about to be written.
int resize_env(MDB_env *env, const char *db_path, std::size_t needed)
{
  MDB_envinfo mei;
  MDB_stat mst;
  int ret = mdb_env_info(env, &mei);
  if (ret)
    return ret;
  ret = mdb_env_stat(env, &mst);
  if (ret)
    return ret;
  // Example: with 4096-byte pages, last page 30000 and needed 0, used is 122880000 and the room
  // wanted is 104857600 more, 227737600 in total. A map of 209715200 is too small and grows to
  // 314572800.
  const std::uint64_t increment = std::max<std::uint64_t>(needed, MIN_MAP_GROWTH);
  const std::uint64_t used = std::uint64_t(mst.ms_psize) * mei.me_last_pgno;
  const std::uint64_t mapsize = mei.me_mapsize;
  // Setting the same size would only unmap and map the file again.
  if (mapsize >= increment + used)
    return 0;
  // A failed query of the disk is logged and the growth goes ahead; a known shortage stops it with
  // ENOSPC before the map is touched.
  boost::system::error_code ec;
  const boost::filesystem::space_info si = boost::filesystem::space(db_path, ec);
  if (ec)
    MLOG_WARNING(RINGDB_CATEGORY, "Unable to query free disk space.");
  else if (si.available < increment)
  {
    MLOG_ERROR(RINGDB_CATEGORY, "!! WARNING: Insufficient free space to extend database !!: "
                                    << si.available / 1048576 << " MB available");
    return ENOSPC;
  }
  return mdb_env_set_mapsize(env, mapsize + increment);
}

// mdb_env_open is called without flags and so expects a directory. A path that is not one is cut
// to its parent: /data/ring.mdb gives /data.
std::string get_rings_filename(const std::string &path)
{
  boost::filesystem::path filename(path);
  if (!boost::filesystem::is_directory(filename))
    filename.remove_filename();
  return filename.string();
}
} // namespace ringdb_format

using namespace ringdb_format;

ringdb::ringdb(std::string filename, const std::string &genesis)
    : db_path(std::move(filename)), env(nullptr), rings_dbi(0), blackballs_dbi(0)
{
  tools::create_directories_if_necessary(db_path);
  int dbr = mdb_env_create(&env);
  RINGDB_THROW_IF(dbr, "Failed to create LDMB environment: " + lmdb_text(dbr));
  // A constructor that throws gets no destructor call, so the environment has to be closed in the
  // handler. By then unwinding out of open() has already ended its transaction.
  try
  {
    open(genesis);
  }
  catch (...)
  {
    // The transaction is gone already; no half-open object stays behind.
    mdb_env_close(env);
    env = nullptr;
    throw;
  }
}

void ringdb::open(const std::string &genesis)
{
  // Has to precede mdb_env_open. Two covers the rings and the blackballs table; a further named
  // table needs a higher limit.
  int dbr = mdb_env_set_maxdbs(env, 2);
  RINGDB_THROW_IF(dbr, "Failed to set max env dbs: " + lmdb_text(dbr));
  const std::string actual_filename = get_rings_filename(db_path);
  dbr = mdb_env_open(env, actual_filename.c_str(), 0, 0664);
  RINGDB_THROW_IF(dbr, "Failed to open rings database file '" + actual_filename + "': " + lmdb_text(dbr));

  txn_scope scope;
  begin(env, scope);
  // The genesis string in the table names keeps the records of different chains apart within one
  // environment.
  dbr = mdb_dbi_open(scope.txn, ("rings-" + genesis).c_str(), MDB_CREATE, &rings_dbi);
  RINGDB_THROW_IF(dbr, "Failed to open LMDB dbi: " + lmdb_text(dbr));
  // LMDB does not store comparison functions in the file, so this has to be set on each open,
  // before any record is reached through the handle.
  mdb_set_compare(scope.txn, rings_dbi, compare_hash32);

  // The amount is the key and its output indices are sorted duplicates under it. The flags require
  // integer keys and values of one size, which the 8-byte pairs in blackball_worker meet.
  dbr = mdb_dbi_open(scope.txn, ("blackballs2-" + genesis).c_str(),
                     MDB_CREATE | MDB_DUPSORT | MDB_INTEGERKEY | MDB_DUPFIXED, &blackballs_dbi);
  RINGDB_THROW_IF(dbr, "Failed to open LMDB dbi: " + lmdb_text(dbr));
  mdb_set_dupsort(scope.txn, blackballs_dbi, compare_uint64);

  // The two table handles become usable by later transactions once this one has committed.
  dbr = scope.commit();
  RINGDB_THROW_IF(dbr, "Failed to commit txn creating/opening database: " + lmdb_text(dbr));
}

ringdb::~ringdb() { close(); }

// The null test makes a second call do nothing, so an explicit close() can be followed by the
// destructor. Other methods need an open environment and must not be called afterwards.
void ringdb::close()
{
  if (env)
  {
    mdb_dbi_close(env, rings_dbi);
    mdb_dbi_close(env, blackballs_dbi);
    mdb_env_close(env);
    env = nullptr;
  }
}

bool ringdb::add_rings(const crypto::chacha_key &chacha_key, const cryptonote::transaction_prefix &tx)
{
  // Allows 1056 bytes per input. The estimate matters once it exceeds the minimum growth: 100000
  // inputs ask for 105600000 bytes.
  int dbr = resize_env(env, db_path.c_str(), tx.vin.size() * 1056);
  RINGDB_THROW_IF(dbr, "Failed to set env map size");
  txn_scope scope;
  begin(env, scope);
  for (const cryptonote::txin_v &in : tx.vin)
  {
    const auto *txin = std::get_if<cryptonote::txin_to_key>(&in);
    // A ring of one member has no decoys to remember. remove_rings applies the same test to a
    // transaction; keep the two alike, so that it looks for just what was stored here.
    if (!txin || txin->key_offsets.size() == 1)
      continue;
    store_relative_ring(scope.txn, rings_dbi, txin->k_image, txin->key_offsets, chacha_key);
  }
  dbr = scope.commit();
  RINGDB_THROW_IF(dbr, "Failed to commit txn adding ring to database: " + lmdb_text(dbr));
  return true;
}

// Key images without a record are passed over, so removing a ring twice, or listing a key image
// twice, is no error.
bool ringdb::remove_rings(const crypto::chacha_key &chacha_key, const std::vector<crypto::key_image> &key_images)
{
  int dbr = resize_env(env, db_path.c_str(), 0);
  RINGDB_THROW_IF(dbr, "Failed to set env map size");
  txn_scope scope;
  begin(env, scope);
  for (const crypto::key_image &key_image : key_images)
  {
    // Encrypting again yields the same bytes as when the ring was stored, so this is an exact
    // lookup.
    std::string key = encrypt(key_image, chacha_key, 0);
    MDB_val k{key.size(), &key[0]};
    MDB_val data;
    dbr = mdb_get(scope.txn, rings_dbi, &k, &data);
    RINGDB_THROW_IF(dbr && dbr != MDB_NOTFOUND, "Failed to look for key image in LMDB table: " + lmdb_text(dbr));
    if (dbr == MDB_NOTFOUND)
      continue;
    RINGDB_THROW_IF(data.mv_size <= 0, "Invalid ring data size");
    MLOG_DEBUG(RINGDB_CATEGORY, "Removing ring data for key image " << hoxa::formatted_hex(key_image));
    dbr = mdb_del(scope.txn, rings_dbi, &k, nullptr);
    RINGDB_THROW_IF(dbr, "Failed to remove ring to database: " + lmdb_text(dbr));
  }
  dbr = scope.commit();
  RINGDB_THROW_IF(dbr, "Failed to commit txn removing ring to database: " + lmdb_text(dbr));
  return true;
}

bool ringdb::remove_rings(const crypto::chacha_key &chacha_key, const cryptonote::transaction_prefix &tx)
{
  std::vector<crypto::key_image> key_images;
  key_images.reserve(tx.vin.size());
  for (const cryptonote::txin_v &in : tx.vin)
  {
    const auto *txin = std::get_if<cryptonote::txin_to_key>(&in);
    if (!txin || txin->key_offsets.size() == 1)
      continue;
    key_images.push_back(txin->k_image);
  }
  return remove_rings(chacha_key, key_images);
}

// The first key image without a record ends the call with false, and the guard aborts the
// transaction. all_outs then holds the rings found before it, so use it only after true, when its
// entries follow the order of key_images.
bool ringdb::get_rings(const crypto::chacha_key &chacha_key, const std::vector<crypto::key_image> &key_images,
                       std::vector<std::vector<std::uint64_t>> &all_outs)
{
  all_outs.clear();
  all_outs.reserve(key_images.size());
  int dbr = resize_env(env, db_path.c_str(), 0);
  RINGDB_THROW_IF(dbr, "Failed to set env map size: " + lmdb_text(dbr));
  txn_scope scope;
  begin(env, scope);
  for (const crypto::key_image &key_image : key_images)
  {
    std::string key = encrypt(key_image, chacha_key, 0);
    MDB_val k{key.size(), &key[0]};
    MDB_val data;
    dbr = mdb_get(scope.txn, rings_dbi, &k, &data);
    RINGDB_THROW_IF(dbr && dbr != MDB_NOTFOUND, "Failed to look for key image in LMDB table: " + lmdb_text(dbr));
    if (dbr == MDB_NOTFOUND)
      return false;
    RINGDB_THROW_IF(data.mv_size <= 0, "Invalid ring data size");
    // Copied out at once, because the memory LMDB returns belongs to the transaction.
    const std::string stored(static_cast<const char *>(data.mv_data), data.mv_size);
    std::vector<std::uint64_t> outs;
    // Two layouts are tried. The current one is encrypted as field 1 and begins with the tag; if
    // decoding it throws or the tag differs, the record is read as field 0 without a tag. An
    // exception from that second attempt is not caught and reaches the caller.
    bool tagged = false;
    try
    {
      // A ring stored empty is the tag alone: it is no older record.
      const std::string plain = decrypt(stored, key_image, chacha_key, 1);
      outs = decompress_ring(plain, RING_TAG);
      tagged = !outs.empty() || plain == tools::get_varint_data(RING_TAG);
    }
    catch (...)
    {
    }
    if (!tagged)
      outs = decompress_ring(decrypt(stored, key_image, chacha_key, 0), 0);
    MLOG_DEBUG(RINGDB_CATEGORY, "Found ring for key image " << hoxa::formatted_hex(key_image) << ":");
    MLOG_DEBUG(RINGDB_CATEGORY, "Relative: " << join(outs));
    // Each relative offset is added to the sum before it: {100, 3, 5} becomes {100, 103, 108}.
    outs = cryptonote::relative_output_offsets_to_absolute(outs);
    MLOG_DEBUG(RINGDB_CATEGORY, "Absolute: " << join(outs));
    all_outs.push_back(std::move(outs));
  }
  dbr = scope.commit();
  RINGDB_THROW_IF(dbr, "Failed to commit txn getting ring from database: " + lmdb_text(dbr));
  return true;
}

// A lookup for a single key image; outs is left untouched when there is no record.
bool ringdb::get_ring(const crypto::chacha_key &chacha_key, const crypto::key_image &key_image,
                      std::vector<std::uint64_t> &outs)
{
  std::vector<std::vector<std::uint64_t>> all_outs;
  if (!get_rings(chacha_key, std::vector<crypto::key_image>(1, key_image), all_outs))
    return false;
  outs = std::move(all_outs.front());
  return true;
}

bool ringdb::set_rings(const crypto::chacha_key &chacha_key,
                       const std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &rings,
                       bool relative)
{
  std::size_t n_outs = 0;
  for (const auto &ring : rings)
    n_outs += ring.second.size();
  // Allows 64 bytes per ring member. Empty rings add nothing to the estimate and rely on the
  // minimum growth.
  int dbr = resize_env(env, db_path.c_str(), 64 * n_outs);
  RINGDB_THROW_IF(dbr, "Failed to set env map size: " + lmdb_text(dbr));
  txn_scope scope;
  begin(env, scope);
  for (const auto &ring : rings)
  {
    if (relative)
      store_relative_ring(scope.txn, rings_dbi, ring.first, ring.second, chacha_key);
    else
      store_relative_ring(scope.txn, rings_dbi, ring.first,
                          cryptonote::absolute_output_offsets_to_relative(ring.second), chacha_key);
  }
  dbr = scope.commit();
  RINGDB_THROW_IF(dbr, "Failed to commit txn setting ring to database: " + lmdb_text(dbr));
  return true;
}

// set_rings reports failure by throwing, so its return value holds nothing to pass on.
bool ringdb::set_ring(const crypto::chacha_key &chacha_key, const crypto::key_image &key_image,
                      const std::vector<std::uint64_t> &outs, bool relative)
{
  std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> rings;
  rings.emplace_back(key_image, outs);
  set_rings(chacha_key, rings, relative);
  return true;
}

// Runs every operation on the blackballs table, in which an output is a pair of amount and index.
// Failures throw; the return value carries information for the query alone and is true for the
// other operations.
bool ringdb::blackball_worker(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &outputs, int op)
{
  RINGDB_THROW_IF(outputs.size() > 1 && op == BLACKBALL_QUERY,
                  "Blackball query only makes sense for a single output");
  int dbr = resize_env(env, db_path.c_str(), 64 * outputs.size());
  RINGDB_THROW_IF(dbr, "Failed to set env map size: " + lmdb_text(dbr));
  txn_scope scope;
  begin(env, scope);
  // Clearing in the same transaction as the writes means that a failure brings back the former
  // list, and an empty list of outputs simply clears it. The argument 0 empties the table but
  // keeps its handle usable.
  if (op == BLACKBALL_REPLACE)
  {
    dbr = mdb_drop(scope.txn, blackballs_dbi, 0);
    RINGDB_THROW_IF(dbr, "Failed to clear blackballs table: " + lmdb_text(dbr));
  }
  MDB_cursor *cursor;
  dbr = mdb_cursor_open(scope.txn, blackballs_dbi, &cursor);
  RINGDB_THROW_IF(dbr, "Failed to create cursor for blackballs table: " + lmdb_text(dbr));
  // The cursor belongs to a read-write transaction: it is closed before the
  // commit here, and freed by the abort on a failure.
  bool ret = true;
  for (const auto &output : outputs)
  {
    std::uint64_t amount = htole64(output.first), index = htole64(output.second);
    MDB_val key{sizeof(amount), &amount};
    MDB_val data{sizeof(index), &index};
    switch (op)
    {
    case BLACKBALL_BLACKBALL:
    case BLACKBALL_REPLACE:
      MLOG_DEBUG(RINGDB_CATEGORY, "Marking output " << output.first << "/" << output.second << " as spent");
      // MDB_NODUPDATA refuses a pair that is already present. That is the state asked for, so
      // marking an output twice counts as success.
      dbr = mdb_cursor_put(cursor, &key, &data, MDB_NODUPDATA);
      if (dbr == MDB_KEYEXIST)
        dbr = 0;
      break;
    case BLACKBALL_UNBLACKBALL:
      MLOG_DEBUG(RINGDB_CATEGORY, "Marking output " << output.first << "/" << output.second << " as unspent");
      // Both amount and index must match exactly. For a pair that is not in the table dbr stays
      // MDB_NOTFOUND, and the check after the switch throws, which undoes the operation.
      dbr = mdb_cursor_get(cursor, &key, &data, MDB_GET_BOTH);
      if (dbr == 0)
        dbr = mdb_cursor_del(cursor, 0);
      break;
    case BLACKBALL_QUERY:
      dbr = mdb_cursor_get(cursor, &key, &data, MDB_GET_BOTH);
      RINGDB_THROW_IF(dbr && dbr != MDB_NOTFOUND, "Failed to lookup in blackballs table: " + lmdb_text(dbr));
      // Here absence is an answer and not an error, so the code is reset before the common check
      // below.
      ret = dbr != MDB_NOTFOUND;
      if (dbr == MDB_NOTFOUND)
        dbr = 0;
      break;
    case BLACKBALL_CLEAR:
      break;
    default:
      THROW_WALLET_EXCEPTION_CAT(RINGDB_CATEGORY, tools::error::wallet_internal_error, "Invalid blackball op");
    }
    RINGDB_THROW_IF(dbr, "Failed to query blackballs table: " + lmdb_text(dbr));
  }
  mdb_cursor_close(cursor);

  // The table is emptied after its cursor has been closed, still inside the transaction, so a
  // failed commit leaves the old list in place.
  if (op == BLACKBALL_CLEAR)
  {
    dbr = mdb_drop(scope.txn, blackballs_dbi, 0);
    RINGDB_THROW_IF(dbr, "Failed to clear blackballs table: " + lmdb_text(dbr));
  }

  dbr = scope.commit();
  RINGDB_THROW_IF(dbr, "Failed to commit txn blackballing output to database: " + lmdb_text(dbr));
  return ret;
}

bool ringdb::blackball(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &outputs)
{
  return blackball_worker(outputs, BLACKBALL_BLACKBALL);
}

bool ringdb::blackball(const std::pair<std::uint64_t, std::uint64_t> &output)
{
  return blackball_worker(std::vector<std::pair<std::uint64_t, std::uint64_t>>(1, output), BLACKBALL_BLACKBALL);
}

bool ringdb::unblackball(const std::pair<std::uint64_t, std::uint64_t> &output)
{
  return blackball_worker(std::vector<std::pair<std::uint64_t, std::uint64_t>>(1, output), BLACKBALL_UNBLACKBALL);
}

bool ringdb::blackballed(const std::pair<std::uint64_t, std::uint64_t> &output)
{
  return blackball_worker(std::vector<std::pair<std::uint64_t, std::uint64_t>>(1, output), BLACKBALL_QUERY);
}

// With no outputs the loop does not run, and the worker goes straight to emptying the table.
bool ringdb::clear_blackballs() { return blackball_worker({}, BLACKBALL_CLEAR); }

bool ringdb::replace_blackballs(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &outputs)
{
  return blackball_worker(outputs, BLACKBALL_REPLACE);
}
} // namespace tools
