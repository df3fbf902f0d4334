// Sending payment attachments: sealing before the review, keeping the note
// at acceptance, delivering it with a payment proof, and retries.
#include <sodium.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "gui/wallet/nativewallet.h"
#include "gui/common/vorn_hex.h"
#include "gui/common/vorn_sha256.h"
#include "gui/wallet/paymentvoice.h"
#include "gui/common/secrets.h"
#include "gui/common/vorn_clock.h"

using namespace vorn_voicefiles;

namespace
{
// Kept as untranslated source text in the NativeWallet context, because it stands outside the
// class and several failure paths pass it to fail().
const char refusal[] = QT_TRANSLATE_NOOP("NativeWallet",
                                         "Příjemce zatím nemá ověřený příjem příloh nebo služba neodpovídá. Otevření "
                                         "nové peněženky příjem zapne automaticky. Platbu lze připravit znovu po "
                                         "obnovení služby nebo bez přílohy.");
}  // namespace

// Seals the attachment before any transfer is prepared, so a failure at any step leaves no payment
// behind. The steps are nested callbacks: ask the service for the recipient's key, verify its
// signature, seal one copy for the recipient and one for this wallet, then hand both to
// prepareTransfer in the journal.
void NativeWallet::attachVoice(const QString &destination, const QString &recipient, const QString &recipientAddress,
                               qint64 amount, const QString &symbol, const QJsonObject &attachment)
{
  if (recipientAddress == address)
  {
    fail(QT_TR_NOOP("Pro zprávu nebo zvuk k platbě zvol jinou peněženku než tuto."));
    return;
  }
  // Shared by the callbacks below, so they work on one plaintext buffer and a wipe in whichever
  // step ends the chain clears it for all of them.
  auto encoded = std::make_shared<vorn_attachment::Encoded>(vorn_attachment::encode(attachment));
  if (!encoded->valid)
  {
    fail(QT_TR_NOOP("Zpráva nebo nahrávka není platná. Zpráva může mít nejvýše 4096 bajtů v UTF-8."));
    return;
  }
  const bool hasMessage = !attachment.value(QLatin1String("text")).toString().isEmpty();
  const bool hasAudio = attachment.contains(QLatin1String("data"));
  auto refuse = [this, encoded]() {
    vorn_secret::wipe(encoded->data);
    fail(refusal);
  };
  voiceRequest(
    QJsonObject{{QStringLiteral("action"), QStringLiteral("key")}, {QStringLiteral("address"), recipientAddress}},
    [=](const QJsonObject &answer) {
      // Only the envelope format needs the service to list it; another format goes on without this
      // test.
      if (encoded->format == vorn_attachment::EnvelopeFormat &&
          !answer.value(QLatin1String("formats")).toArray().contains(vorn_attachment::EnvelopeFormat))
      {
        vorn_secret::wipe(encoded->data);
        fail(QT_TR_NOOP("Služba zatím nepodporuje zprávy k platbám. Platba nebyla připravena; zkus to po aktualizaci služby."));
        return;
      }
      const QString key = answer.value(QLatin1String("key")).toString();
      const QString signature = answer.value(QLatin1String("signature")).toString();
      if (!vorn_hex::lowerHex64(key) || !signature.startsWith(QLatin1String("SigV2")) || signature.size() > 120)
      {
        refuse();
        return;
      }
      // The signature covers the recipient's address together with the key. The key is used for
      // sealing only once the wallet has confirmed that this address signed it.
      call(
        QStringLiteral("verify"),
        QJsonObject{{QStringLiteral("data"), registerText(recipientAddress, key)},
                    {QStringLiteral("address"), recipientAddress},
                    {QStringLiteral("signature"), signature}},
        [=](const QJsonObject &verified) {
          // Only a signature of the current kind made with the spend key counts; one made with the
          // view key is refused. A missing "good" reads as false and refuses too.
          if (verified.value(QLatin1String("good")).toBool() != true ||
              verified.value(QLatin1String("signature_type")).toString() != QLatin1String("spend") ||
              verified.value(QLatin1String("old")).toBool())
          {
            refuse();
            return;
          }
          unsigned char recipientKey[crypto_box_PUBLICKEYBYTES];
          const QByteArray keyHex = key.toLatin1();
          // 64 hex digits fill the 32 bytes of a crypto_box public key exactly, so the lowerHex64
          // check above has to stay ahead of this call.
          sodium_hex2bin(recipientKey, sizeof recipientKey, keyHex.constData(), size_t(keyHex.size()), nullptr,
                         nullptr, nullptr);
          const QByteArray forRecipient = vorn_attachment::seal(encoded->data, recipientKey);
          if (forRecipient.isEmpty())
          {
            refuse();
            return;
          }
          // This object becomes the outbox record. saveAcceptedVoice adds the id, and
          // uploadAcceptedVoice reads these same field names.
          const QJsonObject voice{{QStringLiteral("to"), recipientAddress},
                                  {QStringLiteral("format"), encoded->format},
                                  {QStringLiteral("key"), key},
                                  {QStringLiteral("ciphertext"), QJsonValue(QLatin1String(forRecipient))}};
          // A sealed box cannot be opened by its sender, so a second copy is sealed to the
          // wallet's own key. It comes from the same seed that decryptVoiceRecord uses, which is
          // how the sent note can be opened later.
          voiceKey(
            [=](QByteArray seed) {
              unsigned char publicKey[crypto_box_PUBLICKEYBYTES];
              unsigned char secretKey[crypto_box_SECRETKEYBYTES];
              const int made = crypto_box_seed_keypair(publicKey, secretKey,
                                                       reinterpret_cast<const unsigned char *>(seed.constData()));
              vorn_secret::wipe(seed);
              // Sealing needs just the public half, so the secret half goes at once.
              sodium_memzero(secretKey, sizeof secretKey);
              const QByteArray forSender = made == 0 ? vorn_attachment::seal(encoded->data, publicKey) : QByteArray();
              // Both copies are sealed by now, so the plaintext has no further use. The failure
              // below therefore calls fail directly instead of refuse, which would wipe it again.
              vorn_secret::wipe(encoded->data);
              if (forSender.isEmpty())
              {
                fail(refusal);
                return;
              }
              const QJsonObject journal{
                {QStringLiteral("recipient"), recipient},
                {QStringLiteral("variableSymbol"), symbol},
                {QStringLiteral("voice"), voice},
                {QStringLiteral("voiceLocal"),
                 QJsonObject{{QStringLiteral("format"), encoded->format}, {QStringLiteral("ciphertext"), QJsonValue(QLatin1String(forSender))}}},
                {QStringLiteral("hasMessage"), hasMessage},
                {QStringLiteral("hasAudio"), hasAudio}};
              prepareTransfer(
                QJsonArray{QJsonObject{{QStringLiteral("address"), destination}, {QStringLiteral("amount"), amount}}},
                amount, journal);
            },
            refuse);
        },
        refuse);
    },
    refuse);
}

