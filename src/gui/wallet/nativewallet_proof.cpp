// The genesis address proof: the wallet signs a text naming the main
// network's genesis block and its own address, the service checks the
// signature, and the user copies or saves the result.
#include <QJsonDocument>
#include <QSaveFile>

#include "gui/common/clipboard.h"
#include "gui/common/picked_file.h"
#include "gui/wallet/nativewallet.h"

// Has the wallet sign a fixed text, has the service verify the signature, and keeps the result as
// compact JSON, which the other two methods hand to the clipboard or to a file. The verify call
// starts from the sign call's result handler, so genesisProof is replaced here only after
// verification has passed, and a failed attempt leaves an earlier proof in place. genesisSigning
// is set before the first call and dropped on success or failure; sync polls, staking and payment
// checks decline to start meanwhile.
void NativeWallet::signGenesisAddress(const QString &password)
{
  if (!open() || genesisSigning)
    return;
  genesisError.clear();
  if (!matchesPassword(password))
  {
    genesisError = QT_TR_NOOP("Heslo nesouhlasí.");
    emit changed();
    return;
  }
  // Text and address are taken once and captured, so signing, verification and the proof all use
  // the same values even if the members change between the two calls.
  const QString message = genesisMessage();
  const QString signer = address;
  genesisSigning = true;
  emit changed();
  const auto failed = [this]() {
    genesisSigning = false;
    genesisError = QT_TR_NOOP("Podpis se nepodařilo vytvořit a ověřit. Zkus to znovu.");
    emit changed();
  };
  call(
      QStringLiteral("sign"),
      QJsonObject{{QStringLiteral("data"), message}, {QStringLiteral("signature_type"), QStringLiteral("spend")}},
      [this, message, signer, failed](const QJsonObject &result) {
        const QString signature = result.value(QLatin1String("signature")).toString();
        call(
            QStringLiteral("verify"),
            QJsonObject{{QStringLiteral("data"), message},
                        {QStringLiteral("address"), signer},
                        {QStringLiteral("signature"), signature}},
            [this, message, signer, signature, failed](const QJsonObject &check) {
              // All three must hold. A missing field reads as false, 0 or empty text and so counts
              // as a failed verification; a good signature of version 1 is refused too.
              const bool good = check.value(QLatin1String("good")).toBool(false) &&
                                check.value(QLatin1String("version")).toInteger(0) == 2 &&
                                check.value(QLatin1String("signature_type")).toString() == QLatin1String("spend");
              if (!good)
              {
                failed();
                return;
              }
              // Keys in byte order, which is the order the proof names them in.
              const QJsonObject proof{{QStringLiteral("address"), signer},
                                      {QStringLiteral("message"), message},
                                      {QStringLiteral("signature"), signature}};
              genesisProof = QString::fromUtf8(QJsonDocument(proof).toJson(QJsonDocument::Compact));
              genesisSigning = false;
              emit changed();
            },
            failed);
      },
      failed);
}

bool NativeWallet::copyGenesisProof()
{
  if (!open() || genesisProof.isEmpty())
    return false;
  return vorn_clipboard::put(genesisProof);
}

bool NativeWallet::saveGenesisProof(const QUrl &destination) const
{
  if (!open() || genesisProof.isEmpty())
    return false;
  const QString path = vorn_picked_file::path(destination);
  // The suffix is compared without case: "proof.JSON" passes, "proof.json.txt" is refused before a
  // file is opened.
  if (path.isEmpty() || !path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
    return false;
  const QByteArray bytes = genesisProof.toUtf8();
  // Unbuffered, so a short write shows here and is never committed.
  QSaveFile file(path);
  // QSaveFile writes to a temporary file, so leaving without commit() keeps a file already at the
  // destination as it was.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size())
    return false;
  return file.commit();
}
