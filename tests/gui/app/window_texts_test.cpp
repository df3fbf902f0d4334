// The real window over the controller on the fake service, in Czech, English
// and German from the built catalogues: the amounts it shows and takes, and
// its status lines, which go once they stop being true, follow every switch
// of language whichever language made them, and show where the user is.
#include <QDateTime>
#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <memory>

#include "books_support.h"
#include "dialog_driver.h"
#include "gui/common/status_line.h"
#include "gui/common/twem_amount.h"
#include "gui/services/confessional.h"
#include "gui/services/walletupdates.h"
#include "shipped_children.h"
#include "test_process.h"
#include "wallet_window_support.h"

using namespace books_test;

namespace
{
const QString own = QStringLiteral("C") + QString(94, QLatin1Char('1'));
const QString alice = QStringLiteral("C") + QString(94, QLatin1Char('a'));
const QString book = QStringLiteral("book-abcdef");
const QStringList languages = {QStringLiteral("cs"), QStringLiteral("en"), QStringLiteral("de")};

QString following(const QString &language) { return languages[(languages.indexOf(language) + 1) % languages.size()]; }

// A line in the three languages, as the catalogues carry it.
using Said = QMap<QString, QString>;
Said said(const char *cs, const char *en, const char *de)
{
  return {{QStringLiteral("cs"), QString::fromUtf8(cs)},
          {QStringLiteral("en"), QString::fromUtf8(en)},
          {QStringLiteral("de"), QString::fromUtf8(de)}};
}

const Said invalidAddress = said("Neplatná adresa VORN.", "Invalid VORN address.", "Ungültige VORN-Adresse.");
const Said closing = said("Kniha je zavřená. Peněženka je zamčená.", "The book is closed. The wallet is locked.",
                          "Das Buch ist geschlossen. Das Wallet ist gesperrt.");
const Said readyToUnlock =
    said("Vybraná peněženka je připravená k odemčení.", "The selected wallet is ready to be unlocked.",
         "Das ausgewählte Wallet ist bereit zum Entsperren.");
const Said handedOver = said("Transakce předána uzlu. Čeká na potvrzení v bloku.",
                             "Transaction handed to the node. Waiting for confirmation in a block.",
                             "Transaktion an den Knoten übergeben. Wartet auf Bestätigung in einem Block.");
const Said aboveBalance =
    said("Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.",
         "The amount with the network fee is more than is available to send · %1 VORN.",
         "Der Betrag samt Netzwerkgebühr übersteigt das zum Senden verfügbare Guthaben · %1 VORN.");
const Said spendable = said("K odeslání · %1 VORN", "Available to send · %1 VORN", "Zum Senden verfügbar · %1 VORN");
const Said contactRefusal = said("Zadej jméno do 80 znaků a celou adresu VORN.",
                                 "Enter a name of up to 80 characters and a complete VORN address.",
                                 "Gib einen Namen mit bis zu 80 Zeichen und eine vollständige VORN-Adresse ein.");
const Said wrongPassword = said("Heslo nesouhlasí.", "The password does not match.", "Das Passwort stimmt nicht.");
const Said receiptWarning =
    said("Záložní záznam příjemce nelze uložit. Historie používá údaje nativního jádra.",
         "The backup record of the recipient cannot be saved. The history uses the native engine's data.",
         "Der Sicherungseintrag des Empfängers kann nicht gespeichert werden. Der Verlauf nutzt die Daten des nativen "
         "Kerns.");
const Said notLocal = said("Vyber místní MP3 soubor.", "Choose a local MP3 file.", "Wähle eine lokale MP3-Datei.");
const Said noCode = said("Obrázek neobsahuje jediný čitelný QR kód adresy VORN.",
                         "The picture does not hold exactly one readable VORN address QR code.",
                         "Das Bild enthält nicht genau einen lesbaren QR-Code einer VORN-Adresse.");
const Said received = said("Příjem · +1,500 VORN", "Received · +1.500 VORN", "Empfangen · +1,500 VORN");
const Said karma = said("Karma · varování   Aura · 3/7", "Karma · warning   Aura · 3/7", "Karma · Warnung   Aura · 3/7");
// A typed amount whose sign groups thousands in the language it was typed in.
const Said commaGroups =
    said("V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.",
         "In English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.",
         "Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen Punkt, wie "
         "in 1.5.");
const Said pointGroups =
    said("V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.",
         "In German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.",
         "Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein Komma, wie in "
         "1,5.");
const Said czechPointGroups =
    said("V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.",
         "In Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.",
         "Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein Komma, "
         "wie in 1,5.");
// The same for the second line of a batch.
const Said commaGroupsOnLine2 =
    said("Řádek 2: v angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, "
         "například 1.5.",
         "Line 2: in English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.",
         "Zeile 2: Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen "
         "Punkt, wie in 1.5.");
const Said pointGroupsOnLine2 =
    said("Řádek 2: v němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, "
         "například 1,5.",
         "Line 2: in German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.",
         "Zeile 2: Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein "
         "Komma, wie in 1,5.");
const Said czechPointGroupsOnLine2 =
    said("Řádek 2: v češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, "
         "například 1,5.",
         "Line 2: in Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.",
         "Zeile 2: Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein "
         "Komma, wie in 1,5.");
const Said newPayment = said("VORN: nová příchozí platba", "VORN: new incoming payment", "VORN: neue eingehende Zahlung");
const Said offerSaved = said("Nabídka pro příjem reklam byla uložena.", "The advertising offer has been saved.",
                            "Das Werbeangebot wurde gespeichert.");
// The release check of the test programs, whose maker origin is no HTTPS one.
const Said noChannel = said("Pro tuto platformu není dostupný kanál aktualizací.",
                            "No update channel is available for this platform.",
                            "Für diese Plattform ist kein Aktualisierungskanal verfügbar.");
const Said chatUnreachable = said("Se Diriderire se nepodařilo spojit.", "Could not connect to Diriderira.",
                                  "Die Verbindung zu Diriderira ist fehlgeschlagen.");
const Said allotment = said("Dostupný příděl · 2,500 VORN", "Available allotment · 2.500 VORN",
                            "Verfügbare Zuteilung · 2,500 VORN");

QJsonObject balanceOf(qint64 atoms)
{
  return result(QJsonObject{{QStringLiteral("balance"), atoms}, {QStringLiteral("unlocked_balance"), atoms}});
}

QJsonObject addressValid(bool valid)
{
  return result(QJsonObject{{QStringLiteral("valid"), valid},
                            {QStringLiteral("nettype"), QStringLiteral("mainnet")},
                            {QStringLiteral("integrated"), false},
                            {QStringLiteral("subaddress"), false}});
}

QJsonObject transferOk(qint64 amount, const QString &hash)
{
  return result(QJsonObject{{QStringLiteral("tx_hash"), hash},
                            {QStringLiteral("tx_metadata"), QStringLiteral("beef") + hash.left(4)},
                            {QStringLiteral("fee"), 5},
                            {QStringLiteral("amount"), amount}});
}

// The decimal text of atomic units, 8 decimals.
QString decimal(qint64 atoms)
{
  return QStringLiteral("%1.%2").arg(atoms / 100000000).arg(atoms % 100000000, 8, 10, QLatin1Char('0'));
}

// The real window, its book open, over a controller on the fake service and node.
class Window
{
public:
  // The wallet in `folder` when one is given, else in the fake's.
  explicit Window(const QJsonObject &methods, const QString &folder = QString())
      : fake(withMethods(methods)), walletFolder(folder.isEmpty() ? fake.walletDir() : folder), wallet(walletFolder)
  {
  }
  // The window goes before the objects its bindings read.
  ~Window() { delete window; }

  bool start(int width = 1180, int height = 780)
  {
    node.setHeights({chainHeight});
    if (!node.start() || !node.route(wallet))
      return false;
    shell = std::make_unique<WalletWindowEngine>(wallet, walletFolder);
    shell->engine.rootContext()->setContextProperty(QStringLiteral("walletUpdates"), &updates);
    shell->engine.rootContext()->setContextProperty(QStringLiteral("confessional"), &confessional);
    window = shell->load();
    if (!window)
      return false;
    window->setGeometry(0, 0, width, height);
    window->show();
    return openBook();
  }
  bool openBook()
  {
    QMetaObject::invokeMethod(window, "openBook");
    return waitUntil([&] { return window->property("bookOpened").toBool(); }, 5000);
  }
  bool unlock()
  {
    return unlockNew(wallet) && waitUntil([&] { return wallet.property("syncReady").toBool() && !wallet.busy(); }, 15000);
  }
  bool settled() { return waitUntil([&] { return !wallet.busy(); }, 15000); }
  void setMethods(const QJsonObject &methods) const { fake.setScenario(withMethods(methods)); }
  void language(const QString &code) { shell->preferences.setLanguage(code); }
  void turnTo(int chapter) { QMetaObject::invokeMethod(window, "turnTo", Q_ARG(QVariant, QVariant(chapter))); }
  QQuickItem *item(const QString &name) const { return window->findChild<QQuickItem *>(name); }
  // An item a repeater made, found among the visual children.
  // The texts of the items a repeater made, found among the visual children.
  static void madeTexts(const QQuickItem *under, const QString &name, QStringList &texts)
  {
    for (const QQuickItem *child : under->childItems())
    {
      if (child->objectName() == name)
        texts.append(child->property("text").toString());
      madeTexts(child, name, texts);
    }
  }
  // The first item by that name among the visual children, a repeater's too.
  static QQuickItem *made(QQuickItem *under, const QString &name)
  {
    for (QQuickItem *child : under->childItems())
    {
      if (child->objectName() == name)
        return child;
      if (QQuickItem *found = made(child, name))
        return found;
    }
    return nullptr;
  }
  QQuickItem *made(const QString &name) const { return made(window->contentItem(), name); }
  QStringList madeTexts(const QString &name) const
  {
    QStringList texts;
    madeTexts(window->contentItem(), name, texts);
    return texts;
  }
  QString text(const QString &name) const
  {
    const QQuickItem *found = item(name);
    return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
  }
  // A shown item of the window or of a popup over it, by its name; a shown button by its label.
  static QQuickItem *shownUnder(QQuickItem *under, const std::function<bool(const QQuickItem *)> &is)
  {
    if (!under->isVisible())
      return nullptr;
    if (is(under))
      return under;
    for (QQuickItem *child : under->childItems())
      if (QQuickItem *found = shownUnder(child, is))
        return found;
    return nullptr;
  }
  QQuickItem *shown(const QString &name) const
  {
    return shownUnder(window->contentItem(), [&](const QQuickItem *i) { return i->objectName() == name; });
  }
  QQuickItem *shownButton(const QString &label) const
  {
    return shownUnder(window->contentItem(), [&](const QQuickItem *i) {
      return i->inherits("QQuickAbstractButton") && i->property("text").toString() == label;
    });
  }
  // A left click at the item's centre, as the mouse gives it.
  void clickAt(const QQuickItem *at) const
  {
    QVERIFY(at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint());
  }
  void type(const QString &name, const QString &text) const { item(name)->setProperty("text", text); }
  void click(const QString &name) const { QMetaObject::invokeMethod(item(name), "clicked"); }
  // The page's status line while it is shown; empty otherwise.
  QString statusLine() const
  {
    const QQuickItem *line = item(QStringLiteral("statusLine"));
    return line && line->isVisible() ? line->property("text").toString() : QString();
  }
  // The status line whole between the upper and lower edge of the page's scroll.
  bool statusInView() const
  {
    const QQuickItem *line = item(QStringLiteral("statusLine"));
    const QQuickItem *scroll = item(QStringLiteral("pageScroll"));
    const QQuickItem *body = item(QStringLiteral("pageBody"));
    if (!line || !line->isVisible() || !scroll || !body)
      return false;
    const QRectF box = line->mapRectToItem(body, QRectF(0, 0, line->width(), line->height()));
    const qreal top = scroll->property("contentY").toReal();
    return box.top() >= top - 0.5 && box.bottom() <= top + scroll->height() + 0.5 && box.right() <= body->width() + 0.5 &&
           line->property("contentHeight").toReal() <= line->height() + 0.5 && !line->property("truncated").toBool();
  }
  // A single payment typed into the send chapter and reviewed.
  void preparePayment(const QString &amount)
  {
    turnTo(1);
    type(QStringLiteral("sendRecipient"), alice);
    type(QStringLiteral("sendAmount"), amount);
    click(QStringLiteral("preparePayment"));
  }
  QString source() const
  {
    return wallet.property("statusLine").toMap().value(QStringLiteral("source")).toString();
  }