// Files the attachment of the pending payment under its transaction id. Returns true when there is
// no attachment, and false when an id or a write fails.
bool NativeWallet::saveAcceptedVoice()
{
  if (!pendingPayment.value(QLatin1String("voice")).isObject())
    return true;
  const QString id = pendingPayment.value(QLatin1String("id")).toString();
  // The id becomes a file name, so it must pass the hex check before a path is built from it.
  if (!vorn_hex::lowerHex64(id) || !walletDirectory.mkpath(QStringLiteral("voice-outbox")))
    return false;
  if (pendingPayment.value(QLatin1String("voiceLocal")).isObject())
  {
    QJsonObject local = pendingPayment.value(QLatin1String("voiceLocal")).toObject();
    // playPaymentVoice accepts a stored record only if its id and owner match, so both are added
    // here.
    local.insert(QStringLiteral("id"), id);
    local.insert(QStringLiteral("owner"), address);
    if (!walletDirectory.mkpath(QStringLiteral("voice-sent")) ||
        !writeVoiceJson(voicePath(QStringLiteral("voice-sent"), id), local))
      return false;
  }
  QJsonObject voice = pendingPayment.value(QLatin1String("voice")).toObject();
  voice.insert(QStringLiteral("id"), id);
  // Written last: if the wallet's own copy could not be kept, the note is not queued for delivery.
  return writeVoiceJson(voicePath(QStringLiteral("voice-outbox"), id), voice);
}

