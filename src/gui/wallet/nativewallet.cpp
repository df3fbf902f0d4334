#include "gui/wallet/nativewallet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <sodium.h>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <QSettings>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>

#include "gui/common/child_tie.h"
#include "gui/common/handover.h"
#include "gui/common/payment_json.h"
#include "gui/common/private_file.h"
#include "gui/common/secrets.h"
#include "gui/common/session_folder.h"
#include "gui/common/twem_amount.h"
#include "gui/common/vorn_mainnet.h"

namespace
{
// One coin has eight decimal places. parseAmount pads to eight digits and amountText prints from
// eight, so the three have to change together.
constexpr qint64 atomsPerCoin = 100000000;
// pollLogin takes only a login file shorter than this; one that fills the buffer might be cut off.
constexpr int loginLimit = 512;
// Replies from this size on are parsed off the GUI thread.
constexpr qsizetype offThreadReply = 65536;
// At one poll every 100 ms this allows the child about 15 seconds to write its login.
constexpr int loginPolls = 150;
// Starts of the child for one unlock: one that ends before its login most
// likely found its port taken by another program since the probe let it go.
constexpr int serviceStarts = 3;

// The port is part of the name, so the file has to be looked up with the port the child was
// started on.
QString loginFileName(quint16 port) { return QStringLiteral("ostrel-wallet-rpc.%1.login").arg(port); }

// Decides in unlock between restoring and creating: a phrase of nothing but spaces makes a new
// wallet.
bool hasNonSpace(const QString &text)
{
  for (QChar c : text)
    if (!c.isSpace())
      return true;
  return false;
}

// A wallet that cannot be opened or made for a cause the wallet folder or the
// service named; otherwise the line given.
StatusLine refusedWrite(vorn_save::Cause cause, bool keys, const StatusLine &otherwise)
{
  // keys tells a wallet being opened from one being made and so picks the wording. Any cause other
  // than these two keeps the caller's line.
  if (cause == vorn_save::Cause::noSpace)
    return keys ? StatusLine(QT_TR_NOOP("Peněženku nelze otevřít: ve složce peněženky není dost volného místa. Uvolni "
                                        "místo na disku a zkus to znovu."))
                : StatusLine(QT_TR_NOOP("Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného "
                                        "místa. Uvolni místo na disku a zkus to znovu."));
  if (cause == vorn_save::Cause::noPermission)
    return keys ? StatusLine(QT_TR_NOOP("Peněženku nelze otevřít: do složky peněženky nelze zapisovat (chybí oprávnění). "
                                        "Povol zápis a zkus to znovu."))
                : StatusLine(QT_TR_NOOP("Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat "
                                        "(chybí oprávnění). Povol zápis a zkus to znovu."));
  return otherwise;
}

// A text that QML writes: a line of its own; true when it is another one.
bool rewrite(StatusLine &line, const QString &text)
{
  const StatusLine written = StatusLine::written(text);
  if (written == line)
    return false;
  line = written;
  return true;
}
}  // namespace

namespace
{
// A secret taken out of a reply, wiped when the last holder lets it go.
struct TakenSecret
{
  QString text;
  ~TakenSecret() { vorn_secret::wipe(text); }
};
}  // namespace

// State of one wait for the child's login, shared by the timer's callback and the starting member.
// tries counts the polls of this wait, while attempt counts the starts of the child and is carried
// over into the next one.
struct NativeWallet::LoginPoll
{
  qint64 generation = 0;
  std::function<void()> ready;
  QTimer *timer = nullptr;
  int tries = 0;
  int attempt = 1;
};

// The unlock password and restore phrase, wiped once the service answered.
struct NativeWallet::UnlockSecrets
{
  QString password;
  QString words;
  ~UnlockSecrets()
  {
    vorn_secret::wipe(password);
    vorn_secret::wipe(words);
  }
};

// Atomic units of a typed amount. Text that cannot be used and a number beyond the range of qint64
// both give 0, so a caller cannot tell them from a typed zero.
qint64 parseAmount(const QString &text)
{
  QString normalized = TwemAmount::normalizeInput(text);
  if (normalized.isEmpty() || normalized.size() > 28)
    return 0;
  const qsizetype point = normalized.indexOf(QLatin1Char('.'));
  QString digits = point < 0 ? normalized : normalized.left(point);
  const QString fraction = point < 0 ? QString() : normalized.mid(point + 1);
  digits += fraction;
  // The point is removed and the fraction filled up to eight digits, which avoids floating point:
  // "1.5" becomes "1", "5" and seven zeros, that is 150000000 atoms.
  digits += QString(8 - fraction.size(), QLatin1Char('0'));
  bool ok = false;
  const qint64 atoms = digits.toLongLong(&ok, 10);
  return ok ? atoms : 0;
}

