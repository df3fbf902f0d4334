// The voice service client of the wallet controller, the inbox registration
// and the attachment index.
#include <sodium.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include "gui/common/handover.h"
#include "gui/wallet/nativewallet.h"
#include "gui/common/bounded_reply.h"
#include "gui/common/vorn_hex.h"
#include "gui/wallet/paymentvoice.h"
#include "gui/common/secrets.h"
#include "gui/common/vorn_clock.h"
#include "gui/common/vorn_endpoints.h"

using namespace vorn_voicefiles;

namespace
{
// In bytes. The limit is given to vorn_reply::bound() and checked once more before the answer is
// parsed.
constexpr qint64 replyCap = 1048576;

QString nonceHex()
{
  unsigned char nonce[16];
  randombytes_buf(nonce, sizeof nonce);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(nonce), sizeof nonce).toHex());
}
}  // namespace

QString NativeWallet::voicePath(const QString &folder, const QString &id) const
{
  return walletDirectory.absoluteFilePath(folder + QLatin1Char('/') + id + QStringLiteral(".json"));
}

// Runs one of the two callbacks, or neither when the wallet was closed or generation changed
// before the reply. Callers cannot count on a callback for clearing up in that case.
void NativeWallet::voiceRequest(const QJsonObject &body, std::function<void(const QJsonObject &)> onSuccess,
                                std::function<void()> onFailure)
{
  QNetworkRequest request(QUrl(QLatin1String(vorn_maker::origin()) + QStringLiteral("/vorn/mainnet/payment-voice.php")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  // A redirect is not followed, so the signed body goes to this address only. The 3xx status then
  // fails the check for 200.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(15000);
  QNetworkReply *reply = voiceNetwork.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
  vorn_reply::bound(reply, replyCap);
  const qint64 sent = generation;
  handover::connect(reply, &QNetworkReply::finished, this,
          [this, reply, sent, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)]() {
            // Scheduled first, so that each of the returns below also frees the reply.
            reply->deleteLater();
            if (sent != generation || !open())
              return;
            if (reply->error() != QNetworkReply::NoError ||
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 ||
                reply->bytesAvailable() > replyCap)
            {
              onFailure();
              return;
            }
            // An answer that is not JSON becomes an empty object without "ok" and so counts as a
            // failure, even with status 200.
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            if (answer.value(QLatin1String("ok")).toBool(false))
              onSuccess(answer);
            else
              onFailure();
          });
}

void NativeWallet::voiceSign(const QString &text, std::function<void(const QString &)> onSignature,
                             std::function<void()> onFailure)
{
  call(
    QStringLiteral("sign"),
    QJsonObject{{QStringLiteral("data"), text}, {QStringLiteral("signature_type"), QStringLiteral("spend")}},
    [onSignature, onFailure](const QJsonObject &result) {
      const QString signature = result.value(QLatin1String("signature")).toString();
      // Prefix and length are checked before the signature goes into a request; anything else the
      // wallet returns is treated as a failed signing.
      if (signature.startsWith(QLatin1String("SigV2")) && signature.size() <= 120)
        onSignature(signature);
      else
        onFailure();
    },
    onFailure);
}

// Derives the seed of the inbox key pair from the view key. Nothing random goes in, so the same
// wallet gets the same pair each time and the seed need not be stored.
void NativeWallet::voiceKey(std::function<void(QByteArray)> onSeed, std::function<void()> onFailure)
{
  vorn_secret::JsonWriter params;
  params.object(QJsonObject{{QStringLiteral("key_type"), QStringLiteral("view_key")}});
  post(
    QStringLiteral("query_key"), params.take(),
    [this, onSeed, onFailure](const QJsonObject &) {
      QString key = replySecret;
      // 64 digits fill the 32 bytes of viewKey exactly. The result of sodium_hex2bin() is not
      // looked at, so this check has to come before it.
      if (!vorn_hex::lowerHex64(key))
      {
        vorn_secret::wipe(key);
        onFailure();
        return;
      }
      QByteArray hex = key.toLatin1();
      vorn_secret::wipe(key);
      unsigned char viewKey[32];
      sodium_hex2bin(viewKey, sizeof viewKey, hex.constData(), size_t(hex.size()), nullptr, nullptr, nullptr);
      vorn_secret::wipe(hex);
      QByteArray seed(32, '\0');
      static const char tag[] = "VORN-VOICE-X25519-V1";
      // The tag is the message and the view key is the hash key; the tag's terminating zero is
      // left out. A change to any of this would give another key pair than the one already
      // registered.
      const int hashed = crypto_generichash(reinterpret_cast<unsigned char *>(seed.data()), 32,
                                            reinterpret_cast<const unsigned char *>(tag), sizeof tag - 1, viewKey,
                                            sizeof viewKey);
      sodium_memzero(viewKey, sizeof viewKey);
      if (hashed != 0)
      {
        vorn_secret::wipe(seed);
        onFailure();
        return;
      }
      onSeed(seed);
    },
    onFailure, nullptr, "key");
}

void NativeWallet::registerVoice() { registerPaymentInbox(false); }

// Key, signature, request to the service and local record follow one another, each started from
// the success of the one before, and each failure ends in failed(). registerVoice() reports the
// outcome to the user; refreshVoiceIndex() calls it quietly.
void NativeWallet::registerPaymentInbox(bool quiet)
{
  if (!open() || busy())
    return;
  // Set before the attempt, so after a failure refreshVoiceIndex() waits 300 seconds before it
  // registers again. registerVoice() does not wait for it.
  voiceRegisterAfter = vorn_clock::seconds() + 300;
  operationBusy = true;
  emit changed();
  auto failed = [this, quiet]() {
    // A quiet attempt releases operationBusy itself and leaves the status line alone.
    if (quiet)
    {
      operationBusy = false;
      emit changed();
    }
    else
      fail(QT_TR_NOOP("Příjem zpráv a zvuku se zatím nepodařilo zapnout. Peněženka to zkusí znovu automaticky."));
  };
  voiceKey(
    [this, quiet, failed](QByteArray seed) {
      unsigned char publicKey[crypto_box_PUBLICKEYBYTES];
      unsigned char secretKey[crypto_box_SECRETKEYBYTES];
      const int made =
        crypto_box_seed_keypair(publicKey, secretKey, reinterpret_cast<const unsigned char *>(seed.constData()));
      vorn_secret::wipe(seed);
      // Only the public key is registered, so the secret half is erased at once.
      sodium_memzero(secretKey, sizeof secretKey);
      if (made != 0)
      {
        failed();
        return;
      }
      const QString keyHex =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toHex());
      const QString owner = address;
      voiceSign(
        registerText(owner, keyHex),
        [this, quiet, failed, owner, keyHex](const QString &signature) {
          voiceRequest(
            QJsonObject{{QStringLiteral("action"), QStringLiteral("register")},
                        {QStringLiteral("address"), owner},
                        {QStringLiteral("key"), keyHex},
                        {QStringLiteral("signature"), signature}},
            [this, quiet, failed, owner, keyHex](const QJsonObject &) {
              // Written only after the service has accepted the key. If the write fails, the
              // recorded owner may still not match, and refreshVoiceIndex() registers again once
              // the wait is over.
              if (!writeVoiceJson(walletDirectory.absoluteFilePath(QStringLiteral("payment-registration.json")),
                                  QJsonObject{{QStringLiteral("owner"), owner},
                                              {QStringLiteral("key"), keyHex},
                                              {QStringLiteral("version"), 1}}))
              {
                failed();
                return;
              }
              finish(quiet ? StatusLine() : StatusLine(QT_TR_NOOP("Příjem zpráv a zvuku je zapnutý pro tuto adresu.")));
              // Makes the index due at once; otherwise the call below could still fall within the
              // 60 seconds. finish() comes earlier because refreshVoiceIndex() returns while the
              // wallet is busy.
              voiceIndexAfter = 0;
              refreshVoiceIndex();
            },
            failed);
        },
        failed);
    },
    failed);
}