void NativeWallet::attachmentRetry()
{
  // The wait doubles with each failure up to a limit of 300 seconds: 15 shifted by 1, 2, 3 and 4
  // gives 30, 60, 120 and 240, and the fifth step's 480 is cut to 300. The counter stops at 5, so
  // the shift stays small.
  attachmentAttempts = std::min(attachmentAttempts + 1, 5);
  attachmentRetryAt = vorn_clock::seconds() + std::min<qint64>(15LL << attachmentAttempts, 300);
  fail(QT_TR_NOOP("Platba byla odeslána. Příloha je bezpečně uložená a její doručení se zopakuje automaticky."));
}

// Delivers one outbox record: makes a payment proof over the sealed bytes, signs the upload text
// and sends both. The file stays in the outbox until the service has answered, so a failure on the
// way loses nothing.
void NativeWallet::uploadAcceptedVoice(const QJsonObject &record)
{
  if (!open() || busy())
    return;
  const QString id = record.value(QLatin1String("id")).toString();
  const QString to = record.value(QLatin1String("to")).toString();
  const QString format = record.value(QLatin1String("format")).toString();
  const QString key = record.value(QLatin1String("key")).toString();
  const QByteArray box = QByteArray::fromBase64(record.value(QLatin1String("ciphertext")).toString().toLatin1());
  const QString outboxName = id + QStringLiteral(".json");
  // Marks the file as failed, so that retryVoice turns to another waiting file first, and sets the
  // next attempt time.
  auto retry = [this, outboxName]() {
    failedOutbox.insert(outboxName);
    attachmentRetry();
  };
  if (!vorn_hex::lowerHex64(id) || !vorn_hex::lowerHex64(key) || to.size() != 95 || !vorn_attachment::sealedSizeFits(format, box.size()))
  {
    retry();
    return;
  }
  operationBusy = true;
  status = QT_TR_NOOP("Doručuji šifrovanou přílohu k platbě…");
  emit changed();
  const QString digest = vorn_hash::sha256Hex(box);
  // The message must match the one openVoiceRecord rebuilds at the recipient: their address, the
  // transaction id, the digest of the sealed bytes and the format.
  call(
    QStringLiteral("get_tx_proof"),
    QJsonObject{{QStringLiteral("txid"), id},
                {QStringLiteral("address"), to},
                {QStringLiteral("message"), proofMessage(to, id, digest, format)}},
    [=](const QJsonObject &result) {
      const QString proof = result.value(QLatin1String("signature")).toString();
      if (!proof.startsWith(QLatin1String("OutProofV2")) || proof.size() > 2400)
      {
        retry();
        return;
      }
      const QString from = address;
      voiceSign(
        QStringList{QStringLiteral("VORN-VOICE-UPLOAD-1"), from, to, id, digest, key, format, proof}.join(
          QLatin1Char('\n')),
        [=](const QString &signature) {
          // Starts from the whole stored record, so to, id, format, key and ciphertext go out as
          // they were saved.
          QJsonObject body = record;
          body.insert(QStringLiteral("action"), QStringLiteral("upload"));
          body.insert(QStringLiteral("from"), from);
          body.insert(QStringLiteral("proof"), proof);
          body.insert(QStringLiteral("signature"), signature);
          voiceRequest(
            body,
            [=](const QJsonObject &) {
              // A file that cannot be removed counts as a failure although the upload went
              // through, so the same note will be sent again.
              if (!QFile::remove(voicePath(QStringLiteral("voice-outbox"), id)))
              {
                retry();
                return;
              }
              attachmentAttempts = 0;
              attachmentRetryAt = vorn_clock::seconds() + 15;
              // A success gives the files that failed earlier their turn again, oldest first.
              failedOutbox.clear();
              finish(QT_TR_NOOP("Platba byla odeslána a její příloha doručena do schránky příjemce."));
              refresh();
            },
            retry);
        },
        retry);
    },
    retry);
}