namespace
{
// Each text names its language: a line made in English stays true when shown after a switch.
struct GroupingRefusal
{
  const char *alone;
  const char *onLine;
};
const GroupingRefusal englishComma = {
    QT_TRANSLATE_NOOP("NativeWallet", "V angličtině odděluje čárka před třemi číslicemi tisíce. Pro "
                                      "desetinná místa použij tečku, například 1.5."),
    QT_TRANSLATE_NOOP("NativeWallet", "Řádek %1: v angličtině odděluje čárka před třemi číslicemi tisíce. "
                                      "Pro desetinná místa použij tečku, například 1.5.")};
const GroupingRefusal czechPoint = {
    QT_TRANSLATE_NOOP("NativeWallet", "V češtině často odděluje tečka před třemi číslicemi tisíce. Pro "
                                      "desetinná místa použij čárku, například 1,5."),
    QT_TRANSLATE_NOOP("NativeWallet", "Řádek %1: v češtině často odděluje tečka před třemi číslicemi "
                                      "tisíce. Pro desetinná místa použij čárku, například 1,5.")};
const GroupingRefusal germanPoint = {
    QT_TRANSLATE_NOOP("NativeWallet", "V němčině odděluje tečka před třemi číslicemi tisíce. Pro "
                                      "desetinná místa použij čárku, například 1,5."),
    QT_TRANSLATE_NOOP("NativeWallet", "Řádek %1: v němčině odděluje tečka před třemi číslicemi tisíce. "
                                      "Pro desetinná místa použij čárku, například 1,5.")};
}  // namespace

StatusLine groupedAmountRefusal(const QString &typed, qsizetype line)
{
  // An empty line means there is nothing to refuse. A comma selects the English text; a point
  // selects the Czech one under a Czech default locale and the German one otherwise.
  const QChar sign = TwemAmount::groupingSign(typed);
  if (sign != QLatin1Char(',') && sign != QLatin1Char('.'))
    return StatusLine();
  const GroupingRefusal &texts = sign == QLatin1Char(',')                   ? englishComma
                                 : QLocale().language() == QLocale::Czech ? czechPoint
                                                                          : germanPoint;
  // A line number above 0 fills the %1 of the longer text; 0 or less means the amount stands
  // alone.
  return line > 0 ? StatusLine(texts.onLine, {QString::number(line)}) : StatusLine(texts.alone);
}

// Display text of an amount, with a comma before the decimals and spaces between groups of three.
// 123456789000 atoms split into 1234 and the fraction 56789000 and read "1 234,567 890". A
// negative amount has no number to show and gives a dash.
QString amountText(qint64 amount)
{
  if (amount < 0)
    return QString(QChar(0x2014));
  // The canonical form written directly: the history formats three amounts a
  // row, and the text round through the parser cost more than the rest.
  char whole[20];
  int digits = 0;
  // Digits are collected from the lowest up and written out in reverse below. The test digits == 0
  // lets the loop run once for amounts under one coin, so they still get their leading 0.
  for (qint64 w = amount / atomsPerCoin; digits == 0 || w > 0; w /= 10)
    whole[digits++] = static_cast<char>('0' + w % 10);
  // The largest qint64 reads "92 233 720 368,547 758 07", 25 characters, so the buffer has room to
  // spare.
  char16_t out[48];
  int n = 0;
  for (int i = digits - 1; i >= 0; --i)
  {
    out[n++] = static_cast<char16_t>(whole[i]);
    if (i > 0 && i % 3 == 0)
      out[n++] = u' ';
  }
  char fraction[8];
  qint64 f = amount % atomsPerCoin;
  for (int i = 7; i >= 0; --i, f /= 10)
    fraction[i] = static_cast<char>('0' + f % 10);
  // Groups of three, the last of two; trailing groups of zeros are dropped.
  int kept = 8;
  while (kept > 0)
  {
    // The group borders lie at 8, 6, 3 and 0. For 150000000 atoms the fraction is 50000000: "00"
    // and "000" are dropped, "500" stays, and the text is "1,500". A whole number of coins drops
    // all three and gets no comma.
    const int start = kept == 8 ? 6 : kept - 3;
    if (std::any_of(fraction + start, fraction + kept, [](char c) { return c != '0'; }))
      break;
    kept = start;
  }
  for (int i = 0; i < kept; ++i)
  {
    if (i == 0)
      out[n++] = u',';
    else if (i % 3 == 0)
      out[n++] = u' ';
    out[n++] = static_cast<char16_t>(fraction[i]);
  }
  return QString(reinterpret_cast<const QChar *>(out), n);
}

// A keyed hash of the password, which lets matchesPassword check a later entry without the
// password being kept. The UTF-8 text and the key copy made here are wiped before returning.
QByteArray passwordTag(const QString &password, const QByteArray &key)
{
  QByteArray utf8 = password.toUtf8();
  QByteArray tag(crypto_auth_BYTES, '\0');
  unsigned char keyBytes[crypto_auth_KEYBYTES] = {};
  // crypto_auth reads a key of fixed length, so a shorter one is filled with zeros and a longer
  // one cut.
  std::memcpy(keyBytes, key.constData(), std::min<size_t>(key.size(), sizeof keyBytes));
  crypto_auth(reinterpret_cast<unsigned char *>(tag.data()), reinterpret_cast<const unsigned char *>(utf8.constData()),
              static_cast<unsigned long long>(utf8.size()), keyBytes);
  sodium_memzero(keyBytes, sizeof keyBytes);
  vorn_secret::wipe(utf8);
  return tag;
}

// Milliseconds for the request's transfer timeout: ten minutes for sending, three for scanning,
// one for the rest. Qt counts the time in which no bytes move, so the value must cover the
// service's silent work before it answers.
int callTimeout(const QString &method)
{
  if (method == QLatin1String("transfer") || method == QLatin1String("transfer_split"))
    return 600000;
  if (method == QLatin1String("refresh") || method == QLatin1String("rescan_blockchain") ||
      method == QLatin1String("scan_tx"))
    return 180000;
  return 60000;
}

