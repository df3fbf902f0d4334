/*
 * Turns an untrusted document into a Manifest in a fixed order of checks. The envelope carries
 * payload and signature as base64; the signature covers the decoded payload bytes, which are
 * parsed as JSON only once it has been verified. Then come network, serial and dates, and last the
 * asset of the one platform asked for. The first check that fails sets the error text, and out is
 * assigned only after the final one.
 */
#include "gui/node/vornnode_manifest.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

#include <sodium.h>

#include "gui/common/vorn_endpoints.h"
#include "gui/common/vorn_hex.h"
#include "gui/common/json_number.h"
#include "gui/common/vorn_mainnet.h"

namespace vorn_node
{
namespace
{
constexpr qsizetype maxDocument = 65536;
constexpr qsizetype maxPayload = 32768;
// An accepted serial becomes the floor for later installs, so this also limits how high that floor
// can rise.
constexpr qint64 maxSerial = 100000000;
// In seconds, 60 days: the longest span a manifest may have between publication and expiry.
constexpr qint64 maxWindow = 5184000;
// Lets a manifest pass on a computer whose clock runs up to five minutes behind.
constexpr qint64 futureSlack = 300;
constexpr qint64 maxArchive = 134217728;

const char unreadable[] = "Podepsaný seznam uzlů nelze ověřit.";
const char badSignature[] = "Podpis vydavatele VORN uzlu není platný.";
const char incompatible[] = "Vydání uzlu není kompatibilní s touto VORN sítí nebo by snížilo verzi.";
const char expired[] = "Platnost podepsaného seznamu uzlů vypršela. Nainstalovaný uzel zůstává zachován.";
const char unsupported[] = "Pro tento systém zatím není ověřený balík uzlu.";
const char badAsset[] = "Balík uzlu má neplatný název, velikost nebo kontrolní součet.";

// A whole JSON number within a double's exact range (2^53), else -1.
qint64 integer(const QJsonValue &value)
{
  constexpr qint64 exact = 9007199254740992LL;
  // The -1 needs no handling of its own, as the checks in decode refuse it: serial must reach 2,
  // published and bytes 1, and expires must lie after published.
  return vorn_json::wholeNumberOr(value, -1, -exact, exact);
}

QByteArray base64(const QJsonValue &value)
{
  if (!value.isString())
    return QByteArray();
  // Strict decoding: without the abort flag Qt skips illegal characters, and different texts would
  // yield the same bytes. Failure shows as an empty array, which the callers' length checks
  // refuse.
  const auto decoded =
      QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  return decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok ? decoded.decoded : QByteArray();
}

bool fail(QString &error, const char *message)
{
  error = QString::fromUtf8(message);
  return false;
}

QString archiveSuffix(const QString &platform)
{
  // Any other platform gets the Linux suffix, so decode has to refuse unknown platforms before it
  // calls this.
  return platform == QLatin1String("windows-x64") ? QStringLiteral("Windows-x64.zip")
                                                  : QStringLiteral("linux-x86_64.tar.gz");
}
}  // namespace

bool decode(const QByteArray &document, const QString &platform, qint64 now, qint64 minimumSerial, bool checkExpiry,
            Manifest &out, QString &error)
{
  // Three groups of one to four digits: 1.20.3 matches, 1.20 and v1.20.3 do not. The version
  // becomes part of the download URL and the file name.
  static const QRegularExpression versionPattern(QStringLiteral("^[0-9]{1,4}\\.[0-9]{1,4}\\.[0-9]{1,4}$"));

  // sodium_init returns 1 when the library is already set up, so only a negative value is a
  // failure.
  if (sodium_init() < 0 || document.isEmpty() || document.size() > maxDocument)
    return fail(error, unreadable);
  // Broken JSON becomes an empty object here, whose missing fields then end in the signature
  // error.
  const QJsonObject envelope = QJsonDocument::fromJson(document).object();
  const QByteArray payload = base64(envelope.value(QLatin1String("manifest")));
  const QByteArray signature = base64(envelope.value(QLatin1String("signature")));
  const QByteArray key = QByteArray::fromHex(QByteArray(vorn_node::publisher_key));
  // The lengths must be tested first: the verify call takes no length for signature and key and
  // reads a fixed number of bytes from each.
  if (payload.isEmpty() || payload.size() > maxPayload || signature.size() != crypto_sign_BYTES ||
      key.size() != crypto_sign_PUBLICKEYBYTES ||
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                  reinterpret_cast<const unsigned char *>(payload.constData()),
                                  static_cast<unsigned long long>(payload.size()),
                                  reinterpret_cast<const unsigned char *>(key.constData())) != 0)
    return fail(error, badSignature);

  const QJsonObject body = QJsonDocument::fromJson(payload).object();
  const qint64 serial = integer(body.value(QLatin1String("serial")));
  const qint64 published = integer(body.value(QLatin1String("published")));
  const qint64 expires = integer(body.value(QLatin1String("expires")));
  const QString genesis = body.value(QLatin1String("genesis")).toString();
  // A missing compatibility flag counts as false and refuses the release.
  if (body.value(QLatin1String("schema")).toString() != QLatin1String("vorn-node-updates-v1") ||
      genesis.size() != 64 || genesis != QLatin1String(vorn_mainnet::genesis) ||
      !body.value(QLatin1String("compatible_with_existing_data")).toBool(false) ||
      serial < std::max<qint64>(minimumSerial, 2) || serial > maxSerial || published <= 0 || published >= expires ||
      expires - published > maxWindow)
    return fail(error, incompatible);
  // The second of expiry itself is already too late. Without checkExpiry only these comparisons
  // with the clock are left out; the limit on the span above still applies.
  if (checkExpiry && (published > now + futureSlack || now >= expires))
    return fail(error, expired);
  if (platform != QLatin1String("linux-x86_64") && platform != QLatin1String("windows-x64"))
    return fail(error, unsupported);

  const QJsonObject asset =
      body.value(QLatin1String("assets")).toObject().value(platform).toObject();
  const QString version = asset.value(QLatin1String("version")).toString();
  // The file name is derived, not taken over: 1.4.2 on Linux must be
  // "VORN-Node-1.4.2-linux-x86_64.tar.gz". As the manifest has to match it, no path separator can
  // reach the places where the name is joined to a folder.
  const QString expectedName = QStringLiteral("VORN-Node-%1-%2").arg(version, archiveSuffix(platform));
  const qint64 bytes = integer(asset.value(QLatin1String("bytes")));
  const QString sha256 = asset.value(QLatin1String("sha256")).toString();
  const QString binarySha256 = asset.value(QLatin1String("binary_sha256")).toString();
  if (!versionPattern.match(version).hasMatch() ||
      asset.value(QLatin1String("filename")).toString() != expectedName || bytes < 1 || bytes > maxArchive ||
      !vorn_hex::lowerHex64(sha256) || !vorn_hex::lowerHex64(binarySha256))
    return fail(error, badAsset);

  // Filled by position, so the order must follow the struct. Four strings stand side by side, and
  // the compiler would not notice two of them swapped.
  out = Manifest{body, version, expectedName, sha256, binarySha256, bytes, serial};
  error.clear();
  return true;
}

}  // namespace vorn_node
