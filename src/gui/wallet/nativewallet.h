// The desktop wallet's controller: it starts and drives the wallet service
// as a child process over JSON-RPC and shows the wallet to the QML pages.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include "gui/node/nodebridge.h"
#include "gui/common/session_folder.h"
#include "gui/common/status_line.h"
#include "gui/wallet/save_failure.h"

class QAuthenticator;
class QNetworkReply;

// Atomic units of an entered amount, or 0 when the text is no valid amount.
qint64 parseAmount(const QString &text);
// The refusal of a typed amount whose sign groups thousands in the language in
// force (TwemAmount::groupingSign), naming the batch's line when given; an
// empty line when the amount reads one way.
StatusLine groupedAmountRefusal(const QString &typed, qsizetype line = 0);
// Display text of atomic units: groups of three, decimal comma; an em dash below 0.
QString amountText(qint64 amount);
// The 32-byte keyed tag (HMAC-SHA-512-256) of a password's UTF-8 bytes.
QByteArray passwordTag(const QString &password, const QByteArray &key);
// Transfer time-out of a service method, in milliseconds.
int callTimeout(const QString &method);

class NativeWallet : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool exists READ exists NOTIFY changed)
  Q_PROPERTY(bool open READ open NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString address MEMBER address NOTIFY changed)
  Q_PROPERTY(QString balance MEMBER balance NOTIFY changed)
  Q_PROPERTY(QString unlocked MEMBER unlocked NOTIFY changed)
  Q_PROPERTY(qint64 scannedBlocks READ scannedBlocks NOTIFY syncChanged)
  Q_PROPERTY(qint64 networkBlocks MEMBER networkBlocks NOTIFY syncChanged)
  Q_PROPERTY(int stakingHeight READ stakingHeight CONSTANT)
  Q_PROPERTY(bool stakingReady MEMBER stakingReady NOTIFY changed)
  Q_PROPERTY(QVariantList stakes MEMBER stakes NOTIFY changed)
  Q_PROPERTY(QString syncStatus READ syncStatusText WRITE setSyncStatus NOTIFY syncChanged)
  Q_PROPERTY(bool syncReady READ syncReady NOTIFY syncChanged)
  Q_PROPERTY(QString status READ statusText WRITE setStatus NOTIFY changed)
  Q_PROPERTY(QString words READ words NOTIFY wordsChanged)
  Q_PROPERTY(QString transferId MEMBER transferId NOTIFY changed)
  Q_PROPERTY(QVariantMap review READ review NOTIFY changed)
  Q_PROPERTY(bool altarAvailable READ altarAvailable CONSTANT)
  Q_PROPERTY(QString altarReceipt MEMBER altarReceipt NOTIFY changed)
  Q_PROPERTY(QVariantMap parishStatus MEMBER parishStatus NOTIFY changed)
  Q_PROPERTY(QString manaAvailable MEMBER manaAvailable NOTIFY changed)
  Q_PROPERTY(QString manaConfirmed MEMBER manaConfirmed NOTIFY changed)
  Q_PROPERTY(QString genesisMessage READ genesisMessage NOTIFY changed)
  Q_PROPERTY(QString genesisProof MEMBER genesisProof NOTIFY changed)
  Q_PROPERTY(QString genesisError READ genesisErrorText WRITE setGenesisError NOTIFY changed)
  Q_PROPERTY(bool genesisSigning MEMBER genesisSigning NOTIFY changed)
  Q_PROPERTY(bool genesisFounder READ genesisFounder NOTIFY changed)
  Q_PROPERTY(QString manaSignature MEMBER manaSignature NOTIFY changed)
  Q_PROPERTY(QString invoiceAddress MEMBER invoiceAddress NOTIFY changed)
  Q_PROPERTY(QVariantList history MEMBER history NOTIFY changed)
  Q_PROPERTY(QVariantMap recipientValidation MEMBER recipientValidation NOTIFY changed)
  Q_PROPERTY(QString historyReceiptWarning READ historyReceiptText WRITE setHistoryReceiptWarning NOTIFY changed)
  Q_PROPERTY(QVariantList contacts MEMBER contacts NOTIFY contactsChanged)
  Q_PROPERTY(QString contactsStatus READ contactsStatusText WRITE setContactsStatus NOTIFY contactsChanged)
  Q_PROPERTY(bool contactsBusy MEMBER contactsBusy NOTIFY contactsChanged)
  Q_PROPERTY(bool contactsSavePending MEMBER contactsSavePending NOTIFY contactsChanged)
  // A change the wallet holds that is not on disk: the last store failed, or
  // the address book's change waits for its own.
  Q_PROPERTY(bool unsavedChange READ unsavedChange NOTIFY changed)
  Q_PROPERTY(QStringList voiceIds READ voiceIds NOTIFY changed)
  Q_PROPERTY(bool autoVoice READ autoVoiceEnabled WRITE setAutoVoice NOTIFY changed)
  // The lines as made, {"source", "values", "suffix"}: the pages show them
  // in the language in force and tell them apart by their source.
  Q_PROPERTY(QVariantMap statusLine READ statusLineMap NOTIFY changed)
  Q_PROPERTY(QVariantMap syncLine READ syncLineMap NOTIFY syncChanged)
  Q_PROPERTY(QVariantMap contactsLine READ contactsLineMap NOTIFY contactsChanged)
  Q_PROPERTY(QVariantMap genesisErrorLine READ genesisErrorLineMap NOTIFY changed)
  Q_PROPERTY(QVariantMap historyReceiptLine READ historyReceiptLineMap NOTIFY changed)
  // The failed save and its cause while the last store failed; empty otherwise.
  Q_PROPERTY(QVariantMap saveFailureLine READ saveFailureLineMap NOTIFY changed)

