// The test-network account's read-only ledger view: a node's answer or the
// built-in snapshot, both through one strict check.
#include "gui/services/devwallet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <limits>

#include "gui/common/handover.h"
#include "gui/common/json_number.h"
#include "gui/common/vorn_hex.h"

namespace
{
constexpr qint64 replyLimit = 4198400;
constexpr int keptEntries = 60;
// Eight decimal places; formatAtoms pads the fraction to the same width, so the two must change
// together.
constexpr qint64 atomsPerCoin = 100000000;

// An integer member, or the fallback when it is missing or not an integer.
qint64 integer(const QJsonObject &object, const QString &name, qint64 fallback)
{
  return vorn_json::wholeNumberOr(object.value(name), fallback);
}
}

namespace vorn_devnet
{
QString formatAtoms(qint64 atoms)
{
  // The magnitude is taken in unsigned arithmetic because the smallest qint64 has no positive
  // counterpart.
  const quint64 m = atoms < 0 ? quint64(0) - quint64(atoms) : quint64(atoms);
  const QString digits = QString::number(m / atomsPerCoin);
  QString text;
  for (qsizetype i = 0; i < digits.size(); ++i)
  {
    // A space goes in wherever the digits still to come are a multiple of three: 1234567 has six
    // left after the 1 and three after the 4, giving 1 234 567.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      text += QLatin1Char(' ');
    text += digits[i];
  }
  if (atoms < 0)
    text.prepend(QLatin1Char('-'));
  const quint64 fraction = m % atomsPerCoin;
  if (fraction != 0)
  {
    // Leading zeros carry the value: 5000000 atoms become 05000000, then 05, and are shown as
    // 0,05. The trimming loop stops because a nonzero fraction has a nonzero digit.
    QString part = QStringLiteral("%1").arg(fraction, 8, 10, QLatin1Char('0'));
    while (part.endsWith(QLatin1Char('0')))
      part.chop(1);
    text += QLatin1Char(',') + part;
  }
  return text;
}
}

void DevWallet::refresh(const QString &endpoint, const QString &watchAddress)
{
  // Drops a request under way together with the old view and error, so every early return below
  // starts from a clean state.
  cancel();
  QString watched = watchAddress.trimmed();
  // An empty field means the unlocked account. If nothing is unlocked either, the empty text fails
  // the address check.
  if (watched.isEmpty())
    watched = address;
  if (!validAddress(watched))
  {
    fail(tr("Vytvoř, odemkni nebo zadej platnou testovací adresu VORN."));
    return;
  }
  QUrl url(endpoint.trimmed(), QUrl::StrictMode);
  const QString host = url.host(QUrl::FullyDecoded);
  const QString path = url.path(QUrl::FullyDecoded);
  const bool loopback = host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
  // Only a bare origin passes, since the path is set below. Plain HTTP is accepted for the two
  // literal loopback addresses but not for the name localhost.
  if (!url.isValid() || host.isEmpty() ||
      !(url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && loopback)) ||
      !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() || url.port() == 0 ||
      !(path.isEmpty() || path == QLatin1String("/")))
  {
    fail(tr("Použij adresu HTTPS nebo místní HTTP na 127.0.0.1 bez další cesty."));
    return;
  }
  // The checked address holds only letters and digits, so it cannot add a path segment or a query.
  url.setPath(QStringLiteral("/v1/devnet/wallet/") + watched, QUrl::DecodedMode);
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "application/json");
  request.setTransferTimeout(7000);
  // A redirect is not followed; it arrives with its 3xx status, which completed turns down.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply *sent = network.get(request);
  reply = sent;
  // One byte more than allowed, so that a body over the limit can be noticed while the buffer
  // stays bounded.
  sent->setReadBufferSize(replyLimit + 1);
  handover::connect(sent, &QNetworkReply::readyRead, this, [this, sent] { chunk(sent); });
  handover::connect(sent, &QNetworkReply::finished, this, [this, sent, watched] { completed(sent, watched); });
  emit viewChanged();
}

// Gathers the body as it arrives, measuring before reading so that it cannot grow past the limit.
// A signal from a replaced request is ignored by comparing its source with the current reply.
void DevWallet::chunk(QNetworkReply *source)
{
  if (reply.data() != source)
    return;
  if (body.size() + source->bytesAvailable() > replyLimit)
  {
    // The order matters: cancel clears the error, so fail has to set the message after it.
    cancel();
    fail(tr("Odpověď uzlu je příliš velká."));
    return;
  }
  body += source->readAll();
}

