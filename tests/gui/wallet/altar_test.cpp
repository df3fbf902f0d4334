// The altar of this build, linked with the program's own values: a build
// that names no altar address (VORN_ALTAR_RECIPIENT) offers nothing, so no
// coins go to an address whose keys nobody holds.
#include <QTest>

#include "books_support.h"
#include "gui/common/vorn_mainnet.h"
#include "shipped_children.h"

using namespace books_test;

class AltarTest : public QObject
{
  Q_OBJECT

private slots:
  void offeringsFollowTheBuildSetting();
};

void AltarTest::offeringsFollowTheBuildSetting()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const bool named = vorn_altar::recipient[0] != '\0';
  Session s({{QStringLiteral("validate_address"),
              result(QJsonObject{{QStringLiteral("valid"), true}, {QStringLiteral("nettype"), QStringLiteral("mainnet")},
                                 {QStringLiteral("integrated"), false}, {QStringLiteral("subaddress"), false}})}});
  QCOMPARE(s.wallet.property("altarAvailable").toBool(), named);
  if (named)
    QSKIP("this build names an altar address; the words tests cover its offerings");
  QVERIFY(s.open());
  const QString status = s.status();
  for (const char *offering : {"blessing", "sermon", "cleansing", "redemption", "candle"})
  {
    s.wallet.prepareAltar(QLatin1String(offering));
    QVERIFY(!s.wallet.busy());
  }
  QTest::qWait(300);
  for (const char *method : {"validate_address", "make_integrated_address", "transfer"})
    QVERIFY2(s.fake.requests(QLatin1String(method)).isEmpty(), method);
  QVERIFY(s.wallet.property("review").toMap().isEmpty());
  QCOMPARE(s.status(), status);
}

QTEST_GUILESS_MAIN(AltarTest)
#include "altar_test.moc"
