// The window tests' shared part: the real window over the controller on the
// fake service, the texts they expect in Czech, English and German, and the
// test object whose cases stand in window_texts_test.cpp and beside it.
#pragma once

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

namespace window_texts
{
// Both addresses are 95 characters, a C and 94 repeats of one character, so they are easy to tell
// apart in a failed comparison. Being const at namespace scope, these values and the texts below
// exist once in each source file that includes the header, and are built before main runs.
const QString own = QStringLiteral("C") + QString(94, QLatin1Char('1'));
const QString alice = QStringLiteral("C") + QString(94, QLatin1Char('a'));
const QString book = QStringLiteral("book-abcdef");
// These codes are also the keys of every Said map, so a new language needs an entry here and a
// further argument to said(). The order matters to following(), which steps through the list.
const QStringList languages = {QStringLiteral("cs"), QStringLiteral("en"), QStringLiteral("de")};

// Steps round the list, so cs gives en, en gives de, and de gives cs as (2 + 1) % 3 is 0. A code
// that is not in the list has index -1 and so gives the first one, cs. The result differs from the
// argument in each case, which a test of a language switch needs.
inline QString following(const QString &language) { return languages[(languages.indexOf(language) + 1) % languages.size()]; }

// A line in the three languages, as the catalogues carry it.
using Said = QMap<QString, QString>;
// The arguments are taken by position, Czech, English, German, and two swapped texts still
// compile. A lookup with a key outside the three yields an empty string, not an error.
inline Said said(const char *cs, const char *en, const char *de)
{
  // The literals hold letters outside ASCII, so they are decoded as UTF-8 explicitly; reading them
  // as Latin-1 would spoil every comparison with the shown text.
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
// The %1 has to be filled in with arg() before comparing, with the amount written as the language
// writes it: a decimal comma in Czech and German, a point in English. The dot before it is a
// middle dot, not a full stop.
const Said aboveBalance =
    said("Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.",
         "The amount with the network fee is more than is available to send · %1 VORN.",
         "Der Betrag samt Netzwerkgebühr übersteigt das zum Senden verfügbare Guthaben · %1 VORN.");
// Takes its amount through %1 just as aboveBalance does; the two differ in that this line only
// states the balance, while the other refuses an amount.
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
// The amount is part of the text here, with three decimals and the sign of each language. At
// 100000000 atomic units to one VORN it stands for 150000000 units.
const Said received = said("Příjem · +1,500 VORN", "Received · +1.500 VORN", "Empfangen · +1,500 VORN");
// The two halves are parted by three spaces, which count in an exact comparison.
const Said karma = said("Karma · varování   Aura · 3/7", "Karma · warning   Aura · 3/7", "Karma · Warnung   Aura · 3/7");
// A typed amount whose sign groups thousands in the language it was typed in.
const Said commaGroups =
    said("V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.",
         "In English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.",
         "Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen Punkt, wie "
         "in 1.5.");
// Two languages meet in these notices: the constant is chosen by the language whose rules the
// amount was read by, the map key by the language the notice is shown in. So pointGroups under en
// is an English sentence about German grouping, which is what a window switched from German to
// English would need.
const Said pointGroups =
    said("V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.",
         "In German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.",
         "Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein Komma, wie in "
         "1,5.");
// Kept apart from pointGroups because the wording differs by more than the language's name:
// grouping with a point is called frequent in Czech, but plain usage in German.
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
// The line number is fixed in the text, so this fits only a batch whose second line is refused. It
// cannot be made by putting a prefix before pointGroups, as the Czech and English sentences go on
// in lower case after the colon.
const Said pointGroupsOnLine2 =
    said("Řádek 2: v němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, "
         "například 1,5.",
         "Line 2: in German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.",
         "Zeile 2: Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein "
         "Komma, wie in 1,5.");
// Keeps the word for "often" of czechPointGroups; a change to the wording of one has to be made in
// the other too.
const Said czechPointGroupsOnLine2 =
    said("Řádek 2: v češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, "
         "například 1,5.",
         "Line 2: in Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.",
         "Zeile 2: Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein "
         "Komma, wie in 1,5.");
// The longest notice: it rises over the page's foot in a small window.
const Said languageNotKept =
    said("Volbu jazyka se nepodařilo uložit: ve složce nastavení není dost volného místa. Platí jen do ukončení "
         "programu; příště se peněženka spustí v dříve uloženém jazyce.",
         "The choice of language could not be saved: there is not enough free space in the settings folder. It holds "
         "only until the program ends; the next start is in the language saved before.",
         "Die Sprachwahl konnte nicht gespeichert werden: Im Einstellungsordner ist nicht genug Speicherplatz frei. "
         "Sie gilt nur bis zum Ende des Programms; der nächste Start erfolgt in der zuvor gespeicherten Sprache.");
const Said newPayment = said("VORN: nová příchozí platba", "VORN: new incoming payment", "VORN: neue eingehende Zahlung");
const Said offerSaved = said("Nabídka pro příjem reklam byla uložena.", "The advertising offer has been saved.",
                            "Das Werbeangebot wurde gespeichert.");
// The release check of the test programs, whose maker origin is no HTTPS one.
const Said noChannel = said("Pro tuto platformu není dostupný kanál aktualizací.",
                            "No update channel is available for this platform.",
                            "Für diese Plattform ist kein Aktualisierungskanal verfügbar.");
// The chat object of Window has an origin nothing listens on, so this failure can be had without a
// network or a server of the test's own.
const Said chatUnreachable = said("Se Diriderire se nepodařilo spojit.", "Could not connect to Diriderira.",
                                  "Die Verbindung zu Diriderira ist fehlgeschlagen.");
// The amount is fixed at two and a half VORN, 250000000 atomic units, so a test expecting this
// line has to have its service or state give just that figure.
const Said allotment = said("Dostupný příděl · 2,500 VORN", "Available allotment · 2.500 VORN",
                            "Verfügbare Zuteilung · 2,500 VORN");

// Both balances get the same figure, so nothing counts as locked. A test of money still waiting to
// be spendable has to build its own reply with a smaller unlocked_balance.
inline QJsonObject balanceOf(qint64 atoms)
{
  // The figures are atomic units: 1000000000 stands for 10 VORN.
  return result(QJsonObject{{QStringLiteral("balance"), atoms}, {QStringLiteral("unlocked_balance"), atoms}});
}

// Only the verdict varies. The other fields describe a plain mainnet address even when valid is
// false, so a refusal in a test using this reply comes from valid alone.
inline QJsonObject addressValid(bool valid)
{
  return result(QJsonObject{{QStringLiteral("valid"), valid},
                            {QStringLiteral("nettype"), QStringLiteral("mainnet")},
                            {QStringLiteral("integrated"), false},
                            {QStringLiteral("subaddress"), false}});
}

// The amount is reported as given, without the fee, which is a fixed 5 atomic units. A total
// including the fee is therefore amount + 5.
inline QJsonObject transferOk(qint64 amount, const QString &hash)
{
  // The metadata is made from the first four characters of the hash, so hash abcd12 gives
  // beefabcd. Two transfers in one test need hashes that differ within those four characters if
  // their metadata is to be told apart.
  return result(QJsonObject{{QStringLiteral("tx_hash"), hash},
                            {QStringLiteral("tx_metadata"), QStringLiteral("beef") + hash.left(4)},
                            {QStringLiteral("fee"), 5},
                            {QStringLiteral("amount"), amount}});
}

// The decimal text of atomic units, 8 decimals.
inline QString decimal(qint64 atoms)
{
  // The remainder is padded with zeros to eight digits, without which 5 units would read 0.5
  // rather than 0.00000005; 150000000 gives 1.50000000. The sign is a point whatever the language,
  // so the result is not the text a Czech or German window shows. Amounts are expected to be zero
  // or more, since a negative remainder would carry its own minus sign.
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

  // Has to be called, and to succeed, before the methods that reach into the window or its
  // preferences, since both pointers are empty until then. It returns false as soon as the node,
  // the route to it, the loading of the window or the opening of the book fails, so a test checks
  // the result before going on.
  bool start(int width = 1180, int height = 780)
  {
    // The height is read here and not followed afterwards, so a test that needs another one sets
    // chainHeight before start().
    node.setHeights({chainHeight});
    if (!node.start() || !node.route(wallet))
      return false;
    // The engine comes first and the window last: the context properties have to be in place
    // before load(), because the bindings are evaluated while the window is created and a name
    // still unknown then would be a reference error.
    shell = std::make_unique<WalletWindowEngine>(wallet, walletFolder);
    shell->engine.rootContext()->setContextProperty(QStringLiteral("walletUpdates"), &updates);
    shell->engine.rootContext()->setContextProperty(QStringLiteral("confessional"), &confessional);
    // The pointer is kept raw and deleted in the destructor's body, which runs before any member
    // is destroyed. After a failed load it stays null, and deleting null does nothing.
    window = shell->load();
    if (!window)
      return false;
    // The size is set before the window is shown so that the layout starts from it. Cases about
    // small windows pass their own width and height to start().
    window->setGeometry(0, 0, width, height);
    window->show();
    return openBook();
  }
  // Also usable on its own, for a test that has closed the book and opens it again.
  bool openBook()
  {
    // The function is looked up by name at run time and the result of the call is dropped, so a
    // renamed function in the window shows up as a timeout below, not as a compile error.
    QMetaObject::invokeMethod(window, "openBook");
    // If the book is open already the condition holds at once; otherwise the wait lasts five
    // seconds at the longest and its failure is the return value.
    return waitUntil([&] { return window->property("bookOpened").toBool(); }, 5000);
  }
  // Needs a started window for the node's route to be set. The wait is not entered when
  // unlockNew() fails, so such a failure returns without the 15 seconds.
  bool unlock()
  {
    // Both conditions have to hold at the same moment: a wallet that is in step but still busy, or
    // idle but not yet in step, is not ready for a test's next action.
    return unlockNew(wallet) && waitUntil([&] { return wallet.property("syncReady").toBool() && !wallet.busy(); }, 15000);
  }
  // The controller done, and what the window put off to the end of that
  // change (Qt.callLater) run, as it has between any two of a user's steps.
  bool settled()
  {
    // The result is kept before the events run, since the work put off may itself start a new
    // request. So true means the controller was idle at the end of the wait, not necessarily on
    // return.
    const bool done = waitUntil([&] { return !wallet.busy(); }, 15000);
    // Runs after a timeout too, so the window has caught up with the last change even when the
    // caller goes on to report a failure.
    QCoreApplication::processEvents();
    return done;
  }
  // Wraps the methods as the constructor does, so a test can change the service's answers midway,
  // for example from a failing store to one that works.
  void setMethods(const QJsonObject &methods) const { fake.setScenario(withMethods(methods)); }
  // Goes straight to the preferences, without any control of the window, and expects one of the
  // codes in languages.
  void language(const QString &code) { shell->preferences.setLanguage(code); }
  // A function written in QML without types takes QVariant parameters, so the number is wrapped;
  // passed as a plain int the call would find no matching signature and do nothing.
  void turnTo(int chapter) { QMetaObject::invokeMethod(window, "turnTo", Q_ARG(QVariant, QVariant(chapter))); }
  // Follows the QObject tree, not the visual one, and pays no heed to visibility. It gives null
  // for an unknown name; items made by a repeater are to be looked for with made().
  QQuickItem *item(const QString &name) const { return window->findChild<QQuickItem *>(name); }
  // An item a repeater made, found among the visual children.
  // The texts of the items a repeater made, found among the visual children.
  static void madeTexts(const QQuickItem *under, const QString &name, QStringList &texts)
  {
    // Goes through the tree depth first and takes an item before those inside it. The starting
    // item itself is not compared, hidden items are included, and the texts are added to what the
    // list already holds.
    for (const QQuickItem *child : under->childItems())
    {
      if (child->objectName() == name)
        texts.append(child->property("text").toString());
      // The search goes on below a match as well, so items of the same name nested in one another
      // are all collected.
      madeTexts(child, name, texts);
    }
  }
  // The first item by that name among the visual children, a repeater's too.
  static QQuickItem *made(QQuickItem *under, const QString &name)
  {
    // The order is depth first: a match deep inside the first child is found before a second child
    // that matches directly. As in madeTexts(), the starting item is not compared and hidden items
    // count.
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
    // Each call starts with an empty list, so comparing the result with an expected list checks
    // the number of items and their order along with their texts.
    QStringList texts;
    madeTexts(window->contentItem(), name, texts);
    return texts;
  }
  QString text(const QString &name) const
  {
    // A missing item gives a text such as <no sendAmount>, so a failed comparison names what was
    // not found. An item that exists but has no text property gives an empty string instead.
    const QQuickItem *found = item(name);
    return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
  }
  // A shown item of the window or of a popup over it, by its name; a shown button by its label.
  static QQuickItem *shownUnder(QQuickItem *under, const std::function<bool(const QQuickItem *)> &is)
  {
    // isVisible() already takes the parents into account, so a hidden item rules out everything
    // below it. It says nothing of opacity, clipping or scrolling: an item scrolled out of sight
    // still counts as shown.
    if (!under->isVisible())
      return nullptr;
    // Unlike made(), the starting item is tested too, and a parent wins over its children.
    if (is(under))
      return under;
    for (QQuickItem *child : under->childItems())
      if (QQuickItem *found = shownUnder(child, is))
        return found;
    return nullptr;
  }
  // The way to tell an item the user could see from one that merely exists, which item() and
  // made() do not distinguish.
  QQuickItem *shown(const QString &name) const
  {
    return shownUnder(window->contentItem(), [&](const QQuickItem *i) { return i->objectName() == name; });
  }
  QQuickItem *shownButton(const QString &label) const
  {
    // The class is checked by name, which avoids including Qt's private header for it. The label
    // has to match whole and in the language now shown, so a caller passes for instance
    // retrySavingTheWallet under the current code.
    return shownUnder(window->contentItem(), [&](const QQuickItem *i) {
      return i->inherits("QQuickAbstractButton") && i->property("text").toString() == label;
    });
  }
  // A left click at the item's centre, as the mouse gives it.
  void clickAt(const QQuickItem *at) const
  {
    // QVERIFY returns from this method only: the failure is recorded, but the calling test goes on
    // with its next line unless it checks for the failure itself.
    QVERIFY(at);
    // The press is delivered by position, so it reaches whatever lies on top at that point, be it
    // a notice or another control. An item 80 wide and 30 high is pressed at its own (40, 15),
    // turned into window coordinates and rounded to whole pixels.
    QTest::mouseClick(window, Qt::LeftButton, {}, at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint());
  }
  // Sets the property in one go, without key events or focus, so handlers that react only to a
  // user's editing do not run. The name has to belong to an item found by item().
  void type(const QString &name, const QString &text) const { item(name)->setProperty("text", text); }
  // Raises the signal directly, without a pointer. It therefore works on a button that is
  // disabled, covered or out of sight, and a test about whether a button can be pressed needs
  // clickAt() instead.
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
    // A line that is missing or hidden counts as not in view, so true also proves that there is a
    // status line.
    if (!line || !line->isVisible() || !scroll || !body)
      return false;
    // Measured in the page's body, the box stays put while the page scrolls, and can be compared
    // with contentY, which is the body's position at the upper edge of the view.
    const QRectF box = line->mapRectToItem(body, QRectF(0, 0, line->width(), line->height()));
    const qreal top = scroll->property("contentY").toReal();
    // With contentY 200 and a height of 600, a line from 780 to 799 is in view and one from 790 to
    // 812 is not. Half a pixel is allowed for rounding. The last two conditions look inside the
    // item, whose box may lie in view while its text is cut off.
    return box.top() >= top - 0.5 && box.bottom() <= top + scroll->height() + 0.5 && box.right() <= body->width() + 0.5 &&
           line->property("contentHeight").toReal() <= line->height() + 0.5 && !line->property("truncated").toBool();
  }
  // A single payment typed into the send chapter and reviewed.
  void preparePayment(const QString &amount)
  {
    // The chapter is turned first and the button comes last, when both fields are filled. The
    // method does not wait for the review; call settled() before reading its outcome. The amount
    // is passed as the user would type it, with the decimal sign of the current language.
    turnTo(1);
    type(QStringLiteral("sendRecipient"), alice);
    type(QStringLiteral("sendAmount"), amount);
    click(QStringLiteral("preparePayment"));
  }
  QString source() const
  {
    // Read from the controller, not from the window's item, so it tells what the line goes back to
    // without depending on the language or on whether the line is shown. Without such an entry it
    // is empty.
    return wallet.property("statusLine").toMap().value(QStringLiteral("source")).toString();
  }

  // The order of these members is needed. The fake comes first because walletFolder may be taken
  // from it, and the wallet is built from walletFolder. On destruction the order is reversed, so
  // the engine in shell goes before the wallet, updates and confessional objects its window was
  // given.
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
  // Null until start() has loaded the window, and owned by this class although it is a raw
  // pointer.
  QQuickWindow *window = nullptr;
};
// A failed save of the wallet, by its cause, where the balance and the send chapter are.
const Said noSpaceToSave =
    said("Peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení "
         "se zopakuje samo.",
         "The wallet could not be saved: there is not enough free space in the wallet folder. Once you free some "
         "space, the save is retried by itself.",
         "Das Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Sobald du "
         "Speicherplatz freigibst, wird das Speichern von selbst wiederholt.");
// Differs from noSpaceToSave in the cause and in what the user has to do. Both promise that the
// save is repeated by itself, unlike the texts for an accepted payment below.
const Said noPermissionToSave =
    said("Peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis "
         "povolíš, uložení se zopakuje samo.",
         "The wallet could not be saved: the wallet folder cannot be written to (no permission). Once you allow "
         "writing, the save is retried by itself.",
         "Das Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine "
         "Berechtigung). Sobald du das Schreiben erlaubst, wird das Speichern von selbst wiederholt.");
// Says that the payment is held up, not refused: it can be reviewed and sent after a save that
// works.
const Said paymentWaitsForTheSave =
    said("Platbu půjde zkontrolovat a odeslat, až se peněženka uloží.",
         "The payment can be reviewed and sent once the wallet is saved.",
         "Die Zahlung kann geprüft und gesendet werden, sobald das Wallet gespeichert ist.");
const Said unverified = said("Neověřený zůstatek", "Unverified balance", "Ungeprüftes Guthaben");
const Said acceptedNoSpace =
    said("Uzel platbu přijal, ale peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni "
         "místo a použij Zopakovat uložení peněženky.",
         "The node accepted the payment, but the wallet could not be saved: there is not enough free space in the "
         "wallet folder. Free some space and use Retry saving the wallet.",
         "Der Knoten hat die Zahlung angenommen, aber das Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist "
         "nicht genug Speicherplatz frei. Gib Speicherplatz frei und verwende Speichern des Wallets wiederholen.");
// Here and in acceptedNoSpace the payment has already left, so the text begins with the node's
// acceptance and points to a button instead of promising a retry. It quotes the label in
// retrySavingTheWallet word for word, so all three change together.
const Said acceptedNoPermission =
    said("Uzel platbu přijal, ale peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí "
         "oprávnění). Povol zápis a použij Zopakovat uložení peněženky.",
         "The node accepted the payment, but the wallet could not be saved: the wallet folder cannot be written to "
         "(no permission). Allow writing and use Retry saving the wallet.",
         "Der Knoten hat die Zahlung angenommen, aber das Wallet konnte nicht gespeichert werden: In den Wallet-Ordner "
         "kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und verwende Speichern des Wallets "
         "wiederholen.");
// Tells a second failure from the first, which would otherwise leave the same text standing and
// look as if the button had done nothing.
const Said retriedAndFailed = said("Uložení se zopakovalo a znovu se nepodařilo.", "The save was retried and failed again.",
                                   "Das Speichern wurde wiederholt und ist erneut fehlgeschlagen.");
const Said retrySavingTheWallet = said("Zopakovat uložení peněženky", "Retry saving the wallet",
                                       "Speichern des Wallets wiederholen");
const Said contactWouldGo =
    said("Když peněženku zavřeš teď, změna adresáře, která ještě není na disku, se zahodí.",
         "If you close the wallet now, the address book change that is not yet on disk is dropped.",
         "Wenn du das Wallet jetzt schließt, wird die Adressbuchänderung verworfen, die noch nicht auf dem Datenträger "
         "ist.");
// A transaction the service refuses as its rings would repeat too many members.
const Said ringsRepeat =
    said("Platbu nelze sestavit: tato částka by se skládala z tolika drobných příjmů, že by se v jejich kruzích "
         "opakovalo příliš mnoho stejných členů. Pošli teď menší částku a zbytek v další platbě. (RPC -4)",
         "The payment cannot be built: this amount would be made up of so many small received amounts that their "
         "rings would repeat too many of the same members. Send a smaller amount now and the rest in a later payment. "
         "(RPC -4)",
         "Die Zahlung kann nicht erstellt werden: Dieser Betrag würde aus so vielen kleinen Eingängen bestehen, dass "
         "sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Sende jetzt einen kleineren Betrag und "
         "den Rest in einer späteren Zahlung. (RPC -4)");
// The same refusal as for a single payment, but with another way out: fewer recipients as well as
// smaller amounts. This text and ringsRepeat end in the RPC code.
const Said batchRingsRepeat =
    said("Hromadnou platbu nelze sestavit: její součet by se skládal z tolika drobných příjmů, že by se v jejich "
         "kruzích opakovalo příliš mnoho stejných členů. Pošli teď méně příjemců nebo menší částky a zbytek v další "
         "platbě. (RPC -4)",
         "The batch payment cannot be built: its total would be made up of so many small received amounts that their "
         "rings would repeat too many of the same members. Send fewer recipients or smaller amounts now and the rest "
         "in a later payment. (RPC -4)",
         "Die Sammelzahlung kann nicht erstellt werden: Ihre Summe würde aus so vielen kleinen Eingängen bestehen, dass "
         "sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Sende jetzt an weniger Empfänger oder "
         "kleinere Beträge und den Rest in einer späteren Zahlung. (RPC -4)");
// Unlike the two payment texts, this one carries no RPC code at its end.
const Said stakeRingsRepeat =
    said("Stakingovou transakci nelze sestavit: vklad by se skládal z tolika drobných příjmů, že by se v jejich "
         "kruzích opakovalo příliš mnoho stejných členů. Vlož teď menší částku a zbytek v dalším vkladu.",
         "The staking transaction cannot be built: the deposit would be made up of so many small received amounts "
         "that their rings would repeat too many of the same members. Deposit a smaller amount now and the rest in a "
         "later deposit.",
         "Die Staking-Transaktion kann nicht erstellt werden: Die Einlage würde aus so vielen kleinen Eingängen "
         "bestehen, dass sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Lege jetzt einen "
         "kleineren Betrag ein und den Rest in einer späteren Einlage.");
// The same question before a lock, which keeps the book open.
const Said contactWouldGoOnLock =
    said("Když peněženku zamkneš teď, změna adresáře, která ještě není na disku, se zahodí.",
         "If you lock the wallet now, the address book change that is not yet on disk is dropped.",
         "Wenn du das Wallet jetzt sperrst, wird die Adressbuchänderung verworfen, die noch nicht auf dem Datenträger "
         "ist.");
// The button's label that belongs to contactWouldGo; lockAndDrop is its counterpart for
// contactWouldGoOnLock. Each names the loss, so that the consequence can be read on the button
// itself.
const Said closeAndDrop = said("Zavřít a změnu zahodit", "Close and drop the change", "Schließen und Änderung verwerfen");
const Said lockAndDrop = said("Zamknout a změnu zahodit", "Lock and drop the change", "Sperren und Änderung verwerfen");
// Separates what is lost for good, the address book and recipient records, from what the wallet
// reads again from the blockchain at the next unlock.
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
    said("Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na disku a "
         "zkus to znovu.",
         "The new wallet could not be saved: there is not enough free space in the wallet folder. Free some disk space "
         "and try again.",
         "Das neue Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib "
         "Speicherplatz frei und versuche es erneut.");
// Like noSpaceForNewWallet, it asks the user to try again, as nothing is repeated by itself in
// either case. The two differ in whether a wallet is being made or opened.
const Said noSpaceToOpen =
    said("Peněženku nelze otevřít: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.",
         "The wallet cannot be opened: there is not enough free space in the wallet folder. Free some disk space and "
         "try again.",
         "Das Wallet kann nicht geöffnet werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib "
         "Speicherplatz frei und versuche es erneut.");

// A service with a balance whose address book holds Alice and takes another contact.
inline QJsonObject aliceInTheBook()
{
  // A set of methods ready for the constructor or setMethods(). The balance is 10 VORN and every
  // address is reported valid. The listing holds Alice alone, so a test that expects an added
  // contact in it has to supply a new listing.
  return QJsonObject{
      {QStringLiteral("get_balance"), balanceOf(1000000000)},
      {QStringLiteral("validate_address"), addressValid(true)},
      {QStringLiteral("add_address_book"), result(QJsonObject{{QStringLiteral("index"), 0}})},
      {QStringLiteral("get_address_book"),
       result(QJsonObject{{QStringLiteral("entries"),
                           QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                  {QStringLiteral("description"), QStringLiteral("Alice")},
                                                  {QStringLiteral("address"), alice}}}}})}};
}

