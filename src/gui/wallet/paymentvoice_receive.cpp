// Receiving payment attachments: fetching a note, proving its payment,
// opening it with the wallet's own key, and automatic playback.
#include <sodium.h>

#include <QDateTime>
#include <QFileInfo>

#include "gui/wallet/history_row.h"
#include "gui/wallet/nativewallet.h"
#include "gui/common/vorn_hex.h"
#include "gui/common/vorn_sha256.h"
#include "gui/wallet/paymentvoice.h"
#include "gui/common/secrets.h"
#include "gui/common/vorn_foreground.h"

using namespace vorn_voicefiles;

void NativeWallet::receiveVoice(const QString &id) { playPaymentVoice(id, false); }

// Works in stages: a record from the local folder or the service goes to openVoiceRecord, which
// checks it, then to decryptVoiceRecord, which opens it and announces the content. The stages run
// in callbacks and share the one failure handler built here. With automatic set, a failure only
// releases the busy flag and shows no message.
void NativeWallet::playPaymentVoice(const QString &id, bool automatic)
{
  if (!open() || busy() || localAudioBusy || !vorn_hex::lowerHex64(id))
    return;
  const HistoryRow *entry = nullptr;
  for (const QVariant &row : std::as_const(history))
  {
    entry = HistoryRow::of(row);
    if (entry && entry->id == id)
      break;
    // Reset after each miss, so a null after the loop means that no row has this id.
    entry = nullptr;
  }
  if (!entry)
    return;
  const bool incoming = entry->incoming;
  // Automatic playback needs an incoming payment with a height. A manual call may also open a sent
  // note or a payment whose height is still negative.
  if (automatic && (!incoming || entry->height < 0))
    return;
  operationBusy = true;
  emit changed();

  std::function<void()> failure;
  if (automatic)
    failure = [this]() {
      operationBusy = false;
      emit changed();
    };
  else
    failure = [this]() { fail(QT_TR_NOOP("K platbě není dostupná ověřená příloha. Doručení může ještě probíhat.")); };

  const QJsonObject cached = readVoiceJson(voicePath(incoming ? QStringLiteral("voice-inbox") : QStringLiteral("voice-sent"), id));
  // The stored record must name both this payment and this wallet's address. Otherwise an incoming
  // note is fetched again, and a sent one fails below.
  if (!cached.isEmpty() && cached.value(QLatin1String("id")).toString() == id &&
      cached.value(QLatin1String("owner")).toString() == address)
  {
    openVoiceRecord(id, cached, incoming, automatic, failure);
    return;
  }
  // A sent note opens only from the copy sealed to the wallet's own key, which saveAcceptedVoice
  // puts in voice-sent. The recipient's copy is sealed to another key, so fetching it would not
  // help.
  if (!incoming)
  {
    failure();
    return;
  }
  unsigned char nonce[16];
  randombytes_buf(nonce, sizeof nonce);
  const QString nonceHex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(nonce), sizeof nonce).toHex());
  const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
  const QString owner = address;
  // The request below repeats the signed address, id, timestamp and nonce. They are fixed in
  // locals first, so the signed text and the sent fields stay equal however long the signature
  // takes.
  voiceSign(
    QStringList{QStringLiteral("VORN-VOICE-INBOX-1"), owner, id, timestamp, nonceHex}.join(QLatin1Char('\n')),
    [=](const QString &signature) {
      voiceRequest(
        QJsonObject{{QStringLiteral("action"), QStringLiteral("inbox")},
                    {QStringLiteral("address"), owner},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("timestamp"), timestamp},
                    {QStringLiteral("nonce"), nonceHex},
                    {QStringLiteral("signature"), signature}},
        [=](const QJsonObject &answer) { openVoiceRecord(id, answer, true, automatic, failure); }, failure);
    },
    failure);
}

// Cached and fetched incoming records take the same path, so the payment proof is checked at each
// opening, before the voice key is asked for. A sent note skips the proof, being the wallet's own
// copy.
void NativeWallet::openVoiceRecord(const QString &id, const QJsonObject &record, bool incoming, bool automatic,
                                   std::function<void()> failure)
{
  const QString format = record.value(QLatin1String("format")).toString();
  const QByteArray box = QByteArray::fromBase64(record.value(QLatin1String("ciphertext")).toString().toLatin1());
  if (!vorn_attachment::sealedSizeFits(format, box.size()))
  {
    failure();
    return;
  }
  if (!incoming)
  {
    decryptVoiceRecord(id, record, false, automatic, failure);
    return;
  }
  const QString proof = record.value(QLatin1String("proof")).toString();
  // uploadAcceptedVoice holds a new proof to the same prefix and length; change both together.
  if (!proof.startsWith(QLatin1String("OutProofV2")) || proof.size() > 2400)
  {
    failure();
    return;
  }
  // The proof covers the SHA-256 of the sealed bytes and the format, so one made for another
  // attachment, payment or address does not verify here. proofMessage must get the same values in
  // the same order as at upload.
  call(
    QStringLiteral("check_tx_proof"),
    QJsonObject{{QStringLiteral("txid"), id},
                {QStringLiteral("address"), address},
                {QStringLiteral("message"), proofMessage(address, id, vorn_hash::sha256Hex(box), format)},
                {QStringLiteral("signature"), proof}},
    [=](const QJsonObject &result) {
      // A good signature alone is not enough: the transaction must also have paid this address
      // more than zero. Missing fields read as false and 0, and so fail.
      if (result.value(QLatin1String("good")).toBool() != true ||
          result.value(QLatin1String("received")).toInteger(0) <= 0)
      {
        failure();
        return;
      }
      decryptVoiceRecord(id, record, true, automatic, failure);
    },
    failure);
}

