// Contacts: the wallet's address book in the service, its checks, order and
// the store that must succeed before the next change, against the fake.
#include <QLocale>
#include <QSignalSpy>

#include "books_support.h"
#include "shipped_children.h"

using namespace books_test;

namespace
{
// Drives the wallet's contact methods over a scripted service and checks three things after a
// step: the properties QML reads, the exact status text and the requests that went out. Each test
// opens a Session, sets the service's replies with setMethods, calls one contact method and waits
// for idle before it looks again. Replies must be set before the call they answer, because a
// successful change ends with a reload and the list shown comes from that reply. A change runs as
// service call, store, then reload, and contactSaved is held back until the store has succeeded.
const QString alice = QStringLiteral("C") + QString(94, QLatin1Char('a'));
// The three addresses are 95 characters long, C and 94 more. The address check depends on that
// length: bob.left(94) below is one character short and is refused before a request goes out.
const QString bob = QStringLiteral("C") + QString(94, QLatin1Char('b'));
const QString carol = QStringLiteral("C") + QString(94, QLatin1Char('c'));
// For a reply that arrived but broke a rule for its entries. An error reply from the service gets
// another text, checked at the end of rejectedRepliesKeepTheList.
const char unverified[] = "Adresář se nepodařilo ověřit. Zkus ho znovu načíst.";
const char hint[] = "Zadej jméno do 80 znaků a celou adresu VORN.";
const char changedContact[] = "Kontakt se změnil. Znovu načti adresář.";
const char retryFirst[] = "Nejprve zopakuj uložení předchozí změny adresáře.";
// The store's failure names no cause the pages know.
const char notOnDisk[] = "Změna adresáře ještě není potvrzená na disku. Uložení se zopakuje samo, nebo použij Zopakovat "
                         "uložení adresáře. Do té doby peněženku nezavírej.";

// One record as the service words it. The wallet turns description into name, so names() and
// indexes() read different keys from those written here.
QJsonObject entry(qint64 index, const QString &name, const QString &address)
{
  return QJsonObject{{QStringLiteral("index"), index},
                     {QStringLiteral("description"), name},
                     {QStringLiteral("address"), address}};
}
QJsonObject book(const QJsonArray &entries) { return result(QJsonObject{{QStringLiteral("entries"), entries}}); }
// The validate_address reply. The defaults describe an address that may be saved; the save test
// turns one argument at a time, since a valid address of another network must be refused just like
// an invalid one.
QJsonObject mainnet(bool valid = true, const char *net = "mainnet")
{
  return result(QJsonObject{{QStringLiteral("valid"), valid}, {QStringLiteral("nettype"), QLatin1String(net)}});
}

// Reads the names through the QML property, so the order returned is the one a page would show.
QStringList names(const NativeWallet &w)
{
  QStringList out;
  for (const QVariant &c : w.property("contacts").toList())
    out.append(c.toMap().value(QStringLiteral("name")).toString());
  return out;
}
// The service's own indexes in shown order. They tell two contacts of the same name apart, which
// names() cannot do.
QList<qint64> indexes(const NativeWallet &w)
{
  QList<qint64> out;
  for (const QVariant &c : w.property("contacts").toList())
    out.append(c.toMap().value(QStringLiteral("index")).toLongLong());
  return out;
}
QString contactsStatus(const NativeWallet &w) { return w.property("contactsStatus").toString(); }
bool pending(const NativeWallet &w) { return w.property("contactsSavePending").toBool(); }
// Both flags have to be down. A load raises both before loadContacts returns, so a wait that
// starts right after the call cannot end before the work has begun.
bool idle(const NativeWallet &w) { return !w.property("contactsBusy").toBool() && !w.busy(); }
}  // namespace

// Each test builds its own Session, so the tests share no wallet or replies. The only thing common
// to them is the default locale set in initTestCase.
class ContactsTest : public QObject
{
  Q_OBJECT

private slots:
  // Qt Test runs this before the first test. Czech has to be the default locale because the
  // expected order comes from a cs_CZ collator and the status texts are compared in Czech.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }
  void readingOrdersByCollation();
  void rejectedRepliesKeepTheList();
  void savingChecksNamesAndAddresses();
  void failedStoreWaitsForRetry();
  void deleting();
};

