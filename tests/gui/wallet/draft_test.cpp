// The send page's payment draft on `Wallet`: checks in their order, the
// amount's bounds and display form, and the test network summary.
#include <QGuiApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "gui/wallet/wallet.h"

namespace
{
// The refusal texts are compared word for word with what prepare returns, so a new wording in the
// wallet must be repeated here.
const QString badRecipient = QStringLiteral("Zadej adresu příjemce pro koncept.");
const QString longNote = QStringLiteral("Poznámka může mít nejvýše 280 znaků.");
const QString badAmount = QStringLiteral("Zadej částku s nejvýše osmi desetinnými místy.");
const QString tooLarge = QStringLiteral("Částka překračuje rozsah peněženky.");
const QString zero = QStringLiteral("Zadej kladnou částku.");
const QString recipient = QStringLiteral("Cabc1234");
}

// The tests call the wallet directly, without the page. prepare returns an empty string when it
// accepts the input and a message for the user when it refuses.
class DraftTest : public QObject
{
  Q_OBJECT

private slots:
  // A row with an empty message must be accepted and show its amount as in the last column. For a
  // refused row that column is not compared, as prepare() returns before reaching it.
  void prepare_data()
  {
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QString ok;
    QTest::newRow("grouped with a comma") << recipient << "1 234,5" << "" << ok << "1 234,5";
    QTest::newRow("leading comma") << recipient << ",5" << "" << ok << "0,5";
    QTest::newRow("leading zeros") << recipient << "0001.5" << "" << ok << "1,5";
    // Decimals are shown in groups of three, and groups of zeros at the end are dropped whole:
    // 50000000 splits into 500, 000 and 00, and 500 remains, not 5.
    QTest::newRow("trailing zero groups") << recipient << "1.50000000" << "" << ok << "1,500";
    QTest::newRow("whole number") << recipient << "1.000" << "" << ok << "1";
    // The character escape takes four hex digits, so the three zeros after each one are digits of
    // the amount.
    QTest::newRow("no-break spaces") << recipient << "1\u00a0000\u202f000" << "" << ok << "1 000 000";
    QTest::newRow("smallest") << recipient << "0.00000001" << "" << ok << "0,000 000 01";
    // With eight decimals this is 18446744073709551615 atoms, which is 2^64 - 1, the largest
    // unsigned 64-bit number. The next row is one atom more and would wrap to zero if the sum went
    // unchecked.
    QTest::newRow("largest") << recipient << "184467440737.09551615" << "" << ok << "184 467 440 737,095 516 15";
    QTest::newRow("one atom over") << recipient << "184467440737.09551616" << "" << tooLarge << "";
    // The whole part fits in 64 bits, but scaled by 10^8 it is 10^20, above the limit of about 1.8
    // * 10^19. The scaling has to be checked as well as the parsing.
    QTest::newRow("whole too large") << recipient << "1000000000000" << "" << tooLarge << "";
    QTest::newRow("beyond 64 bits") << recipient << "99999999999999999999999" << "" << tooLarge << "";
    QTest::newRow("comma and stop") << recipient << "1,000.5" << "" << badAmount << "";
    QTest::newRow("two stops") << recipient << "1.2.3" << "" << badAmount << "";
    QTest::newRow("two commas") << recipient << "1,2,3" << "" << badAmount << "";
    QTest::newRow("nine decimals") << recipient << "1.123456789" << "" << badAmount << "";
    QTest::newRow("sign") << recipient << "-1" << "" << badAmount << "";
    // The length is counted with the spaces still in: 24 + 1 + 24 = 49 is refused although one
    // digit is all that remains. The next row has one space fewer and passes.
    QTest::newRow("49 characters") << recipient << QString(24, ' ') + "1" + QString(24, ' ') << "" << badAmount << "";
    QTest::newRow("48 characters") << recipient << QString(24, ' ') + "1" + QString(23, ' ') << "" << ok << "1";
    QTest::newRow("zero") << recipient << "0" << "" << zero << "";
    QTest::newRow("zero with decimals") << recipient << "0,00000000" << "" << zero << "";
    QTest::newRow("280-character note") << recipient << "1" << QString(280, 'x') << ok << "1";
    QTest::newRow("281-character note") << recipient << "1" << QString(281, 'x') << longNote << "";
    QTest::newRow("recipient trimmed") << "  Cabc1234 \n" << "1" << "" << ok << "1";
    // Eight characters, as in the usual recipient here, are the fewest accepted, and 160 the most.
    QTest::newRow("7 characters") << "Cabc123" << "1" << "" << badRecipient << "";
    QTest::newRow("160 characters") << QString(160, 'a') << "1" << "" << ok << "1";
    QTest::newRow("161 characters") << QString(161, 'a') << "1" << "" << badRecipient << "";
    QTest::newRow("hyphen") << "Cabc-1234" << "1" << "" << badRecipient << "";
    // A Unicode test for letters would let this one through, so the wallet must accept ASCII
    // letters alone.
    QTest::newRow("accented letter") << "Cabč1234" << "1" << "" << badRecipient << "";
    // All three fields are wrong here, so the message shows which check runs first. With the next
    // row the order is recipient, note, amount.
    QTest::newRow("recipient checked first") << "x" << "1.2.3" << QString(281, 'x') << badRecipient << "";
    QTest::newRow("note before amount") << recipient << "1.2.3" << QString(281, 'x') << longNote << "";
  }