public:
  using ResultContinuation = std::function<void(const QJsonObject &)>;
  using FailureContinuation = std::function<void()>;
  using ErrorContinuation = std::function<void(int)>;

  explicit NativeWallet(const QString &walletDirectory, QObject *parent = nullptr);
  ~NativeWallet() override;

  Q_INVOKABLE int altarPrice(const QString &offering) const;
  Q_INVOKABLE void prepareAltar(const QString &offering);
  Q_INVOKABLE void access(const QString &password, const QString &restoreWords = QString());
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void repairHistory();
  Q_INVOKABLE void recoverGenesisMigration();
  Q_INVOKABLE void loadStakes();
  Q_INVOKABLE void prepareStake(const QString &amount, int days);
  Q_INVOKABLE void prepareWithdrawal(const QString &deposit, int output);
  Q_INVOKABLE void importParish(const QUrl &source);
  Q_INVOKABLE void signGenesisAddress(const QString &password);
  Q_INVOKABLE bool copyGenesisProof();
  Q_INVOKABLE bool saveGenesisProof(const QUrl &destination) const;
  Q_INVOKABLE void signManaLogin(const QString &challenge);
  Q_INVOKABLE void prepare(const QString &recipient, const QString &amount, const QString &symbol = QString(),
                           const QString &message = QString());
  Q_INVOKABLE void prepareWithVoice(const QString &recipient, const QString &amount, const QString &symbol,
                                    const QByteArray &data, const QString &format,
                                    const QString &message = QString());
  Q_INVOKABLE void loadContacts();
  Q_INVOKABLE void saveContact(const QString &name, const QString &address, int index = -1);
  Q_INVOKABLE void deleteContact(int index, const QString &expectedAddress);
  Q_INVOKABLE void retryContactsStore();
  // Stores the wallet again: the address book's change, an accepted payment's
  // save, or the wallet after a failed store.
  Q_INVOKABLE void retrySave();
  Q_INVOKABLE void checkPendingPayment();
  Q_INVOKABLE void copyTransactionId(const QString &id);
  Q_INVOKABLE void copyHistoryAddress(const QString &address);
  Q_INVOKABLE void checkRecipient(const QString &address);
  Q_INVOKABLE void registerVoice();
  Q_INVOKABLE void receiveVoice(const QString &id);
  Q_INVOKABLE void retryVoice();
  Q_INVOKABLE void prepareBatch(const QString &input);
  Q_INVOKABLE void prepareGenesisMigration();
  Q_INVOKABLE void makeInvoice(const QString &symbol);
  Q_INVOKABLE void clearInvoice();
  Q_INVOKABLE void copyInvoice();
  Q_INVOKABLE void send();
  Q_INVOKABLE void cancelReview();
  Q_INVOKABLE void reveal(const QString &password);
  Q_INVOKABLE void revealPersonal(const QString &password);
  Q_INVOKABLE void hideWords();
  Q_INVOKABLE void lock();
  // The lock of the wallet alone: the book stays open, and its line says so.
  Q_INVOKABLE void lockKeepingBookOpen();
  // Ended by the session (SIGTERM and its kin): the lock without a question;
  // with a change not on disk, the log says whether the service's own save as
  // it ended kept it.
  void lockForSession();
  Q_INVOKABLE void copyAddress();

  // Property getters.
  bool exists() const;
  bool open() const { return !address.isEmpty(); }
  bool busy() const { return operationBusy || genesisSigning; }
  qint64 scannedBlocks() const { return scannedHeight; }
  int stakingHeight() const { return 10000; }
  bool syncReady() const;
  QString words() const { return shownWords; }
  QVariantMap review() const;
  // Whether the build names an altar recipient (VORN_ALTAR_RECIPIENT).
  bool altarAvailable() const;
  QString genesisMessage() const;
  bool genesisFounder() const;
  QStringList voiceIds() const;
  bool autoVoiceEnabled() const { return autoVoice; }
  void setAutoVoice(bool enabled);
  // The lines in the language in force; a text QML writes is kept as its own source.
  QString statusText() const { return status.shown("NativeWallet"); }
  void setStatus(const QString &text);
  QString syncStatusText() const { return syncStatus.shown("NativeWallet"); }
  void setSyncStatus(const QString &text);
  QVariantMap statusLineMap() const { return status.toMap(); }
  QVariantMap syncLineMap() const { return syncStatus.toMap(); }
  QString contactsStatusText() const { return contactsStatus.shown("NativeWallet"); }
  void setContactsStatus(const QString &text);
  QVariantMap contactsLineMap() const { return contactsStatus.toMap(); }
  QString genesisErrorText() const { return genesisError.shown("NativeWallet"); }
  void setGenesisError(const QString &text);
  QVariantMap genesisErrorLineMap() const { return genesisError.toMap(); }
  QString historyReceiptText() const { return historyReceiptWarning.shown("NativeWallet"); }
  void setHistoryReceiptWarning(const QString &text);
  QVariantMap historyReceiptLineMap() const { return historyReceiptWarning.toMap(); }
  bool unsavedChange() const { return saveFailed || contactsSavePending; }
  StatusLine saveFailureLine() const;
  // The address book's line while its change is not on disk: the cause, and that the save is retried.
  StatusLine contactsUnsavedLine() const;
  QVariantMap saveFailureLineMap() const { return saveFailureLine().toMap(); }

  // One JSON-RPC call to the service; exactly one continuation runs, or none
  // when the wallet was locked before the reply.
  void call(const QString &method, const QJsonObject &params, ResultContinuation onResult,
            FailureContinuation onFailure = nullptr, ErrorContinuation onError = nullptr);
  // Makes sure a logged-in child serves the wallet directory, then runs ready.
  void start(std::function<void()> ready);
  QString engine() const;
  bool matchesPassword(const QString &password) const;
  void changeDirectory(const QString &path);
  // What killed runs left in a wallet folder: their session folders and the
  // files of an unfinished check of the folder.
  static void removeLeftovers(const QString &folder);
  // Only the session folders of killed runs.
  static void removeDeadSessions(const QDir &folder);
  void setLocalNodeEndpoint(const QString &endpoint);
  // The end of an operation: busy cleared, the text shown. A failure ends the
  // same way; its name only tells the reader which end a chain reached.
  void finish(const StatusLine &line);
  void fail(const StatusLine &line) { finish(line); }
  bool writeRelayJournal(const QJsonObject &record);

  // An operation runs; the wallet books set it on a controller they are about to start.
  bool operationBusy = false;
  // The payment draft records or plays a note: nothing received is played then.
  bool localAudioBusy = false;