  FakeService fake;
  QString walletFolder;
  FakeNode node;
  // The height the node and the service report; staking runs above 10000.
  qint64 chainHeight = 100;
  NativeWallet wallet;
  // The release check and the chat, whose maker origin nothing listens on.
  WalletUpdates updates;
  Confessional confessional;
  std::unique_ptr<WalletWindowEngine> shell;
  QQuickWindow *window = nullptr;
};
}  // namespace

class WindowTextsTest : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every window here drives"); }
  void linesInEveryLanguage_data();
  void linesInEveryLanguage();
  void amountsFollowTheLanguage();
  void typedAmountsAreReadByTheLanguage();
  void addressRefusalGoesWhenTheRecipientIsEdited();
  void amountRefusalGoesWithWhatItRefused();
  void batchReviewCountsItsRecipients();
  void paymentNoticeFollowsASwitch();
  void theFilledInRewardIsTakenInEveryLanguage();
  void closingTextGoesWhenTheBookOpens();
  void anotherBookSaysNothingOfAClosedBook();
  void aFailedSaveIsNamedWithItsCause();
  void closingWithAnUnsavedChangeAsks();
  void aNewBookOnAFullDiskSaysSo();
  void handOverTextGoesOnceABlockHoldsThePayment();
  void refusalNamesWhatCanBeSentWhereTheUserIs_data();
  void refusalNamesWhatCanBeSentWhereTheUserIs();
  void theOtherLinesFollowASwitch();
  void theServicesLinesFollowASwitch();
  void lockingTheWalletSaysTheBookStaysOpen();
  void aSwitchRefusedForAnUnsavedChangeGoesOnceItIsSaved();
  void aNewBookFailureGoesWithItsForm();
  void aPaymentWhoseRecordTheFolderRefusesSaysNothingWasSent();
  void aLanguageTheSettingsFolderRefusesSaysSo();
  void anUnsavedContactSaysWhyAndThatTheSaveIsRetried();
  void aRefusalStaysOnItsChapter();
  void aPersonalBookIsSavedUnderATypedName();
  void theProofIsSavedUnderATypedNameInEveryLanguage();
};

void WindowTextsTest::linesInEveryLanguage_data()
{
  QTest::addColumn<QString>("source");
  QTest::addColumn<QStringList>("values");
  QTest::addColumn<int>("code");
  QTest::addColumn<Said>("expected");
  QTest::newRow("plain") << closing.value(QStringLiteral("cs")) << QStringList() << 0 << closing;
  QTest::newRow("a value") << QStringLiteral("Řádek %1: příjemce už je v seznamu.") << QStringList{QStringLiteral("3")} << 0
                           << said("Řádek 3: příjemce už je v seznamu.", "Line 3: the recipient is already in the list.",
                                   "Zeile 3: Der Empfänger steht bereits in der Liste.");
  // Filled in one pass: a marker the value brings stays.
  QTest::newRow("a value with a marker")
      << QStringLiteral("Řádek %1: příjemce už je v seznamu.") << QStringList{QStringLiteral("%1")} << 0
      << said("Řádek %1: příjemce už je v seznamu.", "Line %1: the recipient is already in the list.",
              "Zeile %1: Der Empfänger steht bereits in der Liste.");
  QTest::newRow("the service's code")
      << QStringLiteral("Synchronizace jádra selhala.") << QStringList() << -13
      << said("Synchronizace jádra selhala. (RPC -13)", "The engine's synchronisation failed. (RPC -13)",
              "Die Synchronisation des Kerns ist fehlgeschlagen. (RPC -13)");
}

void WindowTextsTest::linesInEveryLanguage()
{
  QFETCH(QString, source);
  QFETCH(QStringList, values);
  QFETCH(int, code);
  QFETCH(Said, expected);
  const QByteArray utf8 = source.toUtf8();
  StatusLine line(utf8.constData(), values);
  if (code != 0)
    line = line.withCode(code);
  for (const QString &language : languages)
  {
    QTranslator catalogue;
    if (language != QLatin1String("cs"))
    {
      QVERIFY(catalogue.load(QStringLiteral(":/i18n/vorn_") + language + QStringLiteral(".qm")));
      QCoreApplication::installTranslator(&catalogue);
    }
    QCOMPARE(line.shown("NativeWallet"), expected[language]);
    QCOMPARE(line.toMap().value(QStringLiteral("source")).toString(), source);
    QCoreApplication::removeTranslator(&catalogue);
  }
}

void WindowTextsTest::amountsFollowTheLanguage()
{
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(0)}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const struct
  {
    qint64 atoms;
    const char *comma;
    const char *point;
  } rows[] = {{150000000, "1,500", "1.500"},
              {60150000000, "601,500", "601.500"},
              {1020000, "0,010 200", "0.010 200"},
              {2399848530000, "23 998,485 300", "23 998.485 300"},
              {0, "0", "0"}};
  for (const auto &row : rows)
  {
    w.setMethods(QJsonObject{{QStringLiteral("get_balance"), balanceOf(row.atoms)}});
    w.wallet.refresh();
    QVERIFY2(waitUntil([&] { return w.wallet.property("unlocked").toString() == QLatin1String(row.comma) && !w.wallet.busy(); },
                       15000),
             row.comma);
    w.turnTo(0);
    // Each language's form, then Czech again: every switch turns them at once.
    for (const QString &language : languages + QStringList{QStringLiteral("cs")})
    {
      w.language(language);
      const bool english = language == QLatin1String("en");
      const QString shown = QString::fromUtf8(english ? row.point : row.comma);
      QCOMPARE(shown, TwemAmount::formatCanonical(decimal(row.atoms), !english));
      QCOMPARE(w.text(QStringLiteral("balanceAmount")), shown + QStringLiteral(" VORN"));
      QCOMPARE(w.text(QStringLiteral("balanceSpendable")), spendable[language].arg(shown));
    }
  }
}

// What the user types, read as the language in force writes it, through a
// single payment, the second line of a batch and a stake: an amount reaches
// the service exactly, or a sign that groups thousands in that language is
// refused before anything is asked.
void WindowTextsTest::typedAmountsAreReadByTheLanguage()
{
  const QString bob = QStringLiteral("C") + QString(94, QLatin1Char('b'));
  const QString stakes = QStringLiteral("vorn_stakes");
  const QString height = QStringLiteral("get_height");
  const QJsonObject methods{
      {QStringLiteral("get_balance"), balanceOf(3000000000000)},
      {QStringLiteral("validate_address"), addressValid(true)},
      {height, result(QJsonObject{{QStringLiteral("height"), 10001}})},
      {stakes, result(QJsonObject{{QStringLiteral("active"), true}, {QStringLiteral("positions"), QJsonArray()}})},
      // Only what is asked counts here: the batch and the stake end refused by the service.
      {QStringLiteral("vorn_prepare_stake"), error(-1)}};
  Window w(methods);
  w.chainHeight = 10001;
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.wallet.loadStakes();
  QVERIFY(w.settled());
  QVERIFY(w.wallet.property("stakingReady").toBool());
  // The batch's example writes its amounts as the language reads them.
  const Said example = said("Adresa1;1,5\nAdresa2;2,75", "Address1;1.5\nAddress2;2.75", "Adresse1;1,5\nAdresse2;2,75");
  w.turnTo(1);
  for (const QString &language : languages)
  {
    w.language(language);
    QCOMPARE(w.item(QStringLiteral("batchRecipients"))->property("placeholderText").toString(), example[language]);
  }
  enum Way
  {
    payment,
    batchLine,
    stake
  };
  const struct
  {
    const char *language;
    const char *typed;
    // Atomic units asked for, 0 when refused with `refusal` (or the field's
    // own text where there is none).
    qint64 atoms;
    const Said *refusal;
    const Said *onLine2;
  } rows[] = {{"en", "1,000", 0, &commaGroups, &commaGroupsOnLine2},
              {"en", "12,500", 0, &commaGroups, &commaGroupsOnLine2},
              {"en", "1,500", 0, &commaGroups, &commaGroupsOnLine2},
              // No-break spaces group as spaces do.
              {"en", "1\u00a0000,500", 0, &commaGroups, &commaGroupsOnLine2},
              {"en", "1.5", 150000000, nullptr, nullptr},
              {"en", "1,5", 150000000, nullptr, nullptr},
              // The English forms the window shows, typed back.
              {"en", "23 998.485 300", 2399848530000, nullptr, nullptr},
              {"en", "601.500", 60150000000, nullptr, nullptr},
              {"en", "0.010 200", 1020000, nullptr, nullptr},
              // A comma before other than three digits is the decimal sign, as before.
              {"en", "1,50", 150000000, nullptr, nullptr},
              {"en", "0,010 200", 1020000, nullptr, nullptr},
              // Both signs can be read two ways: refused, never guessed.
              {"en", "1,500.5", 0, nullptr, nullptr},
              {"en", "1.500,5", 0, nullptr, nullptr},
              {"de", "1.000", 0, &pointGroups, &pointGroupsOnLine2},
              {"de", "12.500", 0, &pointGroups, &pointGroupsOnLine2},
              {"de", "1,5", 150000000, nullptr, nullptr},
              {"de", "1,500", 150000000, nullptr, nullptr},
              {"de", "1.5", 150000000, nullptr, nullptr},
              {"de", "23 998,485 300", 2399848530000, nullptr, nullptr},
              // Czech writes decimals with a comma; a point before three digits is how many write thousands.
              {"cs", "1.000", 0, &czechPointGroups, &czechPointGroupsOnLine2},
              {"cs", "12.500", 0, &czechPointGroups, &czechPointGroupsOnLine2},
              {"cs", "1,000", 100000000, nullptr, nullptr},
              {"cs", "1,5", 150000000, nullptr, nullptr},
              {"cs", "1.5", 150000000, nullptr, nullptr},
              {"cs", "1.50", 150000000, nullptr, nullptr},
              {"cs", "23 998,485 300", 2399848530000, nullptr, nullptr},
              {"cs", "1,500.5", 0, nullptr, nullptr}};
  for (const auto &row : rows)
  {
    const QString language = QString::fromLatin1(row.language);
    const QString typed = QString::fromUtf8(row.typed);
    for (const Way way : {payment, batchLine, stake})
    {
      const QByteArray name = QByteArray(row.language) + " " + row.typed + " as " +
                              (way == payment ? "a payment" : way == batchLine ? "a batch line" : "a stake");
      const QString method = way == stake ? QStringLiteral("vorn_prepare_stake") : QStringLiteral("transfer");
      w.setMethods(merged(methods, QJsonObject{{QStringLiteral("transfer"),
                                                way == payment ? transferOk(row.atoms, QString(64, QLatin1Char('a')))
                                                               : error(-1)}}));
      w.language(language);
      const qsizetype asked = w.fake.requests(method).size();
      if (way == payment)
        w.preparePayment(typed);
      else if (way == batchLine)
        w.wallet.prepareBatch(alice + QStringLiteral(";1\n") + bob + QLatin1Char(';') + typed);
      else
        w.wallet.prepareStake(typed, 365);
      QVERIFY2(w.settled(), name.constData());
      const QList<QJsonObject> requests = w.fake.requests(method);
      if (row.atoms == 0)
      {
        QVERIFY2(requests.size() == asked, name.constData());
        const Said *refusal = way == batchLine ? row.onLine2 : row.refusal;
        if (!refusal)
          continue;
        // Made in one language, shown in the next: the line names the language it refuses in.
        for (const QString &shownIn : {language, following(language)})
        {
          w.language(shownIn);
          QVERIFY2(statusOf(w.wallet) == (*refusal)[shownIn], qPrintable(name + ": " + statusOf(w.wallet)));
          if (way != stake)
            QCOMPARE(w.statusLine(), (*refusal)[shownIn]);
        }
        continue;
      }
      QVERIFY2(requests.size() == asked + 1, name.constData());
      const QJsonObject params = paramsOf(requests.last());
      if (way == stake)
      {
        QCOMPARE(params.value(QLatin1String("amount")).toInteger(), row.atoms);
        continue;
      }
      const QJsonArray destinations = params.value(QLatin1String("destinations")).toArray();
      QCOMPARE(destinations.size(), way == payment ? 1 : 2);
      QCOMPARE(destinations.last()[QLatin1String("amount")].toInteger(), row.atoms);
      if (way == batchLine)
        continue;
      // The review shows what goes out in the language's form, which reads back to the same units.
      const QString shown = TwemAmount::formatCanonical(decimal(row.atoms), language != QLatin1String("en"));
      const QString amountLine = w.text(QStringLiteral("reviewSummary")).section(QLatin1Char('\n'), 3, 3);
      QVERIFY2(amountLine.endsWith(QStringLiteral(" · %1 VORN").arg(shown)), qPrintable(name + ": " + amountLine));
      QCOMPARE(parseAmount(shown), row.atoms);
      QVERIFY2(groupedAmountRefusal(shown).isEmpty(), name.constData());
      w.click(QStringLiteral("editPayment"));
      QVERIFY(w.settled());
    }
  }
}

