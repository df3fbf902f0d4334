// The founder wallet's genesis migration, its recovery, the history repair
// and its checks, against the fake service and a scripted node. The founder
// address is the test programs' own constant; the fake answers with it.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "books_support.h"
#include "shipped_children.h"

using namespace books_test;

namespace
{
// Kept as a 64-bit integer, since the rows below differ from it by a single unit.
const qint64 reward = vorn_mainnet::genesis_reward;
// The fake hashes are made of hex letters, not decimal digits, so that toUpper really changes them
// in the upper-case rows.
const QString keyImage = QString(64, QLatin1Char('d'));
const QString txA = QString(64, QLatin1Char('a'));
const QString genesisTx = QLatin1String(vorn_mainnet::genesis_transaction);
const QString migration = QLatin1String(vorn_mainnet::founder_migration);
// These texts hold UTF-8 bytes in plain char arrays, so they go through QString::fromUtf8 before a
// comparison.
const char unsafe[] = "Výstup Genesis není možné bezpečně převést.";
const char unverifiable[] = "Stav původního výstupu Genesis nelze ověřit. Nic nebylo připraveno.";
const char mismatch[] = "Genesis: nesouhlasí vstup, částka nebo síťový poplatek.";

// Builds a genesis output the wallet accepts, so that a row spoils one field and nothing else can
// cause the refusal. Changes are applied before the drops: a key named in both ends up missing.
QJsonObject genesisEntry(const QJsonObject &changes = QJsonObject(), const QStringList &dropped = QStringList())
{
  QJsonObject entry{{QStringLiteral("tx_hash"), genesisTx}, {QStringLiteral("amount"), reward},
                    {QStringLiteral("block_height"), 0},    {QStringLiteral("spent"), false},
                    {QStringLiteral("frozen"), false},      {QStringLiteral("unlocked"), true},
                    {QStringLiteral("key_image"), keyImage}};
  for (auto it = changes.begin(); it != changes.end(); ++it)
    entry.insert(it.key(), it.value());
  for (const QString &key : dropped)
    entry.remove(key);
  return entry;
}

QJsonObject outputs(const QJsonArray &transfers) { return result(QJsonObject{{QStringLiteral("transfers"), transfers}}); }
// The node's answer for one key image. In the rows below 0 means unspent, 1 spent in a block and 2
// spent in the pool. Unlike the wallet service's replies, it is not wrapped in a result.
QJsonObject spentState(int v)
{
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")}, {QStringLiteral("spent_status"), QJsonArray{v}}};
}

// A sweep answer with one entry in each list, which is what a single transaction looks like. It is
// acceptable when amount and fee add up to the reward, as with reward - 1000 and 1000.
QJsonObject sweep(qint64 amount, qint64 fee, const QString &metadata = QStringLiteral("beef01"),
                  const QString &spentKey = keyImage, const QString &hash = txA)
{
  return result(QJsonObject{
      {QStringLiteral("tx_hash_list"), QJsonArray{hash}},
      {QStringLiteral("tx_metadata_list"), QJsonArray{metadata}},
      {QStringLiteral("amount_list"), QJsonArray{amount}},
      {QStringLiteral("fee_list"), QJsonArray{fee}},
      {QStringLiteral("spent_key_images_list"),
       QJsonArray{QJsonObject{{QStringLiteral("key_images"), QJsonArray{spentKey}}}}}});
}

// The node's record of the founder migration in a form that passes. The transaction itself travels
// as JSON text inside as_json, so document alters that inner part and must be merged before it is
// turned into text, while changes and dropped act on the outer fields. An override replaces a
// top-level key whole, so a new vin must bring all its inputs.
QJsonObject migrationTx(const QJsonObject &changes = QJsonObject(), const QStringList &dropped = QStringList(),
                        const QJsonObject &document = QJsonObject())
{
  QJsonObject d{{QStringLiteral("version"), 2},
                {QStringLiteral("vin"),
                 QJsonArray{QJsonObject{{QStringLiteral("key"),
                                         QJsonObject{{QStringLiteral("amount"), reward},
                                                     {QStringLiteral("k_image"), keyImage},
                                                     {QStringLiteral("key_offsets"), QJsonArray{7}}}}}}},
                {QStringLiteral("vout"), QJsonArray{QJsonObject(), QJsonObject()}},
                {QStringLiteral("rct_signatures"), QJsonObject{{QStringLiteral("txnFee"), 1000}}}};
  for (auto it = document.begin(); it != document.end(); ++it)
    d.insert(it.key(), it.value());
  QJsonObject tx{{QStringLiteral("tx_hash"), migration},
                 {QStringLiteral("in_pool"), false},
                 {QStringLiteral("double_spend_seen"), false},
                 {QStringLiteral("confirmations"), 10},
                 {QStringLiteral("block_height"), vorn_mainnet::founder_migration_height},
                 {QStringLiteral("as_json"), QString::fromUtf8(QJsonDocument(d).toJson(QJsonDocument::Compact))}};
  for (auto it = changes.begin(); it != changes.end(); ++it)
    tx.insert(it.key(), it.value());
  for (const QString &key : dropped)
    tx.remove(key);
  return tx;
}

// An output the founder wallet received from the migration. A different height makes it one that
// must not be counted.
QJsonObject migrationOutput(qint64 amount, qint64 height = vorn_mainnet::founder_migration_height)
{
  return QJsonObject{{QStringLiteral("tx_hash"), migration},
                     {QStringLiteral("amount"), amount},
                     {QStringLiteral("block_height"), height}};
}

// Answering get_address with the founder's address is what makes the wallet offer the migration.
// Tests that replace the methods during a session pass through here again to keep that answer.
QJsonObject founderMethods(const QJsonObject &more = QJsonObject())
{
  return merged(QJsonObject{{QStringLiteral("get_address"), addressIs(founder())}}, more);
}

// The journal record of a migration. Recipient and owner are the same address, since the coins
// move to the wallet itself. It serves as the expected journal after a send and as the file a
// recovery starts from.
QJsonObject migrationRecord(const QString &id = txA)
{
  return QJsonObject{{QStringLiteral("kind"), QStringLiteral("genesis-migration")},
                     {QStringLiteral("recipient"), founder()},
                     {QStringLiteral("owner"), founder()},
                     {QStringLiteral("id"), id},
                     {QStringLiteral("metadata"), QStringLiteral("beef01")},
                     {QStringLiteral("amount"), amountText(reward - 1000)},
                     {QStringLiteral("fee"), amountText(1000)}};
}
}  // namespace

