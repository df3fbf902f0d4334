/*
 * Keeps the key file of a test-network account and derives its address. A random seed gives an
 * Ed25519 key pair, whose public half becomes the address, and the seed is stored sealed under a
 * key made from the password. createKey and unlock return an empty string on success and a message
 * otherwise; both leave only the address in the object, while seed and key are wiped on return.
 * cancel and fail reset the ledger state that a refresh or the demo fills.
 */
#include "gui/services/devwallet.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>

#include <sodium.h>

#include <array>

#include "gui/common/private_file.h"
#include "gui/common/vorn_sha256.h"

namespace
{
constexpr qint64 keyFileLimit = 2048;
constexpr int seedSize = 32;
constexpr int saltSize = 16;
constexpr int nonceSize = 24;
// The seal adds a 16-byte authentication tag, so the 32-byte seed takes 48 bytes.
constexpr int sealedSize = seedSize + 16;

// Seeds and keys live only in these, wiped when they go out of scope.
template <std::size_t N>
struct Secret
{
  std::array<unsigned char, N> bytes{};
  ~Secret() { sodium_memzero(bytes.data(), N); }
  unsigned char *data() { return bytes.data(); }
};

// Hashes a compact JSON array of a label, the chain id and the address body, and keeps the first 8
// hexadecimal digits. As the chain id goes in, the same public key has a different checksum on
// another network.
QString addressChecksum(const QString &body)
{
  const QByteArray text =
    QJsonDocument(QJsonArray{QStringLiteral("VORN-dev-address-v1"), QJsonArray{DevWallet::chainId(), body}})
      .toJson(QJsonDocument::Compact);
  return vorn_hash::sha256Hex(text).left(8);
}

// A fixed-size Base64 field of the key file, empty unless exactly n bytes.
QByteArray bytesFrom(const QJsonObject &object, const QString &name, int n)
{
  // The text length is checked before decoding: 16 bytes must come as 24 characters, 24 as 32 and
  // 48 as 64.
  const QByteArray text = object.value(name).toString().toLatin1();
  if (text.size() != 4 * ((n + 2) / 3))
    return {};
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != n)
    return {};
  return decoded.decoded;
}
}

namespace vorn_devnet
{
QString seedAddress(const unsigned char *seed)
{
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
  Secret<crypto_sign_SECRETKEYBYTES> secretKey;
  if (crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed) != 0)
    return {};
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
  QString body;
  unsigned int buffer = 0;
  int bits = 0;
  // Base32, five bits a character, high bits first. Two bytes give 16 bits, so three characters
  // leave one bit waiting in the buffer. Bits already used are pushed out at the top of the
  // unsigned buffer or masked off by 31.
  for (const unsigned char byte : publicKey)
  {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5)
    {
      body += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
      bits -= 5;
    }
  }
  // The 256 key bits fill 51 characters and leave one bit, which is moved to the top of a last
  // group. That group is 0 or 16, so the body ends in a or q, as validAddress expects.
  body += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
  return QStringLiteral("vtd1") + body + addressChecksum(body);
}

// salt must hold 16 bytes and key must have room for 32, as neither is checked here. The costs are
// not written to the key file, so changing them would make existing files impossible to unlock.
bool derive(const QString &password, const QByteArray &salt, unsigned char *key)
{
  if (sodium_init() < 0 || password.size() > 256)
    return false;
  QByteArray utf8 = password.toUtf8();
  const bool ok = crypto_pwhash(key, seedSize, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                reinterpret_cast<const unsigned char *>(salt.constData()), 2, 67108864,
                                crypto_pwhash_ALG_ARGON2ID13) == 0;
  // The result waits in ok so that the UTF-8 copy is wiped after a failure as well.
  utf8.detach();
  sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
  return ok;
}
}

QString DevWallet::chainId()
{
  // Also in scripts/gui-assets/make_payment_demo.py, whose snapshot must agree.
  return QStringLiteral("b942d2756e0173c1e400c1b16da390e05dd406729cf83ec8ba7bf91ace661790");
}