// Compares the wallet's order with one computed by ICU in Python, so the expected list does not
// come from the code under test.
void ContactsTest::readingOrdersByCollation()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s({{QStringLiteral("get_address_book"), result(QJsonObject())}});
  QVERIFY(s.open());
  // Without "entries": an empty book.
  s.wallet.loadContacts();
  // Checked with no wait in between: the flags must rise inside loadContacts itself, or a page
  // could start a second operation before the first is noticed.
  QVERIFY(s.wallet.property("contactsBusy").toBool());
  QVERIFY(s.wallet.busy());
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QCOMPARE(s.wallet.property("contacts").toList().size(), 0);
  QCOMPARE(contactsStatus(s.wallet), QString());
  // The request carries an empty entries list as its filter, and the whole params object is
  // compared, so an extra key would fail here.
  QCOMPARE(paramsOf(answered(s.fake, QStringLiteral("get_address_book")).at(0)),
           (QJsonObject{{QStringLiteral("entries"), QJsonArray()}}));

  // Names on which Czech order differs from plain code order: Ch sorts after H, Č after C, Š after
  // S, and the small á of ábel belongs at the front. The result is ábel, Cyril, Čeněk, Hana,
  // Chrudoš, Šárka, Zuzana.
  const QStringList given{QStringLiteral("Zuzana"), QStringLiteral("Šárka"),  QStringLiteral("Hana"),
                          QStringLiteral("ábel"),   QStringLiteral("Cyril"),  QStringLiteral("Chrudoš"),
                          QStringLiteral("Čeněk")};
  QJsonArray entries;
  // Indexes start at 10, so Hana, third in the list, gets 12. The short addresses C0 to C6 are
  // accepted, which shows that a load does not ask for the full 95 characters a save does.
  for (int i = 0; i < given.size(); ++i)
    entries.append(entry(i + 10, given.at(i), QStringLiteral("C%1").arg(i)));
  // Equal names keep the service's order.
  entries.append(entry(3, QStringLiteral("Hana"), QStringLiteral("Cx")));
  s.setMethods({{QStringLiteral("get_address_book"), book(entries)}});
  s.wallet.loadContacts();
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  // The names travel one per line and come back without a final line feed, so the split gives
  // exactly as many items as were sent. The second Hana is left out here and put in by hand below.
  const QByteArray icu = python(QStringLiteral("import icu, sys\n"
                                               "c = icu.Collator.createInstance(icu.Locale('cs_CZ'))\n"
                                               "names = sys.stdin.read().split('\\n')\n"
                                               "sys.stdout.write('\\n'.join(sorted(names, key=c.getSortKey)))\n"),
                                given.join(QLatin1Char('\n')).toUtf8());
  QStringList expected = QString::fromUtf8(icu).split(QLatin1Char('\n'));
  QCOMPARE(expected.size(), given.size());
  expected.insert(expected.indexOf(QStringLiteral("Hana")) + 1, QStringLiteral("Hana"));
  QCOMPARE(names(s.wallet), expected);
  const qsizetype hana = expected.indexOf(QStringLiteral("Hana"));
  // The service sent index 12 before index 3. Keeping 12 first shows that equal names are neither
  // reordered by index nor swapped by the sort.
  QCOMPARE(indexes(s.wallet).mid(hana, 2), (QList<qint64>{12, 3}));
  // QVariantMap returns its keys sorted, so this fixes the exact set a contact offers to QML, and
  // the service's word description must not appear in it.
  QCOMPARE(s.wallet.property("contacts").toList().at(0).toMap().keys(),
           (QStringList{QStringLiteral("address"), QStringLiteral("index"), QStringLiteral("name")}));
}