// Tests with a Session drive the wallet as the interface would, with the fake service's methods
// and the node's reads scripted for each case. The checks of the migration transaction, of the
// founder's outputs and of the backup call NativeWallet's static functions directly and need no
// session.
class GenesisTest : public QObject
{
  Q_OBJECT

private slots:
  void ordinaryWalletsNeverMigrate();
  void preparingChecksTheOutput();
  void sweepsAreChecked();
  void migrationUnderReviewIsSent();
  void recoveryOfASentMigration();
  void migrationTransactionChecks();
  void founderOutputChecks();
  void backupCopies();
  void softRepair();
  void founderRepairScansTheMigration();
};

// The service offers a genesis output that would pass every check, so the address alone must stop
// the migration and its recovery.
void GenesisTest::ordinaryWalletsNeverMigrate()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s({{QStringLiteral("incoming_transfers"), outputs({genesisEntry()})}});
  QVERIFY(s.open());
  QVERIFY(!s.wallet.property("genesisFounder").toBool());
  const QString status = s.status();
  const qsizetype asked = s.asked();
  s.wallet.prepareGenesisMigration();
  s.wallet.recoverGenesisMigration();
  QVERIFY(!s.wallet.busy());
  // Requests are sent asynchronously. Without the pause the count could be compared before a
  // wrongly sent request had reached the log.
  QTest::qWait(100);
  QCOMPARE(s.status(), status);
  QCOMPARE(s.asked(), asked);
}

void GenesisTest::preparingChecksTheOutput()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s(founderMethods());
  QVERIFY(s.open());
  QVERIFY(s.wallet.property("genesisFounder").toBool());
  // A row gives the outputs the wallet lists, the node's answers in order, the expected status and
  // the number of node reads. With keyReads at 0 the refusal must come before the node is asked
  // about the key image.
  const struct
  {
    const char *name;
    QJsonArray transfers;
    QList<QJsonObject> reads;
    QString status;
    int keyReads;
  } rows[] = {
      {"no genesis output", {}, {}, QStringLiteral("Žádný původní dostupný výstup Genesis. Další převod není potřeba."), 0},
      {"another transaction only", {genesisEntry({{QStringLiteral("tx_hash"), txA}})}, {},
       QStringLiteral("Žádný původní dostupný výstup Genesis. Další převod není potřeba."), 0},
      {"two entries", {genesisEntry(), genesisEntry()}, {}, QString::fromUtf8(unsafe), 0},
      {"no spent", {genesisEntry({}, {QStringLiteral("spent")})}, {}, QString::fromUtf8(unsafe), 0},
      {"no unlocked", {genesisEntry({}, {QStringLiteral("unlocked")})}, {}, QString::fromUtf8(unsafe), 0},
      {"no frozen", {genesisEntry({}, {QStringLiteral("frozen")})}, {}, QString::fromUtf8(unsafe), 0},
      {"one unit short", {genesisEntry({{QStringLiteral("amount"), reward - 1}})}, {}, QString::fromUtf8(unsafe), 0},
      {"height 1", {genesisEntry({{QStringLiteral("block_height"), 1}})}, {}, QString::fromUtf8(unsafe), 0},
      {"short key image", {genesisEntry({{QStringLiteral("key_image"), keyImage.left(63)}})}, {},
       QString::fromUtf8(unsafe), 0},
      // Passes the wallet's check, never reaches the node.
      {"upper-case key image", {genesisEntry({{QStringLiteral("key_image"), keyImage.toUpper()}})}, {},
       QString::fromUtf8(unverifiable), 0},
      {"spent in the pool", {genesisEntry()}, {spentState(2)}, QString::fromUtf8(unverifiable), 1},
      {"no node answer", {genesisEntry()}, {QJsonObject()}, QString::fromUtf8(unverifiable), 1},
      {"spent in a block", {genesisEntry()}, {spentState(1)},
       QStringLiteral("Genesis už je potvrzeně utracený. Použij Opravit historii peněženky."), 1},
  };
  for (const auto &row : rows)
  {
    // The rows share one session, so a row waits for the one before it to finish. The counts taken
    // below then start from a quiet wallet.
    QVERIFY2(waitUntil([&]() { return s.wallet.property("syncReady").toBool() && !s.wallet.busy(); }, 20000),
             row.name);
    s.setMethods(founderMethods({{QStringLiteral("incoming_transfers"), outputs(row.transfers)}}));
    s.node.setReads(row.reads);
    const qsizetype readsBefore = s.node.readBodies().size();
    // The fake's log grows through the whole session, so the counts are compared as differences
    // from here.
    const qsizetype sweeps = s.fake.requests(QStringLiteral("sweep_dust")).size();
    s.wallet.prepareGenesisMigration();
    QVERIFY2(s.settled(), row.name);
    QVERIFY2(s.status() == row.status, row.name);
    QVERIFY2(s.node.readBodies().size() - readsBefore == row.keyReads, row.name);
    // None of these rows may get as far as asking for a sweep.
    QCOMPARE(s.fake.requests(QStringLiteral("sweep_dust")).size(), sweeps);
    // The request is limited to available outputs of account 0, where the genesis output is
    // expected.
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("incoming_transfers")).last()),
             (QJsonObject{{QStringLiteral("transfer_type"), QStringLiteral("available")},
                          {QStringLiteral("account_index"), 0}}));
    // The wallet lists the output as unspent while the chain has it spent. That contradiction
    // means its history is out of date, so the sync state must drop and ask for a repair.
    if (row.reads == QList<QJsonObject>{spentState(1)})
    {
      QCOMPARE(syncStatusOf(s.wallet), QStringLiteral("Historie Genesis vyžaduje opravu."));
      QVERIFY(!s.wallet.property("syncReady").toBool());
      // Settled again by the next round.
      s.setMethods(founderMethods());
      s.wallet.refresh();
    }
  }
}

