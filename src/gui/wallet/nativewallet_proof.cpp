// The genesis address proof: the wallet signs a text naming the main
// network's genesis block and its own address, the service checks the
// signature, and the user copies or saves the result.
#include <cerrno>

#include <QJsonDocument>

#include "gui/common/clipboard.h"
#include "gui/common/picked_file.h"
#include "gui/common/private_file.h"
#include "gui/wallet/nativewallet.h"
#include "gui/wallet/save_failure.h"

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

QString NativeWallet::saveGenesisProof(const QUrl &destination) const
{
  if (!open() || genesisProof.isEmpty())
    return QStringLiteral("noProof");
  const QString path = vorn_picked_file::path(destination);
  if (path.isEmpty())
    return QStringLiteral("noFolder");
  if (!path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
    return QStringLiteral("suffix");
  // Through a file beside it renamed into place: a short write never replaces the file there.
  if (vorn_private_file::write(path, genesisProof.toUtf8()))
    return QString();
  const int error = errno;
  if (error == ENOENT || error == ENOTDIR)
    return QStringLiteral("noFolder");
  switch (vorn_save::ofErrno(error))
  {
  case vorn_save::Cause::noSpace:
    return QStringLiteral("noSpace");
  case vorn_save::Cause::noPermission:
    return QStringLiteral("noPermission");
  default:
    return QStringLiteral("unwritable");
  }
}
