// Pool exchange: the offline local node's transactions go out to community
// peers (then the public endpoint), and their pools come in, page by page.
// A bounded memory of outcomes keeps a transaction from being resent.
#include <algorithm>

#include <QUrlQuery>

#include "gui/peer/vornpeer_impl.h"

#include "gui/common/vorn_hex.h"

namespace
{
constexpr int nodeTimeoutMs = 12000;
// Both limits count hexadecimal characters, so a blob of 2097152 is 1 MiB of data, and a page has
// room for two of that size.
constexpr qint64 blobLimit = 2097152;
constexpr qint64 pageCharacters = 4194304;
}  // namespace

// Keeps the table at 4096 entries by dropping one when a new key arrives. The victim is whichever
// entry the hash yields first, not the oldest, so an outcome may be forgotten before its expiry.
// Refreshing a known key evicts nothing.
void VornPeer::Impl::remember(QHash<QString, qint64> &table, const QString &key, qint64 expiry)
{
  if (table.size() >= 4096 && !table.contains(key))
    table.erase(table.begin());
  table.insert(key, expiry);
}

// Starts one cycle: read the local pool, relay a batch, then pull from peers. poolBusy stays set
// across these asynchronous steps, and pullPool() clears it and restarts the timer at the end.
void VornPeer::Impl::pollPool()
{
  if (poolBusy || localEndpoint.isEmpty())
    return;
  const qint64 moment = now();
  // A local check older than 30 seconds is not relied on; the poll is put off for 5 seconds.
  if (!localReady || moment - localCheckedAt > 30000)
    return poolTimer.start(5000);
  poolBusy = true;
  for (QHash<QString, qint64> *table : {&seen, &relayed})
    table->removeIf([moment](const QHash<QString, qint64>::iterator it) { return it.value() < moment; });
  if (seen.size() > 4096)
    seen.clear();
  if (relayed.size() > 4096)
    relayed.clear();
  readPool([this](QList<PoolRow> rows, QString text) {
    if (!text.isEmpty())
    {
      poolBusy = false;
      poolTimer.start(5000);
      return;
    }
    relayBatch(rows);
  });
}

// Fetches the local node's pool, checks it and passes it on sorted by id. Both pollPool() and the
// server's pool action use it. The worker fills the shared rows, prints and failure, and the
// second function reads them afterwards.
void VornPeer::Impl::readPool(std::function<void(QList<PoolRow>, QString)> done)
{
  route(QStringLiteral("get_transaction_pool"), {}, [this, done](QJsonObject reply, QString text) {
    if (!text.isEmpty())
      return done({}, text);
    // Up to 72 MiB of blobs checked and hashed off the GUI thread.
    auto rows = std::make_shared<QList<PoolRow>>();
    auto prints = std::make_shared<QStringList>();
    auto failure = std::make_shared<QString>();
    const int sent = generation;
    offThread(
        [reply = std::move(reply), rows, prints, failure] {
          // A missing list means an empty pool; a list of the wrong type is an error.
          const QJsonValue list = reply.value(QLatin1String("transactions"));
          if (reply.contains(QLatin1String("transactions")) && !list.isArray())
            return void(*failure = QStringLiteral("Neplatný mempool."));
          const QJsonArray entries = list.toArray();
          if (entries.size() > 32768)
            return void(*failure = QStringLiteral("Mempool překročil bezpečný limit."));
          QSet<QString> ids;
          for (const QJsonValue &value : entries)
          {
            if (!value.isObject())
              return void(*failure = QStringLiteral("Neplatný mempool."));
            const QJsonObject entry = value.toObject();
            // Skipped before validation, so a transaction not meant for relay neither leaves the
            // node nor fails the read.
            if (entry.value(QLatin1String("do_not_relay")) == QJsonValue(true))
              continue;
            const QString id = entry.value(QLatin1String("id_hash")).toString();
            const QString blob = entry.value(QLatin1String("tx_blob")).toString();
            // One bad or repeated row fails the whole read, so callers never get a partial pool.
            if (!vorn_hex::lowerHex64(id) || !vorn_peer::validHex(blob, blobLimit) || ids.contains(id))
              return void(*failure = QStringLiteral("Neplatná transakce v mempoolu."));
            ids.insert(id);
            rows->append({id, blob.toLower()});
            prints->append(vorn_peer::fingerprint(blob));
          }
          // The server's paging depends on ascending ids, and pullPool() refuses a peer's page
          // that lacks this order.
          std::sort(rows->begin(), rows->end(),
                    [](const PoolRow &a, const PoolRow &b) { return a.idHash < b.idHash; });
        },
        [this, rows, prints, failure, sent, done] {
          // The generation moved on while the worker ran, so the result is dropped and done is not
          // called.
          if (generation != sent)
            return;
          if (!failure->isEmpty())
            return done({}, *failure);
          // Marks what the node already holds, so importPool() does not hand it back for the next
          // minute.
          for (const QString &print : *prints)
            remember(seen, QStringLiteral("local:") + print, now() + 60000);
          done(std::move(*rows), QString());
        });
  }, nodeTimeoutMs);
}