void GenesisTest::sweepsAreChecked()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s(founderMethods());
  QVERIFY(s.open());
  const QString wrongCount = QStringLiteral("Genesis: jádro nevrátilo přesně jednu bezpečnou transakci.");
  // Takes the inner object of a good answer and lengthens the fee list alone. The other lists
  // still hold one entry, so counting just the hashes would miss it.
  QJsonObject twoTxs = sweep(reward - 1000, 1000).value(QLatin1String("result")).toObject();
  twoTxs.insert(QStringLiteral("fee_list"), QJsonArray{1000, 5});
  // Amount and fee must add up to the reward exactly: reward - 1001 with 1000 is one short, reward
  // - 999 with 1000 one over. The negative fee and the zero amount do add up, as reward + 1 - 1
  // and 0 + reward, so they are refused only if each number is also checked by itself.
  const struct
  {
    const char *name;
    QJsonObject answer;
    QString status;
  } rows[] = {
      {"one unit short", sweep(reward - 1001, 1000), QString::fromUtf8(mismatch)},
      {"one unit over", sweep(reward - 999, 1000), QString::fromUtf8(mismatch)},
      {"odd metadata", sweep(reward - 1000, 1000, QStringLiteral("beef0")), QString::fromUtf8(mismatch)},
      {"metadata not hex", sweep(reward - 1000, 1000, QStringLiteral("beeg")), QString::fromUtf8(mismatch)},
      {"another key image", sweep(reward - 1000, 1000, QStringLiteral("beef"), txA), QString::fromUtf8(mismatch)},
      {"upper-case hash", sweep(reward - 1000, 1000, QStringLiteral("beef"), keyImage, txA.toUpper()),
       QString::fromUtf8(mismatch)},
      {"negative fee", sweep(reward + 1, -1), QString::fromUtf8(mismatch)},
      {"no amount", sweep(0, reward), QString::fromUtf8(mismatch)},
      {"two fees", result(twoTxs), wrongCount},
      {"nothing to sweep", result(QJsonObject()), wrongCount},
      {"refused", error(-19), QStringLiteral("Převod Genesis nelze připravit. (RPC -19)")},
      {"no reply", json(R"({"status": 500, "body": "no"})"), QStringLiteral("Převod Genesis nelze připravit. (RPC 0)")},
  };
  for (const auto &row : rows)
  {
    QVERIFY2(waitUntil([&]() { return s.wallet.property("syncReady").toBool() && !s.wallet.busy(); }, 20000),
             row.name);
    s.setMethods(founderMethods({{QStringLiteral("incoming_transfers"), outputs({genesisEntry()})},
                                 {QStringLiteral("sweep_dust"), row.answer}}));
    // The node's answers are used up as they are read, so each row sets its own. With 0 for
    // unspent the preparation gets past the node and on to the sweep.
    s.node.setReads({spentState(0)});
    s.wallet.prepareGenesisMigration();
    QVERIFY2(s.settled(), row.name);
    QVERIFY2(s.status() == row.status, qPrintable(s.status()));
    // A refused sweep must leave nothing that send() could relay.
    QVERIFY(s.wallet.property("review").toMap().isEmpty());
  }
  // The sweep must not be relayed by the service: the user reviews it first. The metadata is
  // requested because the later relay needs it, the keys and the raw transaction are not.
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("sweep_dust")).last()),
           (QJsonObject{{QStringLiteral("do_not_relay"), true}, {QStringLiteral("get_tx_metadata"), true},
                        {QStringLiteral("get_tx_keys"), false}, {QStringLiteral("get_tx_hex"), false}}));
}