DevWallet::DevWallet(const QString &keyPath, QObject *parent) : QObject(parent), keyPath(keyPath)
{
  // Requests go straight to the node, whatever proxy is set for the application or the system.
  network.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

bool DevWallet::validAddress(const QString &text)
{
  static const QRegularExpression shape(QStringLiteral("\\Avtd1[a-z2-7]{51}[aq][0-9a-f]{8}\\z"));
  // The shape match comes first and fixes the length at 64: 4 of prefix, 52 of body, 8 of
  // checksum. The cuts below rely on it.
  return shape.match(text).hasMatch() && text.right(8) == addressChecksum(text.mid(4, 52));
}

bool DevWallet::hasKey() const
{
  return QFileInfo::exists(keyPath);
}

QString DevWallet::createKey(const QString &password)
{
  if (password.size() < 12 || password.size() > 256)
    return tr("Zvol heslo dlouhé 12 až 256 znaků.");
  if (sodium_init() < 0 || !QDir().mkpath(QFileInfo(keyPath).absolutePath()))
    return tr("Úložiště klíče není dostupné.");
  // Two programs creating at once: one wins the lock, the other sees it.
  QLockFile lock(keyPath + QStringLiteral(".lock"));
  // The file is looked for under the lock; checked earlier, it could appear in between and be
  // overwritten. tryLock(0) does not wait, and the lock is released when the method returns.
  if (!lock.tryLock(0) || QFileInfo::exists(keyPath))
    return tr("Klíč už existuje nebo se právě vytváří.");

  Secret<seedSize> seed;
  randombytes_buf(seed.data(), seedSize);
  const QString newAddress = vorn_devnet::seedAddress(seed.data());
  QByteArray salt(saltSize, Qt::Uninitialized);
  QByteArray nonce(nonceSize, Qt::Uninitialized);
  randombytes_buf(salt.data(), saltSize);
  randombytes_buf(nonce.data(), nonceSize);
  Secret<seedSize> key;
  if (newAddress.isEmpty() || !vorn_devnet::derive(password, salt, key.data()))
    return tr("Vytvoření klíče selhalo.");
  QByteArray sealed(sealedSize, Qt::Uninitialized);
  if (crypto_secretbox_easy(reinterpret_cast<unsigned char *>(sealed.data()), seed.data(), seedSize,
                            reinterpret_cast<const unsigned char *>(nonce.constData()), key.data()) != 0)
    return tr("Šifrování klíče selhalo.");

  const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("address"), newAddress},
                                                    {QStringLiteral("chain_id"), chainId()},
                                                    {QStringLiteral("encrypted"), QString::fromLatin1(sealed.toBase64())},
                                                    {QStringLiteral("nonce"), QString::fromLatin1(nonce.toBase64())},
                                                    {QStringLiteral("salt"), QString::fromLatin1(salt.toBase64())},
                                                    {QStringLiteral("version"), 1}})
                            .toJson(QJsonDocument::Compact);
  if (!vorn_private_file::write(keyPath, text))
    return tr("Zašifrovaný klíč se nepodařilo uložit.");
  // Set only after the file is written, so no address is shown whose seed was not stored.
  address = newAddress;
  emit identityChanged();
  return {};
}

QString DevWallet::unlock(const QString &password)
{
  QFile file(keyPath);
  if (!file.open(QIODevice::ReadOnly) || file.size() > keyFileLimit)
    return tr("Soubor klíče není dostupný.");
  const QJsonObject object = QJsonDocument::fromJson(file.read(keyFileLimit + 1)).object();
  const QString stored = object.value(QStringLiteral("address")).toString();
  const QByteArray salt = bytesFrom(object, QStringLiteral("salt"), saltSize);
  const QByteArray nonce = bytesFrom(object, QStringLiteral("nonce"), nonceSize);
  const QByteArray sealed = bytesFrom(object, QStringLiteral("encrypted"), sealedSize);
  const QJsonValue chain = object.value(QStringLiteral("chain_id"));
  // Everything readable without the password is checked first, so a damaged file gets its own
  // message and skips the slow derivation.
  if (object.value(QStringLiteral("version")).toInt(-1) != 1 || !chain.isString() || chain.toString() != chainId() ||
      !validAddress(stored) || salt.isEmpty() || nonce.isEmpty() || sealed.isEmpty())
    return tr("Soubor klíče je poškozený nebo patří jiné síti.");

  Secret<seedSize> key;
  Secret<seedSize> seed;
  // A wrong password fails at the authentication tag. The address stands outside the seal, so it
  // is derived again from the seed and compared. After any failure an address unlocked earlier
  // stays in force.
  if (!vorn_devnet::derive(password, salt, key.data()) ||
      crypto_secretbox_open_easy(seed.data(), reinterpret_cast<const unsigned char *>(sealed.constData()), sealedSize,
                                 reinterpret_cast<const unsigned char *>(nonce.constData()), key.data()) != 0 ||
      vorn_devnet::seedAddress(seed.data()) != stored)
    return tr("Nesprávné heslo nebo poškozený klíč.");
  address = stored;
  emit identityChanged();
  return {};
}

void DevWallet::copyAddress()
{
  if (!address.isEmpty())
    QGuiApplication::clipboard()->setText(address, QClipboard::Clipboard);
}

// Emits nothing: refresh, demo and chunk each go on to a step that emits viewChanged.
void DevWallet::cancel()
{
  if (QNetworkReply *live = reply.data())
  {
    // Cleared first, so the aborted reply's own handlers find themselves stale.
    reply.clear();
    live->abort();
  }
  body.clear();
  view.clear();
  error.clear();
}

void DevWallet::fail(const QString &text)
{
  view.clear();
  error = text;
  emit viewChanged();
}