// A reply is taken whole or not at all. One bad entry leaves the list as it was, even when another
// entry of the same reply would pass.
void ContactsTest::rejectedRepliesKeepTheList()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s({{QStringLiteral("get_address_book"), book({entry(0, QStringLiteral("Alice"), alice)})}});
  QVERIFY(s.open());
  s.wallet.loadContacts();
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QCOMPARE(names(s.wallet), QStringList{QStringLiteral("Alice")});
  // The rows mark both sides of each limit: index 0 and 1000000 pass, -1 and 1000001 do not; an
  // address of 200 characters passes, 201 and none do not. A missing name is allowed, a missing or
  // repeated index is not, as later edits and deletions find a contact by its index.
  const struct
  {
    const char *name;
    QJsonObject reply;
    bool accepted;
  } rows[] = {
      {"index 0 and 1000000, address of 200", book({entry(0, QStringLiteral("A"), alice),
                                                    entry(1000000, QStringLiteral("B"), QString(200, QLatin1Char('b')))}),
       true},
      {"no name", book({QJsonObject{{QStringLiteral("index"), 4}, {QStringLiteral("address"), bob}}}), true},
      {"repeated index", book({entry(1, QStringLiteral("A"), alice), entry(1, QStringLiteral("B"), bob)}), false},
      {"index -1", book({entry(-1, QStringLiteral("A"), alice)}), false},
      {"index 1000001", book({entry(1000001, QStringLiteral("A"), alice)}), false},
      {"no index", book({QJsonObject{{QStringLiteral("address"), bob}}}), false},
      {"address of 201", book({entry(2, QStringLiteral("A"), QString(201, QLatin1Char('a')))}), false},
      {"empty address", book({entry(2, QStringLiteral("A"), QString())}), false},
      {"entries not a list", result(QJsonObject{{QStringLiteral("entries"), QStringLiteral("x")}}), false},
  };
  // The list that must be on show. Only an accepted row moves it on, so after the second row the
  // one nameless contact has to survive all the refusals that follow.
  QVariantList shown = s.wallet.property("contacts").toList();
  for (const auto &row : rows)
  {
    s.setMethods({{QStringLiteral("get_address_book"), row.reply}});
    s.wallet.loadContacts();
    QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
    QVERIFY2(contactsStatus(s.wallet) == (row.accepted ? QString() : QString::fromUtf8(unverified)), row.name);
    if (row.accepted)
      shown = s.wallet.property("contacts").toList();
    QVERIFY2(s.wallet.property("contacts").toList() == shown, row.name);
  }
  // The service answers with an error instead of a bad book. The status differs from the one for a
  // malformed reply, and the contacts are kept here too.
  s.setMethods({{QStringLiteral("get_address_book"), error(-13)}});
  s.wallet.loadContacts();
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QCOMPARE(contactsStatus(s.wallet),
           QStringLiteral("Adresář se nepodařilo načíst. Uložené kontakty zůstávají v peněžence."));
  QCOMPARE(s.wallet.property("contacts").toList(), shown);
}