// Follows one migration from preparation through review to the relay, and checks what is on disk
// at the relay and after it.
void GenesisTest::migrationUnderReviewIsSent()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s(founderMethods());
  QVERIFY(s.open());
  // The relay answers with the same hash as the sweep, so the transaction sent is the one that was
  // reviewed.
  s.setMethods(founderMethods({{QStringLiteral("incoming_transfers"), outputs({genesisEntry()})},
                               {QStringLiteral("sweep_dust"), sweep(reward - 1000, 1000)},
                               {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txA}})}}));
  s.node.setReads({spentState(0)});
  s.wallet.prepareGenesisMigration();
  QVERIFY(s.settled());
  QCOMPARE(s.status(),
           QStringLiteral("Převod Genesis na vlastní adresu. Ověř částku a poplatek; nic zatím nebylo odesláno."));
  // The review shows the amount that arrives, reward - 1000, with the fee beside it and not
  // included.
  const QVariantMap review = s.wallet.property("review").toMap();
  QCOMPARE(review.value(QStringLiteral("kind")).toString(), QStringLiteral("genesis-migration"));
  QCOMPARE(review.value(QStringLiteral("recipient")).toString(), founder());
  QCOMPARE(review.value(QStringLiteral("amount")).toString(), amountText(reward - 1000));
  QCOMPARE(review.value(QStringLiteral("fee")).toString(), amountText(1000));
  // The last thing the node was asked concerns this key image and no other.
  QCOMPARE(s.node.readBodies().last(),
           (QJsonObject{{QStringLiteral("key_images"), QJsonArray{keyImage}}}));

  // Another migration, the repair and the altar stay away while it is under review.
  const qsizetype asked = s.asked();
  // Neither call may replace the review or reach the service. The status read below is the one set
  // by the repair.
  s.wallet.prepareGenesisMigration();
  s.wallet.repairHistory();
  QCOMPARE(s.status(), QStringLiteral("Nejprve vyřeš rozpracovanou platbu."));
  QCOMPARE(s.wallet.property("review").toMap(), review);
  QTest::qWait(100);
  QCOMPARE(s.asked(), asked);

  s.wallet.send();
  // The review is emptied once the relay is done, so waiting for an idle wallet alone could end
  // too early.
  QVERIFY(waitUntil([&]() { return s.wallet.property("review").toMap().isEmpty() && !s.wallet.busy(); }, 15000));
  // What is relayed is the sweep's metadata, although the parameter is called hex.
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("relay_tx")).at(0)),
           (QJsonObject{{QStringLiteral("hex"), QStringLiteral("beef01")}}));
  // The journal the service found before the relay: exactly the record, and the time it was sent.
  QJsonObject journal;
  // The log mixes several kinds of event. If there is more than one journal entry, the last is
  // kept.
  for (const QJsonObject &e : s.fake.log())
    if (e.value(QLatin1String("event")).toString() == QLatin1String("journal"))
      journal = e.value(QLatin1String("content")).toObject();
  // The time differs from run to run, so it is taken out and checked for being positive, and the
  // rest can be compared whole. A missing time reads as 0 and fails.
  QVERIFY(journal.take(QStringLiteral("sentAt")).toInteger(0) > 0);
  QCOMPARE(journal, migrationRecord());
  QCOMPARE(s.wallet.property("transferId").toString(), txA);
  // Once the relay has succeeded the journal must be gone, or the next unlock would take up a
  // recovery.
  QVERIFY(!QFile::exists(s.fake.walletDir() + QStringLiteral("/relay.json")));
}