// A store's error as the service words it: the file, then the system's cause.
inline QJsonObject saveError(const char *cause)
{
  // A whole reply with an error in place of a result, so it is not passed through result(). The
  // caller puts it under the method that is to fail. With the cause "No space left on device" the
  // message ends in exactly those words after the quoted file name and a colon.
  return QJsonObject{{QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("code"), -1},
                                  {QStringLiteral("message"),
                                   QStringLiteral("failed to save file \"/w/vorn.new\": ") + QLatin1String(cause)}}}};
}

// The service's answer to create_wallet when the new wallet's files cannot be written.
inline QJsonObject createFails(const QString &message)
{
  // Already keyed by its method, unlike saveError(), so it can be given as the set of methods
  // itself. The message is taken whole, which lets a test choose the wording of the cause.
  return QJsonObject{{QStringLiteral("create_wallet"),
                      QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -1},
                                                                        {QStringLiteral("message"), message}}}}}};
}

// A window of its own over a wallet folder the write-fault shim makes full
// or unwritable, for the cases that need it; its mode names what fails.
extern const char fullFolderChild[];
// Only declared here, in contrast to the inline helpers above, so exactly one source file has to
// define it together with fullFolderChild. The extern on that constant matters: a const array
// would otherwise be private to each file.
int runFullFolder(const QString &mode);
// Another program's window that takes the focus, as a file manager the user
// turns to does: this program started again, its window shown and activated.
extern const char focusTakerChild[];
int runFocusTaker();
}  // namespace window_texts