NativeWallet::NativeWallet(const QString &directory, QObject *parent) : QObject(parent), walletDirectory(directory)
{
  // libsodium must be initialised before the hash and random functions used at unlock. It returns
  // 1 when that was done already, so only a negative result is an error.
  if (sodium_init() < 0)
    qFatal("Cryptographic initialization failed");
  autoVoice = QSettings().value(QStringLiteral("voice/automatic"), true).toBool();
  // The service listens on this machine, so a proxy set up for the system must not be put between.
  rpcNetwork.setProxy(QNetworkProxy::NoProxy);
  connect(&nodeBridge, &NodeBridge::localTransactionQueued, this, &NativeWallet::localTransactionQueued);
  connect(&nodeBridge, &NodeBridge::routeChanged, this, &NativeWallet::routeChanged);
  connect(&rpcNetwork, &QNetworkAccessManager::authenticationRequired, this, &NativeWallet::answerLogin);
  // QProcess would gather output that is not read in its own buffers; sent to the null device, it
  // takes no memory however long the child runs.
  serviceProcess.setStandardOutputFile(QProcess::nullDevice());
  serviceProcess.setStandardErrorFile(QProcess::nullDevice());
  connect(&syncTimer, &QTimer::timeout, this, &NativeWallet::pollSync);
  wordsTimer.setSingleShot(true);
  connect(&wordsTimer, &QTimer::timeout, this, &NativeWallet::hideWords);
  connect(&serviceProcess, &QProcess::finished, this, &NativeWallet::serviceEnded);
}

// Locking here ends the child and wipes the secrets while the members they depend on still exist.
NativeWallet::~NativeWallet() { lock(); }

// The keys file alone decides whether access and unlock treat the folder as holding a wallet. Its
// name matches the filename "vorn" sent by unlock.
bool NativeWallet::exists() const
{
  return QFileInfo(walletDirectory.absoluteFilePath(QStringLiteral("vorn.keys"))).exists();
}

QString NativeWallet::engine() const
{
  return QCoreApplication::applicationDirPath() + QStringLiteral("/vorn-wallet-rpc");
}

void NativeWallet::finish(const StatusLine &line)
{
  operationBusy = false;
  status = line;
  emit changed();
}

void NativeWallet::setStatus(const QString &text)
{
  if (rewrite(status, text))
    emit changed();
}

void NativeWallet::setSyncStatus(const QString &text)
{
  if (rewrite(syncStatus, text))
    emit syncChanged();
}

void NativeWallet::setContactsStatus(const QString &text)
{
  if (rewrite(contactsStatus, text))
    emit contactsChanged();
}

void NativeWallet::setGenesisError(const QString &text)
{
  if (rewrite(genesisError, text))
    emit changed();
}

void NativeWallet::setHistoryReceiptWarning(const QString &text)
{
  if (rewrite(historyReceiptWarning, text))
    emit changed();
}

// For parameters that hold no secret, since a QJsonObject cannot be wiped. Calls that carry a
// password or phrase build their text with JsonWriter and go to post directly.
void NativeWallet::call(const QString &method, const QJsonObject &params, ResultContinuation onResult,
                        FailureContinuation onFailure, ErrorContinuation onError)
{
  vorn_secret::JsonWriter params_text;
  params_text.object(params);
  post(method, params_text.take(), std::move(onResult), std::move(onFailure), std::move(onError));
}

// Sends one request and runs exactly one outcome, or none when a lock came in between. onResult
// needs a 2xx status, an object as result and no error member. Everything else goes to onError if
// given, else to onFailure, else to the general failure line, so a caller that passes onError gets
// transport failures there as well. secretMember names a text in the result that is cut out of the
// raw reply before it is parsed.
void NativeWallet::post(const QString &method, QByteArray paramsText, ResultContinuation onResult,
                        FailureContinuation onFailure, ErrorContinuation onError, const char *secretMember)
{
  QByteArray body = vorn_secret::requestBody(method, paramsText);
  vorn_secret::wipe(paramsText);
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/json_rpc").arg(rpcPort)));
  request.setTransferTimeout(callTimeout(method));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  QNetworkReply *reply = rpcNetwork.post(request, body);
  // The session this request belongs to; a lock raises generation and makes the number stale.
  const qint64 sent = generation;
  handover::connect(reply, &QNetworkReply::finished, this,
          [this, reply, sent, body, secretMember, onResult = std::move(onResult), onFailure = std::move(onFailure),
           onError = std::move(onError)]() mutable {
            reply->deleteLater();
            // The request may have carried a password or a restore phrase.
            vorn_secret::wipe(body);
            // After a lock the address, balance and login are cleared, and an old reply must not
            // fill them again. Only the clean-up above is still done.
            if (sent != generation)
              return;
            QByteArray text = reply->readAll();
            // Neither the parsed reply nor the pool thread's copy ever holds the secret.
            auto secret = std::make_shared<TakenSecret>();
            if (secretMember)
              secret->text = vorn_secret::takeResultText(text, secretMember);
            const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool delivered = reply->error() == QNetworkReply::NoError && http >= 200 && http < 300;
            auto answer = [this, sent, delivered, secret, onResult = std::move(onResult),
                           onFailure = std::move(onFailure), onError = std::move(onError)](const QJsonObject &top) {
              // Tested a second time because a long reply is parsed on another thread, and the
              // wallet may have been locked meanwhile.
              if (sent != generation)
                return;
              const QJsonValue result = top.value(QLatin1String("result"));
              if (delivered && result.isObject() && !top.contains(QLatin1String("error")))
              {
                // The secret can be read only while onResult runs and is wiped right after; work
                // that continues later needs its own copy.
                replySecret = secret->text;
                onResult(result.toObject());
                vorn_secret::wipe(replySecret);
                return;
              }
              if (onError)
              {
                // A reply without an error object, such as a broken connection, yields code 0 and
                // an empty message. Like the secret, errorMessage is there only during the call.
                const QJsonObject error = top.value(QLatin1String("error")).toObject();
                errorMessage = error.value(QLatin1String("message")).toString();
                onError(static_cast<int>(error.value(QLatin1String("code")).toInteger(0)));
                errorMessage.clear();
              }
              else if (onFailure)
                onFailure();
              else
                fail(QT_TR_NOOP("Jádro VORN požadavek nedokončilo. Zkontroluj spojení a zkus to znovu."));
            };
            // Text that is no JSON parses to an empty object and so ends on the failure path,
            // whichever thread parses it.
            if (text.size() < offThreadReply)
            {
              answer(QJsonDocument::fromJson(text).object());
              return;
            }
            // Long lists are parsed on a pool thread; the answer comes back
            // here, and is dropped with the controller.
            auto parsed = std::make_shared<QPromise<QJsonObject>>();
            parsed->future().then(this, std::move(answer));
            QThreadPool::globalInstance()->start([parsed, text]() {
              parsed->start();
              parsed->addResult(QJsonDocument::fromJson(text).object());
              parsed->finish();
            });
          });
}