// A journal left in the wallet's folder stands for a migration whose outcome was not recorded. The
// node's answers decide whether it is archived or kept.
void GenesisTest::recoveryOfASentMigration()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // Kept as bytes, because the journal or its archive must hold them unchanged in the end.
  const QByteArray record = QJsonDocument(migrationRecord()).toJson(QJsonDocument::Compact);
  // One confirmation is enough to settle a recovery, while the repair's check of the recorded
  // migration wants ten.
  const QJsonObject txFound = json(QStringLiteral(R"({"status": "OK", "txs": [{"tx_hash": "%1", "in_pool": false,
      "confirmations": %2, "block_height": 5, "double_spend_seen": false}]})")
                                       .arg(txA)
                                       .arg(1));
  // Qt's JSON values are copies, so the altered transaction is put back into the array and the
  // array back into the object.
  QJsonObject unconfirmed = txFound;
  QJsonArray txs = unconfirmed.value(QLatin1String("txs")).toArray();
  QJsonObject tx = txs.at(0).toObject();
  tx.insert(QStringLiteral("confirmations"), 0);
  txs.replace(0, tx);
  unconfirmed.insert(QStringLiteral("txs"), txs);
  // The node does not know the transaction. The wallet then has to ask whether the genesis output
  // is spent, which is why these rows hold a second answer.
  const QJsonObject missed = json(QStringLiteral(R"({"status": "OK", "missed_tx": ["%1"]})").arg(txA));
  // The wallet still lists the genesis output, spent in its own view (so the
  // balance round asks the node nothing).
  const QJsonObject listed = outputs({genesisEntry({{QStringLiteral("spent"), true}})});
  // The archive is named after the transaction, so a file already there belongs to the same
  // migration and must not be overwritten.
  const QString archiveName = QStringLiteral("relay-genesis-") + txA + QStringLiteral(".json");
  const QString waiting = QStringLiteral("Převod Genesis zatím čeká na potvrzení.");
  // The transfer id is expected only where the node confirmed the recorded transaction. If just
  // the output is known to be spent, the record is archived but no id is shown. The status of
  // archived rows is left empty because the repair that follows sets its own, and it is not
  // compared.
  const struct
  {
    const char *name;
    QList<QJsonObject> reads;
    bool archivePresent;
    bool archived;
    QString status;
    QString transferId;
  } rows[] = {
      {"confirmed", {txFound}, false, true, QString(), txA},
      {"unconfirmed", {unconfirmed}, false, false, waiting, QString()},
      {"archive present", {txFound}, true, false,
       QStringLiteral("Záznam převodu Genesis nelze bezpečně archivovat."), QString()},
      {"unknown, genesis spent", {missed, spentState(1)}, false, true, QString(), QString()},
      {"unknown, genesis unspent", {missed, spentState(0)}, false, false,
       QStringLiteral("Původní výstup není potvrzeně utracený. Záznam zůstává zachován."), QString()},
      {"no node answer", {QJsonObject()}, false, false, QStringLiteral("Stav převodu Genesis nelze ověřit."),
       QString()},
  };
  for (const auto &row : rows)
  {
    // Each row needs a new session, since the files have to be in place before the unlock reads
    // them.
    Session s(founderMethods({{QStringLiteral("incoming_transfers"), listed}}));
    s.node.setReads(row.reads);
    const QString journal = s.fake.walletDir() + QStringLiteral("/relay.json");
    const QString archive = s.fake.walletDir() + QLatin1Char('/') + archiveName;
    writeFile(journal, record);
    if (row.archivePresent)
      writeFile(archive, "earlier");
    // The unlock loads the journal, and the round after it takes the recovery.
    QVERIFY(unlockNew(s.wallet));
    // When no answers are left the recovery has asked the node all that the row foresees. A row
    // that stops too early runs into the time limit.
    QVERIFY2(waitUntil([&]() { return s.node.readsLeft() == 0 && !s.wallet.busy(); }, 20000), row.name);
    QTest::qWait(100);
    QVERIFY(s.settled());
    // The journal goes exactly when it is archived. In all other rows it must survive, as it is
    // the record a later attempt needs.
    QVERIFY2(QFile::exists(journal) == !row.archived, row.name);
    QCOMPARE(s.wallet.property("transferId").toString(), row.transferId);
    if (row.archived)
    {
      QCOMPARE(readAll(archive), record);
      QVERIFY(s.wallet.property("review").toMap().isEmpty());
      // The history repair followed: it asked the wallet for its outputs.
      QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("incoming_transfers")).last())
                   .value(QLatin1String("transfer_type")),
               QJsonValue(QStringLiteral("all")));
    }
    else
    {
      QVERIFY2(s.status() == row.status, qPrintable(s.status()));
      // Waiting or failing must not rewrite the record, and an archive from earlier keeps its
      // content. Where there was none, the read is expected to be empty.
      QCOMPARE(readAll(journal), record);
      QCOMPARE(readAll(archive), QByteArray(row.archivePresent ? "earlier" : ""));
      // The record comes back as a review marked committed, which tells it from one that has yet
      // to be sent.
      QVERIFY(s.wallet.property("review").toMap().value(QStringLiteral("committed")).toBool());
    }
    // Recovery only finds out what happened. It must not send the transaction a second time.
    QCOMPARE(s.fake.requests(QStringLiteral("relay_tx")).size(), 0);
  }
}