void NativeWallet::decryptVoiceRecord(const QString &id, const QJsonObject &record, bool incoming, bool automatic,
                                      std::function<void()> failure)
{
  const QString format = record.value(QLatin1String("format")).toString();
  const QByteArray box = QByteArray::fromBase64(record.value(QLatin1String("ciphertext")).toString().toLatin1());
  // A sealed box is 48 bytes longer than its content, so 148 bytes give 100 of plaintext. This
  // check keeps the subtraction below from reaching zero or less.
  if (box.size() <= qsizetype(crypto_box_SEALBYTES))
  {
    failure();
    return;
  }
  voiceKey(
    [=](QByteArray seed) {
      unsigned char publicKey[crypto_box_PUBLICKEYBYTES];
      unsigned char secretKey[crypto_box_SECRETKEYBYTES];
      const int made =
        crypto_box_seed_keypair(publicKey, secretKey, reinterpret_cast<const unsigned char *>(seed.constData()));
      vorn_secret::wipe(seed);
      QByteArray plaintext(box.size() - qsizetype(crypto_box_SEALBYTES), '\0');
      const int opened =
        made == 0 ? crypto_box_seal_open(reinterpret_cast<unsigned char *>(plaintext.data()),
                                         reinterpret_cast<const unsigned char *>(box.constData()),
                                         static_cast<unsigned long long>(box.size()), publicKey, secretKey)
                  : -1;
      // Wiped before the result is looked at, so success and failure both pass through it.
      sodium_memzero(secretKey, sizeof secretKey);
      if (opened != 0)
      {
        vorn_secret::wipe(plaintext);
        failure();
        return;
      }
      vorn_attachment::Decoded note = vorn_attachment::decode(plaintext, format);
      vorn_secret::wipe(plaintext);
      auto wipeNote = [&note]() {
        vorn_secret::wipe(note.text);
        vorn_secret::wipe(note.audio);
      };
      if (!note.valid)
      {
        failure();
        return;
      }
      if (incoming)
      {
        // The stored record holds the ciphertext and its proof, not the plaintext, and is written
        // once the note has opened and decoded. playPaymentVoice finds it next time and needs no
        // request.
        if (!walletDirectory.mkpath(QStringLiteral("voice-inbox")) ||
            !writeVoiceJson(voicePath(QStringLiteral("voice-inbox"), id),
                            QJsonObject{{QStringLiteral("id"), id},
                                        {QStringLiteral("owner"), address},
                                        {QStringLiteral("format"), format},
                                        {QStringLiteral("proof"), record.value(QLatin1String("proof"))},
                                        {QStringLiteral("ciphertext"), record.value(QLatin1String("ciphertext"))}}))
        {
          wipeNote();
          failure();
          return;
        }
        const bool marked = walletDirectory.mkpath(QStringLiteral("voice-played")) &&
                            writeVoiceJson(voicePath(QStringLiteral("voice-played"), id),
                                           QJsonObject{{QStringLiteral("id"), id}});
        // maybeAutoVoice skips a payment that has this marker. Without it the note could start by
        // itself again, so automatic playback stops here, while a manual opening goes on. The
        // marker comes before the test for a held note, so a held one is not retried automatically
        // either.
        if (!marked && automatic)
        {
          wipeNote();
          failure();
          return;
        }
      }
      if (!voiceIdSet.contains(id))
        voiceIdSet.insert(id);
      // A payer chooses these bytes: only a true voice note reaches the
      // system's decoders without the user's click.
      const bool held = automatic && !note.audio.isEmpty() && !vorn_voice::autoPlayable(note.audio, note.format);
      if (held)
        finish(QT_TR_NOOP("Zvuk k platbě nemá podobu hlasové poznámky, proto se sám nepřehrál. Pustit si ho můžeš ručně."));
      else
        finish(note.text.isEmpty() ? QT_TR_NOOP("Přehrávám ověřený zvuk k platbě.")
                                   : QT_TR_NOOP("Zpráva k platbě byla ověřena a dešifrována."));
      if (!note.text.isEmpty())
        emit paymentMessageReceived(id, note.text);
      if (!note.audio.isEmpty() && !held)
        emit voiceReceived(note.audio, note.format);
      // What a receiver kept (the page's dialog text) is its own to release.
      if (note.text.isDetached())
        vorn_secret::wipe(note.text);
      if (note.audio.isDetached())
        vorn_secret::wipe(note.audio);
    },
    failure);
}

// Starts at most one playback per call, searching from the end of the history to its start.
void NativeWallet::maybeAutoVoice()
{
  if (!autoVoice || localAudioBusy || busy() || !syncReady() || !pendingPayment.isEmpty() || relayPending ||
      !vorn_foreground::active())
    return;
  const qint64 baseline = voiceBaseline();
  if (baseline <= 0)
    return;
  for (auto row = history.crbegin(); row != history.crend(); ++row)
  {
    const HistoryRow *entry = HistoryRow::of(*row);
    if (!entry)
      continue;
    const QString &id = entry->id;
    // With a baseline of 1000, a payment at height 999 is passed over and one at 1000 qualifies.
    // The baseline is above zero here, so negative heights drop out too.
    if (!entry->incoming || entry->height < baseline || !voiceIdSet.contains(id) ||
        autoVoiceTried.contains(id) || QFileInfo::exists(voicePath(QStringLiteral("voice-played"), id)))
      continue;
    // Recorded before the attempt, so a note that fails to open is not picked again by the next
    // call.
    autoVoiceTried.insert(id);
    playPaymentVoice(id, true);
    return;
  }
}