// Answers the service's request for a login with the one pollLogin read. Host and port are
// compared first, so the password goes to no address other than the child's.
void NativeWallet::answerLogin(QNetworkReply *reply, QAuthenticator *authenticator)
{
  const QUrl url = reply->url();
  if (url.host(QUrl::FullyDecoded) != QLatin1String("127.0.0.1"))
    return;
  if (url.port() != rpcPort || rpcPassword.isEmpty())
    return;
  // Offered once per request: a refused login fails instead of looping.
  if (reply->property("supplied").toBool())
    return;
  reply->setProperty("supplied", true);
  authenticator->setUser(rpcUser);
  authenticator->setPassword(rpcPassword);
}

// Runs ready at once when a child with a known login is still up, otherwise after pollLogin has
// read a new login. Callers must therefore be prepared for ready to run before start returns.
void NativeWallet::start(std::function<void()> ready)
{
  if (sessionDirectory && serviceProcess.state() == QProcess::Running && !rpcPassword.isEmpty())
  {
    ready();
    return;
  }
  launch(std::move(ready), 1);
}

void NativeWallet::removeDeadSessions(const QDir &folder)
{
  // Session folders left by children that ended with their controller killed.
  vorn_session::removeDead(folder, QStringLiteral(".session-XXXXXX"));
}

void NativeWallet::removeLeftovers(const QString &folder)
{
  removeDeadSessions(QDir(folder));
  vorn_private_file::removeStaleWriteChecks(folder);
}