void GenesisTest::migrationTransactionChecks()
{
  // Differs from the usual input in having two key offsets, 7 and 9, where the genesis input must
  // have one.
  const QJsonObject vin{{QStringLiteral("vin"),
                         QJsonArray{QJsonObject{{QStringLiteral("key"),
                                                 QJsonObject{{QStringLiteral("amount"), reward},
                                                             {QStringLiteral("k_image"), keyImage},
                                                             {QStringLiteral("key_offsets"), QJsonArray{7, 9}}}}}}}};
  // Rows change one field of a record that matches. Ten confirmations pass and nine do not. A fee
  // of 0 is accepted, but one as large as the reward is not, since nothing would be left to
  // receive. The flags in_pool and double_spend_seen must be present, not just false when given.
  const struct
  {
    const char *name;
    QJsonObject tx;
    bool matches;
  } rows[] = {
      {"as recorded", migrationTx(), true},
      {"9 confirmations", migrationTx({{QStringLiteral("confirmations"), 9}}), false},
      {"no in_pool", migrationTx({}, {QStringLiteral("in_pool")}), false},
      {"in the pool", migrationTx({{QStringLiteral("in_pool"), true}}), false},
      {"no double_spend_seen", migrationTx({}, {QStringLiteral("double_spend_seen")}), false},
      {"another height", migrationTx({{QStringLiteral("block_height"), 2}}), false},
      {"another hash", migrationTx({{QStringLiteral("tx_hash"), txA}}), false},
      {"no as_json", migrationTx({}, {QStringLiteral("as_json")}), false},
      {"as_json not an object", migrationTx({{QStringLiteral("as_json"), QStringLiteral("[1]")}}), false},
      {"version 1", migrationTx({}, {}, {{QStringLiteral("version"), 1}}), false},
      {"two key offsets", migrationTx({}, {}, vin), false},
      {"three outputs", migrationTx({}, {}, {{QStringLiteral("vout"), QJsonArray{1, 2, 3}}}), false},
      {"fee the whole reward",
       migrationTx({}, {}, {{QStringLiteral("rct_signatures"), QJsonObject{{QStringLiteral("txnFee"), reward}}}}), false},
      {"no fee", migrationTx({}, {}, {{QStringLiteral("rct_signatures"), QJsonObject()}}), false},
      {"fee 0", migrationTx({}, {}, {{QStringLiteral("rct_signatures"), QJsonObject{{QStringLiteral("txnFee"), 0}}}}),
       true},
  };
  for (const auto &row : rows)
  {
    // An amount the function would not produce, so that the check below can tell whether a refused
    // transaction left it untouched.
    qint64 amount = -5;
    QVERIFY2(NativeWallet::matchesFounderMigration(row.tx, keyImage, amount) == row.matches, row.name);
    // On a match the amount is the reward less the fee: reward - 1000 as recorded, or the whole
    // reward in the row with fee 0.
    if (row.matches)
      QVERIFY(amount == reward - (QString::fromLatin1(row.name) == QLatin1String("fee 0") ? 0 : 1000));
    else
      QVERIFY2(amount == -5, row.name);
  }
  qint64 amount = 0;
  // The transaction is a good one, so the refusal comes from the key image given in upper case.
  QVERIFY(!NativeWallet::matchesFounderMigration(migrationTx(), keyImage.toUpper(), amount));
}

// Ownership is proven by two facts together: the genesis output is listed as spent under the
// expected key image, and the migration's outputs at its height add up to the amount exactly.
void GenesisTest::founderOutputChecks()
{
  const qint64 moved = reward - 1000;
  const QJsonObject spentGenesis = genesisEntry({{QStringLiteral("spent"), true}});
  // An entry from another transaction, without a height or a spent flag. It must be passed over,
  // neither added to the sum nor treated as an error.
  const QJsonObject other{{QStringLiteral("tx_hash"), txA}, {QStringLiteral("amount"), 5}};
  // The sum may come from several outputs in any order: moved - 10 and 10 give moved, while moved
  // - 10 and 11 are one too many. In the last row the empty sum equals the amount 0, and it must
  // still be refused.
  const struct
  {
    const char *name;
    QJsonArray transfers;
    qint64 amount;
    bool verified;
  } rows[] = {
      {"genesis spent, migration owned", {spentGenesis, migrationOutput(moved)}, moved, true},
      {"in two outputs, another entry between",
       {migrationOutput(moved - 10), other, spentGenesis, migrationOutput(10)}, moved, true},
      {"one unit over", {spentGenesis, migrationOutput(moved - 10), migrationOutput(11)}, moved, false},
      {"one unit under", {spentGenesis, migrationOutput(moved - 1)}, moved, false},
      {"genesis still unspent", {genesisEntry(), migrationOutput(moved)}, moved, false},
      {"no genesis entry", {migrationOutput(moved)}, moved, false},
      {"another key image",
       {genesisEntry({{QStringLiteral("spent"), true}, {QStringLiteral("key_image"), txA}}), migrationOutput(moved)},
       moved, false},
      {"migration at another height", {spentGenesis, migrationOutput(moved, 2)}, moved, false},
      {"nothing migrated", {spentGenesis}, 0, false},
  };
  for (const auto &row : rows)
    QVERIFY2(NativeWallet::verifiedFounderOutputs(row.transfers, keyImage, row.amount) == row.verified, row.name);
}