// Handles aborted and replaced replies too: they are released here and then ignored.
void DevWallet::completed(QNetworkReply *source, const QString &watched)
{
  source->deleteLater();
  if (reply.data() != source)
    return;
  // Cleared before fail or accept emits viewChanged, so that busy already reads false when the
  // page looks.
  reply.clear();
  if (source->error() != QNetworkReply::NoError ||
      source->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
  {
    body.clear();
    fail(tr("Uzel neodpověděl platně. Zkontroluj připojení a adresu uzlu."));
    return;
  }
  if (body.size() + source->bytesAvailable() > replyLimit)
  {
    body.clear();
    fail(tr("Odpověď neodpovídá testovací síti nebo sledované adrese."));
    return;
  }
  // The last bytes may still be waiting in the reply, so they are joined to what chunk collected.
  const QByteArray data = body + source->readAll();
  body.clear();
  if (!accept(data, watched, false))
    fail(tr("Odpověď neodpovídá testovací síti nebo sledované adrese."));
}

void DevWallet::demo()
{
  cancel();
  QFile file(QStringLiteral(":/qt/qml/VornWallet/assets/payment-demo.json"));
  // With no expected address, the snapshot may show any valid one; the other checks apply as they
  // do to a node.
  if (!file.open(QIODevice::ReadOnly) || !accept(file.readAll(), QString(), true))
    fail(tr("Snímek testovacího účtu je nedostupný."));
}

// Changes nothing until the whole answer has passed, and on false leaves the message to the
// caller. Data that is not a JSON object becomes an empty one and fails at the chain id.
bool DevWallet::accept(const QByteArray &data, const QString &expectedAddress, bool demo)
{
  const QJsonObject reply = QJsonDocument::fromJson(data).object();
  const QString replyAddress = reply.value(QStringLiteral("address")).toString();
  // A missing or non-integer member becomes -1, which the range check below refuses together with
  // real negatives.
  const qint64 confirmed = integer(reply, QStringLiteral("confirmed_atoms"), -1);
  const qint64 spendable = integer(reply, QStringLiteral("spendable_atoms"), -1);
  const qint64 height = integer(reply, QStringLiteral("height"), -1);
  const QJsonValue chain = reply.value(QStringLiteral("chain_id"));
  if (!chain.isString() || chain.toString() != chainId() || !validAddress(replyAddress) ||
      (!expectedAddress.isEmpty() && expectedAddress != replyAddress) || confirmed < 0 || spendable < 0 ||
      height < 0 || spendable > confirmed || !vorn_hex::lowerHex64(reply.value(QStringLiteral("tip")).toString()) ||
      !reply.value(QStringLiteral("history")).isArray())
    return false;

  const QJsonArray history = reply.value(QStringLiteral("history")).toArray();
  QVariantList entries;
  for (const QJsonValue &element : history)
  {
    const QJsonObject entry = element.toObject();
    const QString kind = entry.value(QStringLiteral("kind")).toString();
    const QString txid = entry.value(QStringLiteral("txid")).toString();
    // The smallest 64-bit value stands for a missing change.
    const qint64 delta = integer(entry, QStringLiteral("delta_atoms"), std::numeric_limits<qint64>::min());
    const qint64 at = integer(entry, QStringLiteral("height"), -1);
    const bool mining = kind == QLatin1String("mining");
    // One bad entry rejects the whole answer. A mining reward must be positive, and no entry may
    // lie above the reported height, so at height 0 only an empty history passes.
    if ((!mining && kind != QLatin1String("transfer")) || !vorn_hex::lowerHex64(txid) ||
        delta == std::numeric_limits<qint64>::min() || (mining && delta < 1) || at < 1 || at > height)
      return false;
    // Later entries are still checked, only not kept: of 75 entries 60 are listed, while
    // historyCount says 75.
    if (entries.size() >= keptEntries)
      continue;
    // A transfer of zero counts as incoming and its amount gets no plus sign. The labels are
    // translated here, so they keep the language in force when the answer was accepted.
    const QString label = mining ? tr("Odměna za těžbu") : delta < 0 ? tr("Odchozí převod") : tr("Příchozí převod");
    const QString amount = delta >= 1 ? QStringLiteral("+") + vorn_devnet::formatAtoms(delta) : vorn_devnet::formatAtoms(delta);
    entries.append(QVariantMap{{QStringLiteral("label"), label},
                               {QStringLiteral("txid"), txid},
                               {QStringLiteral("height"), QString::number(at)},
                               {QStringLiteral("amount"), amount}});
  }
  view = QVariantMap{{QStringLiteral("demo"), demo},
                     {QStringLiteral("address"), replyAddress},
                     {QStringLiteral("height"), QString::number(height)},
                     {QStringLiteral("confirmed"), vorn_devnet::formatAtoms(confirmed)},
                     {QStringLiteral("spendable"), vorn_devnet::formatAtoms(spendable)},
                     {QStringLiteral("history"), entries},
                     {QStringLiteral("historyCount"), qint64(history.size())}};
  emit viewChanged();
  return true;
}