  void prepare()
  {
    QFETCH(QString, recipient);
    QFETCH(QString, amount);
    QFETCH(QString, note);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    Wallet wallet;
    QSignalSpy changed(&wallet, &Wallet::draftChanged);
    QCOMPARE(wallet.prepare(recipient, amount, note), message);
    if (!message.isEmpty())
    {
      // A refusal must neither signal a change nor leave part of a draft behind.
      QCOMPARE(changed.size(), 0);
      QVERIFY(wallet.draftMap().isEmpty());
      return;
    }
    QCOMPARE(changed.size(), 1);
    // The recipient is stored trimmed, the note exactly as typed. Comparing whole maps also
    // catches an extra key.
    const QVariantMap expected{{QStringLiteral("recipient"), recipient.trimmed()},
                               {QStringLiteral("amount"), shown},
                               {QStringLiteral("note"), note}};
    QCOMPARE(wallet.property("draft").toMap(), expected);
  }

  // A sign that groups thousands in the language in force is refused in that
  // language's words, from the built catalogues: a comma in English, a point
  // in German and in Czech, which write decimals with a comma.
  void typedByLanguage_data()
  {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QString ok;
    QTest::newRow("en 1,000") << "en" << "1,000" << "In English a comma before three digits separates thousands. Use a "
                                                    "point for decimals, as in 1.5." << "";
    QTest::newRow("en 1,5") << "en" << "1,5" << ok << "1,5";
    QTest::newRow("en 1.500") << "en" << "1.500" << ok << "1,500";
    QTest::newRow("de 12.500") << "de" << "12.500" << "Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. "
                                                      "Verwende für Dezimalstellen ein Komma, wie in 1,5." << "";
    QTest::newRow("de 1,500") << "de" << "1,500" << ok << "1,500";
    const QString czech = QStringLiteral("V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná "
                                         "místa použij čárku, například 1,5.");
    QTest::newRow("cs 1.000") << "cs" << "1.000" << czech << "";
    QTest::newRow("cs 12.500") << "cs" << "12.500" << czech << "";
    // Spaces that already group the thousands do not make the point a decimal sign: three digits
    // follow it, so it is refused.
    QTest::newRow("cs 1 000.500") << "cs" << "1 000.500" << czech << "";
    QTest::newRow("cs 1,000") << "cs" << "1,000" << ok << "1";
    QTest::newRow("cs 1,5") << "cs" << "1,5" << ok << "1,5";
    QTest::newRow("cs 1.5") << "cs" << "1.5" << ok << "1,5";
    // Four digits after the point cannot be a group of thousands, so the point is taken as the
    // decimal sign.
    QTest::newRow("cs 1.5000") << "cs" << "1.5000" << ok << "1,500";
  }

  void typedByLanguage()
  {
    QFETCH(QString, language);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/i18n/vorn_") + language + QStringLiteral(".qm")));
    QCoreApplication::installTranslator(&catalogue);
    QLocale::setDefault(QLocale(language));
    Wallet wallet;
    // The answer is kept and the language put back before anything is compared, because a failing
    // QCOMPARE leaves the function at once and the next row would inherit the catalogue and
    // locale.
    const QString said = wallet.prepare(recipient, amount, QString());
    QLocale::setDefault(QLocale::c());
    QCoreApplication::removeTranslator(&catalogue);
    QCOMPARE(said, message);
    // After a refusal the map is empty, and the missing value turns into the empty string of the
    // row.
    QCOMPARE(wallet.draftMap().value(QStringLiteral("amount")).toString(), shown);
  }

  void draftReplacedKeptAndCleared()
  {
    Wallet wallet;
    QVERIFY(wallet.prepare(recipient, QStringLiteral("1"), QStringLiteral(" line\nbreak ")).isEmpty());
    QCOMPARE(wallet.draftMap().value(QStringLiteral("note")).toString(), QStringLiteral(" line\nbreak "));
    QVERIFY(wallet.prepare(QStringLiteral("Other5678"), QStringLiteral("2"), QString()).isEmpty());
    const QVariantMap second = wallet.draftMap();
    QCOMPARE(second.value(QStringLiteral("recipient")).toString(), QStringLiteral("Other5678"));
    // A refused amount must leave the earlier draft standing, not clear it.
    QCOMPARE(wallet.prepare(recipient, QStringLiteral("0"), QString()), zero);
    QCOMPARE(wallet.draftMap(), second);

    QSignalSpy draft(&wallet, &Wallet::draftChanged);
    QSignalSpy audio(&wallet, &Wallet::audioChanged);
    wallet.clearDraft();
    // The second call finds no draft to clear and must still signal, which makes two draftChanged
    // in all.
    wallet.clearDraft();
    QCOMPARE(draft.size(), 2);
    QVERIFY(audio.size() >= 2);
    QVERIFY(wallet.draftMap().isEmpty());
  }

  void snapshot()
  {
    Wallet wallet;
    const QVariantMap summary = wallet.property("snapshot").toMap();
    QCOMPARE(summary.value(QStringLiteral("height")).toInt(), 41);
    QCOMPARE(summary.value(QStringLiteral("rounds")).toInt(), 14);
    // The pattern is anchored at both ends, so a longer digest or one in upper case fails.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
              .match(summary.value(QStringLiteral("sha256")).toString()).hasMatch());
  }
};

// The main function made here creates the application object that installing a translator needs.
QTEST_MAIN(DraftTest)
#include "draft_test.moc"
