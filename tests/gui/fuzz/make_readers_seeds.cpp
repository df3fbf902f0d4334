// Writes the seeds of gui_readers_fuzz, behind the reader's byte: a manifest
// payload and a whole envelope of it (the target signs payloads itself),
// attachment envelopes from the wallet's encoder, small media of each format,
// a peer object, a records file and a books index from the wallet's writers,
// requests to the node bridge and to a peer's server, a peer's round, payment
// journals as the send flow builds them (a split one from the split decoder),
// and a local node's answers to each request of the bridge.
// Then the seeds of gui_pool_fuzz: a RandomX login with its job and a new
// job, and a stratum session to its first work.
//   make_readers_seeds <readers corpus folder> <pool corpus folder>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "gui/common/vorn_mainnet.h"
#include "gui/peer/vornpeer_impl.h"
#include "gui/peer/vornpeer_model.h"
#include "gui/wallet/nativewallet.h"
#include "gui/wallet/paymentvoice.h"
#include "gui/wallet/vorn_split.h"
#include "gui/wallet/walletbooks.h"
#include "readers_world.h"

namespace
{
// Set once in main() before the first seed(). The pool seeds go to another folder and call
// seed_in() directly.
QString folder;

// Writes one selector byte followed by the body. An existing seed of that name is replaced, so the
// program can be run again on the same folder; a file that cannot be opened ends the program.
void seed_in(const QString &dir, const QString &name, char first, const QByteArray &body)
{
  QFile file(QDir(dir).filePath(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    std::abort();
  file.write(QByteArray(1, first) + body);
}

// The enum value becomes the selector byte, so renumbering gui_fuzz::reader makes seeds written
// earlier reach a different reader.
void seed(const QString &name, gui_fuzz::reader r, const QByteArray &body)
{
  seed_in(folder, name, static_cast<char>(r), body);
}

// Ten MPEG-1 Layer III frames at 40 kbit/s, 48 kHz.
QByteArray mp3()
{
  // 144000 * 40 / 48000 = 120 bytes a frame, so ten frames make 1200. The length must agree with
  // the rates in the header below, or the next frame would not start where a parser looks for it.
  QByteArray frame(144000 * 40 / 48000, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  // Bit-rate index 2 is 40 kbit/s and sample-rate index 1 is 48 kHz, which gives 0x24 with no
  // padding bit.
  frame[2] = char((2 << 4) | (1 << 2));
  return frame.repeated(10);
}
} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s <readers corpus folder> <pool corpus folder>\n", argv[0]);
    return 2;
  }
  folder = QString::fromLocal8Bit(argv[1]);
  const QString pool = QString::fromLocal8Bit(argv[2]);
  // QFile does not create folders, so without these calls the first seed would abort. A folder
  // that already exists is fine.
  QDir().mkpath(folder);
  QDir().mkpath(pool);
  using gui_fuzz::reader;

  // Both digests are 64 hexadecimal digits, the length of a SHA-256 in text.
  const QJsonObject asset{{"version", "1.4.2"},
                          {"filename", "VORN-Node-1.4.2-linux-x86_64.tar.gz"},
                          {"bytes", 1000},
                          {"sha256", QString(64, QLatin1Char('a'))},
                          {"binary_sha256", QString(64, QLatin1Char('b'))}};
  // The dates are set around gui_fuzz::now, from 100 before it to 86400 after it, so the manifest
  // is current by that clock whenever the seeds are made.
  const QJsonObject payload{{"schema", "vorn-node-updates-v1"},
                            {"serial", 5},
                            {"published", gui_fuzz::now - 100},
                            {"expires", gui_fuzz::now + 86400},
                            {"genesis", QString::fromLatin1(vorn_mainnet::genesis)},
                            {"compatible_with_existing_data", true},
                            {"assets", QJsonObject{{"linux-x86_64", asset}}}};
  const QByteArray compactPayload = QJsonDocument(payload).toJson(QJsonDocument::Compact);
  seed("manifest_payload", reader::manifest_payload, compactPayload);
  // Base64 contains no quotes or backslashes, so the envelope can be joined by hand without JSON
  // escaping. It carries the very bytes of the seed above.
  seed("manifest_envelope", reader::manifest_envelope,
       "{\"manifest\":\"" + compactPayload.toBase64() + "\",\"signature\":\"" + QByteArray(64, 's').toBase64() +
           "\"}");

  const QByteArray media = mp3();
  const auto text = vorn_attachment::encode(QJsonObject{{"text", "for the bread"}});
  const auto voice = vorn_attachment::encode(
      QJsonObject{{"text", "listen"}, {"format", "mp3"}, {"data", QString::fromLatin1(media.toBase64())}});
  // A refused encoding ends the run with an error instead of leaving a useless seed in the corpus.
  if (!text.valid || !voice.valid)
    return 1;
  seed("attachment_text", reader::attachment, text.data);
  seed("attachment_voice", reader::attachment, voice.data);

  // Media seeds have a second selector after the reader's byte: 0 for Ogg, 1 for M4A, 2 for MP3.
  // The media here is 4 + 125 = 129 bytes.
  seed("media_ogg", reader::voice_media, QByteArray(1, 0) + QByteArray("OggS") + QByteArray(125, 'x'));
  // The literal is split because \x20 would otherwise take the f of ftyp as another hexadecimal
  // digit. The explicit length 8 is needed since the text starts with zero bytes. With the filler
  // this is 8 + 121 = 129 bytes, as for Ogg.
  seed("media_m4a", reader::voice_media, QByteArray(1, 1) + QByteArray("\0\0\0\x20" "ftyp", 8) + QByteArray(121, 'x'));
  seed("media_mp3", reader::voice_media, QByteArray(1, 2) + media);

  // 9007199254740993 is 2^53 + 1, which a double cannot hold: a reader going through one would end
  // in 992. The other values cover an accented letter, the line separator U+2028, nesting and
  // null.
  seed("peer_object", reader::peer_json,
       vorn_peer::compactJson(QJsonObject{{"method", "get_info"},
                                          {"height", 123456},
                                          {"amount", QJsonValue(qint64(9007199254740993))},
                                          {"names", QJsonArray{"a", "\u00e9", "\u2028"}},
                                          {"nested", QJsonObject{{"ok", true}, {"none", QJsonValue()}}}}));

  // The writer works on a path, so the records go through a dotted file in the corpus folder. It
  // is read back, closed and removed, so that it does not stay behind as a seed without a selector
  // byte.
  const QString records = QDir(folder).filePath(".records.json");
  if (!vorn_voicefiles::writeVoiceJson(records, QJsonObject{{"abcd", QJsonObject{{"format", "mp3"}, {"sent", true}}}}))
    return 1;
  QFile written(records);
  written.open(QIODevice::ReadOnly);
  seed("voice_records", reader::voice_records, written.readAll());
  written.close();
  QFile::remove(records);

  // Declared before the wallet and the books, so it is destroyed after them and the folder
  // outlives both its users.
  QTemporaryDir booksRoot;
  gui_fuzz::makeBooksFolder(booksRoot.path());
  NativeWallet native(booksRoot.path());
  WalletBooks books(booksRoot.path(), native);
  // One letter and 94 more make 95 characters, the length of an address.
  const QString address = QLatin1Char('C') + QString(94, QLatin1Char('a'));
  const QString other = QLatin1Char('C') + QString(94, QLatin1Char('b'));
  // Two entries with different ids and addresses; the second argument names the second of them.
  // The seed is the file this call leaves behind, so a failed save ends the run.
  if (!books.saveIndex(QJsonArray{QJsonObject{{"id", "original"}, {"address", address}},
                                  QJsonObject{{"id", gui_fuzz::bookId}, {"address", other}}},
                       QLatin1String(gui_fuzz::bookId)))
    return 1;
  QFile index(QDir(booksRoot.path()).filePath(QStringLiteral("books.json")));
  index.open(QIODevice::ReadOnly);
  seed("books_two", reader::books_index, index.readAll());

  // Frames a body as a complete POST. The length is counted from the bytes, so the binary body
  // below is framed as correctly as the JSON ones.
  const auto request = [](const QByteArray &route, const QByteArray &body) {
    return "POST /" + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
  };
  seed("bridge_json_rpc", reader::bridge_request,
       request("json_rpc",
               vorn_peer::compactJson(QJsonObject{{"id", "0"}, {"jsonrpc", "2.0"}, {"method", "get_info"}})));
  seed("bridge_get_height", reader::bridge_request, request("get_height", "{}"));
  seed("bridge_blocks_bin", reader::bridge_request, request("getblocks.bin", QByteArray(40, '\1')));

  // 32 repeats of two digits give 64, the text form of a 32-byte hash. The same value serves as
  // parent, tip and last block below.
  const QString tip = QStringLiteral("ab").repeated(32);
  seed("peer_tip", reader::peer_request, "GET /peer?action=tip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  // Asks for the round from height 4, where the round seed below also starts.
  seed("peer_round", reader::peer_request,
       "GET /peer?action=round&height=4&parent=" + tip.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  const QByteArray submit = vorn_peer::compactJson(QJsonObject{{"tx_as_hex", "0200"}});
  seed("peer_submit", reader::peer_request,
       "POST /peer?action=submit HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(submit.size()) + "\r\n\r\n" + submit);
  const QJsonObject header{{"height", 5}, {"hash", tip}, {"wide_cumulative_difficulty", "0x1f"}};
  // The numbers agree with each other: two blocks from start 4 fill heights 4 and 5, so
  // next_height is 6, and last_block is the hash of the target header at height 5. Changing the
  // number of blocks means changing these too.
  const QJsonObject round{{"status", "OK"},
                          {"blocks", QJsonArray{"0a0b", "0c0d"}},
                          {"transactions", QJsonArray{"abab"}},
                          {"next_height", 6},
                          {"last_block", tip}};
  seed("round_to_tip", reader::peer_round,
       vorn_peer::compactJson(QJsonObject{{"round", round}, {"start", 4}, {"target", header}}));

  // Name, genesis and rules come from the program's own network description, so the answer follows
  // when that changes.
  const vorn_peer::Network network = vorn_peer::Network::mainnet();
  QJsonObject envelope{{"network", network.name}, {"genesis", network.genesis},     {"result", header},
                       {"peer_protocol", 2},      {"peer_id", "another-peer"}};
  // A negative value leaves the field out of the envelope altogether, and the rules version is
  // treated alike.
  if (network.stakingActivationHeight >= 0)
    envelope.insert("staking_activation_height", network.stakingActivationHeight);
  if (network.rulesVersion >= 0)
    envelope.insert("vorn_rules_version", network.rulesVersion);
  const QByteArray tipAnswer = vorn_peer::compactJson(envelope);
  seed("peer_tip_answer", reader::peer_answer,
       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(tipAnswer.size()) + "\r\nConnection: close\r\n\r\n" + tipAnswer);

  const QString owner = QLatin1String(gui_fuzz::relayOwner);
  const QString txid = QStringLiteral("cd").repeated(32);
  // A single payment keeps its amounts as decimal text, while the split journal below counts whole
  // atoms.
  seed("relay_single", reader::relay_journal,
       QJsonDocument(QJsonObject{{"amount", "1.5"},
                                 {"fee", "0.0001"},
                                 {"id", txid},
                                 {"metadata", "0a0b0c0d"},
                                 {"owner", owner},
                                 {"recipient", "C" + QString(94, QLatin1Char('r'))}})
           .toJson(QJsonDocument::Compact));
  // The lists run in parallel: entry 0 of each describes the first transaction, entry 1 the
  // second. The amounts 600 + 400 must make the 1000 passed to decode(), and the fees are 7 + 5 =
  // 12.
  const QJsonObject split{{"tx_hash_list", QJsonArray{txid, QStringLiteral("ef").repeated(32)}},
                          {"tx_metadata_list", QJsonArray{"0102", "0304"}},
                          {"amount_list", QJsonArray{600, 400}},
                          {"fee_list", QJsonArray{7, 5}},
                          {"amounts_by_dest_list", QJsonArray{QJsonObject{{"amounts", QJsonArray{600}}},
                                                              QJsonObject{{"amounts", QJsonArray{400}}}}}};
  qint64 splitFee = 0;
  // Runs before the journal is built because the fee comes back through splitFee. An empty result
  // means the split was refused.
  const QJsonArray parts = vorn_split::decode(split, 1000, splitFee);
  if (parts.isEmpty())
    return 1;
  QJsonObject splitJournal{{"owner", owner}, {"totalAtoms", 1000}, {"feeAtoms", splitFee}, {"parts", parts}};
  // Works on the journal itself, so it comes after the parts are in it and before it is turned
  // into text.
  vorn_split::selectPart(splitJournal, 1);
  seed("relay_split", reader::relay_journal, QJsonDocument(splitJournal).toJson(QJsonDocument::Compact));

  // Puts a second selector between the reader's byte and the answer: the request that the answer
  // is meant for.
  const auto node_seed = [](const QString &name, gui_fuzz::node_request r, const QByteArray &answer) {
    seed(name, reader::node_answer, QByteArray(1, static_cast<char>(r)) + answer);
  };
  const auto json_answer = [](const QByteArray &body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
  };
  using gui_fuzz::node_request;
  // One result that passes both probe calls.
  node_seed("node_identity", node_request::identity,
            json_answer(vorn_peer::compactJson(QJsonObject{
                {"id", "vorn-node-identity"},
                {"jsonrpc", "2.0"},
                {"result", QJsonObject{{"status", "OK"},
                                       {"nettype", "mainnet"},
                                       {"vorn_rules_version", 1},
                                       {"vorn_staking_activation_height", 10000},
                                       {"height", 100},
                                       {"untrusted", false},
                                       {"block_header", QJsonObject{{"height", 0},
                                                                    {"hash", QString::fromLatin1(vorn_mainnet::genesis)},
                                                                    {"orphan_status", false}}}}}})));
  // One body for three seeds: get_height with a stated length, get_height in chunks, and the block
  // count.
  const QByteArray height = vorn_peer::compactJson(QJsonObject{{"height", 1234}, {"status", "OK"}});
  node_seed("node_get_height", node_request::get_height, json_answer(height));
  // A chunk's size is written in hexadecimal, so a body of 29 bytes is announced as 1d. The chunk
  // of size 0 and the blank line end the answer.
  node_seed("node_get_height_chunked", node_request::get_height,
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                QByteArray::number(height.size(), 16) + "\r\n" + height + "\r\n0\r\n\r\n");
  node_seed("node_blocks_bin", node_request::blocks_bin,
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 16\r\n\r\n" +
                QByteArray("\x01\x11\x01\x01\x01\x01\x02\x01\x01\x04\x06status\x0a\x08", 16));
  node_seed("node_send_raw", node_request::send_raw,
            json_answer(vorn_peer::compactJson(QJsonObject{{"status", "OK"}, {"not_relayed", false}})));
  node_seed("node_json_rpc", node_request::json_rpc,
            json_answer(vorn_peer::compactJson(
                QJsonObject{{"id", "0"}, {"jsonrpc", "2.0"}, {"result", QJsonObject{{"height", 1234}, {"status", "OK"}}}})));
  node_seed("node_block_count", node_request::block_count, json_answer(height));
  node_seed("node_public_read", node_request::public_read,
            json_answer(vorn_peer::compactJson(QJsonObject{{"status", "OK"}, {"txs", QJsonArray{}}})));
  // The one node answer here whose status is not 200. Its stated length of 0 ends it right after
  // the headers.
  node_seed("node_refused", node_request::get_height, "HTTP/1.1 500 Error\r\nContent-Length: 0\r\n\r\n");

  // 86 hexadecimal digits make a blob of 43 bytes.
  const QJsonObject job{{"blob", QString(86, QLatin1Char('0'))},
                        {"job_id", "j1"},
                        {"target", "b88d0600"},
                        {"height", 7},
                        {"seed_hash", QString::fromLatin1(vorn_mainnet::genesis)},
                        {"algo", "rx/0"}};
  // Only the job id differs, so the second message is a new job over the same work.
  QJsonObject next = job;
  next.insert("job_id", "j2");
  // Selector 0 is the RandomX session. Each message is one line ended by a newline: first the
  // login's answer, which already carries a job, then the notice of the next one.
  seed_in(pool, "randomx_login_and_job", 0,
          vorn_peer::compactJson(QJsonObject{{"id", 1},
                                             {"jsonrpc", "2.0"},
                                             {"result", QJsonObject{{"id", "w1"}, {"job", job}, {"status", "OK"}}}}) +
              '\n' +
              vorn_peer::compactJson(QJsonObject{{"jsonrpc", "2.0"}, {"method", "job"}, {"params", next}}) + '\n');
  // Stratum reads these by position: job id, previous hash, the two coinbase halves, Merkle
  // branches, version, bits, time and the clean flag. With no branches the coinbase hash is itself
  // the Merkle root.
  const QJsonArray notify{"bf",
                          QString(64, QLatin1Char('0')),
                          "01000000010000000000000000000000000000000000000000000000000000000000000000ffffffff20",
                          "ffffffff0100f2052a01000000434104",
                          QJsonArray{},
                          "00000002",
                          "1c2ac4af",
                          "504e86b9",
                          false};
  // Selector 1 is the stratum session. The order matters: the subscription brings the extranonce
  // and its size 4, then come the authorisation and the difficulty, so all of them are known when
  // the work arrives.
  seed_in(pool, "stratum_session", 1,
          vorn_peer::compactJson(QJsonObject{{"id", 1}, {"result", QJsonArray{QJsonArray{}, "08000002", 4}}}) + '\n' +
              vorn_peer::compactJson(QJsonObject{{"id", 2}, {"result", true}}) + '\n' +
              vorn_peer::compactJson(QJsonObject{{"method", "mining.set_difficulty"}, {"params", QJsonArray{1}}}) +
              '\n' + vorn_peer::compactJson(QJsonObject{{"method", "mining.notify"}, {"params", notify}}) + '\n');
  return 0;
}