// Starts the child in a fresh session folder and begins waiting for its login. attempt counts from
// 1, and serviceEnded calls again with the next number. ready is kept in the poll until the login
// is there; if a step here fails, it is dropped without being run.
void NativeWallet::launch(std::function<void()> ready, int attempt)
{
  startCause = vorn_save::Cause::unknown;
  const QString program = engine();
  const QFileInfo programInfo(program);
  if (!programInfo.isFile() || !programInfo.isExecutable() || !vorn_private_file::makeFolder(walletDirectory.absolutePath()))
  {
    fail(QT_TR_NOOP("Místní jádro VORN není dostupné."));
    return;
  }
  // Port 0 makes the system choose a free one. The probe holds it while the folder and arguments
  // are prepared and lets go just before the child starts.
  QTcpServer portProbe;
  if (!nodeBridge.start() || !portProbe.listen(QHostAddress(QHostAddress::LocalHost), 0))
  {
    fail(QT_TR_NOOP("Místní spojení se nepodařilo otevřít."));
    return;
  }
  rpcPort = portProbe.serverPort();
  // On a repeated start this still holds the folder of the child that ended, so it is released
  // before leftovers are cleared and a new folder is made.
  sessionDirectory.reset();
  removeLeftovers(walletDirectory.absolutePath());
  sessionDirectory =
      std::make_unique<vorn_session::Folder>(walletDirectory.absoluteFilePath(QStringLiteral(".session-XXXXXX")));
  if (!sessionDirectory->isValid())
  {
    sessionDirectory.reset();
    fail(startFailure(QT_TR_NOOP("Soukromou relaci nelze vytvořit.")));
    return;
  }
  // The child ends with this program, also when it is killed: the service
  // answers SIGTERM by storing the wallet, and the keys file is free again.
  vorn_child::tie(serviceProcess, sessionDirectory->lockPath());
  // pollLogin looks for the login file in this folder, so the child has to run in it.
  serviceProcess.setWorkingDirectory(sessionDirectory->path());
  serviceProcess.setProgram(program);
  // The service listens on loopback only, and its daemon address is the node bridge, so its
  // traffic to a node passes through this program. Both links stay on this machine, which is why
  // they run without TLS.
  serviceProcess.setArguments({QStringLiteral("--wallet-dir"), walletDirectory.absolutePath(),
                               QStringLiteral("--rpc-bind-ip"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("--rpc-bind-port"), QString::number(rpcPort),
                               QStringLiteral("--daemon-address"),
                               QStringLiteral("127.0.0.1:%1").arg(nodeBridge.serverPort()),
                               QStringLiteral("--rpc-ssl"), QStringLiteral("disabled"),
                               QStringLiteral("--daemon-ssl"), QStringLiteral("disabled"),
                               QStringLiteral("--allow-mismatched-daemon-version"),
                               QStringLiteral("--log-file"), QProcess::nullDevice(),
                               QStringLiteral("--log-level"), QStringLiteral("0")});
  portProbe.close();
  serviceProcess.start(QIODevice::ReadWrite);

  auto poll = std::make_shared<LoginPoll>();
  poll->generation = generation;
  poll->attempt = attempt;
  poll->ready = std::move(ready);
  poll->timer = new QTimer(this);
  poll->timer->setInterval(100);
  connect(poll->timer, &QTimer::timeout, this, [this, poll]() { pollLogin(poll); });
  poll->timer->start();
  // Lets serviceEnded recognise a child that ended before its login and start it again.
  starting = poll;
}

// One look at the login file, repeated by the timer. The file must read "user:password" with a
// single colon, a user that is not empty and at least 12 bytes of password. A missing, unfinished
// or unfitting file is not an error yet: the next tick reads it again until the tries run out or
// the child has ended.
void NativeWallet::pollLogin(const std::shared_ptr<LoginPoll> &poll)
{
  if (poll->generation != generation)
  {
    stopPoll(poll);
    return;
  }
  QByteArray buffer(loginLimit, '\0');
  qsizetype length = 0;
  const QByteArray path = QFile::encodeName(QDir(sessionDirectory->path()).absoluteFilePath(loginFileName(rpcPort)));
  // O_NOFOLLOW refuses a symbolic link in place of the file, and O_CLOEXEC keeps the descriptor
  // out of programs started meanwhile.
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0)
  {
    const ssize_t got = ::read(fd, buffer.data(), loginLimit);
    // A read that fails or fills the whole buffer counts as nothing read.
    length = got > 0 && got < loginLimit ? got : 0;
    ::close(fd);
  }
  qsizetype begin = 0;
  qsizetype end = length;
  // Leading and trailing white space, such as a final line break, must not become part of the user
  // or the password.
  while (begin < end && QChar::isSpace(static_cast<uchar>(buffer[begin])))
    ++begin;
  while (end > begin && QChar::isSpace(static_cast<uchar>(buffer[end - 1])))
    --end;
  qsizetype colon = -1;
  int colons = 0;
  for (qsizetype i = begin; i < end; ++i)
    if (buffer[i] == ':')
    {
      ++colons;
      colon = i;
    }
  const bool accepted = colons == 1 && colon > begin && end - (colon + 1) >= 12;
  if (accepted)
  {
    rpcUser = QString::fromUtf8(buffer.constData() + begin, colon - begin);
    vorn_secret::wipe(rpcPassword);
    rpcPassword = QString::fromUtf8(buffer.constData() + colon + 1, end - (colon + 1));
  }
  // Wiped before the branch, so the password leaves the buffer whether the login was accepted or
  // not.
  vorn_secret::wipe(buffer);
  if (accepted)
  {
    // Stopped before ready runs, so that a later tick cannot run it a second time.
    stopPoll(poll);
    const std::function<void()> ready = std::move(poll->ready);
    ready();
    return;
  }
  if (++poll->tries >= loginPolls || serviceProcess.state() == QProcess::NotRunning)
  {
    stopPoll(poll);
    // Locking comes first because it clears the status, which would remove the failure line.
    lock();
    fail(startFailure(QT_TR_NOOP("Místní jádro VORN se nepodařilo spustit.")));
  }
}

// Entry point of opening, creating and restoring a wallet. It does nothing while another operation
// runs or a wallet is open. A password is required in each case, but the minimum of eight
// characters holds only for a new wallet, so an existing one with a shorter password can still be
// opened. A restore phrase is refused where a keys file exists.
void NativeWallet::access(const QString &password, const QString &restoreWords)
{
  if (operationBusy || open())
    return;
  const bool keys = exists();
  if (password.isEmpty() || (!keys && password.size() < 8))
  {
    fail(QT_TR_NOOP("Pro novou peněženku zadej heslo alespoň o osmi znacích."));
    return;
  }
  if (keys && !restoreWords.isEmpty())
  {
    fail(QT_TR_NOOP("V tomto zařízení už je uložená nativní peněženka."));
    return;
  }
  // Stays set across the asynchronous steps, so a second call returns at the top until
  // identityReply or a lock clears it.
  operationBusy = true;
  status = QT_TR_NOOP("Otevírám místní peněženku…");
  emit changed();
  auto secrets = std::make_shared<UnlockSecrets>();
  // Own copies, so that wiping them leaves the caller's strings alone.
  secrets->password = QString(password.constData(), password.size());
  secrets->words = QString(restoreWords.constData(), restoreWords.size());
  // The callbacks share ownership of the secrets; if the start fails, letting go of the last one
  // wipes them.
  start([this, secrets]() { unlock(secrets); });
}