void WindowTextsTest::addressRefusalGoesWhenTheRecipientIsEdited()
{
  Window w(QJsonObject{{QStringLiteral("validate_address"), addressValid(false)}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  for (const QString &language : languages)
  {
    w.language(language);
    w.preparePayment(QStringLiteral("1"));
    QVERIFY(w.settled());
    QCOMPARE(w.statusLine(), invalidAddress[language]);
    // Made in one language, shown in the next.
    w.language(following(language));
    QCOMPARE(w.statusLine(), invalidAddress[following(language)]);
    w.type(QStringLiteral("sendRecipient"), alice.left(94));
    QCOMPARE(w.statusLine(), QString());
    QVERIFY(w.source().isEmpty());
  }
}

// A refusal of the amount goes on the first edit of the field it refused,
// and belongs to its form: turning to the other form takes it away, and the
// batch's own goes once its list is edited, emptied say.
void WindowTextsTest::amountRefusalGoesWithWhatItRefused()
{
  const QString bob = QStringLiteral("C") + QString(94, QLatin1Char('b'));
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(3000000000000)},
                       {QStringLiteral("validate_address"), addressValid(true)}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const struct
  {
    const char *language;
    const char *grouped;
    const char *corrected;
    const Said &refusal;
    const Said &onLine2;
  } rows[] = {{"en", "12,500", "12500", commaGroups, commaGroupsOnLine2},
              {"de", "12.500", "12,5", pointGroups, pointGroupsOnLine2},
              {"cs", "12.500", "12,5", czechPointGroups, czechPointGroupsOnLine2}};
  for (const auto &row : rows)
  {
    const QString language = QString::fromLatin1(row.language);
    w.language(language);
    w.preparePayment(QString::fromLatin1(row.grouped));
    QVERIFY(w.settled());
    QCOMPARE(w.statusLine(), row.refusal[language]);
    w.type(QStringLiteral("sendAmount"), QString::fromLatin1(row.corrected));
    QCOMPARE(w.statusLine(), QString());
    QVERIFY(w.source().isEmpty());

    // Made on the single form, the line is not carried to the batch form.
    w.preparePayment(QString::fromLatin1(row.grouped));
    QVERIFY(w.settled());
    QCOMPARE(w.statusLine(), row.refusal[language]);
    w.click(QStringLiteral("sendModeToggle"));
    QVERIFY(w.item(QStringLiteral("batchForm"))->isVisible());
    QCOMPARE(w.statusLine(), QString());

    // The batch's refusal of its second line goes once the list is emptied,
    // and does not follow the user back to the single form.
    for (const bool emptied : {true, false})
    {
      w.type(QStringLiteral("batchRecipients"), alice + QStringLiteral(";1\n") + bob + QLatin1Char(';') +
                                                    QString::fromLatin1(row.grouped));
      w.click(QStringLiteral("prepareBatch"));
      QVERIFY(w.settled());
      QCOMPARE(w.statusLine(), row.onLine2[language]);
      if (emptied)
        w.type(QStringLiteral("batchRecipients"), QString());
      else
        w.click(QStringLiteral("sendModeToggle"));
      QCOMPARE(w.statusLine(), QString());
    }
    QVERIFY(w.item(QStringLiteral("singleForm"))->isVisible());
  }
}

// The batch's review counts its recipients as each language does: Czech has
// one form for 2 to 4 and another from 5.
void WindowTextsTest::batchReviewCountsItsRecipients()
{
  const QJsonObject methods{{QStringLiteral("get_balance"), balanceOf(3000000000000)},
                            {QStringLiteral("validate_address"), addressValid(true)}};
  Window w(methods);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const Said two = said("2 příjemci · 1 transakce", "2 recipients · 1 transaction", "2 Empfänger · 1 Transaktion");
  const Said five = said("5 příjemců · 1 transakce", "5 recipients · 1 transaction", "5 Empfänger · 1 Transaktion");
  const struct
  {
    int count;
    const Said &line;
  } rows[] = {{2, two}, {5, five}};
  for (const auto &[count, line] : rows)
  {
    QString list;
    QJsonArray amounts;
    for (int i = 0; i < count; ++i)
    {
      list += QStringLiteral("C") + QString(94, QLatin1Char("abcde"[i])) + QStringLiteral(";1\n");
      amounts.append(100000000);
    }
    QJsonObject transfer =
        transferOk(count * qint64(100000000), QString(64, QLatin1Char('f'))).value(QLatin1String("result")).toObject();
    transfer.insert(QStringLiteral("amounts_by_dest"), QJsonObject{{QStringLiteral("amounts"), amounts}});
    w.setMethods(merged(methods, QJsonObject{{QStringLiteral("transfer"), result(transfer)}}));
    w.turnTo(1);
    w.wallet.prepareBatch(list);
    const auto reviewed = [&] {
      return w.wallet.review().value(QStringLiteral("kind")).toString() == QLatin1String("batch") && !w.wallet.busy();
    };
    QVERIFY(waitUntil(reviewed, 15000));
    for (const QString &language : languages + QStringList{QStringLiteral("cs")})
    {
      w.language(language);
      QCOMPARE(w.text(QStringLiteral("batchSummary")).section(QLatin1Char('\n'), 0, 0), line[language]);
    }
    w.click(QStringLiteral("editPayment"));
    QVERIFY(w.settled());
  }
}

// A payment notice is shown in the language in force and turns with a switch
// for as long as it stands.
void WindowTextsTest::paymentNoticeFollowsASwitch()
{
  const QJsonObject methods{{QStringLiteral("get_balance"), balanceOf(100000000)}};
  // The payments an earlier run announced are no news to this one: it starts
  // as on a first start of the program.
  QSettings().remove(QStringLiteral("desktop/receipts"));
  Window w(methods);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  QQuickItem *notice = w.item(QStringLiteral("paymentNotice"));
  QObject *timer = w.window->findChild<QObject *>(QStringLiteral("paymentNoticeTimer"));
  QVERIFY(notice && timer);
  // The first round after the unlock sets what counts as new.
  w.wallet.refresh();
  QVERIFY(w.settled());
  QVERIFY(!notice->isVisible());
  QJsonArray arrived;
  for (const QString &language : languages)
  {
    w.language(language);
    // A payment newer than the wallet's first look at its history.
    arrived.append(QJsonObject{{QStringLiteral("txid"), QString(64, QLatin1Char("abc"[languages.indexOf(language)]))},
                               {QStringLiteral("amount"), 150000000},
                               {QStringLiteral("height"), 90},
                               {QStringLiteral("timestamp"), QDateTime::currentSecsSinceEpoch() + 3600}});
    w.setMethods(merged(methods, QJsonObject{{QStringLiteral("get_transfers"),
                                              result(QJsonObject{{QStringLiteral("in"), arrived}})}}));
    w.wallet.refresh();
    QVERIFY2(waitUntil([&] { return notice->isVisible(); }, 15000), qPrintable(language));
    // It stays for the checks, however long a busy machine takes over them.
    QMetaObject::invokeMethod(timer, "stop");
    for (const QString &shownIn : {language, following(language), following(following(language)), language})
    {
      w.language(shownIn);
      QCOMPARE(w.text(QStringLiteral("paymentNoticeText")), newPayment[shownIn]);
    }
    QMetaObject::invokeMethod(notice, "close");
    QVERIFY(w.settled());
  }
}

// The advertisements' reward field shows the stored reward as the language
// writes decimals, so that saving it as shown is never refused, after a
// switch as well; a reward the user typed stays as typed.
void WindowTextsTest::theFilledInRewardIsTakenInEveryLanguage()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  WalletAds &ads = w.shell->walletAds;
  w.language(QStringLiteral("en"));
  QVERIFY(ads.save(QStringLiteral("0.001"), 3, QString(), QString()));
  w.turnTo(11);
  const Said filled = said("0,001", "0.001", "0,001");
  for (const QString &language : languages + QStringList{QStringLiteral("cs")})
  {
    w.language(language);
    QCOMPARE(w.text(QStringLiteral("adsReward")), filled[language]);
    w.click(QStringLiteral("adsSave"));
    QCOMPARE(ads.statusText(), offerSaved[language]);
    QCOMPARE(ads.property("minimum").toString(), QStringLiteral("0.001"));
  }
  w.type(QStringLiteral("adsReward"), QStringLiteral("0,25"));
  w.language(QStringLiteral("en"));
  QCOMPARE(w.text(QStringLiteral("adsReward")), QStringLiteral("0,25"));
}

void WindowTextsTest::closingTextGoesWhenTheBookOpens()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  for (const QString &language : languages)
  {
    QVERIFY(w.unlock());
    w.language(language);
    QMetaObject::invokeMethod(w.window, "closeBook");
    QCOMPARE(statusOf(w.wallet), closing[language]);
    w.language(following(language));
    QCOMPARE(statusOf(w.wallet), closing[following(language)]);
    QVERIFY(w.openBook());
    QCOMPARE(statusOf(w.wallet), QString());
    QCOMPARE(w.statusLine(), QString());
  }
}

void WindowTextsTest::anotherBookSaysNothingOfAClosedBook()
{
  Window w(QJsonObject{});
  // Two books, the first one active; the service answers one address for both.
  const QString root = w.fake.walletDir();
  writeFile(root + QStringLiteral("/vorn.keys"), "keys");
  writeFile(root + QStringLiteral("/books/") + book + QStringLiteral("/vorn.keys"), "keys");
  writeFile(root + QStringLiteral("/books.json"),
            QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                      {QStringLiteral("active"), QStringLiteral("original")},
                                      {QStringLiteral("books"),
                                       QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("original")},
                                                              {QStringLiteral("address"), own}},
                                                  QJsonObject{{QStringLiteral("id"), book},
                                                              {QStringLiteral("address"), alice}}}}})
                .toJson(QJsonDocument::Compact));
  QVERIFY(w.start());
  QString target = book;
  for (const QString &language : languages)
  {
    QVERIFY(w.unlock());
    w.language(language);
    w.turnTo(0);
    w.shell->walletBooks.select(target);
    QCOMPARE(w.shell->walletBooks.property("activeId").toString(), target);
    // The book stays open: its closing is not said, the selection is.
    QCOMPARE(statusOf(w.wallet), QString());
    QCOMPARE(w.statusLine(), QString());
    QCOMPARE(w.text(QStringLiteral("booksStatus")), readyToUnlock[language]);
    w.language(following(language));
    QCOMPARE(w.text(QStringLiteral("booksStatus")), readyToUnlock[following(language)]);
    QCOMPARE(w.shell->walletBooks.property("status").toString(), readyToUnlock[following(language)]);
    // Once the selected wallet is open, the selection's text is no longer true.
    QVERIFY(w.unlock());
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
    target = target == book ? QStringLiteral("original") : book;
  }
}