// Picks up to eight transactions, those new since the last poll first, and relays them side by
// side. Pulling starts once all of them are finished.
void VornPeer::Impl::relayBatch(const QList<PoolRow> &rows)
{
  QStringList peerList;
  for (const Candidate &candidate : candidates)
    if (poolPeers.contains(candidate.url))
      peerList.append(candidate.url);
  if (!peerList.isEmpty())
  {
    // Starts each batch at another peer: with peers a, b, c and k = 1 the order becomes b, c, a.
    const int k = peerCursor++ % peerList.size();
    std::rotate(peerList.begin(), peerList.begin() + k, peerList.end());
  }
  QList<PoolRow> batch;
  QSet<QString> ids;
  QSet<QString> chosen;
  for (const PoolRow &row : rows)
  {
    ids.insert(row.idHash);
    if (!localPool.contains(row.idHash) && batch.size() < 8)
    {
      batch.append(row);
      chosen.insert(row.idHash);
    }
  }
  // New rows that did not fit no longer count as new next time; the cursor sweep below reaches
  // them instead.
  localPool = ids;
  const int n = rows.size();
  if (n > 0)
  {
    int examined = 0;
    // Fills the free places from a sweep that resumes where the last one stopped, so old
    // transactions get their turn again. With 20 rows, cursor 18 and an empty batch it takes rows
    // 18, 19 and 0 to 5, and the cursor moves to 6.
    for (int i = 0; i < n && batch.size() < 8; ++i, ++examined)
    {
      const PoolRow &row = rows[(rowCursor + i) % n];
      if (!chosen.contains(row.idHash))
      {
        batch.append(row);
        chosen.insert(row.idHash);
      }
    }
    // The cursor advances even when new rows filled the batch and nothing was examined.
    rowCursor = static_cast<int>((static_cast<qint64>(rowCursor) + qMax(examined, int(batch.size()))) % n);
  }
  if (batch.isEmpty())
    return pullPool(peerList, 0);
  // Set to the full batch size before the loop, because relay() may call done at once and must not
  // bring the count to zero early.
  auto left = std::make_shared<int>(batch.size());
  for (const PoolRow &row : batch)
    relay(row, peerList, 0, [this, peerList, left] {
      if (--*left == 0)
        pullPool(peerList, 0);
    });
}

// Tries up to four peers in turn, then the public endpoint, and stops at the first success. depth
// is the index of the peer being tried. Each path ends in one transactionRelayed signal and one
// call of done.
void VornPeer::Impl::relay(const PoolRow &row, const QStringList &peerList, int depth, std::function<void()> done)
{
  const QString print = vorn_peer::fingerprint(row.txBlob);
  const int limit = qMin(int(peerList.size()), 4);
  const qint64 moment = now();
  if (depth < limit)
  {
    const QString peer = peerList[depth];
    // The key joins destination and fingerprint, so a failure at one peer does not hold back the
    // others.
    const QString key = peer + QLatin1Char(':') + print;
    // Delivered here recently, which counts as success without sending again.
    if (seen.value(key, 0) > moment)
    {
      emit owner->transactionRelayed(row.idHash, true);
      return done();
    }
    // relayed holds recent failures, so this peer is passed over until the entry expires.
    if (relayed.value(key, 0) > moment)
      return relay(row, peerList, depth + 1, done);
    return remote(peer, QStringLiteral("submit"), {},
                  [this, row, peerList, depth, done, key, print](QJsonObject result, QString text) {
                    // An OK is not enough: the peer must also return the fingerprint computed
                    // here, which shows it read the same bytes.
                    if (!text.isEmpty() || !vorn_peer::accepted(result) ||
                        result.value(QLatin1String("tx_fingerprint")) != QJsonValue(print))
                    {
                      remember(relayed, key, now() + 15000);
                      return relay(row, peerList, depth + 1, done);
                    }
                    // Success is remembered for five minutes, failure for only 15 seconds, so a
                    // failed peer is soon tried again.
                    remember(seen, key, now() + 300000);
                    emit owner->transactionRelayed(row.idHash, true);
                    done();
                  },
                  {{QStringLiteral("tx_as_hex"), row.txBlob}}, true);
  }
  const QString key = QStringLiteral("gateway:") + print;
  if (seen.value(key, 0) > moment)
  {
    emit owner->transactionRelayed(row.idHash, true);
    return done();
  }
  if (network.publicUrl.isEmpty() || relayed.value(key, 0) > moment)
  {
    emit owner->transactionRelayed(row.idHash, false);
    return done();
  }
  QUrl url(network.publicUrl);
  QUrlQuery query(url);
  // Replaces a route already in the configured address and keeps its other query items.
  query.removeAllQueryItems(QStringLiteral("route"));
  query.addQueryItem(QStringLiteral("route"), QStringLiteral("send_raw_transaction"));
  url.setQuery(query);
  request(url, "POST", {{QStringLiteral("tx_as_hex"), row.txBlob}, {QStringLiteral("do_not_relay"), false}}, 131072,
          8000, false,
          [this, row, key, done](QJsonObject reply, QString text) {
            const bool good = text.isEmpty() && vorn_peer::accepted(reply);
            if (good)
              remember(seen, key, now() + 300000);
            else
              remember(relayed, key, now() + 15000);
            emit owner->transactionRelayed(row.idHash, good);
            done();
          },
          true);
}