void NativeWallet::retryVoice()
{
  if (!open() || busy())
    return;
  const QDir outbox(walletDirectory.absoluteFilePath(QStringLiteral("voice-outbox")));
  // Sorting by time puts the newest first; Reversed turns that round, so first() is the oldest.
  const QFileInfoList files =
    outbox.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
  if (files.isEmpty())
  {
    finish(QT_TR_NOOP("Žádné zprávy ani zvukové přílohy nečekají na doručení."));
    return;
  }
  // The oldest file not failed since the last success; when all have, the oldest again.
  QFileInfo chosen = files.first();
  for (const QFileInfo &file : files)
    if (!failedOutbox.contains(file.fileName()))
    {
      chosen = file;
      break;
    }
  QFile file(chosen.filePath());
  // The limit is 1 MiB. The read below is bounded as well, to one byte more, in case the file
  // grows after this test.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 1048576)
  {
    failedOutbox.insert(chosen.fileName());
    fail(QT_TR_NOOP("Rozpracovanou přílohu nelze načíst."));
    return;
  }
  const QJsonObject record = QJsonDocument::fromJson(file.read(1048577)).object();
  // A successful upload removes the file named after the id, so a record under another name would
  // delete the wrong one. Content that is not a JSON object gives an empty id and does not match
  // either.
  if (record.value(QLatin1String("id")).toString() + QStringLiteral(".json") != chosen.fileName())
  {
    failedOutbox.insert(chosen.fileName());
    fail(QT_TR_NOOP("Rozpracovanou přílohu nelze ověřit."));
    return;
  }
  uploadAcceptedVoice(record);
}

void NativeWallet::maybeRetryAttachment()
{
  const qint64 now = vorn_clock::seconds();
  if (!open() || busy() || relayPending || !pendingPayment.isEmpty() || attachmentRetryAt > now)
    return;
  const QDir outbox(walletDirectory.absoluteFilePath(QStringLiteral("voice-outbox")));
  if (outbox.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks).isEmpty())
    return;
  // Set before the attempt because retryVoice can return without setting a time, as for an
  // unreadable file. That path then waits 60 seconds; an upload that fails or succeeds later puts
  // its own time here.
  attachmentRetryAt = now + 60;
  retryVoice();
}

// Gives the height from which maybeAutoVoice may play notes by itself. It is fixed at the first
// call with a known network height and read back from the file afterwards, so older payments stay
// silent. Returns -1 while there is no usable value.
qint64 NativeWallet::voiceBaseline()
{
  const QString path = walletDirectory.absoluteFilePath(QStringLiteral("voice-baseline.json"));
  const QJsonObject baseline = readVoiceJson(path);
  const qint64 height = baseline.value(QLatin1String("height")).toInteger(-1);
  if (height > 0 && baseline.value(QLatin1String("owner")).toString() == address)
    return height;
  // Another owner's or a damaged file is kept as it is.
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
    return -1;
  // The network height is not known yet. Nothing is written, so a later call can still fix the
  // baseline.
  if (networkBlocks <= 0)
    return -1;
  if (!writeVoiceJson(path, QJsonObject{{QStringLiteral("owner"), address}, {QStringLiteral("height"), networkBlocks}}))
    return -1;
  return networkBlocks;
}