namespace
{
// A failed save of the wallet, by its cause, where the balance and the send chapter are.
const Said noSpaceToSave =
    said("Peněženku se nepodařilo uložit: ve složce peněženky není volné místo. Jakmile místo uvolníš, uložení se "
         "zopakuje samo.",
         "The wallet could not be saved: there is no space left in the wallet folder. Once you free some space, the "
         "save is retried by itself.",
         "Das Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist kein Platz mehr frei. Sobald du "
         "Speicherplatz freigibst, wird das Speichern von selbst wiederholt.");
const Said noPermissionToSave =
    said("Peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis "
         "povolíš, uložení se zopakuje samo.",
         "The wallet could not be saved: the wallet folder cannot be written to (no permission). Once you allow "
         "writing, the save is retried by itself.",
         "Das Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine "
         "Berechtigung). Sobald du das Schreiben erlaubst, wird das Speichern von selbst wiederholt.");
const Said paymentWaitsForTheSave =
    said("Platbu půjde zkontrolovat a odeslat, až se peněženka uloží.",
         "The payment can be reviewed and sent once the wallet is saved.",
         "Die Zahlung kann geprüft und gesendet werden, sobald das Wallet gespeichert ist.");
const Said unverified = said("Neověřený zůstatek", "Unverified balance", "Ungeprüftes Guthaben");
const Said acceptedNoSpace =
    said("Uzel platbu přijal, ale peněženku se nepodařilo uložit: ve složce peněženky není volné místo. Uvolni místo "
         "a použij Zopakovat uložení peněženky.",
         "The node accepted the payment, but the wallet could not be saved: there is no space left in the wallet "
         "folder. Free some space and use Retry saving the wallet.",
         "Der Knoten hat die Zahlung angenommen, aber das Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist "
         "kein Platz mehr frei. Gib Speicherplatz frei und verwende Speichern des Wallets wiederholen.");
const Said acceptedNoPermission =
    said("Uzel platbu přijal, ale peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí "
         "oprávnění). Povol zápis a použij Zopakovat uložení peněženky.",
         "The node accepted the payment, but the wallet could not be saved: the wallet folder cannot be written to "
         "(no permission). Allow writing and use Retry saving the wallet.",
         "Der Knoten hat die Zahlung angenommen, aber das Wallet konnte nicht gespeichert werden: In den Wallet-Ordner "
         "kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und verwende Speichern des Wallets "
         "wiederholen.");
const Said retrySavingTheWallet = said("Zopakovat uložení peněženky", "Retry saving the wallet",
                                       "Speichern des Wallets wiederholen");
const Said contactWouldGo =
    said("Když peněženku zavřeš teď, změna adresáře, která ještě není na disku, se zahodí.",
         "If you close the wallet now, the address book change that is not yet on disk is dropped.",
         "Wenn du das Wallet jetzt schließt, wird die Adressbuchänderung verworfen, die noch nicht auf dem Datenträger "
         "ist.");
const Said lockedUnsaved =
    said("Peněženka je zamčená bez posledního uložení. Co se od posledního uložení změnilo, se neuložilo (adresář, "
         "záznamy příjemců); bloky, příjmy a platby z té doby peněženka při příštím odemčení znovu načte z "
         "blockchainu.",
         "The wallet is locked without its last save. What changed since the last save was not kept (address book, "
         "recipient records); the wallet reads the blocks, received coins and payments of that time again from the "
         "blockchain at the next unlock.",
         "Das Wallet ist ohne seine letzte Speicherung gesperrt. Was sich seit der letzten Speicherung geändert hat, "
         "wurde nicht behalten (Adressbuch, Empfängereinträge); Blöcke, Eingänge und Zahlungen dieser Zeit liest das "
         "Wallet beim nächsten Entsperren erneut aus der Blockchain.");
const Said noSpaceForNewWallet =
    said("Novou peněženku se nepodařilo uložit: ve složce peněženky není volné místo. Uvolni místo na disku a zkus "
         "to znovu.",
         "The new wallet could not be saved: there is no space left in the wallet folder. Free some disk space and "
         "try again.",
         "Das neue Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist kein Platz mehr frei. Gib "
         "Speicherplatz frei und versuche es erneut.");
const Said noSpaceToOpen =
    said("Peněženku nelze otevřít: ve složce peněženky není volné místo. Uvolni místo na disku a zkus to znovu.",
         "The wallet cannot be opened: there is no space left in the wallet folder. Free some disk space and try "
         "again.",
         "Das Wallet kann nicht geöffnet werden: Im Wallet-Ordner ist kein Platz mehr frei. Gib Speicherplatz frei und "
         "versuche es erneut.");

// A store's error as the service words it: the file, then the system's cause.
QJsonObject saveError(const char *cause)
{
  return QJsonObject{{QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("code"), -1},
                                  {QStringLiteral("message"),
                                   QStringLiteral("failed to save file \"/w/vorn.new\": ") + QLatin1String(cause)}}}};
}
}  // namespace

// A store that fails for want of space or of permission: the balance's line
// and the send chapter say so, the balance stays unverified and nothing can be
// sent until a store holds; a payment the node took then asks only for the save.
void WindowTextsTest::aFailedSaveIsNamedWithItsCause()
{
  const QJsonObject idle{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                         {QStringLiteral("validate_address"), addressValid(true)}};
  Window w(idle);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const struct
  {
    const char *cause;
    const Said *line;
    const Said *accepted;
  } rows[] = {{"No space left on device", &noSpaceToSave, &acceptedNoSpace},
              {"Permission denied", &noPermissionToSave, &acceptedNoPermission}};
  int payment = 0;
  for (const auto &row : rows)
    for (const QString &language : languages)
    {
      const QString where = QLatin1String(row.cause) + QStringLiteral(", ") + language;
      w.setMethods(merged(idle, QJsonObject{{QStringLiteral("store"), saveError(row.cause)}}));
      w.wallet.refresh();
      QVERIFY2(waitUntil([&] { return w.wallet.property("unsavedChange").toBool() && !w.wallet.busy(); }, 15000),
               qPrintable(where));
      w.language(language);
      w.turnTo(0);
      QCOMPARE(w.text(QStringLiteral("syncProgress")), (*row.line)[language]);
      QCOMPARE(w.text(QStringLiteral("balanceHeading")), unverified[language]);
      w.turnTo(1);
      QVERIFY(w.item(QStringLiteral("sendSaveFailure"))->isVisible());
      QCOMPARE(w.text(QStringLiteral("sendSaveFailure")),
               (*row.line)[language] + QLatin1Char(' ') + paymentWaitsForTheSave[language]);
      QVERIFY(!w.item(QStringLiteral("preparePayment"))->isEnabled());
      w.language(following(language));
      QCOMPARE(w.text(QStringLiteral("sendSaveFailure")),
               (*row.line)[following(language)] + QLatin1Char(' ') + paymentWaitsForTheSave[following(language)]);
      w.language(language);

      // Space is back: the next round saves, and a payment can be made.
      w.setMethods(idle);
      w.wallet.refresh();
      QVERIFY2(waitUntil([&] { return w.wallet.property("syncReady").toBool() && !w.wallet.busy(); }, 15000),
               qPrintable(where));
      QVERIFY(!w.item(QStringLiteral("sendSaveFailure"))->isVisible());
      QVERIFY(w.item(QStringLiteral("preparePayment"))->isEnabled());

      // The node takes a payment whose save then fails: the main button is the save.
      const QString tx = QString(64, QLatin1Char("abcdef"[payment++]));
      const QJsonObject paying =
          merged(idle, QJsonObject{{QStringLiteral("transfer"), transferOk(100000000, tx)},
                                   {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})}});
      w.setMethods(paying);
      w.preparePayment(QStringLiteral("1"));
      QVERIFY(waitUntil([&] { return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy(); },
                        15000));
      w.setMethods(merged(paying, QJsonObject{{QStringLiteral("store"), saveError(row.cause)}}));
      w.click(QStringLiteral("confirmPayment"));
      QVERIFY2(waitUntil([&] { return w.statusLine() == (*row.accepted)[language] && !w.wallet.busy(); }, 15000),
               qPrintable(w.statusLine()));
      QCOMPARE(w.text(QStringLiteral("confirmPayment")), retrySavingTheWallet[language]);
      w.language(following(language));
      QCOMPARE(w.statusLine(), (*row.accepted)[following(language)]);
      QCOMPARE(w.text(QStringLiteral("confirmPayment")), retrySavingTheWallet[following(language)]);
      w.language(language);
      // Pressed once space is back, it saves; the payment is not relayed again.
      w.setMethods(paying);
      w.click(QStringLiteral("confirmPayment"));
      QVERIFY(waitUntil([&] { return w.wallet.property("transferId").toString() == tx && !w.wallet.busy(); }, 15000));
      QCOMPARE(w.statusLine(), handedOver[language]);
      QCOMPARE(answered(w.fake, QStringLiteral("relay_tx")).size(), payment);
      QVERIFY(w.settled());
    }
}