// Goes through saving in three stages: refusals decided without the service, refusals by the
// service, and then one add and one edit that succeed.
void ContactsTest::savingChecksNamesAndAddresses()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s({{QStringLiteral("get_address_book"), book({entry(0, QStringLiteral("Alice"), alice)})},
             {QStringLiteral("validate_address"), mainnet()},
             {QStringLiteral("add_address_book"), result(QJsonObject{{QStringLiteral("index"), 1}})},
             {QStringLiteral("edit_address_book"), result(QJsonObject())}});
  QVERIFY(s.open());
  s.wallet.loadContacts();
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QSignalSpy saved(&s.wallet, &NativeWallet::contactSaved);

  // Input the wallet must turn down by itself. Index -1 means a new contact, anything else an edit
  // of a loaded one; 7 is refused because the loaded book holds only index 0. Line breaks and the
  // zero character are refused inside a name, and a name of three blanks counts as empty.
  const struct
  {
    const char *name;
    QString contactName;
    QString address;
    int index;
    QString status;
  } refusals[] = {
      {"81 characters", QString(81, QLatin1Char('n')), bob, -1, QString::fromUtf8(hint)},
      {"empty name", QStringLiteral("   "), bob, -1, QString::fromUtf8(hint)},
      {"line feed", QStringLiteral("Bo\nb"), bob, -1, QString::fromUtf8(hint)},
      {"carriage return", QStringLiteral("Bo\rb"), bob, -1, QString::fromUtf8(hint)},
      {"zero character", QStringLiteral("Bo") + QChar(0) + QStringLiteral("b"), bob, -1, QString::fromUtf8(hint)},
      {"short address", QStringLiteral("Bob"), bob.left(94), -1, QString::fromUtf8(hint)},
      {"address and a line feed", QStringLiteral("Bob"), bob + QStringLiteral("\nx"), -1, QString::fromUtf8(hint)},
      {"another contact's address", QStringLiteral("Bob"), alice, -1,
       QStringLiteral("Tato adresa už je v adresáři. Uprav existující kontakt.")},
      {"index gone", QStringLiteral("Bob"), bob, 7, QString::fromUtf8(changedContact)},
  };
  for (const auto &row : refusals)
  {
    // The request count before the call. The status must be right at once, and the 50 ms wait
    // gives a request sent by mistake time to arrive before the counts are compared.
    const qsizetype asked = s.asked();
    s.wallet.saveContact(row.contactName, row.address, row.index);
    QVERIFY2(contactsStatus(s.wallet) == row.status, row.name);
    QVERIFY(idle(s.wallet));
    QTest::qWait(50);
    QCOMPARE(s.asked(), asked);
  }

  // Another network, an invalid address, a refused add: the save failure.
  const QString failed = QStringLiteral("Kontakt se nepodařilo uložit. Zkontroluj adresu a zkus to znovu.");
  // The first two passes change only the validation reply, by its network and then by its valid
  // flag. The third lets validation pass and makes the add itself fail. All three must end in the
  // same text.
  for (const QJsonObject &methods :
       {QJsonObject{{QStringLiteral("validate_address"), mainnet(true, "testnet")}},
        QJsonObject{{QStringLiteral("validate_address"), mainnet(false)}},
        QJsonObject{{QStringLiteral("validate_address"), mainnet()}, {QStringLiteral("add_address_book"), error(-1)}}})
  {
    s.setMethods(merged({{QStringLiteral("get_address_book"), book({entry(0, QStringLiteral("Alice"), alice)})}},
                        methods));
    s.wallet.saveContact(QStringLiteral("Bob"), bob);
    QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
    QCOMPARE(contactsStatus(s.wallet), failed);
  }
  // A page may take contactSaved as leave to clear its form, so neither kind of refusal may have
  // emitted it.
  QCOMPARE(saved.size(), 0);

  // A name of exactly 80 characters, trimmed; then editing Alice with her own address.
  s.setMethods({{QStringLiteral("get_address_book"),
                 book({entry(0, QStringLiteral("Alice"), alice), entry(1, QString(80, QLatin1Char('n')), bob)})},
                {QStringLiteral("validate_address"), mainnet()},
                {QStringLiteral("add_address_book"), result(QJsonObject{{QStringLiteral("index"), 1}})},
                {QStringLiteral("edit_address_book"), result(QJsonObject())}});
  // The raw name has 82 characters and would break the limit of 80, so it passes only if the
  // blanks are cut before the length is measured. The address is trimmed from 97 to 95 in the same
  // way.
  s.wallet.saveContact(QStringLiteral(" ") + QString(80, QLatin1Char('n')) + QStringLiteral(" "),
                       QStringLiteral(" ") + bob + QStringLiteral(" "));
  // Read before the event loop runs again, so this is the text saveContact sets as it sends the
  // validation request.
  QCOMPARE(contactsStatus(s.wallet), QStringLiteral("Ověřuji adresu příjemce…"));
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QCOMPARE(contactsStatus(s.wallet), QStringLiteral("Kontakt je uložený."));
  QCOMPARE(saved.size(), 1);
  // Both flags are sent as false, so the service is asked neither to accept other networks nor to
  // resolve an alias in place of an address.
  QCOMPARE(paramsOf(answered(s.fake, QStringLiteral("validate_address")).last()),
           (QJsonObject{{QStringLiteral("address"), bob},
                        {QStringLiteral("any_net_type"), false},
                        {QStringLiteral("allow_openalias"), false}}));
  QCOMPARE(paramsOf(answered(s.fake, QStringLiteral("add_address_book")).last()),
           (QJsonObject{{QStringLiteral("address"), bob}, {QStringLiteral("description"), QString(80, QLatin1Char('n'))}}));
  QCOMPARE(names(s.wallet).size(), 2);

  // Remembers where the request log stands, so that since(first) lists just the requests of this
  // edit.
  const qsizetype first = s.asked();
  // The address belongs to contact 0, which is the one being edited, so the check for duplicates
  // must leave that contact out. The same address with index -1 was refused above.
  s.wallet.saveContact(QStringLiteral("Alice B."), alice, 0);
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  // The order matters: the address is validated before the book is touched, the change is stored
  // before success is reported, and the reload comes last so the list shows what the service
  // holds.
  QCOMPARE(s.since(first), (QStringList{QStringLiteral("validate_address"), QStringLiteral("edit_address_book"),
                                        QStringLiteral("store"), QStringLiteral("get_address_book")}));
  // Name and address are both sent with their set flags on, even though only the name changed
  // here.
  QCOMPARE(paramsOf(answered(s.fake, QStringLiteral("edit_address_book")).last()),
           (QJsonObject{{QStringLiteral("address"), alice},
                        {QStringLiteral("description"), QStringLiteral("Alice B.")},
                        {QStringLiteral("index"), 0},
                        {QStringLiteral("set_address"), true},
                        {QStringLiteral("set_description"), true}}));
  QCOMPARE(saved.size(), 2);
}

