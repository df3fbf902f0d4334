// The published Ed25519 vector (RFC 8032, test 2) as a manifest: its
// signature verifies under its public key, which this program links as the
// publisher key, and its one-byte message is no release list.
#include <QTest>

#include "gui/common/vorn_endpoints.h"
#include "gui/node/vornnode_manifest.h"

namespace vorn_node
{
const char publisher_key[] = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
}  // namespace vorn_node

class ManifestVectorTest : public QObject
{
  Q_OBJECT

private slots:
  void publishedVectorVerifiesButIsNoReleaseList()
  {
    const QByteArray signature = QByteArray::fromHex(
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
        "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    auto document = [](const QByteArray &message, const QByteArray &sig) {
      return "{\"manifest\":\"" + message.toBase64() + "\",\"signature\":\"" + sig.toBase64() + "\"}";
    };
    vorn_node::Manifest out;
    QString error;
    QVERIFY(!vorn_node::decode(document("\x72", signature), "linux-x86_64", 1900000000, 2, true, out, error));
    QCOMPARE(error, QStringLiteral("Vydání uzlu není kompatibilní s touto VORN sítí nebo by snížilo verzi."));
    QVERIFY(!vorn_node::decode(document("\x73", signature), "linux-x86_64", 1900000000, 2, true, out, error));
    QCOMPARE(error, QStringLiteral("Podpis vydavatele VORN uzlu není platný."));
  }
};

QTEST_GUILESS_MAIN(ManifestVectorTest)
#include "manifest_rfc_test.moc"