// A close of the book or of the window while the address book's change is
// not on disk asks first; the change goes only when the user says so, and the
// close then says what was not kept.
void WindowTextsTest::closingWithAnUnsavedChangeAsks()
{
  QGuiApplication::setQuitOnLastWindowClosed(false);
  const QJsonObject idle{
      {QStringLiteral("get_balance"), balanceOf(1000000000)},
      {QStringLiteral("validate_address"), addressValid(true)},
      {QStringLiteral("add_address_book"), result(QJsonObject{{QStringLiteral("index"), 0}})},
      {QStringLiteral("get_address_book"),
       result(QJsonObject{{QStringLiteral("entries"),
                           QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                  {QStringLiteral("description"), QStringLiteral("Alice")},
                                                  {QStringLiteral("address"), alice}}}}})}};
  const QJsonObject full = merged(idle, QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}});
  Window w(idle);
  QVERIFY(w.start());
  QObject *question = w.window->findChild<QObject *>(QStringLiteral("unsavedQuestion"));
  QVERIFY(question);
  const auto asked = [&] { return question->property("visible").toBool(); };
  // A contact the service took, whose store fails for want of space.
  const auto unsavedContact = [&] {
    w.setMethods(idle);
    if (!w.unlock())
      return false;
    w.setMethods(full);
    w.wallet.saveContact(QStringLiteral("Alice"), alice);
    return waitUntil([&] { return w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000);
  };
  for (const QString &language : languages)
  {
    QVERIFY(unsavedContact());
    w.language(language);
    w.click(QStringLiteral("panelCloseBook"));
    QVERIFY(asked());
    QVERIFY(w.wallet.open() && w.window->property("bookOpened").toBool());
    QCOMPARE(w.text(QStringLiteral("unsavedReason")),
             noSpaceToSave[language] + QStringLiteral("\n\n") + contactWouldGo[language]);
    // Waiting keeps the wallet and its change.
    w.click(QStringLiteral("waitForSave"));
    QVERIFY(waitUntil([&] { return !asked(); }, 5000));
    QVERIFY(w.wallet.open() && w.wallet.property("contactsSavePending").toBool());
    // The save again, on a disk still full: the question comes back.
    const qsizetype stores = answered(w.fake, QStringLiteral("store")).size();
    w.click(QStringLiteral("panelCloseBook"));
    QVERIFY(asked());
    w.click(QStringLiteral("retrySave"));
    QVERIFY(waitUntil([&] { return asked() && !w.wallet.busy(); }, 15000));
    QVERIFY(answered(w.fake, QStringLiteral("store")).size() > stores);
    QVERIFY(w.wallet.open());
    // Closing without it: the change goes, and the line says what was not kept.
    w.click(QStringLiteral("dropChange"));
    QVERIFY(!asked());
    QVERIFY(!w.wallet.open() && !w.window->property("bookOpened").toBool());
    QCOMPARE(statusOf(w.wallet), lockedUnsaved[language]);
    w.language(following(language));
    QCOMPARE(statusOf(w.wallet), lockedUnsaved[following(language)]);
    QVERIFY(w.openBook());
  }

  // The save again once space is back: it holds, and the book closes as ever.
  QVERIFY(unsavedContact());
  w.language(QStringLiteral("cs"));
  w.click(QStringLiteral("panelCloseBook"));
  QVERIFY(asked());
  w.setMethods(idle);
  w.click(QStringLiteral("retrySave"));
  QVERIFY(waitUntil([&] { return !w.wallet.open(); }, 15000));
  QVERIFY(!asked());
  QCOMPARE(statusOf(w.wallet), closing[QStringLiteral("cs")]);
  QVERIFY(w.openBook());

  // The lock button and the window's close ask alike.
  QVERIFY(unsavedContact());
  w.turnTo(0);
  // The pages of the book's earlier openings go, so that only this one's button is found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.click(QStringLiteral("lockWallet"));
  QVERIFY(asked());
  QVERIFY(w.wallet.open());
  w.click(QStringLiteral("waitForSave"));
  QVERIFY(waitUntil([&] { return !asked(); }, 5000));
  w.window->close();
  QVERIFY(asked());
  QVERIFY(w.window->isVisible() && w.wallet.open());
  w.click(QStringLiteral("dropChange"));
  QVERIFY(waitUntil([&] { return !w.window->isVisible(); }, 5000));
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

// Generate new words on a disk too full for the new wallet's files: the
// books' line names the full disk, not the words or a backup.
void WindowTextsTest::aNewBookOnAFullDiskSaysSo()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.setMethods(QJsonObject{
      {QStringLiteral("create_wallet"),
       QJsonObject{{QStringLiteral("error"),
                    QJsonObject{{QStringLiteral("code"), -1},
                                {QStringLiteral("message"),
                                 QStringLiteral("failed to save file \"%1/books/book-x/vorn.keys\": No space left on device")
                                     .arg(w.fake.walletDir())}}}}}});
  WalletBooks &books = w.shell->walletBooks;
  for (const QString &language : languages)
  {
    w.language(language);
    books.add(QStringLiteral("random"), QStringLiteral("password-123"), QString(), QUrl());
    QVERIFY(waitUntil([&] { return !books.isBusy() && !books.property("status").toString().isEmpty(); }, 20000));
    QCOMPARE(books.property("status").toString(), noSpaceForNewWallet[language]);
    // The controller's own lines of the same cause: an unlock, and the first wallet made.
    for (const Said *line : {&noSpaceToOpen, &noSpaceForNewWallet})
    {
      const QByteArray source = line->value(QStringLiteral("cs")).toUtf8();
      QCOMPARE(StatusLine(source.constData()).shown("NativeWallet"), (*line)[language]);
    }
    w.language(following(language));
    QCOMPARE(books.property("status").toString(), noSpaceForNewWallet[following(language)]);
    // The wallet in use stays; nothing of the new one is left.
    QVERIFY(w.wallet.open());
    QCOMPARE(QDir(w.fake.walletDir() + QStringLiteral("/books")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
  }
}

void WindowTextsTest::handOverTextGoesOnceABlockHoldsThePayment()
{
  const QJsonObject idle{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                         {QStringLiteral("validate_address"), addressValid(true)}};
  Window w(idle);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  for (const QString &language : languages)
  {
    const QString tx = QString(64, QLatin1Char("abc"[languages.indexOf(language)]));
    w.setMethods(merged(idle, QJsonObject{{QStringLiteral("transfer"), transferOk(100000000, tx)},
                                          {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})}}));
    w.language(language);
    w.preparePayment(QStringLiteral("1"));
    QVERIFY(waitUntil([&] { return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy(); },
                      15000));
    w.click(QStringLiteral("confirmPayment"));
    QVERIFY(waitUntil([&] { return w.wallet.property("transferId").toString() == tx && w.statusLine() != QString(); },
                      15000));
    QCOMPARE(w.statusLine(), handedOver[language]);
    QVERIFY2(waitUntil([&] { return w.statusInView(); }, 2000), "the success line is where the user is");
    QVERIFY(w.settled());
    w.language(following(language));
    QCOMPARE(w.statusLine(), handedOver[following(language)]);
    // A round whose lists show the payment in a block ends the wait.
    w.setMethods(merged(idle, QJsonObject{{QStringLiteral("get_transfers"),
                                           result(QJsonObject{{QStringLiteral("out"),
                                                               QJsonArray{QJsonObject{{QStringLiteral("txid"), tx},
                                                                                      {QStringLiteral("amount"), 100000000},
                                                                                      {QStringLiteral("fee"), 5},
                                                                                      {QStringLiteral("height"), 99}}}}})}}));
    w.wallet.refresh();
    QVERIFY2(waitUntil([&] { return w.statusLine().isEmpty() && !w.wallet.busy(); }, 15000), qPrintable(w.statusLine()));
  }
}

void WindowTextsTest::refusalNamesWhatCanBeSentWhereTheUserIs_data()
{
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("code");
  QTest::newRow("1180 wide, not enough money") << 1180 << 780 << -17;
  QTest::newRow("the minimum size, not enough unlocked") << 300 << 420 << -37;
}

void WindowTextsTest::refusalNamesWhatCanBeSentWhereTheUserIs()
{
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(int, code);
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(2399848530000)},
                       {QStringLiteral("validate_address"), addressValid(true)},
                       {QStringLiteral("transfer"), error(code)}});
  QVERIFY(w.start(width, height));
  QVERIFY(w.unlock());
  for (const QString &language : languages)
  {
    w.language(language);
    w.item(QStringLiteral("pageScroll"))->setProperty("contentY", 0);
    w.preparePayment(QStringLiteral("30000"));
    QVERIFY(w.settled());
    const QString shown =
        language == QLatin1String("en") ? QStringLiteral("23 998.485 300") : QStringLiteral("23 998,485 300");
    QCOMPARE(w.statusLine(), aboveBalance[language].arg(shown));
    QVERIFY2(waitUntil([&] { return w.statusInView(); }, 2000), qPrintable(language));
    w.language(following(language));
    const QString next = following(language) == QLatin1String("en") ? QStringLiteral("23 998.485 300")
                                                                     : QStringLiteral("23 998,485 300");
    QCOMPARE(w.statusLine(), aboveBalance[following(language)].arg(next));
  }
}

// The address book's, the proof's, the receipts', the voice note's and the
// QR scan's lines, the parish record's karma and a history row's label: each
// made in one language, then shown in the next.
void WindowTextsTest::theOtherLinesFollowASwitch()
{
  const QString incoming = QString(64, QLatin1Char('f'));
  const QJsonObject idle{
      {QStringLiteral("get_balance"), balanceOf(1000000000)},
      {QStringLiteral("validate_address"), addressValid(true)},
      // The receipts of a sent payment cannot be kept.
      {QStringLiteral("set_attribute"), error(-1)}};
  Window w(idle);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const QString parish = w.fake.walletDir() + QStringLiteral("/parish.json");
  QJsonObject record = parishRecord(own);
  record.insert(QStringLiteral("karma"), QStringLiteral("warning"));
  writeFile(parish, QJsonDocument(record).toJson(QJsonDocument::Compact));
  const auto parishLine = [&w](int line) {
    return w.text(QStringLiteral("parishStatus")).split(QLatin1Char('\n')).value(line);
  };
  for (const QString &language : languages)
  {
    w.language(language);
    const QString tx = QString(64, QLatin1Char("abc"[languages.indexOf(language)]));
    // The round after the payment finds it in a block, beside a payment received.
    const QJsonObject lists{
        {QStringLiteral("in"), QJsonArray{QJsonObject{{QStringLiteral("txid"), incoming},
                                                      {QStringLiteral("amount"), 150000000},
                                                      {QStringLiteral("height"), 90},
                                                      {QStringLiteral("timestamp"), 1700000000}}}},
        {QStringLiteral("out"), QJsonArray{QJsonObject{{QStringLiteral("txid"), tx},
                                                       {QStringLiteral("amount"), 100000000},
                                                       {QStringLiteral("fee"), 5},
                                                       {QStringLiteral("height"), 99}}}}};
    w.setMethods(merged(idle, QJsonObject{{QStringLiteral("transfer"), transferOk(100000000, tx)},
                                          {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})},
                                          {QStringLiteral("get_transfers"), result(lists)}}));
    w.preparePayment(QStringLiteral("1"));
    QVERIFY(waitUntil([&] { return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy(); },
                      15000));
    w.click(QStringLiteral("confirmPayment"));
    QVERIFY(waitUntil([&] { return w.wallet.property("transferId").toString() == tx && !w.wallet.busy(); }, 15000));
    w.wallet.refresh();
    QVERIFY(waitUntil([&] {
      return w.wallet.property("history").toList().size() == 2 && w.wallet.property("syncReady").toBool() &&
             !w.wallet.busy();
    }, 15000));
    w.wallet.importParish(QUrl::fromLocalFile(parish));
    w.wallet.saveContact(QString(), alice);
    w.wallet.signGenesisAddress(QStringLiteral("not the password"));
    w.shell->wallet.importMp3(QUrl(QStringLiteral("https://example.invalid/note.mp3")));
    // The parish record is no picture of a code.
    w.shell->mobile.scanFile(QUrl::fromLocalFile(parish));
    for (const QString &shownIn : {language, following(language)})
    {
      w.language(shownIn);
      w.turnTo(0);
      QCOMPARE(parishLine(2), karma[shownIn]);
      QCOMPARE(parishLine(4), allotment[shownIn]);
      w.turnTo(1);
      QCOMPARE(w.text(QStringLiteral("recipientContactsStatus")), contactRefusal[shownIn]);
      QCOMPARE(w.text(QStringLiteral("audioError")), notLocal[shownIn]);
      QCOMPARE(w.text(QStringLiteral("scanStatus")), noCode[shownIn]);
      w.turnTo(2);
      QCOMPARE(w.text(QStringLiteral("genesisHint")), wrongPassword[shownIn]);
      w.turnTo(3);
      QCOMPARE(w.text(QStringLiteral("historyReceiptWarning")), receiptWarning[shownIn]);
      QVERIFY2(w.madeTexts(QStringLiteral("transactionHead")).contains(received[shownIn]),
               qPrintable(w.madeTexts(QStringLiteral("transactionHead")).join(QStringLiteral(" | "))));
    }
  }
}

// The advertisements', the release check's and the confessional's lines:
// each made in one language, then shown on its page in every language, the
// page open across the switch. The advertisements' refusal of a typed reward
// is the one each language makes of its own.
void WindowTextsTest::theServicesLinesFollowASwitch()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  for (const QString &language : languages)
  {
    w.language(language);
    const char *reward = language == QLatin1String("en")   ? "1,000"
                         : language == QLatin1String("de") ? "1.000"
                                                           : "12.500";
    const Said &refusal = language == QLatin1String("en")   ? commaGroups
                          : language == QLatin1String("de") ? pointGroups
                                                            : czechPointGroups;
    QVERIFY(!w.shell->walletAds.save(QString::fromLatin1(reward), 3, QStringLiteral("CZ"), QString()));
    w.updates.checkNow();
    w.confessional.join(QStringLiteral("room"));
    QVERIFY(waitUntil([&] { return !w.updates.isChecking() && !w.confessional.property("busy").toBool(); }, 15000));
    const struct
    {
      int chapter;
      const char *item;
      const Said &line;
      std::function<QString()> property;
    } pages[] = {{11, "adsStatus", refusal, [&] { return w.shell->walletAds.statusText(); }},
                 {7, "updateState", noChannel, [&] { return w.updates.statusText(); }},
                 {9, "confessionalError", chatUnreachable, [&] { return w.confessional.property("error").toString(); }}};
    for (const auto &page : pages)
    {
      w.turnTo(page.chapter);
      // The page the last turn left goes, so that only the new one is found.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      for (const QString &shownIn : {language, following(language), following(following(language)), language})
      {
        w.language(shownIn);
        const QString where = QStringLiteral("%1, made in %2, shown in %3").arg(QLatin1String(page.item), language, shownIn);
        QVERIFY2(w.text(QLatin1String(page.item)) == page.line[shownIn], qPrintable(where + ": " + w.text(QLatin1String(page.item))));
        QVERIFY2(page.property() == page.line[shownIn], qPrintable(where));
      }
      w.language(language);
    }
  }
}