// Follows a change that the service has taken but not written to disk: it stays pending, blocks
// further changes, and is finished by a retry rather than by a second add.
void ContactsTest::failedStoreWaitsForRetry()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s({{QStringLiteral("get_address_book"), book({entry(0, QStringLiteral("Alice"), alice)})}});
  QVERIFY(s.open());
  s.wallet.loadContacts();
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QSignalSpy saved(&s.wallet, &NativeWallet::contactSaved);
  QSignalSpy changes(&s.wallet, &NativeWallet::contactsChanged);
  // The service took the new contact, its store fails.
  s.setMethods({{QStringLiteral("get_address_book"),
                 book({entry(0, QStringLiteral("Alice"), alice), entry(1, QStringLiteral("Bob"), bob)})},
                {QStringLiteral("validate_address"), mainnet()},
                {QStringLiteral("add_address_book"), result(QJsonObject{{QStringLiteral("index"), 1}})},
                {QStringLiteral("store"), error(-1)}});
  s.wallet.saveContact(QStringLiteral("Bob"), bob);
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QVERIFY(pending(s.wallet));
  QCOMPARE(contactsStatus(s.wallet), QString::fromUtf8(notOnDisk));
  // Bob is listed although he is not stored: the reload runs after the failed store too, and the
  // service already has him in memory.
  QCOMPARE(names(s.wallet), (QStringList{QStringLiteral("Alice"), QStringLiteral("Bob")}));
  QCOMPARE(saved.size(), 0);
  QVERIFY(changes.size() > 0);

  // Changes wait; a load shows the hint; a failed retry keeps it pending.
  const qsizetype asked = s.asked();
  // Carol is a valid new contact, and the deletion below names a loaded one correctly. Only the
  // pending store can be the reason for refusing them, and neither sends a request.
  s.wallet.saveContact(QStringLiteral("Carol"), carol);
  QCOMPARE(contactsStatus(s.wallet), QString::fromUtf8(retryFirst));
  s.wallet.deleteContact(0, alice);
  QCOMPARE(contactsStatus(s.wallet), QString::fromUtf8(retryFirst));
  QTest::qWait(50);
  QCOMPARE(s.asked(), asked);
  // Reading is still allowed while a store is pending, but a load that succeeds must not wipe the
  // warning as it would at other times.
  s.wallet.loadContacts();
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QCOMPARE(contactsStatus(s.wallet), QString::fromUtf8(notOnDisk));
  s.wallet.retryContactsStore();
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QVERIFY(pending(s.wallet));

  // The new replies no longer script a failure for store, so the next retry goes through.
  s.setMethods({{QStringLiteral("get_address_book"),
                 book({entry(0, QStringLiteral("Alice"), alice), entry(1, QStringLiteral("Bob"), bob)})}});
  s.wallet.retryContactsStore();
  QCOMPARE(contactsStatus(s.wallet), QStringLiteral("Ukládám změnu adresáře…"));
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QVERIFY(!pending(s.wallet));
  // The retry ends with the text of an ordinary save and emits the signal that was held back,
  // exactly once for the one contact.
  QCOMPARE(contactsStatus(s.wallet), QStringLiteral("Kontakt je uložený."));
  QCOMPARE(saved.size(), 1);
  // Nothing is pending any more: a retry does nothing.
  const qsizetype after = s.asked();
  s.wallet.retryContactsStore();
  QTest::qWait(50);
  QCOMPARE(s.asked(), after);
  // A lock forgets it all.
  s.wallet.lock();
  QCOMPARE(s.wallet.property("contacts").toList().size(), 0);
  QCOMPARE(contactsStatus(s.wallet), QString());
}