signals:
  void localTransactionQueued();
  void historyLoaded();
  void contactsChanged();
  void contactSaved();
  void paymentMessageReceived(const QString &id, const QString &text);
  void changed();
  void syncChanged();
  void wordsChanged();
  void closed();
  void voiceReceived(const QByteArray &data, const QString &format);

private:
  struct LoginPoll;
  struct UnlockSecrets;

  void answerLogin(QNetworkReply *reply, QAuthenticator *authenticator);
  // With secretMember, that text member of the result is taken out of the
  // reply before it is parsed (the parsed result holds spaces in its place)
  // and is in replySecret while onResult runs.
  void post(const QString &method, QByteArray paramsText, ResultContinuation onResult,
            FailureContinuation onFailure, ErrorContinuation onError, const char *secretMember = nullptr);
  void launch(std::function<void()> ready, int attempt);
  void pollLogin(const std::shared_ptr<LoginPoll> &poll);
  void stopPoll(const std::shared_ptr<LoginPoll> &poll);
  void unlock(const std::shared_ptr<UnlockSecrets> &secrets);
  void identity();
  void identityReply(const QJsonObject &result);
  void serviceEnded();
  // What the status says after the lock of an open wallet: nothing (another
  // book's folder follows), the book closed, or the book still open.
  enum class LockLine
  {
    none,
    bookClosed,
    bookOpen
  };
  // The lock; returns whether the service ended by itself with its last save held.
  bool lockWallet(LockLine line);
  void routeChanged();

  void pollSync();
  void syncAtCount(qint64 count);
  void readSyncedHeight();
  void finishSync(bool ok);
  void syncFailed(const StatusLine &line);
  // "store", with the outcome kept: a failure and its cause until a store succeeds.
  void storeWallet(std::function<void()> onSaved, std::function<void()> onFailed);
  // A start or an open that failed: the wallet folder's refusal when it refuses a write now.
  StatusLine startFailure(const StatusLine &otherwise);
  void settle();
  void balances();
  void storeAndFinish();
  void maybeRecoverPayment();
  void refreshVoiceIndex();

  // Payment attachments: the voice service client, inbox registration and
  // index, sending and receiving notes.
  void voiceRequest(const QJsonObject &body, std::function<void(const QJsonObject &)> onSuccess,
                    std::function<void()> onFailure);
  void voiceSign(const QString &text, std::function<void(const QString &)> onSignature,
                 std::function<void()> onFailure);
  void voiceKey(std::function<void(QByteArray)> onSeed, std::function<void()> onFailure);
  void registerPaymentInbox(bool quiet);
  void updateVoiceIds(const QSet<QString> &remote);
  void maybeRetryAttachment();
  void attachmentRetry();
  qint64 voiceBaseline();
  void playPaymentVoice(const QString &id, bool automatic);
  void openVoiceRecord(const QString &id, const QJsonObject &record, bool incoming, bool automatic,
                       std::function<void()> failure);
  void decryptVoiceRecord(const QString &id, const QJsonObject &record, bool incoming, bool automatic,
                          std::function<void()> failure);
  void maybeAutoVoice();
  QString voicePath(const QString &folder, const QString &id) const;

  void publicRead(const QString &route, const QJsonObject &params, std::function<void(QJsonObject)> callback);
  void checkGenesisInput(const QString &keyImage, std::function<void(int)> callback);

  bool autoVoice = true;
  QDir walletDirectory;
  NodeBridge nodeBridge;
  QNetworkAccessManager rpcNetwork;
  QNetworkAccessManager voiceNetwork;
  QProcess serviceProcess;
  QTimer wordsTimer;
  QTimer syncTimer;
  qint64 scannedHeight = -1;
  qint64 networkBlocks = -1;
  qint64 syncedHeight = -1;
  bool pollPending = false;
  bool verifyPending = false;
  bool refreshRequired = false;
  bool syncHoldsBusy = false;
  StatusLine syncStatus;
  // The start waiting for its child's login.
  std::shared_ptr<LoginPoll> starting;
  std::unique_ptr<vorn_session::Folder> sessionDirectory;
  // The message of the error reply whose continuation runs.
  QString errorMessage;
  // That reply refuses a transaction whose rings would repeat too many members:
  // so many small inputs that the chain has too few other outputs for them.
  bool ringsWouldRepeat() const;
  // The secret taken out of the reply whose result continuation runs; wiped after it.
  QString replySecret;
  quint16 rpcPort = 0;
  QString rpcUser;
  QString rpcPassword;
  QByteArray tagKey;
  QByteArray unlockTag;
  QString address;
  StatusLine status;
  QJsonObject pendingPayment;
  bool relayPending = false;
  // The node took the pending payment; only the wallet's save is left.
  bool acceptedUnsaved = false;
  bool saveFailed = false;
  vorn_save::Cause saveCause = vorn_save::Cause::unknown;
  // Why the last start of the service failed, when the wallet folder said.
  vorn_save::Cause startCause = vorn_save::Cause::unknown;
  qint64 generation = 0;
  qint64 wordsGeneration = 0;
  qint64 invoiceGeneration = 0;

  QString balance;
  QString unlocked;
  bool stakingReady = false;
  QVariantList stakes;
  QString shownWords;
  QString transferId;
  QString altarReceipt;
  QVariantMap parishStatus;
  QString manaAvailable;
  QString manaConfirmed;
  QString genesisProof;
  StatusLine genesisError;
  bool genesisSigning = false;
  QString manaSignature;
  QString invoiceAddress;
  QVariantList history;
  QJsonObject historyReceipts;
  QVariantMap recipientValidation;
  StatusLine historyReceiptWarning;
  QVariantList contacts;
  StatusLine contactsStatus;
  StatusLine contactsStoreMessage;
  bool contactsBusy = false;
  bool contactsSavePending = false;
  QSet<QString> voiceIdSet;
  QSet<QString> voiceRegistered;
  qint64 voiceRegisterAfter = 0;
  qint64 voiceIndexAfter = 0;
  bool voiceIndexPending = false;
  QSet<QString> remoteVoiceIds;
  int attachmentAttempts = 0;
  qint64 attachmentRetryAt = 0;
  // Outbox files whose delivery failed since the last success: one stuck
  // note must not hold back every newer one.
  QSet<QString> failedOutbox;
  QSet<QString> autoVoiceTried;
  qint64 recoveryCheckAt = 0;
  qint64 relayRetryAt = 0;
  int relayFailures = 0;

  // Payments, relay and recovery, staking, history receipts and mana.