namespace
{
const Said lockedBookOpen = said("Peněženka je zamčená. Kniha zůstává otevřená.", "The wallet is locked. The book stays open.",
                                 "Das Wallet ist gesperrt. Das Buch bleibt geöffnet.");
const Said unsavedSwitch =
    said("Poslední změnu peněženky se nepodařilo uložit. Nejdřív ji ulož, nebo zavři knihu a změnu zahoď.",
         "The wallet's last change could not be saved. Save it first, or close the book and drop the change.",
         "Die letzte Änderung des Wallets konnte nicht gespeichert werden. Speichere sie zuerst oder schließe das Buch "
         "und verwirf die Änderung.");
const Said paymentNotSent =
    said("Platba nebyla odeslána: záznam platby nelze uložit, ve složce peněženky není volné místo. Uvolni místo na "
         "disku a odešli ji znovu.",
         "The payment was not sent: its record cannot be saved, there is no space left in the wallet folder. Free some "
         "disk space and send it again.",
         "Die Zahlung wurde nicht gesendet: Ihr Eintrag kann nicht gespeichert werden, im Wallet-Ordner ist kein Platz "
         "mehr frei. Gib Speicherplatz frei und sende sie erneut.");
const Said languageNotKept =
    said("Volbu jazyka se nepodařilo uložit: ve složce nastavení není volné místo. Platí jen do ukončení programu; "
         "příště se peněženka spustí v dříve uloženém jazyce.",
         "The choice of language could not be saved: there is no space left in the settings folder. It holds only "
         "until the program ends; the next start is in the language saved before.",
         "Die Sprachwahl konnte nicht gespeichert werden: Im Einstellungsordner ist kein Platz mehr frei. Sie gilt nur "
         "bis zum Ende des Programms; der nächste Start erfolgt in der zuvor gespeicherten Sprache.");
const QString newWalletSaveError =
    QStringLiteral("failed to save file \"/w/books/book-x/vorn.keys\": No space left on device");

// This program started again under the write-fault shim, the folder it is
// given full from the first write on (or, for a payment, once the payment
// is reviewed): it drives the window and prints what it shows, a line each.
const char fullFolderChild[] = "VORN_WINDOW_FULL_FOLDER";

QJsonObject twoBooks(const QString &root)
{
  writeFile(root + QStringLiteral("/vorn.keys"), "keys");
  writeFile(root + QStringLiteral("/books/") + book + QStringLiteral("/vorn.keys"), "keys");
  return QJsonObject{{QStringLiteral("version"), 1},
                     {QStringLiteral("active"), QStringLiteral("original")},
                     {QStringLiteral("books"),
                      QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("original")},
                                             {QStringLiteral("address"), own}},
                                 QJsonObject{{QStringLiteral("id"), book}, {QStringLiteral("address"), alice}}}}};
}

int runFullFolder(const QString &mode)
{
  QFile out;
  out.open(stdout, QIODevice::WriteOnly);
  const QString folder = qEnvironmentVariable("VORN_FAULT_DIR");
  if (mode == QLatin1String("language"))
  {
    Window w(QJsonObject{});
    if (!w.start())
      return 2;
    // On the settings page, then in the header.
    const auto choose = [&](const QString &name) {
      QQuickItem *button = w.made(name);
      if (button)
        QMetaObject::invokeMethod(button, "clicked");
      return button != nullptr;
    };
    w.turnTo(7);
    if (!waitUntil([&] { return w.made(QStringLiteral("settingsLanguage_en")) != nullptr; }, 5000) ||
        !choose(QStringLiteral("settingsLanguage_en")))
      return 3;
    const QString settingsLine = w.text(QStringLiteral("languageNotKept"));
    w.turnTo(0);
    if (!choose(QStringLiteral("headerLanguage_de")))
      return 4;
    out.write((w.shell->preferences.language() + QLatin1Char('\n') + settingsLine + QLatin1Char('\n') +
               w.text(QStringLiteral("paymentNoticeText")))
                  .toUtf8());
    return 0;
  }
  const QString tx = QString(64, QLatin1Char('e'));
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                       {QStringLiteral("validate_address"), addressValid(true)},
                       {QStringLiteral("transfer"), transferOk(100000000, tx)},
                       {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})}},
           folder);
  if (!w.start() || !w.unlock())
    return 2;
  w.language(mode);
  w.preparePayment(QStringLiteral("1"));
  if (!waitUntil([&] { return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy(); },
                 15000))
    return 3;
  // The folder fills up as the payment is sent.
  QFile control(qEnvironmentVariable("VORN_FAULT_CONTROL"));
  if (!control.open(QIODevice::WriteOnly) || control.write("1 1") != 3)
    return 4;
  control.close();
  w.click(QStringLiteral("confirmPayment"));
  if (!waitUntil([&] { return !w.wallet.busy() && !w.statusLine().isEmpty(); }, 15000))
    return 5;
  out.write((w.statusLine() + QLatin1Char('\n') +
             QString::number(answered(w.fake, QStringLiteral("relay_tx")).size()) + QLatin1Char('\n') +
             QString::number(QFile::exists(folder + QStringLiteral("/relay.json"))) + QLatin1Char('\n') +
             QString::number(w.wallet.review().value(QStringLiteral("committed")).toBool()))
                .toUtf8());
  return 0;
}

// Runs this program again in mode under the write-fault shim, failing with
// ENOSPC from the first write in `folder` on whenever `full`.
QStringList fullFolderRun(const QString &mode, const QString &folder, const QString &home, bool full)
{
  const QString control = home + QStringLiteral("/faults");
  QFile faults(control);
  if (!faults.open(QIODevice::WriteOnly) || faults.write(full ? "1 1" : "0 0") != 3)
    return {};
  faults.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QLatin1String(fullFolderChild), mode);
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VORN_WRITE_FAULT_SHIM));
  env.insert(QStringLiteral("VORN_FAULT_DIR"), folder);
  env.insert(QStringLiteral("VORN_FAULT_CONTROL"), control);
  // AddressSanitizer's runtime would otherwise insist on coming first.
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
  TestProcess child;
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {});
  if (!child.waitForFinished(90000) || child.exitCode() != 0)
  {
    qWarning("the child ended with %d: %s", child.exitCode(), child.readAllStandardError().constData());
    return {};
  }
  return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
}
}  // namespace

// "Lock wallet" locks the wallet and leaves the book open, and says so;
// closing the book still says that the book is closed.
void WindowTextsTest::lockingTheWalletSaysTheBookStaysOpen()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  for (const QString &language : languages)
  {
    QVERIFY(w.unlock());
    w.language(language);
    w.turnTo(0);
    // The pages of the book's earlier openings go, so that only this one's button is found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.click(QStringLiteral("lockWallet"));
    QVERIFY(!w.wallet.open());
    QVERIFY(w.window->property("bookOpened").toBool());
    QCOMPARE(statusOf(w.wallet), lockedBookOpen[language]);
    QCOMPARE(w.statusLine(), lockedBookOpen[language]);
    w.language(following(language));
    QCOMPARE(w.statusLine(), lockedBookOpen[following(language)]);
  }
  QVERIFY(w.unlock());
  QMetaObject::invokeMethod(w.window, "closeBook");
  QCOMPARE(statusOf(w.wallet), closing[QStringLiteral("cs")]);

  // A change not on disk that the service's own save as it ends keeps after
  // all (space came back): the lock says nothing of a change dropped.
  QVERIFY(w.openBook());
  QVERIFY(w.unlock());
  QJsonObject full = withMethods(QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}});
  full.insert(QStringLiteral("sigterm_exit"), 0);
  w.fake.setScenario(full);
  w.wallet.refresh();
  QVERIFY(waitUntil([&] { return w.wallet.unsavedChange() && !w.wallet.busy(); }, 15000));
  w.turnTo(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.click(QStringLiteral("lockWallet"));
  QVERIFY(w.window->findChild<QObject *>(QStringLiteral("unsavedQuestion"))->property("visible").toBool());
  w.click(QStringLiteral("dropChange"));
  QVERIFY(!w.wallet.open());
  QCOMPARE(statusOf(w.wallet), lockedBookOpen[QStringLiteral("cs")]);
}

// A change of book refused for a change not on disk: the refusal goes once
// that change is saved, and once the lock drops it.
void WindowTextsTest::aSwitchRefusedForAnUnsavedChangeGoesOnceItIsSaved()
{
  QGuiApplication::setQuitOnLastWindowClosed(false);
  const QJsonObject idle{{QStringLiteral("get_balance"), balanceOf(1000000000)}};
  Window w(idle);
  writeFile(w.fake.walletDir() + QStringLiteral("/books.json"),
            QJsonDocument(twoBooks(w.fake.walletDir())).toJson(QJsonDocument::Compact));
  QVERIFY(w.start());
  QObject *question = w.window->findChild<QObject *>(QStringLiteral("unsavedQuestion"));
  QVERIFY(question);
  // A store that fails for want of space, then the user asks for the other book.
  const auto refused = [&](const QString &language) {
    w.setMethods(merged(idle, QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}}));
    w.wallet.refresh();
    if (!waitUntil([&] { return w.wallet.unsavedChange() && !w.wallet.busy(); }, 15000))
      return false;
    w.language(language);
    w.turnTo(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!w.item(QStringLiteral("booksStrip"))->isVisible())
      w.click(QStringLiteral("walletSwitcher"));
    QQuickItem *entry = w.made(QStringLiteral("bookEntry_") + book);
    if (!entry)
      return false;
    QMetaObject::invokeMethod(entry, "clicked");
    return w.shell->walletBooks.active() == QLatin1String("original") &&
           w.text(QStringLiteral("booksStatus")) == unsavedSwitch[language];
  };
  for (const QString &language : languages)
  {
    QVERIFY(w.unlock());
    QVERIFY2(refused(language), qPrintable(w.text(QStringLiteral("booksStatus"))));
    // Space is back: the next round saves, and the refusal is no longer true.
    w.setMethods(idle);
    w.wallet.refresh();
    QVERIFY(waitUntil([&] { return !w.wallet.unsavedChange() && !w.wallet.busy(); }, 15000));
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
    QCOMPARE(w.shell->walletBooks.statusText(), QString());

    // Refused again, then the wallet is locked without the change.
    QVERIFY(refused(language));
    w.click(QStringLiteral("lockWallet"));
    QVERIFY(question->property("visible").toBool());
    w.click(QStringLiteral("dropChange"));
    QVERIFY(!w.wallet.open());
    QCOMPARE(w.shell->walletBooks.statusText(), QString());
    w.setMethods(idle);
  }
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