// Deletion needs an index and an address that belong together, so a page with an outdated list
// cannot remove the wrong contact.
void ContactsTest::deleting()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // Bob has index 4 but stands second in the list, so code that mixed up position and index would
  // fail here.
  Session s({{QStringLiteral("get_address_book"),
              book({entry(0, QStringLiteral("Alice"), alice), entry(4, QStringLiteral("Bob"), bob)})},
             {QStringLiteral("delete_address_book"), result(QJsonObject())}});
  QVERIFY(s.open());
  s.wallet.loadContacts();
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  const qsizetype asked = s.asked();
  // Index 4 exists but holds Bob's address, not Alice's. The wallet settles this from its loaded
  // list and sends nothing.
  s.wallet.deleteContact(4, alice);
  QCOMPARE(contactsStatus(s.wallet), QString::fromUtf8(changedContact));
  s.wallet.deleteContact(-1, alice);
  QTest::qWait(50);
  QCOMPARE(s.asked(), asked);
  // The shorter book has to be in place before the deletion, because the reload that follows would
  // otherwise bring Bob back.
  s.setMethods({{QStringLiteral("get_address_book"), book({entry(0, QStringLiteral("Alice"), alice)})},
                {QStringLiteral("delete_address_book"), result(QJsonObject())}});
  s.wallet.deleteContact(4, bob);
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  // Counted from before the two refused deletions, so this also proves that they sent nothing. As
  // with a save, the store comes before the reload.
  QCOMPARE(s.since(asked), (QStringList{QStringLiteral("delete_address_book"), QStringLiteral("store"),
                                        QStringLiteral("get_address_book")}));
  // Only the index goes to the service. The address serves the wallet's own comparison and stays
  // here.
  QCOMPARE(paramsOf(answered(s.fake, QStringLiteral("delete_address_book")).last()),
           (QJsonObject{{QStringLiteral("index"), 4}}));
  QCOMPARE(contactsStatus(s.wallet), QStringLiteral("Kontakt je odstraněný."));
  QCOMPARE(names(s.wallet), QStringList{QStringLiteral("Alice")});
  // Now the service refuses the deletion itself. The index and address are right, so the request
  // is sent and the failure text comes from its reply.
  s.setMethods({{QStringLiteral("delete_address_book"), error(-1)}});
  s.wallet.deleteContact(0, alice);
  QVERIFY(waitUntil([&]() { return idle(s.wallet); }, 10000));
  QCOMPARE(contactsStatus(s.wallet), QStringLiteral("Kontakt se nepodařilo odstranit."));
}

QTEST_MAIN(ContactsTest)
#include "contacts_test.moc"