// Picks the request by what is there: open_wallet for an existing keys file,
// restore_deterministic_wallet for a phrase with any visible character, create_wallet otherwise.
// The keys file is looked for again because the child's start lies between access and this step.
void NativeWallet::unlock(const std::shared_ptr<UnlockSecrets> &secrets)
{
  const bool keys = exists();
  // The secrets go straight into a body that is wiped when the reply comes,
  // never into a JSON object whose copies cannot be wiped.
  vorn_secret::JsonWriter params;
  QString method;
  params.begin();
  params.member(QStringLiteral("filename"), QJsonValue(QStringLiteral("vorn")));
  if (keys)
    method = QStringLiteral("open_wallet");
  else if (hasNonSpace(secrets->words))
    method = QStringLiteral("restore_deterministic_wallet");
  else
  {
    method = QStringLiteral("create_wallet");
    params.member(QStringLiteral("language"), QJsonValue(QStringLiteral("English")));
  }
  params.secretMember(QStringLiteral("password"), secrets->password);
  if (method == QLatin1String("restore_deterministic_wallet"))
  {
    // Height 0 makes the service scan from the start of the chain, since nothing here knows when
    // the phrase was first used.
    params.member(QStringLiteral("restore_height"), QJsonValue(0));
    QString seed = vorn_secret::simplified(secrets->words);
    params.secretMember(QStringLiteral("seed"), seed);
    vorn_secret::wipe(seed);
  }
  params.end();
  post(
      method, params.take(),
      [this, secrets](const QJsonObject &) {
        // A new random key for each unlock, so a tag from an earlier session matches nothing. The
        // tag has to be made before the password is wiped below.
        tagKey = QByteArray(crypto_auth_KEYBYTES, '\0');
        randombytes_buf(tagKey.data(), static_cast<size_t>(tagKey.size()));
        unlockTag = passwordTag(secrets->password, tagKey);
        vorn_secret::wipe(secrets->password);
        vorn_secret::wipe(secrets->words);
        identity();
      },
      nullptr,
      [this, secrets, keys](int) {
        // keys was read before the request, so the message speaks of the action that was tried,
        // whatever the folder holds by now.
        vorn_secret::wipe(secrets->password);
        vorn_secret::wipe(secrets->words);
        // The service's words for a keys file locked by another program.
        if (errorMessage.contains(QLatin1String(" is opened by another wallet program")))
          fail(QT_TR_NOOP("Peněženku má otevřenou jiný program. Ukonči ho a zkus to znovu."));
        else
          fail(refusedWrite(vorn_save::ofServiceMessage(errorMessage), keys,
                            keys ? QT_TR_NOOP("Peněženku se nepodařilo odemknout. Zkontroluj heslo.")
                                 : QT_TR_NOOP("Peněženku se nepodařilo vytvořit. Při obnově ověř všechna slova i jejich "
                                              "pořadí.")));
      },
      // A restore answers with the phrase it restored.
      "seed");
}

void NativeWallet::identity()
{
  call(QStringLiteral("get_address"), QJsonObject{{QStringLiteral("account_index"), 0}},
       [this](const QJsonObject &result) { identityReply(result); });
}

// Last step of an unlock. A missing address, or a payment record that exists but cannot be read or
// does not verify, locks the wallet again; opening it regardless would lose sight of a payment
// already under way. No record at all is the ordinary case.
void NativeWallet::identityReply(const QJsonObject &result)
{
  address = result.value(QLatin1String("address")).toString();
  if (address.isEmpty())
  {
    lock();
    fail(QT_TR_NOOP("Jádro nevrátilo příjmovou adresu."));
    return;
  }
  QFile journal(walletDirectory.absoluteFilePath(QStringLiteral("relay.json")));
  if (journal.exists())
  {
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (!journal.open(QIODevice::ReadOnly) || journal.size() > vorn_payment::relayJournalLimit)
    {
      lock();
      fail(QT_TR_NOOP("Záznam rozpracované platby nelze načíst."));
      return;
    }
    if (!readRelayJournal(journal.readAll(), address, pendingPayment))
    {
      lock();
      fail(QT_TR_NOOP("Záznam rozpracované platby nelze ověřit."));
      return;
    }
    // From here the payment taken from the record counts as committed, which review passes on.
    relayPending = true;
  }
  operationBusy = false;
  status = QT_TR_NOOP("Peněženka je odemčená.");
  emit changed();
  refresh();
}

// deleteLater is needed because this also runs inside the timer's own timeout signal. starting is
// cleared only if it still points to this poll, so a newer start is left alone.
void NativeWallet::stopPoll(const std::shared_ptr<LoginPoll> &poll)
{
  poll->timer->stop();
  poll->timer->deleteLater();
  if (starting == poll)
    starting.reset();
}

// Called whenever the child ends. An intended end is recognised by the missing session folder,
// which lockWallet takes away before it stops the child. A child that ends before its login is
// started again: attempts 1 and 2 lead to another launch, attempt 3 falls through to the lock and
// the message.
void NativeWallet::serviceEnded()
{
  if (!sessionDirectory)
    return;
  // Worked out before lock, which raises generation and would make the comparison fail.
  const bool wasStarting = starting && starting->generation == generation;
  if (wasStarting && starting->attempt < serviceStarts)
  {
    const std::shared_ptr<LoginPoll> ended = starting;
    stopPoll(ended);
    launch(std::move(ended->ready), ended->attempt + 1);
    return;
  }
  lock();
  const StatusLine ended(QT_TR_NOOP("Místní jádro peněženky se ukončilo. Peněženku můžeš znovu odemknout."));
  // A service that cannot write its login in the wallet folder ends before it.
  fail(wasStarting ? startFailure(ended) : ended);
}