void GenesisTest::backupCopies()
{
  QTemporaryDir folder;
  const QString wallet = folder.filePath(QStringLiteral("vorn"));
  // The different bytes at the end show a copy that was cut short.
  const QByteArray bytes = QByteArray(200000, 'w') + QByteArray("end");
  writeFile(wallet, bytes);
  const QString copy = wallet + QStringLiteral(".before-genesis-scan-1700000000123");
  QVERIFY(NativeWallet::backupWalletFile(wallet, copy));
  QCOMPARE(readAll(copy), bytes);
  // The copy holds wallet data, so its owner alone may read and write it. The mask leaves just the
  // permission bits, without the file type.
  struct stat info{};
  QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
  QCOMPARE(info.st_mode & 0777, 0600u);
  // A second copy in the same millisecond finds the name taken and leaves it alone.
  writeFile(wallet, "changed");
  // The source has changed in the meantime, so an overwrite would show in the copy's content as
  // well as in the return value.
  QVERIFY(!NativeWallet::backupWalletFile(wallet, copy));
  QCOMPARE(readAll(copy), bytes);
  // A wallet file behind a link is never copied, nor is a copy written through one.
  const QString link = folder.filePath(QStringLiteral("linked"));
  QVERIFY(QFile::link(wallet, link));
  QVERIFY(!NativeWallet::backupWalletFile(link, folder.filePath(QStringLiteral("a"))));
  // A refusal must not leave an empty file under the backup's name.
  QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("a"))));
  const QString target = folder.filePath(QStringLiteral("target"));
  // This link points to a file that does not exist. A test for existence that follows links would
  // call the name free, and the write would then create the file at the other end.
  QVERIFY(QFile::link(folder.filePath(QStringLiteral("elsewhere")), target));
  QVERIFY(!NativeWallet::backupWalletFile(wallet, target));
  QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("elsewhere"))));
  // A folder is not a regular file and is refused as a source too.
  QVERIFY(!NativeWallet::backupWalletFile(folder.path(), folder.filePath(QStringLiteral("b"))));
}

// The soft repair rescans without dropping the wallet's data. An ordinary wallet goes to it
// directly, the founder's only when the node reports the genesis output unspent.
void GenesisTest::softRepair()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QString done = QStringLiteral("Historie byla znovu načtena. Ověřuji zůstatek.");
  for (const bool founderWallet : {false, true})
  {
    Session s(founderWallet ? founderMethods() : QJsonObject());
    QVERIFY(s.open());
    const QJsonObject base = founderWallet ? founderMethods() : QJsonObject();
    s.setMethods(merged(base, {{QStringLiteral("incoming_transfers"), outputs({genesisEntry()})},
                               {QStringLiteral("rescan_blockchain"), result(QJsonObject())}}));
    // The founder's genesis output unspent on the node: the soft repair, and
    // the round after it finds it so too.
    s.node.setReads({spentState(0), spentState(0)});
    // The number of requests so far marks where the repair's own calls begin in the log.
    const qsizetype first = s.asked();
    s.wallet.repairHistory();
    // Checked with no wait: the call must show that the repair has begun before any reply arrives.
    QCOMPARE(syncStatusOf(s.wallet), QStringLiteral("Opravuji historii peněženky…"));
    QVERIFY2(waitUntil([&]() { return s.status() == done; }, 15000), qPrintable(s.status()));
    // The wallet is saved before the rescan and again after it. The founder's wallet first lists
    // its outputs, to learn whether the migration has to be scanned instead.
    QStringList expected{QStringLiteral("store"), QStringLiteral("rescan_blockchain"), QStringLiteral("store")};
    if (founderWallet)
      expected.prepend(QStringLiteral("incoming_transfers"));
    // Only the beginning is compared, because the balance round that follows adds calls of its
    // own.
    QCOMPARE(s.since(first).mid(0, expected.size()), expected);
    // A hard rescan is ruled out explicitly and not left to the service's default.
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("rescan_blockchain")).at(0)),
             (QJsonObject{{QStringLiteral("hard"), false}}));
    // A new round follows.
    QVERIFY(waitUntil([&]() { return s.wallet.property("syncReady").toBool(); }, 15000));
  }

  // Failures of the soft repair.
  const struct
  {
    // These sessions are ordinary wallets, so the first store is the first step that can fail. The
    // fake refuses one method in each row.
    const char *name;
    QJsonObject methods;
    QString status;
  } rows[] = {
      {"first store", {{QStringLiteral("store"), error(-1)}},
       QStringLiteral("Před opravou se nepodařilo uložit peněženku.")},
      {"rescan", {{QStringLiteral("rescan_blockchain"), error(-13)}}, QStringLiteral("Oprava historie selhala. (RPC -13)")},
  };
  for (const auto &row : rows)
  {
    Session s;
    QVERIFY(s.open());
    s.setMethods(row.methods);
    s.wallet.repairHistory();
    QVERIFY(s.settled());
    QVERIFY2(s.status() == row.status, row.name);
    // After a failed repair the history cannot be relied on, so the wallet must not report itself
    // as synchronised.
    QVERIFY(!s.wallet.property("syncReady").toBool());
  }
}