public:
  static const QString receiptAttribute;
  // Rows of the history property (HistoryEntry values) from "get_transfers", the
  // "transfers" of "incoming_transfers", the scanned height and the receipts;
  // no side effects.
  static QVariantList transferHistory(const QJsonObject &transfers, const QJsonArray &incoming, qint64 scannedHeight,
                                      const QJsonObject &receipts);
  // 2 in a block, 1 in the pool, 0 unknown to the node, -1 nothing can be concluded.
  static int verifiedPendingState(const QString &txid, const QJsonObject &reply);
  static bool hasOutgoingTransfer(const QString &txid, const QJsonObject &reply, bool confirmedOnly);
  // The payment journal "relay.json" as read at unlock: true when it belongs
  // to owner and names a transaction to relay; journal is what it holds.
  static bool readRelayJournal(const QByteArray &content, const QString &owner, QJsonObject &journal);
  bool stakingSynchronized() const;

private:
  void preparePayment(const QString &recipient, qint64 amount, const QString &symbol, const QString &altarOffering,
                      const QJsonObject &attachment);
  void prepareTransfer(const QString &address, const QString &recipient, qint64 amount, const QString &symbol,
                       const QString &altarOffering);
  void prepareTransfer(const QJsonArray &destinations, qint64 total, QJsonObject journal);
  void prepareSplitPayment(const QJsonArray &destinations, qint64 total, QJsonObject journal);
  void splitPrepared(const QJsonObject &result, qint64 total, QJsonObject journal);
  void validateBatch(const QJsonArray &destinations, const QJsonArray &recipients, qint64 total, qint64 index);
  void attachVoice(const QString &destination, const QString &recipient, const QString &voiceAddress, qint64 amount,
                   const QString &symbol, const QJsonObject &attachment);
  bool saveAcceptedVoice();
  void uploadAcceptedVoice(const QJsonObject &voice);
  void finishAccepted();
  // Clears the hand-over's text once the round's lists show the last payment in a block.
  void settleHandOver(const QJsonObject &transfers);
  void relayPendingPayment();
  void saveAccepted();
  void recoverRelay(int code, bool resend);
  void accepted();
  void prepareStakingTransaction(const QString &method, const QJsonObject &params, QJsonObject journal);
  void readHistoryReceipts(std::function<void()> onLoaded, std::function<void()> onFailed);
  void mergeHistoryReceipts(const QJsonObject &transferLists, std::function<void()> then);
  void saveAcceptedHistory(std::function<void()> then);
  // The receipts the history rows read: the stored ones and the pending journal's sent time.
  QJsonObject shownReceipts() const;
  void manaBalances(const QJsonObject &transferLists);
  // What a balance round shows, built off the GUI thread.
  struct RoundView
  {
    QVariantList history;
    qint64 manaAvailable = 0;
    qint64 manaMaturing = 0;
  };
  static RoundView roundView(const QJsonObject &transfers, const QJsonArray &outputs, qint64 scannedHeight,
                             const QJsonObject &receipts);
  void founderCheckOrStore(const QJsonArray &outputs);

  // Words and invoices, mana login, altar, genesis migration, founder repair
  // and proof, contacts and parish; the wallet books drive a second controller.
  friend class WalletBooks;

public:
  // The founder migration as the node returned it; on true the migrated amount.
  static bool matchesFounderMigration(const QJsonObject &tx, const QString &keyImage, qint64 &amount);
  // The wallet's outputs after the direct scan: genesis spent, the migrated amount owned.
  static bool verifiedFounderOutputs(const QJsonArray &transfers, const QString &keyImage, qint64 amount);
  // Byte copy of a regular wallet file to a name that must not exist yet (0600, synced).
  static bool backupWalletFile(const QString &source, const QString &target);

private:
  void showWords(const QString &password, bool personal);
  void sweepGenesis(const QString &keyImage);
  void finishRecoveredGenesis(bool confirmed);
  void startHistoryRepair();
  void startSoftHistoryRepair();
  void repairFounderHistory();
  void scanFounderMigration(const QString &keyImage);
  void historyRepairFailed(const StatusLine &line);
  void readContacts(const StatusLine &message);
  void storeContacts(const StatusLine &message);
};