// "The new wallet could not be saved" is the outcome of that try alone: it
// goes on "Back" and on another choice, and does not stand over the next form.
void WindowTextsTest::aNewBookFailureGoesWithItsForm()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.setMethods(QJsonObject{
      {QStringLiteral("create_wallet"),
       QJsonObject{{QStringLiteral("error"),
                    QJsonObject{{QStringLiteral("code"), -1}, {QStringLiteral("message"), newWalletSaveError}}}}}});
  WalletBooks &books = w.shell->walletBooks;
  w.turnTo(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.click(QStringLiteral("walletSwitcher"));
  const auto failed = [&](const QString &language) {
    w.language(language);
    QQuickItem *way = w.made(QStringLiteral("bookWay_random"));
    if (!way)
      return false;
    if (!way->isVisible())
      w.click(QStringLiteral("addBook"));
    QMetaObject::invokeMethod(way, "clicked");
    w.type(QStringLiteral("bookPassword"), QStringLiteral("password-123"));
    // Asked again while the service's folder holds no keys file of its own.
    if (w.item(QStringLiteral("bookPasswordAgain"))->isVisible())
      w.type(QStringLiteral("bookPasswordAgain"), QStringLiteral("password-123"));
    w.click(QStringLiteral("bookSubmit"));
    return waitUntil([&] { return !books.isBusy() && !books.statusText().isEmpty(); }, 20000) &&
           w.text(QStringLiteral("bookStatus")) == noSpaceForNewWallet[language] &&
           w.text(QStringLiteral("booksStatus")) == noSpaceForNewWallet[language];
  };
  for (const QString &language : languages)
  {
    QVERIFY2(failed(language), qPrintable(w.text(QStringLiteral("bookStatus"))));
    w.click(QStringLiteral("bookBack"));
    QCOMPARE(w.text(QStringLiteral("bookStatus")), QString());
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
    // Another choice while the form stands: hiding the forms, or the wallets.
    QVERIFY(failed(language));
    w.click(QStringLiteral("addBook"));
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
    QCOMPARE(books.statusText(), QString());
    QVERIFY(failed(language));
    w.click(QStringLiteral("walletSwitcher"));
    QCOMPARE(books.statusText(), QString());
    w.click(QStringLiteral("walletSwitcher"));
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
  }
}

// The payment's record cannot be written for want of space: the line says
// why, and that nothing was sent; nothing was relayed or left to relay.
void WindowTextsTest::aPaymentWhoseRecordTheFolderRefusesSaysNothingWasSent()
{
  for (const QString &language : languages)
  {
    const QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/wallet");
    QVERIFY(QDir().mkpath(folder));
    const QStringList shown =
        fullFolderRun(language, QFileInfo(folder).canonicalFilePath(), home.path(), false);
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], paymentNotSent[language]);
    QCOMPARE(shown[1], QStringLiteral("0"));
    QCOMPARE(shown[2], QStringLiteral("0"));
    QCOMPARE(shown[3], QStringLiteral("0"));
  }
}

// A language chosen while the settings folder is full is used, and the page
// where it was chosen says that it is not kept; the next start is as before.
void WindowTextsTest::aLanguageTheSettingsFolderRefusesSaysSo()
{
  const QTemporaryDir home;
  const QString folder = QFileInfo(home.path()).canonicalFilePath();
  const QStringList shown = fullFolderRun(QStringLiteral("language"), folder, folder, true);
  QCOMPARE(shown.size(), 3);
  QCOMPARE(shown[0], QStringLiteral("de"));
  QCOMPARE(shown[1], languageNotKept[QStringLiteral("en")]);
  QCOMPARE(shown[2], languageNotKept[QStringLiteral("de")]);
  // Nothing of either choice reached the settings.
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext())
  {
    const QString path = files.next();
    if (path.endsWith(QLatin1String(".conf")))
      QVERIFY2(!readAll(path).contains("language"), qPrintable(path));
  }
}

namespace
{
const Said contactNoSpace =
    said("Změna adresáře ještě není uložená na disku: ve složce peněženky není volné místo. Jakmile místo uvolníš, "
         "uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.",
         "The address book change is not yet saved on disk: there is no space left in the wallet folder. Once you free "
         "some space, the save is retried by itself, or use Retry saving the address book. Until then, do not close "
         "the wallet.",
         "Die Adressbuchänderung ist noch nicht auf dem Datenträger gespeichert: Im Wallet-Ordner ist kein Platz mehr "
         "frei. Sobald du Speicherplatz freigibst, wird das Speichern von selbst wiederholt, oder verwende Speichern "
         "des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.");
const Said contactNoPermission =
    said("Změna adresáře ještě není uložená na disku: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile "
         "zápis povolíš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku "
         "nezavírej.",
         "The address book change is not yet saved on disk: the wallet folder cannot be written to (no permission). "
         "Once you allow writing, the save is retried by itself, or use Retry saving the address book. Until then, do "
         "not close the wallet.",
         "Die Adressbuchänderung ist noch nicht auf dem Datenträger gespeichert: In den Wallet-Ordner kann nicht "
         "geschrieben werden (keine Berechtigung). Sobald du das Schreiben erlaubst, wird das Speichern von selbst "
         "wiederholt, oder verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.");
const Said contactSaved = said("Kontakt je uložený.", "The contact is saved.", "Der Kontakt ist gespeichert.");
}  // namespace

// A contact whose store the full (or unwritable) folder refuses: the address
// book's line names the cause and says, as the save failure above it does,
// that the save is retried by itself; once the folder takes it, it is.
void WindowTextsTest::anUnsavedContactSaysWhyAndThatTheSaveIsRetried()
{
  const QJsonObject idle{
      {QStringLiteral("get_balance"), balanceOf(1000000000)},
      {QStringLiteral("validate_address"), addressValid(true)},
      {QStringLiteral("add_address_book"), result(QJsonObject{{QStringLiteral("index"), 0}})},
      {QStringLiteral("get_address_book"), result(QJsonObject{{QStringLiteral("entries"), QJsonArray()}})}};
  // The service took the contact; its store is what fails.
  const QJsonObject added{{QStringLiteral("get_address_book"),
                           result(QJsonObject{{QStringLiteral("entries"),
                                               QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                                      {QStringLiteral("description"), QStringLiteral("Alice")},
                                                                      {QStringLiteral("address"), alice}}}}})}};
  Window w(idle);
  QVERIFY(w.start());
  const struct
  {
    const char *cause;
    const Said *line;
    const Said *top;
  } rows[] = {{"No space left on device", &contactNoSpace, &noSpaceToSave},
              {"Permission denied", &contactNoPermission, &noPermissionToSave}};
  for (const auto &row : rows)
    for (const QString &language : languages)
    {
      w.setMethods(idle);
      QVERIFY(w.unlock());
      w.language(language);
      w.turnTo(1);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (!w.item(QStringLiteral("recipientContactsStatus"))->isVisible() &&
          !w.item(QStringLiteral("addKnownContact"))->isVisible())
        w.click(QStringLiteral("openRecipientContacts"));
      w.click(QStringLiteral("addKnownContact"));
      w.type(QStringLiteral("contactName"), QStringLiteral("Alice"));
      w.type(QStringLiteral("contactAddress"), alice);
      // The book's own load, which the panel's opening starts, is done.
      QVERIFY(waitUntil([&] { return !w.wallet.property("contactsBusy").toBool() && !w.wallet.busy(); }, 15000));
      w.setMethods(merged(merged(idle, added), QJsonObject{{QStringLiteral("store"), saveError(row.cause)}}));
      w.click(QStringLiteral("saveContact"));
      QVERIFY(waitUntil([&] { return w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000));
      QCOMPARE(w.text(QStringLiteral("recipientContactsStatus")), (*row.line)[language]);
      QCOMPARE(w.text(QStringLiteral("sendSaveFailure")),
               (*row.top)[language] + QLatin1Char(' ') + paymentWaitsForTheSave[language]);
      QVERIFY(w.item(QStringLiteral("retryRecipientContactsStore"))->isVisible());
      w.language(following(language));
      QCOMPARE(w.text(QStringLiteral("recipientContactsStatus")), (*row.line)[following(language)]);
      w.language(language);
      // The folder takes writes again: the next round's save holds the change, unasked.
      w.setMethods(merged(idle, added));
      w.wallet.refresh();
      QVERIFY(waitUntil([&] { return !w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000));
      QCOMPARE(w.text(QStringLiteral("recipientContactsStatus")), contactSaved[language]);
      w.wallet.lock();
    }
}

// A refusal made on one chapter is not read under another: the send form's
// under Staking, the Overview and the altar, the parish record's under Send
// and Staking, and one the service gives once the user has turned elsewhere
// under where the user turned, and a stake's under Send and the Overview.
// Back on its chapter, where it is still true, it shows again; a refusal of
// what a form held goes once a chapter of the window's own has made a new,
// empty page of it.
void WindowTextsTest::aRefusalStaysOnItsChapter()
{
  // Above the height where staking runs.
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                       {QStringLiteral("validate_address"), addressValid(true)},
                       {QStringLiteral("transfer"), error(-17)},
                       {QStringLiteral("get_height"), result(QJsonObject{{QStringLiteral("height"), 10001}})},
                       {QStringLiteral("vorn_stakes"), result(QJsonObject{{QStringLiteral("active"), true},
                                                                          {QStringLiteral("positions"), QJsonArray()}})}});
  w.chainHeight = 10001;
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.language(QStringLiteral("cs"));
  w.turnTo(8);
  w.click(QStringLiteral("loadStakes"));
  QVERIFY(w.settled());
  QVERIFY(w.wallet.property("stakingReady").toBool());
  // Another wallet's record.
  const QString foreign = w.fake.walletDir() + QStringLiteral("/parish.json");
  writeFile(foreign, QJsonDocument(parishRecord(alice)).toJson(QJsonDocument::Compact));
  const auto send = [&w](const char *amount) {
    return [&w, amount] {
      w.type(QStringLiteral("sendRecipient"), alice);
      w.type(QStringLiteral("sendAmount"), QString::fromLatin1(amount));
      w.click(QStringLiteral("preparePayment"));
    };
  };
  const struct
  {
    int chapter;
    std::function<void()> refuse;
    const char *refusal;
    // The chapters turned to, the first of them at once, while the controller works.
    QList<int> elsewhere;
    bool atOnce;
    // The field whose text it refused, or none.
    const char *ofTheField;
  } rows[] = {{1, send("abc"), "Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.", {8, 0},
               false, "sendAmount"},
              {0,
               [&] {
                 w.click(QStringLiteral("loadParishRecord"));
                 QObject *picker = w.window->findChild<QObject *>(QStringLiteral("parishRecordPicker"));
                 QVERIFY(picker);
                 QVERIFY(waitUntil([&] { return picker->property("visible").toBool(); }, 5000));
                 // Opened where the record lies; the user picks it and opens it.
                 picker->setProperty("currentFolder", QUrl::fromLocalFile(w.fake.walletDir()));
                 QQuickItem *file = nullptr;
                 QVERIFY(waitUntil([&] { return (file = w.shown(QStringLiteral("fileDialogDelegate0"))) != nullptr; },
                                   5000));
                 QCOMPARE(file->property("fileName").toString(), QStringLiteral("parish.json"));
                 w.clickAt(file);
                 w.clickAt(w.shownButton(QStringLiteral("Otevřít")));
                 QVERIFY(waitUntil([&] { return !picker->property("visible").toBool(); }, 5000));
               },
               "Záznam farnosti neodpovídá této peněžence nebo neobsahuje platný stav.", {1, 8}, false, nullptr},
              {1, send("30000"), "Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.", {8, 0}, true,
               "sendAmount"},
              {8,
               [&] {
                 w.type(QStringLiteral("stakeAmount"), QStringLiteral("abc"));
                 w.click(QStringLiteral("prepareStake"));
               },
               "Zadej kladnou částku VORN a vyber dobu vkladu.", {1, 0}, false, "stakeAmount"}};
  for (const auto &row : rows)
  {
    const QString refusal = QString::fromUtf8(row.refusal);
    const auto shown = [&] { return !w.statusLine().isEmpty() && w.source() == refusal; };
    w.turnTo(row.chapter);
    row.refuse();
    if (row.atOnce)
    {
      QVERIFY(w.wallet.busy());
      w.turnTo(row.elsewhere.first());
    }
    QVERIFY(w.settled());
    QCOMPARE(w.source(), refusal);
    QVERIFY2(row.atOnce || shown(), qPrintable(w.statusLine()));
    for (const int other : row.elsewhere)
    {
      w.turnTo(other);
      QVERIFY2(w.statusLine().isEmpty(),
               qPrintable(QStringLiteral("under chapter %1: %2").arg(other).arg(w.statusLine())));
    }
    w.turnTo(row.chapter);
    QVERIFY2(shown(), qPrintable(w.statusLine()));
    // The altar shows the controller's lines as well.
    w.turnTo(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QQuickItem *altarLine = w.item(QStringLiteral("altarStatus"));
    QVERIFY(altarLine);
    QVERIFY2(!altarLine->isVisible(), qPrintable(altarLine->property("text").toString()));
    w.turnTo(row.chapter);
    if (row.ofTheField)
    {
      QCOMPARE(w.text(QLatin1String(row.ofTheField)), QString());
      QVERIFY2(w.statusLine().isEmpty() && w.source().isEmpty(), qPrintable(w.statusLine()));
    }
    else
    {
      QVERIFY2(shown(), qPrintable(w.statusLine()));
    }
  }
}