// When the chain has the genesis output spent, the repair checks the recorded migration, backs up
// the wallet file, scans that one transaction and then verifies that its outputs belong to the
// wallet.
void GenesisTest::founderRepairScansTheMigration()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const qint64 moved = reward - 1000;
  // The two answers to the same request: before the scan the wallet still believes genesis
  // unspent, after it genesis is spent and the migrated amount is there.
  const QJsonObject before = outputs({genesisEntry()});
  const QJsonObject after = outputs({genesisEntry({{QStringLiteral("spent"), true}}), migrationOutput(moved)});
  const QJsonObject migrationRead{{QStringLiteral("status"), QStringLiteral("OK")},
                                  {QStringLiteral("txs"), QJsonArray{migrationTx()}}};
  const QString failedCheck = QStringLiteral("Jádro zatím neověřilo vlastnictví převedených Genesis mincí.");
  // The list of calls shows how far the repair gets. The spent state and the migration are checked
  // before anything is stored, the backup comes between store and scan, and the second store
  // happens only after the outputs are verified.
  const struct
  {
    const char *name;
    bool linkedWallet;
    QList<QJsonObject> reads;
    QJsonObject afterScan;
    QJsonObject scan;
    QString status;
    QStringList calls;
  } rows[] = {
      {"verified", false, {spentState(1), migrationRead}, after, result(QJsonObject()),
       QStringLiteral("Genesis transakce byla ověřena a načtena. Ověřuji zůstatek."),
       {"incoming_transfers", "store", "scan_tx", "incoming_transfers", "store"}},
      {"outputs not there yet", false, {spentState(1), migrationRead}, before, result(QJsonObject()), failedCheck,
       {"incoming_transfers", "store", "scan_tx", "incoming_transfers"}},
      {"scan refused", false, {spentState(1), migrationRead}, after, error(-1),
       QStringLiteral("Přímé načtení Genesis selhalo. (RPC -1)"), {"incoming_transfers", "store", "scan_tx"}},
      {"wallet file behind a link", true, {spentState(1), migrationRead}, after, result(QJsonObject()),
       QStringLiteral("Před opravou se nepodařilo zálohovat historii peněženky."), {"incoming_transfers", "store"}},
      {"migration unknown to the node", false, {spentState(1), QJsonObject()}, after, result(QJsonObject()),
       QStringLiteral("Potvrzenou Genesis transakci nelze bezpečně ověřit."), {"incoming_transfers"}},
      {"spent state unknown", false, {spentState(2)}, after, result(QJsonObject()),
       QStringLiteral("Stav Genesis v blockchainu nelze ověřit."), {"incoming_transfers"}},
  };
  for (const auto &row : rows)
  {
    Session s(founderMethods());
    QVERIFY(s.open());
    const QString walletFile = s.fake.walletDir() + QStringLiteral("/vorn");
    if (row.linkedWallet)
    {
      // The link leads to an ordinary file with content, so the backup fails because of the link
      // and not for want of a file.
      writeFile(s.fake.walletDir() + QStringLiteral("/elsewhere"), "wallet cache");
      QVERIFY(QFile::link(s.fake.walletDir() + QStringLiteral("/elsewhere"), walletFile));
    }
    else
      writeFile(walletFile, "wallet cache");
    // The answers in the array are given in turn: the first to the check that starts the repair,
    // the second to the one after the scan.
    s.setMethods(founderMethods(
        {{QStringLiteral("incoming_transfers"),
          // The fake counts only calls answered from a list: this one starts here.
          QJsonArray{before, row.afterScan}},
         {QStringLiteral("scan_tx"), row.scan}}));
    s.node.setReads(row.reads);
    const qsizetype first = s.asked();
    s.wallet.repairHistory();
    QVERIFY2(waitUntil([&]() { return s.status() == row.status; }, 15000), qPrintable(s.status()));
    // The list is cut to the length of the row's, since a successful repair is followed by a new
    // round with more calls.
    QStringList calls = s.since(first).mid(0, row.calls.size());
    QCOMPARE(calls, row.calls);
    const QStringList backups =
        QDir(s.fake.walletDir()).entryList({QStringLiteral("vorn.before-genesis-scan-*")}, QDir::Files);
    // A scan may run only with a backup made, and rows that stop earlier must leave no backup
    // behind, not even the one refused because of the link.
    const bool scanned = row.calls.contains(QStringLiteral("scan_tx"));
    QCOMPARE(backups.size(), scanned ? 1 : 0);
    if (scanned)
    {
      // The link row ends before this point, so the copy is compared with the file written
      // directly.
      QCOMPARE(readAll(s.fake.walletDir() + QLatin1Char('/') + backups.at(0)), QByteArray("wallet cache"));
      // The scan names the migration alone, not a list of transactions to look through.
      QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("scan_tx")).at(0)),
               (QJsonObject{{QStringLiteral("txids"), QJsonArray{migration}}}));
      // The second read, after the one for the spent state. It has to ask for decoded JSON,
      // because the checks on input, outputs and fee work on that text.
      QCOMPARE(s.node.readBodies().at(1),
               (QJsonObject{{QStringLiteral("txs_hashes"), QJsonArray{migration}},
                            {QStringLiteral("decode_as_json"), true}}));
    }
    // Only the verified row has a status beginning this way. It shows the migration as the
    // transfer, while a failure must leave its message as the sync status too and the wallet idle.
    if (row.status.startsWith(QStringLiteral("Genesis transakce")))
      QCOMPARE(s.wallet.property("transferId").toString(), migration);
    else
    {
      QCOMPARE(syncStatusOf(s.wallet), row.status);
      QVERIFY(!s.wallet.busy());
    }
  }
}

// Creates the application and runs the private slots as tests, in the order they are declared.
QTEST_MAIN(GenesisTest)
#include "genesis_test.moc"
