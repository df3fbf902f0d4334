// The desktop wallet's readers that take bytes without a connection or a
// controller behind them, as the readers_fuzz target and its seed tool use
// them. Byte 0 of an input picks the reader.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace gui_fuzz
{
enum class reader : unsigned char
{
  manifest_payload,  // signed here with the build's test release key
  manifest_envelope, // as downloaded, signature and all
  attachment,        // the payment attachment envelope, opened
  voice_media,       // byte 1: the format (see voiceFormats)
  peer_json,         // a JSON object the peer writes again in compact form
  voice_records,     // an attachment records file
  books_index,       // "books.json" of a folder holding bookId's keys
  bridge_request,    // what a local client sends the node bridge
  peer_request,      // what a stranger sends the community peer's server
  peer_round,        // {"round", "start", "target"}: a peer's round for a node header
  peer_answer,       // a whole HTTP answer of a peer to the client's tip request
  relay_journal,     // "relay.json" as the unlock reads it, for relayOwner
  node_answer,       // byte 1: the request (see node_request); then the node's whole HTTP answer
  count
};

// What the node bridge asks the local node whose answer a node_answer input
// holds: the identity probe, three routes a client sends through the bridge,
// the same three read in full by the bridge's own calls.
enum class node_request : unsigned char
{
  identity,    // both probe calls, "get_info" and the genesis header, answered with the bytes
  get_height,  // a JSON route, streamed to the client when the length is announced
  blocks_bin,  // a binary route
  send_raw,    // "sendrawtransaction": read whole for its status
  json_rpc,    // "get_info" through "json_rpc"
  block_count, // the bridge's own height read
  public_read, // the bridge's own "get_transactions" read
  count
};

// The wallet whose unlock reads the relay journal.
inline const char *const relayOwner =
    "CrelayOwner111111111111111111111111111111111111111111111111111111111111111111111111111111111111";

inline const char *const voiceFormats[] = {"ogg", "m4a", "mp3"};

// The book whose keys the books folder holds, beside the original wallet's.
inline const char *const bookId = "book-fuzz01";

// The manifests' clock.
constexpr qint64 now = 1800000000;
// A books folder: the original wallet's keys and those of bookId.
inline void makeBooksFolder(const QString &root)
{
  const QDir dir(root);
  dir.mkpath(QStringLiteral("books/") + QLatin1String(bookId));
  for (const QString &keys : {dir.filePath(QStringLiteral("vorn.keys")),
                              dir.filePath(QStringLiteral("books/%1/vorn.keys").arg(QLatin1String(bookId)))})
  {
    QFile file(keys);
    file.open(QIODevice::WriteOnly);
  }
}
}  // namespace gui_fuzz