namespace
{
// Qt's file dialog in the three languages: its own texts from Qt's catalogues
// and the program's, the sizes of the files it lists in the language's form.
const Said saveButton = said("Uložit", "Save", "Speichern");
const Said cancelButton = said("Zrušit", "Cancel", "Abbrechen");
const Said fileNameLabel = said("Název souboru", "File name", "Dateiname");
const Said filterLabel = said("Filtr", "Filter", "Filter");
const Said fourKiB = said("4,00 KiB", "4.00 KiB", "4,00 KiB");
const Said yesButton = said("Přepsat", "Overwrite", "Überschreiben");
const Said noButton = said("Zrušit", "Cancel", "Abbrechen");
const Said overwriteTitle = said("Přepsat soubor?", "Overwrite the file?", "Datei überschreiben?");

// A new machine's home with no user folders, for the run of one case.
class NewHome
{
public:
  NewHome()
  {
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
      before.append(qMakePair(QByteArray(name), qgetenv(name)));
    qputenv("HOME", QFile::encodeName(dir.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
  }
  ~NewHome()
  {
    for (const auto &[name, value] : before)
      value.isEmpty() ? qunsetenv(name.constData()) : qputenv(name.constData(), value);
  }
  QString file(const QString &name) const { return dir.filePath(name); }

private:
  QTemporaryDir dir;
  QList<QPair<QByteArray, QByteArray>> before;
};

// The open file dialog's "File name" field, once it shows.
QQuickItem *nameField(QQuickWindow *window)
{
  QQuickItem *field = nullptr;
  waitUntil([&] { return (field = dialog_driver::named(window, QStringLiteral("fileNameTextField"))) != nullptr; }, 5000);
  return field;
}
}  // namespace

// "Use my own words" with a new name typed into the save dialog: the book is
// made and its encrypted backup written where the name says; that backup,
// picked in the open dialog, restores a book.
void WindowTextsTest::aPersonalBookIsSavedUnderATypedName()
{
  using namespace dialog_driver;
  NewHome home;
  Window w(QJsonObject{});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const QString words = QStringLiteral("modrá obloha nad mlýnem");
  const QString newAddress = QStringLiteral("C") + QString(94, QLatin1Char('n'));
  QString seed;
  for (int i = 0; i < 25; ++i)
    seed += QStringLiteral("word%1 ").arg(i);
  w.fake.setScenario(QJsonObject{
      {QStringLiteral("keys_file"), QStringLiteral("encrypted keys")},
      {QStringLiteral("methods"),
       QJsonObject{{QStringLiteral("get_address"), addressIs(newAddress)},
                   {QStringLiteral("close_wallet"), result(QJsonObject())},
                   {QStringLiteral("change_wallet_password"), result(QJsonObject())},
                   {QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), seed}})}}}});
  w.turnTo(4);
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookWay_personal"))));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field);
  // The dialog names its purpose and proposes the home, which exists where no documents folder does.
  QVERIFY(label(w.window, QStringLiteral("Zvolit místo pro šifrovanou zálohu")));
  QCOMPARE(field->property("text").toString(), QStringLiteral("VORN-wallet.vornkeys"));
  QVERIFY(typeInto(w.window, field, QStringLiteral("nová záloha")));
  QVERIFY(press(w.window, button(w.window, saveButton[QStringLiteral("cs")])));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookFileChosen")) != nullptr; }, 5000));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookWords")), words));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookWordsAgain")), words));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookPassword")), QStringLiteral("password-123")));
  if (QQuickItem *again = named(w.window, QStringLiteral("bookPasswordAgain")))
    QVERIFY(typeInto(w.window, again, QStringLiteral("password-123")));
  WalletBooks &books = w.shell->walletBooks;
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY2(waitUntil([&] { return !books.isBusy() && !books.property("status").toString().isEmpty() &&
                                 books.property("status").toString() != QStringLiteral("Připravuji peněženku…"); },
                    30000), qPrintable(books.property("status").toString() + QString::number(books.isBusy())));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  QCOMPARE(readAll(home.file(QStringLiteral("nová záloha.vornkeys"))), QByteArray("encrypted keys"));
  QCOMPARE(books.property("entries").toList().size(), 2);

  // The backup picked in the open dialog, which starts in the home too, restores a book.
  // The new book opened and read (the books' form starts anew as it opens).
  QVERIFY(waitUntil([&] { return w.wallet.open() && w.wallet.property("syncReady").toBool() && !w.wallet.busy(); },
                    15000));
  w.fake.setScenario(QJsonObject{
      {QStringLiteral("methods"),
       QJsonObject{{QStringLiteral("get_address"), addressIs(QStringLiteral("C") + QString(94, QLatin1Char('r')))},
                   {QStringLiteral("close_wallet"), result(QJsonObject())},
                   {QStringLiteral("change_wallet_password"), result(QJsonObject())},
                   {QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), seed}})}}}});
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookWay_backup")) != nullptr; }, 5000));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookWay_backup"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookFileButton")) != nullptr; }, 5000));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QVERIFY(waitUntil([&] { return label(w.window, QStringLiteral("nová záloha.vornkeys")) != nullptr; }, 5000));
  QVERIFY(label(w.window, QStringLiteral("Vybrat šifrovanou zálohu")));
  QVERIFY(press(w.window, label(w.window, QStringLiteral("nová záloha.vornkeys"))));
  QVERIFY(press(w.window, button(w.window, QStringLiteral("Otevřít"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookFileChosen")) != nullptr; }, 5000));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookWords")), words));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookPassword")), QStringLiteral("password-123")));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY(waitUntil([&] { return books.property("entries").toList().size() == 3 && !books.isBusy(); }, 30000));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  QCOMPARE(readAll(w.fake.walletDir() + QStringLiteral("/books/") + books.property("activeId").toString() +
                   QStringLiteral("/vorn.keys")),
           QByteArray("encrypted keys"));
}

// The genesis proof saved to a name typed into the save dialog, in every
// language: the dialog speaks it (its buttons, labels and sizes), and a name
// that is there already is written over only once the user says yes.
void WindowTextsTest::theProofIsSavedUnderATypedNameInEveryLanguage()
{
  using namespace dialog_driver;
  NewHome home;
  Window w(QJsonObject{
      {QStringLiteral("sign"), result(QJsonObject{{QStringLiteral("signature"), QStringLiteral("SigV2typed")}})},
      {QStringLiteral("verify"), result(QJsonObject{{QStringLiteral("good"), true},
                                                    {QStringLiteral("version"), 2},
                                                    {QStringLiteral("old"), false},
                                                    {QStringLiteral("signature_type"), QStringLiteral("spend")}})}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  // A file the dialog lists with its size.
  writeFile(home.file(QStringLiteral("four.json")), QByteArray(4096, 'x'));
  w.turnTo(2);
  QVERIFY(press(w.window, named(w.window, QStringLiteral("openGenesis"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("genesisPassword")) != nullptr; }, 5000));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("genesisPassword")), QStringLiteral("password-123")));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("signGenesisProof"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("saveProofFile")) != nullptr; }, 15000));
  const QByteArray proof = w.wallet.property("genesisProof").toString().toUtf8();
  QVERIFY(proof.contains("SigV2typed"));
  const QString proposed = QStringLiteral("VORN-genesis-") + w.wallet.property("address").toString().right(8) + QStringLiteral(".json");

  // Opens the dialog from the page and types the name over the proposed one.
  const auto openAndType = [&](const QString &name) -> QQuickItem * {
    if (!press(w.window, named(w.window, QStringLiteral("saveProofFile"))))
      return nullptr;
    QQuickItem *field = nameField(w.window);
    return field && typeInto(w.window, field, name) ? field : nullptr;
  };
  int round = 0;
  for (const QString &language : {QStringLiteral("cs"), QStringLiteral("en"), QStringLiteral("de"),
                                  QStringLiteral("cs")})
  {
    ++round;
    w.language(language);
    QVERIFY(press(w.window, named(w.window, QStringLiteral("saveProofFile"))));
    QQuickItem *field = nameField(w.window);
    QVERIFY2(field, qPrintable(language));
    QCOMPARE(field->property("text").toString(), proposed);
    for (const Said *text : {&fileNameLabel, &filterLabel, &fourKiB})
      // The folder is listed once the dialog shows.
      QVERIFY2(waitUntil([&] { return label(w.window, (*text)[language]) != nullptr; }, 5000),
               qPrintable(language + QStringLiteral(": ") + (*text)[language]));
    QVERIFY2(button(w.window, cancelButton[language]), qPrintable(language));
    const QString name = QStringLiteral("proof-%1-%2.json").arg(round).arg(language);
    QVERIFY(typeInto(w.window, field, name));
    QVERIFY2(press(w.window, button(w.window, saveButton[language])), qPrintable(language));
    QObject *picker = w.window->findChild<QObject *>(QStringLiteral("proofFilePicker"));
    QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
    QCOMPARE(readAll(home.file(name)), proof);
    QVERIFY(named(w.window, QStringLiteral("exportResult")));

    // The same name again: asked first, and "no" leaves the file as it was.
    writeFile(home.file(name), "kept");
    for (const Said *answer : {&noButton, &yesButton})
    {
      QVERIFY(openAndType(name));
      QVERIFY(press(w.window, button(w.window, saveButton[language])));
      QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
      QObject *question = picker->findChild<QObject *>(QStringLiteral("overwriteQuestion"));
      QVERIFY(question && waitUntil([&] { return question->property("opened").toBool(); }, 5000));
      QVERIFY2(label(w.window, overwriteTitle[language]), qPrintable(language));
      QVERIFY(named(w.window, QStringLiteral("overwriteText"))->property("text").toString().contains(home.file(name)));
      QQuickItem *answers = question->property("footer").value<QQuickItem *>();
      QVERIFY2(press(w.window, find(answers, [&](QQuickItem *item) {
                 return item->inherits("QQuickAbstractButton") && item->property("text").toString() == (*answer)[language];
               })),
               qPrintable(language + (*answer)[language]));
      QVERIFY(waitUntil([&] { return !question->property("visible").toBool(); }, 5000));
      QCOMPARE(readAll(home.file(name)), answer == &noButton ? QByteArray("kept") : proof);
    }
  }
}

int main(int argc, char **argv)
{
  QGuiApplication app(argc, argv);
  // The language is stored: never in the user's settings.
  QStandardPaths::setTestModeEnabled(true);
  QGuiApplication::setOrganizationName(QStringLiteral("VORN test"));
  QGuiApplication::setApplicationName(QStringLiteral("VORN Wallet texts"));
  const QString full = qEnvironmentVariable(fullFolderChild);
  if (!full.isEmpty())
    return runFullFolder(full);
  WindowTextsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_texts_test.moc"