void NativeWallet::refreshVoiceIndex()
{
  if (!open() || !syncReady() || busy() || relayPending || voiceIndexPending)
    return;
  static const QRegularExpression standard(QStringLiteral("^C[1-9A-HJ-NP-Za-km-z]{94}$"));
  if (!standard.match(address).hasMatch())
    return;
  // Uses the last list from the service, so new local copies and history entries show up without
  // waiting for an answer.
  updateVoiceIds(remoteVoiceIds);
  const qint64 now = vorn_clock::seconds();
  const QJsonObject registration =
    readVoiceJson(walletDirectory.absoluteFilePath(QStringLiteral("payment-registration.json")));
  // A missing or unreadable record gives an empty owner and so leads here as well. While the wait
  // after an attempt lasts, the index is queried regardless.
  if (registration.value(QLatin1String("owner")).toString() != address && now >= voiceRegisterAfter)
  {
    registerPaymentInbox(true);
    return;
  }
  voiceBaseline();
  // Within the 60 seconds the service is not asked again, but the follow-up steps still get their
  // turn.
  if (now < voiceIndexAfter)
  {
    maybeRetryAttachment();
    maybeAutoVoice();
    return;
  }
  voiceIndexPending = true;
  // Set before the request, so a failed query also waits its 60 seconds.
  voiceIndexAfter = now + 60;
  const QString owner = address;
  // The same timestamp and nonce go into the signed text and into the request; a value computed
  // anew for the request would no longer match the signature.
  const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
  const QString nonce = nonceHex();
  auto failed = [this]() {
    voiceIndexPending = false;
    maybeRetryAttachment();
    maybeAutoVoice();
  };
  voiceSign(
    QStringList{QStringLiteral("VORN-VOICE-INDEX-1"), owner, timestamp, nonce}.join(QLatin1Char('\n')),
    [this, owner, timestamp, nonce, failed](const QString &signature) {
      voiceRequest(
        QJsonObject{{QStringLiteral("action"), QStringLiteral("index")},
                    {QStringLiteral("address"), owner},
                    {QStringLiteral("timestamp"), timestamp},
                    {QStringLiteral("nonce"), nonce},
                    {QStringLiteral("signature"), signature}},
        [this](const QJsonObject &answer) {
          // Cleared before the list is checked, because the returns below would otherwise block
          // every later refresh.
          voiceIndexPending = false;
          const QJsonArray ids = answer.value(QLatin1String("ids")).toArray();
          if (ids.size() > 2000)
            return;
          QSet<QString> remote;
          for (const QJsonValue &id : ids)
          {
            // One malformed id discards the whole answer. The new set is built aside, so
            // remoteVoiceIds keeps its previous content until all ids have passed.
            if (!vorn_hex::lowerHex64(id.toString()))
              return;
            remote.insert(id.toString());
          }
          remoteVoiceIds = remote;
          updateVoiceIds(remoteVoiceIds);
          maybeRetryAttachment();
          maybeAutoVoice();
        },
        failed);
    },
    failed);
}

void NativeWallet::updateVoiceIds(const QSet<QString> &remote)
{
  const QSet<QString> result = attachedIds(history, remote, walletDirectory);
  // changed() is emitted only for a real difference, since this runs on each refresh that gets
  // past the first checks.
  if (result == voiceIdSet)
    return;
  voiceIdSet = result;
  emit changed();
}