// Examines the wallet folder after a failed start. Lack of space or of write permission replaces
// the given line, and the cause found stays in startCause.
StatusLine NativeWallet::startFailure(const StatusLine &otherwise)
{
  startCause = vorn_save::ofFolder(walletDirectory.absolutePath());
  return refusedWrite(startCause, exists(), otherwise);
}

// Checks a typed password against the tag made at unlock, without asking the service. The lengths
// are tested first because the comparison reads crypto_auth_BYTES from both sides, and lockWallet
// leaves the tag wiped. sodium_memcmp takes the same time wherever the tags differ.
bool NativeWallet::matchesPassword(const QString &password) const
{
  if (!open() || unlockTag.size() != crypto_auth_BYTES || tagKey.size() != crypto_auth_KEYBYTES)
    return false;
  QByteArray tag = passwordTag(password, tagKey);
  const bool same = sodium_memcmp(tag.constData(), unlockTag.constData(), crypto_auth_BYTES) == 0;
  vorn_secret::wipe(tag);
  return same;
}

void NativeWallet::lock() { lockWallet(LockLine::bookClosed); }

void NativeWallet::lockKeepingBookOpen() { lockWallet(LockLine::bookOpen); }

void NativeWallet::lockForSession()
{
  // Without an unsaved change there is no loss to report. Otherwise the result of the child's
  // closing save selects the log message.
  if (!unsavedChange())
  {
    lock();
    return;
  }
  // The service stores the wallet as it ends and says by its exit whether that held.
  if (lockWallet(LockLine::bookClosed))
    qWarning("Ended by the session while the last save of the wallet had failed: the wallet service's own save as "
             "it ended succeeded, and what changed since the last save is kept.");
  else
    qWarning("Ended by the session while the last save of the wallet had failed: the wallet service's own save as "
             "it ended failed too, and what changed since the last save is not kept (address book, recipient "
             "records); the blocks, received coins and payments of that time are read again from the blockchain at "
             "the next unlock.");
}

// Closes the wallet in a fixed order: late replies are cut off, listeners are told, the state is
// cleared, the child is ended, and only then is the status line chosen, because it depends on the
// child's closing save. It also works with no wallet open and no child running, as after a failed
// start. The result is true only when a running child ended by itself with exit code 0; without a
// child it is false.
bool NativeWallet::lockWallet(LockLine line)
{
  // Taken before the state goes: the closing line says what was not kept.
  const bool dropped = unsavedChange();
  // Makes requests under way and a running login poll stale before anything they could touch is
  // cleared.
  ++generation;
  ++wordsGeneration;
  wordsTimer.stop();
  if (!shownWords.isEmpty())
  {
    vorn_secret::wipe(shownWords);
    emit wordsChanged();
  }
  // Sent while the address, balance and history are still filled, so directly connected slots can
  // read them one last time.
  emit closed();

  syncTimer.stop();
  syncedHeight = -1;
  scannedHeight = -1;
  networkBlocks = -1;
  pollPending = false;
  verifyPending = false;
  refreshRequired = false;
  syncHoldsBusy = false;
  syncStatus.clear();

  voiceIdSet.clear();
  voiceRegistered.clear();
  voiceRegisterAfter = 0;
  voiceIndexAfter = 0;
  voiceIndexPending = false;
  remoteVoiceIds.clear();
  attachmentAttempts = 0;
  attachmentRetryAt = 0;
  failedOutbox.clear();
  autoVoiceTried.clear();
  recoveryCheckAt = 0;
  relayRetryAt = 0;
  relayFailures = 0;
  contacts.clear();
  contactsStatus.clear();
  contactsStoreMessage.clear();
  contactsBusy = false;
  contactsSavePending = false;
  emit contactsChanged();

  stakingReady = false;
  stakes.clear();
  emit syncChanged();

  // Read before the address is cleared. Without an open wallet no closing line is set, and the
  // status stays empty for the caller's own message.
  const bool wasOpen = !address.isEmpty();
  genesisProof.clear();
  genesisError.clear();
  ++invoiceGeneration;
  genesisSigning = false;
  invoiceAddress.clear();
  parishStatus.clear();
  manaSignature.clear();
  manaAvailable.clear();
  manaConfirmed.clear();
  address.clear();
  balance.clear();
  unlocked.clear();
  history.clear();
  historyReceipts = QJsonObject();
  recipientValidation.clear();
  historyReceiptWarning.clear();
  // Only the copy in memory goes. relay.json is not touched, and identityReply reads it again at
  // the next unlock.
  pendingPayment = QJsonObject();
  relayPending = false;
  acceptedUnsaved = false;
  saveFailed = false;
  saveCause = vorn_save::Cause::unknown;

  vorn_secret::wipe(unlockTag);
  vorn_secret::wipe(tagKey);

  transferId.clear();
  altarReceipt.clear();
  operationBusy = false;
  status.clear();

  // Taken first, so the end of the child below is not reported as a crash.
  std::unique_ptr<vorn_session::Folder> session = std::move(sessionDirectory);
  bool savedAtEnd = false;
  if (serviceProcess.state() != QProcess::NotRunning)
  {
    // The child has 3.5 seconds to store the wallet, then it is killed and waited for up to 1.5
    // seconds more. The calling thread is blocked meanwhile, about five seconds at worst.
    serviceProcess.terminate();
    // Asked to end, the service stores the wallet and ends with 0 only when that held.
    savedAtEnd = serviceProcess.waitForFinished(3500) && serviceProcess.exitStatus() == QProcess::NormalExit &&
                 serviceProcess.exitCode() == 0;
    if (serviceProcess.state() != QProcess::NotRunning)
    {
      serviceProcess.kill();
      serviceProcess.waitForFinished(1500);
    }
  }
  // Drops cached logins and open connections, which belong to the child that has ended; the next
  // child writes a login of its own.
  rpcNetwork.clearAccessCache();
  rpcUser.clear();
  vorn_secret::wipe(rpcPassword);
  // Stopped after the child, whose connection to the daemon leads through it.
  nodeBridge.stop();
  // What the service's own save as it ended kept was not dropped.
  if (wasOpen && line != LockLine::none)
    status = dropped && !savedAtEnd ? StatusLine(QT_TR_NOOP("Peněženka je zamčená bez posledního uložení. Co se od posledního uložení "
                                             "změnilo, se neuložilo (adresář, záznamy příjemců); bloky, příjmy a platby "
                                             "z té doby peněženka při příštím odemčení znovu načte z blockchainu."))
             : line == LockLine::bookClosed ? StatusLine(QT_TR_NOOP("Kniha je zavřená. Peněženka je zamčená."))
                                            : StatusLine(QT_TR_NOOP("Peněženka je zamčená. Kniha zůstává otevřená."));
  emit changed();
  // Released only now that the child which worked in the folder has been ended.
  session.reset();
  return savedAtEnd;
}