using namespace window_texts;

// All cases belong to this one class, though their bodies are spread over several source files, so
// a new case is declared here first. Qt Test finds the private slots through the meta-object and
// runs them in the order of declaration; a method outside that section is not run.
class WindowTextsTest : public QObject
{
  Q_OBJECT

private slots:
  // Runs once before all other slots, and a skip in it leaves out the whole class, so the reason
  // need not be repeated in each case.
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every window here drives"); }
  // A slot ending in _data is no test: Qt Test calls it to fill the table of rows, then runs the
  // slot of the same name without the ending once for each row. The two are matched by name alone,
  // so they are renamed together.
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
  void repeatingRingsAreNamedWithWhatWorks();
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
  void theBackupIsSavedWhereTheDialogSays_data();
  void theBackupIsSavedWhereTheDialogSays();
  void aBackupFolderGoneSinceTheChoiceIsNamedOnce();
  void theProofIsSavedWhereTheDialogSays();
  void theSaveTakesThePathLineFirst();
  void theBackupDialogRefusesWhatTheSaveWould();
  void theDialogByKeyboard();
  void aRefusalShowsWholeInASmallWindow();
  void aStickRefusesTheBackupAndTheFormKeepsTheWords();
  void aFullStickSaysTheFormEmptiesAsTheWindowIsLeft();
  void aStickRefusesTheProofsNameInTheDialog();
  void aFolderEndingInASpaceIsTakenAsShown_data();
  void aFolderEndingInASpaceIsTakenAsShown();
  void theRefusalLineMovesNoControl_data();
  void theRefusalLineMovesNoControl();
  void aFolderOfShortNamesTakesTheBackupsItCan();
  void aNoticeMovesNothingAndAConfirmTooSoonSendsNothing();
  void aChangingLineMovesNoButton_data();
  void aChangingLineMovesNoButton();
  void theProofPageShowsTheWholeAddress_data();
  void theProofPageShowsTheWholeAddress();
  void aPressAsTheReviewScrollsShowsTheButtonNotReady();
  void aFailedStoreMovesNoButton_data();
  void aFailedStoreMovesNoButton();
  void aLongNoticeIsShownWhole_data();
  void aLongNoticeIsShownWhole();
  // In window_guard_test.cpp.
  void aButtonANoticeUncoversWaitsAgain_data();
  // The file a body stands in makes no difference to the run: these cases share initTestCase() and
  // the order above. The generated meta-object code calls each slot, so one declared here without
  // a body fails at linking.
  void aButtonANoticeUncoversWaitsAgain();
  void theDiscardingButtonWaitsUnderARestingPointer();
  void noPressIsTakenBeforeTheReadyFrame_data();
  void noPressIsTakenBeforeTheReadyFrame();
  void theReviewsKeepTheUnitWhole_data();
  void theReviewsKeepTheUnitWhole();
  // In window_pointer_test.cpp.
  void aStoreRefusalAtThePageEndMovesNoButton_data();
  void aStoreRefusalAtThePageEndMovesNoButton();
  void aContactSavedOnAFullDiskMovesNoButton_data();
  void aContactSavedOnAFullDiskMovesNoButton();
};