// Reads one page from each of at most two peers per cycle. Reaching the end here is what closes
// the cycle begun in pollPool().
void VornPeer::Impl::pullPool(const QStringList &peerList, int index)
{
  if (index >= qMin(int(peerList.size()), 2))
  {
    poolBusy = false;
    poolTimer.start(5000);
    return;
  }
  const QString peer = peerList[index];
  const QString cursor = poolCursors.value(peer);
  QList<QPair<QString, QString>> items;
  if (!cursor.isEmpty())
    items.append({QStringLiteral("after"), cursor});
  remote(peer, QStringLiteral("pool"), items, [this, peerList, index, peer, cursor](QJsonObject result, QString text) {
    // A failed or malformed page costs the peer its cursor, so its next read starts from the
    // beginning, and the cycle goes on.
    const auto drop = [&] {
      poolCursors.remove(peer);
      pullPool(peerList, index + 1);
    };
    const QJsonValue list = result.value(QLatin1String("transactions"));
    const QJsonValue nextValue = result.value(QLatin1String("next"));
    const QString next = nextValue.toString();
    if (!text.isEmpty() || !list.isArray() || list.toArray().size() > 64 ||
        (!next.isEmpty() && !vorn_hex::lowerHex64(next)))
      return drop();
    QList<PoolRow> rows;
    QString after = cursor;
    qint64 total = 0;
    for (const QJsonValue &value : list.toArray())
    {
      const QJsonObject entry = value.toObject();
      const QString id = entry.value(QLatin1String("id_hash")).toString();
      const QString blob = entry.value(QLatin1String("tx_blob")).toString();
      // Ids must rise strictly from the cursor, which rules out duplicates and rows from earlier
      // pages.
      if (!vorn_hex::lowerHex64(id) || QString::compare(id, after) <= 0 || !vorn_peer::validHex(blob, blobLimit) ||
          total + blob.size() > pageCharacters)
        return drop();
      after = id;
      rows.append({id, blob.toLower()});
      total += blob.size();
    }
    // The next cursor must be the last row received; otherwise rows could be skipped or the paging
    // could stand still.
    if (!next.isEmpty() && (rows.isEmpty() || next != rows.last().idHash))
      return drop();
    // An empty next marks the last page, and the following poll starts over from the first.
    poolCursors.insert(peer, next);
    importPool(rows, 0, [this, peerList, index] { pullPool(peerList, index + 1); });
  });
}

// Hands rows to the local node one at a time, each after the reply to the one before. Rows with a
// live outcome are skipped in the loop, without a call.
void VornPeer::Impl::importPool(const QList<PoolRow> &rows, int index, std::function<void()> done)
{
  const qint64 moment = now();
  while (index < rows.size())
  {
    const QString key = QStringLiteral("local:") + vorn_peer::fingerprint(rows[index].txBlob);
    if (seen.value(key, 0) > moment || relayed.value(key, 0) > moment)
    {
      ++index;
      continue;
    }
    return route(QStringLiteral("send_raw_transaction"),
                 {{QStringLiteral("tx_as_hex"), rows[index].txBlob}, {QStringLiteral("do_not_relay"), false}},
                 [this, rows, index, done, key](QJsonObject reply, QString text) {
                   if (text.isEmpty() && vorn_peer::accepted(reply))
                     remember(seen, key, now() + 60000);
                   else
                     remember(relayed, key, now() + 30000);
                   // A refused row does not stop the rest; it is only held back for 30 seconds.
                   importPool(rows, index + 1, done);
                 },
                 nodeTimeoutMs);
  }
  done();
}