void NativeWallet::changeDirectory(const QString &path)
{
  // Another wallet of the open book: nothing was closed.
  lockWallet(LockLine::none);
  // Set after the lock, because until then the child and the open state belong to the old folder.
  walletDirectory = QDir(path);
  emit changed();
}

void NativeWallet::setLocalNodeEndpoint(const QString &endpoint) { nodeBridge.setLocalEndpoint(endpoint); }

// The pending payment as the pages show it, empty when there is none or the wallet is not open.
// Missing fields come out as empty texts, 0 or false, so a page can read each key without testing
// for it.
QVariantMap NativeWallet::review() const
{
  if (pendingPayment.isEmpty() || !open())
    return {};
  QVariantMap map;
  for (const char *key : {"recipient", "amount", "fee", "id", "variableSymbol", "kind", "altarOffering"})
    map.insert(QLatin1String(key), pendingPayment.value(QLatin1String(key)).toString());
  map.insert(QStringLiteral("days"), pendingPayment.value(QLatin1String("days")).toInt(0));
  map.insert(QStringLiteral("committed"), relayPending);
  // True when the payment was accepted and only its saving is left to do.
  map.insert(QStringLiteral("saveOnly"), relayPending && acceptedUnsaved);
  map.insert(QStringLiteral("partCount"), pendingPayment.value(QLatin1String("parts")).toArray().size());
  // partIndex counts from 0 and the pages from 1, so index 0 shows as part 1; a payment without
  // the field shows the same.
  map.insert(QStringLiteral("partNumber"), pendingPayment.value(QLatin1String("partIndex")).toInt(0) + 1);
  map.insert(QStringLiteral("recipients"), pendingPayment.value(QLatin1String("recipients")).toArray().toVariantList());
  // The explicit flag decides where the payment has one; otherwise a voice object in it is the
  // sign.
  map.insert(QStringLiteral("hasVoice"), pendingPayment.contains(QLatin1String("hasAudio"))
                                             ? pendingPayment.value(QLatin1String("hasAudio")).toBool()
                                             : pendingPayment.value(QLatin1String("voice")).isObject());
  map.insert(QStringLiteral("hasMessage"), pendingPayment.value(QLatin1String("hasMessage")).toBool());
  return map;
}

// The text that is signed to prove control of the address. It names the chain's genesis and the
// address, so a signature over it cannot stand for another chain or wallet. Any change to its form
// makes earlier signatures fail to verify.
QString NativeWallet::genesisMessage() const
{
  if (!open())
    return {};
  return QStringLiteral("VORN-GENESIS-ADDRESS-CONTROL/1|") + QLatin1String(vorn_mainnet::genesis) +
         QLatin1Char('|') + address;
}

// The length test turns down the empty address of a locked wallet before the comparison.
bool NativeWallet::genesisFounder() const
{
  return address.size() == 95 && address == QLatin1String(vorn_mainnet::founder);
}

QStringList NativeWallet::voiceIds() const { return QStringList(voiceIdSet.cbegin(), voiceIdSet.cend()); }

// Writes the same settings key the constructor reads, where a missing value counts as switched on.
void NativeWallet::setAutoVoice(bool enabled)
{
  if (enabled == autoVoice)
    return;
  autoVoice = enabled;
  QSettings().setValue(QStringLiteral("voice/automatic"), enabled);
  emit changed();
}

// Runs when the timer expires and may be called at any other time. The phrase is wiped before the
// signal, so pages that read it again find nothing, and without a shown phrase no signal is sent.
void NativeWallet::hideWords()
{
  ++wordsGeneration;
  wordsTimer.stop();
  if (!shownWords.isEmpty())
  {
    vorn_secret::wipe(shownWords);
    emit wordsChanged();
  }
}
