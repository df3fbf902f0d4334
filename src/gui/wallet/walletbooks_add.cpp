// Adding a book: a second controller with a service child of its own builds
// the new wallet in a fresh folder, step by step; only a finished, verified
// wallet enters the index. Every failure removes the folder and wipes the
// secrets.
#include <cerrno>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "gui/wallet/nativewallet.h"
#include "gui/common/picked_file.h"
#include "gui/common/private_file.h"
#include "gui/common/secrets.h"
#include "gui/wallet/walletbooks.h"
#include "gui/wallet/walletbooks_job.h"

namespace
{
// Makes a new wallet in a temporary folder through a controller separate from the one in use, then
// switches to it. add checks the input and fills the job; run creates, restores or opens the
// wallet, readAddress refuses an address already known, personalise handles the user's own words,
// and verifyKey reopens the result before commit lists it. The steps are chained through rpc
// replies and share their state in job, whose presence means busy. Until commit, reject can end
// the chain at any step and the wallet in use stays as it was.
const QString original = QStringLiteral("original");
const QString personalWordsKey = QStringLiteral("vorn.personal.words.v1");
constexpr qint64 backupLimit = 4194304;
constexpr qsizetype wordsLimit = 2048;
constexpr int recoveryWords = 25;
const char *const noBackupFolder =
    QT_TRANSLATE_NOOP("WalletBooks", "Záložní soubor %1 se nepodařilo uložit: jeho složka neexistuje. Vyber jiné umístění.");

// An ordinary QString copy shares its buffer; this constructor allocates a new one, so the copy
// can be wiped on its own.
QString deepCopy(const QString &text) { return QString(text.constData(), text.size()); }

// Counted in place: a split would copy every word into a list nobody wipes.
qsizetype wordCount(const QString &words)
{
  qsizetype count = 0;
  bool inWord = false;
  for (const QChar c : words)
  {
    const bool space = c == QLatin1Char(' ');
    // Counts the first character of each word: "ab  cd" gives 2 despite the double space. Only the
    // plain space separates, so callers pass text that vorn_secret::simplified has already been
    // through.
    count += !space && !inWord;
    inWord = !space;
  }
  return count;
}

}  // namespace


// Compares canonical folders, so a detour through links or ".." is seen. The added slash keeps
// neighbours apart: with base /w, a file in /w/books is held and one in /w2 is not. Before the
// wallet's folder exists there is no base and the answer is false.
bool WalletBooks::holds(const QString &path) const
{
  const QFileInfo file(path);
  const QString base = QFileInfo(root.absolutePath()).canonicalFilePath();
  const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
  return !base.isEmpty() && (parent == base || parent.startsWith(base + QLatin1Char('/')) || file.isSymLink());
}

WalletBooks::~WalletBooks()
{
  // Destroying the controller must not call back into an object that is itself being destroyed.
  if (job && job->controller)
    disconnect(job->controller.get(), nullptr, this, nullptr);
  job.reset();
}

// Refusals up to the creation of the job leave the wallet in use and the index untouched and are
// shown at once. From then on a failure has to go through reject, which also takes the job down.
void WalletBooks::add(const QString &mode, const QString &password, const QString &words, const QUrl &backup)
{
  if (job || native.busy())
    return;
  if (!indexValid)
  {
    refuseAddition(QT_TR_NOOP("Seznam peněženek se nepodařilo ověřit."));
    return;
  }
  if (!native.review().isEmpty())
  {
    refuseAddition(QT_TR_NOOP("Nejdřív dokonči nebo zruš rozpracovanou platbu."));
    return;
  }
  // The new book is opened in the open wallet's place once it is made.
  if (native.unsavedChange())
  {
    refuseAddition(unsavedRefusal);
    return;
  }
  // An existing wallet must be confirmed by its own password, which the new book then gets as
  // well; only a first wallet sets a new one, of at least 8 characters.
  if (native.exists() ? !native.matchesPassword(password) : password.size() < 8)
  {
    refuseAddition(QT_TR_NOOP("Zkontroluj heslo peněženky."));
    return;
  }
  const bool personalMode = mode == QLatin1String("personal");
  const bool backupMode = mode == QLatin1String("backup");
  if (mode != QLatin1String("random") && mode != QLatin1String("seed") && !personalMode && !backupMode)
    return;
  // An own copy first: normalising may hand back the caller's own buffer.
  QString typed = deepCopy(words);
  QString composed = typed.normalized(QString::NormalizationForm_C);
  // The words serve as a password, so equal words must give equal text: an "e" with a combining
  // accent becomes the single character "é", and runs of spaces stop mattering.
  QString normalized = vorn_secret::simplified(composed);
  vorn_secret::wipe(composed);
  vorn_secret::wipe(typed);
  const auto refuse = [this, &normalized](const char *source) {
    vorn_secret::wipe(normalized);
    refuseAddition(source);
  };
  if (mode == QLatin1String("seed") && wordCount(normalized) != recoveryWords)
  {
    refuse(QT_TR_NOOP("Zadej všech 25 slov nativní zálohy ve správném pořadí."));
    return;
  }
  // The same argument has two roles: "personal" writes the backup to this path, "backup" reads it
  // from there.
  if (personalMode || backupMode)
  {
    const QString path = vorn_picked_file::path(backup);
    if (path.isEmpty())
    {
      refuse(QT_TR_NOOP("Vyber záložní soubor a zadej vlastní slova."));
      return;
    }
    // The file is chosen: only the words are wanting.
    if (normalized.isEmpty() || normalized.size() > wordsLimit)
    {
      refuse(QT_TR_NOOP("Zadej vlastní slova (nejvýš 2048 znaků)."));
      return;
    }
    const QFileInfo file(path);
    // Asked before holds, which also answers true for a link and would blame the wallet's folder
    // instead.
    if (file.isSymLink())
    {
      vorn_secret::wipe(normalized);
      refuseAddition(StatusLine(QT_TR_NOOP("Záložní soubor %1 je symbolický odkaz. Vyber soubor, ne odkaz."), {path}));
      return;
    }
    if (holds(path))
    {
      refuse(QT_TR_NOOP("Vyber záložní soubor mimo složku peněženky."));
      return;
    }
    // Gone since it was chosen: said before the new wallet is made, not after.
    if (personalMode && !QFileInfo(file.absolutePath()).isDir())
    {
      vorn_secret::wipe(normalized);
      refuseAddition(StatusLine(noBackupFolder, {path}));
      return;
    }
  }
  const char *const noFolder = QT_TR_NOOP("Pro novou peněženku nelze vytvořit složku.");
  // The parent first, then "books" inside it, as the temporary folder below needs both.
  if (!vorn_private_file::makeFolder(root.absolutePath()) ||
      !vorn_private_file::makeFolder(root.absoluteFilePath(QStringLiteral("books"))))
  {
    vorn_secret::wipe(normalized);
    refuseAddition(refusedWrite(vorn_save::ofFolder(root.absolutePath()), noFolder));
    return;
  }
  auto next = std::make_unique<Job>();
  next->words = normalized;
  // The folder goes away with its object unless commit says otherwise. Its generated name, such as
  // book-a1B2c3, later becomes the book's id and has to satisfy validId.
  next->directory = std::make_unique<QTemporaryDir>(root.absoluteFilePath(QStringLiteral("books/book-XXXXXX")));
  if (!next->directory->isValid())
  {
    // The job's words share this buffer, so the job goes before the text is wiped.
    next.reset();
    vorn_secret::wipe(normalized);
    refuseAddition(refusedWrite(vorn_save::ofFolder(root.absoluteFilePath(QStringLiteral("books"))), noFolder));
    return;
  }
  next->mode = mode;
  next->password = deepCopy(password);
  next->backup = backup;
  // What commit compares to notice that the wallet in use was changed or replaced while the new
  // one was being made.
  next->previousAddress = native.address;
  next->previousGeneration = native.generation;
  next->controller = std::make_unique<NativeWallet>(next->directory->path());
  job = std::move(next);
  // The job holds the only copy now.
  normalized = QString();
  status = QT_TR_NOOP("Připravuji peněženku…");
  additionLine = true;
  emit changed();

  if (backupMode)
  {
    const char *const unreadable = QT_TR_NOOP("Záložní soubor se nepodařilo načíst.");
    const QByteArray keys = readFile(vorn_picked_file::path(backup), backupLimit);
    if (keys.isEmpty())
    {
      reject(unreadable);
      return;
    }
    // The backup is sound when only its copy into the new book's folder fails:
    // the folder is named then, as for any new wallet it would not take.
    if (!vorn_private_file::write(QDir(job->directory->path()).absoluteFilePath(QStringLiteral("vorn.keys")), keys))
    {
      const vorn_save::Cause cause = vorn_save::ofErrno(errno);
      reject(refusedWrite(cause != vorn_save::Cause::unknown ? cause : vorn_save::ofFolder(job->directory->path()),
                          unreadable));
      return;
    }
  }
  NativeWallet *controller = job->controller.get();
  // Set ahead of the connection: while it is true, the handler below does not take a change for a
  // failed start.
  controller->operationBusy = true;
  connect(controller, &NativeWallet::changed, this, [this, controller]() {
    // A controller that is idle and yet has a status text has failed to start. The pointer
    // comparison keeps the handler to the job it was made for.
    if (job && !job->finished && job->controller.get() == controller && !controller->operationBusy &&
        !controller->status.isEmpty())
      reject(refusedWrite(controller->startCause, QT_TR_NOOP("Místní jádro se nepodařilo otevřít.")));
  });
  controller->start([this]() { run(); });
}

void WalletBooks::rpc(const QString &method, QByteArray params, std::function<void(const QJsonObject &)> onResult,
                      const char *secretMember)
{
  // Callers must hold a live job. Replies are passed on only while the job is unfinished, so the
  // step handlers use job without checking it again; a refused call ends the whole addition.
  NativeWallet *controller = job->controller.get();
  // The body, with any password or words in it, is wiped once answered.
  controller->post(
      method, std::move(params),
      [this, onResult = std::move(onResult)](const QJsonObject &result) {
        if (job && !job->finished)
          onResult(result);
      },
      nullptr,
      // A failed write of the new wallet's files names its cause.
      [this, controller](int) {
        reject(refusedWrite(vorn_save::ofServiceMessage(controller->errorMessage),
                            QT_TR_NOOP("Jádro odmítlo operaci. Zkontroluj slova a vybranou zálohu.")));
      },
      secretMember);
}

// For parameters without secrets; those with a password or words are written through secretMember
// by the step itself.
void WalletBooks::rpc(const QString &method, const QJsonObject &params,
                      std::function<void(const QJsonObject &)> onResult)
{
  vorn_secret::JsonWriter text;
  text.object(params);
  rpc(method, text.take(), std::move(onResult));
}

// The next step reopens the same files, often under another password, so it runs only after the
// close has been answered.
void WalletBooks::closeThen(std::function<void()> next)
{
  rpc(QStringLiteral("close_wallet"), QJsonObject(), [next = std::move(next)](const QJsonObject &) { next(); });
}

void WalletBooks::run()
{
  if (!job || job->finished)
    return;
  const bool ownWords = job->mode == QLatin1String("personal") || job->mode == QLatin1String("backup");
  // The password the wallet file has at this stage. With own words it is the words: a backup was
  // locked with them, and a "personal" wallet is created under them so that its key file can be
  // copied out as the backup. The other modes use the final password from the start.
  const QString &secret = ownWords ? job->words : job->password;
  vorn_secret::JsonWriter params;
  QString method;
  params.begin();
  params.member(QStringLiteral("filename"), QJsonValue(QStringLiteral("vorn")));
  if (job->mode == QLatin1String("backup"))
  {
    method = QStringLiteral("open_wallet");
    params.secretMember(QStringLiteral("password"), secret);
  }
  else if (job->mode == QLatin1String("seed"))
  {
    method = QStringLiteral("restore_deterministic_wallet");
    params.secretMember(QStringLiteral("password"), secret);
    params.member(QStringLiteral("restore_height"), QJsonValue(0));
    params.secretMember(QStringLiteral("seed"), job->words);
  }
  else
  {
    method = QStringLiteral("create_wallet");
    params.member(QStringLiteral("language"), QJsonValue(QStringLiteral("English")));
    params.secretMember(QStringLiteral("password"), secret);
  }
  params.end();
  // A restore answers with the phrase it restored.
  rpc(method, params.take(), [this](const QJsonObject &) { readAddress(); }, "seed");
}

void WalletBooks::readAddress()
{
  rpc(QStringLiteral("get_address"), QJsonObject{{QStringLiteral("account_index"), 0}},
      [this](const QJsonObject &result) {
        job->address = result.value(QLatin1String("address")).toString();
        if (!validAddress(job->address))
        {
          reject(QT_TR_NOOP("Jádro nevrátilo nativní adresu VORN."));
          return;
        }
        // The wallet in use is compared separately because the index is empty until the first
        // addition, so it may not be listed.
        bool known = job->address == job->previousAddress;
        for (const QJsonValue &value : books)
          known = known || value.toObject().value(QLatin1String("address")).toString() == job->address;
        if (known)
        {
          reject(QT_TR_NOOP("Tuto adresu už máš mezi uloženými peněženkami."));
          return;
        }
        // These two already have their final password and need no backup file, so they go straight
        // to the check.
        if (job->mode == QLatin1String("random") || job->mode == QLatin1String("seed"))
        {
          closeThen([this]() { verifyKey(); });
          return;
        }
        vorn_secret::JsonWriter query;
        query.object(QJsonObject{{QStringLiteral("key_type"), QStringLiteral("mnemonic")}});
        // A backup that opens may still hold a wallet without a 25-word phrase. Only the number of
        // words is wanted, and both copies of the phrase are wiped before the count is judged.
        rpc(QStringLiteral("query_key"), query.take(),
            [this](const QJsonObject &) {
              QString mnemonic = job->controller->replySecret;
              QString simplified = vorn_secret::simplified(mnemonic);
              const qsizetype count = wordCount(simplified);
              vorn_secret::wipe(simplified);
              vorn_secret::wipe(mnemonic);
              if (count != recoveryWords)
              {
                reject(QT_TR_NOOP("Záloha neobsahuje nativní peněženku s 25 slovy."));
                return;
              }
              closeThen([this]() { personalise(); });
            },
            "key");
      });
}

// The order matters: the key file is copied out while it is still locked with the user's words,
// and only then does the wallet get the everyday password. In "backup" mode the file already
// exists, so only the second half runs.
void WalletBooks::personalise()
{
  if (job->mode == QLatin1String("personal"))
  {
    const char *const failure = QT_TR_NOOP("Uložení a kontrola záložního souboru se nezdařily.");
    const QByteArray keys =
        readFile(QDir(job->directory->path()).absoluteFilePath(QStringLiteral("vorn.keys")), backupLimit);
    const QString path = vorn_picked_file::path(job->backup);
    if (path.isEmpty() || keys.isEmpty())
    {
      reject(failure);
      return;
    }
    if (!vorn_private_file::write(path, keys))
    {
      // The folder chosen, not the wallet's, is named: the user picks another.
      const int error = errno;
      const QStringList file{path};
      if (error == ENOENT || error == ENOTDIR)
        reject(StatusLine(noBackupFolder, file));
      else if (vorn_save::ofErrno(error) == vorn_save::Cause::noSpace)
        reject(StatusLine(QT_TR_NOOP("Záložní soubor %1 se nepodařilo uložit: ve složce není dost volného místa. "
                                     "Uvolni místo nebo vyber jiné umístění."), file));
      else if (vorn_save::ofErrno(error) == vorn_save::Cause::noPermission)
        reject(StatusLine(QT_TR_NOOP("Záložní soubor %1 se nepodařilo uložit: do složky nelze zapisovat (chybí "
                                     "oprávnění). Vyber jiné umístění."), file));
      else if (vorn_save::ofErrno(error) == vorn_save::Cause::badName)
        reject(StatusLine(QT_TR_NOOP("Záložní soubor %1 se nepodařilo uložit: souborový systém složky nepřijímá "
                                     "některý znak jeho názvu. Vyber jiný název nebo jiné umístění."), file));
      else
        reject(failure);
      return;
    }
    // The backup is read back and compared byte for byte before the wallet is changed any further.
    if (readFile(path, backupLimit) != keys)
    {
      reject(StatusLine(QT_TR_NOOP("Záložní soubor %1 se po uložení nepodařilo přečíst beze změny. Vyber jiné "
                                   "umístění."), {path}));
      return;
    }
  }
  vorn_secret::JsonWriter open;
  open.begin();
  open.member(QStringLiteral("filename"), QJsonValue(QStringLiteral("vorn")));
  open.secretMember(QStringLiteral("password"), job->words);
  open.end();
  // Opened with the words, then moved to the common password, so every book made here opens with
  // the password given to add.
  rpc(QStringLiteral("open_wallet"), open.take(), [this](const QJsonObject &) {
    vorn_secret::JsonWriter change;
    change.begin();
    change.secretMember(QStringLiteral("new_password"), job->password);
    change.secretMember(QStringLiteral("old_password"), job->words);
    change.end();
    rpc(QStringLiteral("change_wallet_password"), change.take(), [this](const QJsonObject &) {
      vorn_secret::JsonWriter attribute;
      attribute.begin();
      attribute.member(QStringLiteral("key"), QJsonValue(personalWordsKey));
      attribute.secretMember(QStringLiteral("value"), job->words);
      attribute.end();
      // The words are kept inside the wallet, by now under the new password; store must follow, or
      // the attribute would not be sure to reach the disk.
      rpc(QStringLiteral("set_attribute"), attribute.take(), [this](const QJsonObject &) {
        rpc(QStringLiteral("store"), QJsonObject(),
            [this](const QJsonObject &) { closeThen([this]() { verifyKey(); }); });
      });
    });
  });
}

// Opens the files afresh with the final password and expects the address seen before. That shows
// the user will be able to open the book, which the earlier steps alone do not.
void WalletBooks::verifyKey()
{
  vorn_secret::JsonWriter open;
  open.begin();
  open.member(QStringLiteral("filename"), QJsonValue(QStringLiteral("vorn")));
  open.secretMember(QStringLiteral("password"), job->password);
  open.end();
  rpc(QStringLiteral("open_wallet"), open.take(), [this](const QJsonObject &) {
    rpc(QStringLiteral("get_address"), QJsonObject{{QStringLiteral("account_index"), 0}},
        [this](const QJsonObject &result) {
          if (result.value(QLatin1String("address")).toString() != job->address)
          {
            reject(QT_TR_NOOP("Ověření nové peněženky selhalo."));
            return;
          }
          closeThen([this]() {
            // Never inside a reply handler of the controller the commit destroys.
            QTimer::singleShot(0, this, [this]() {
              if (job && !job->finished)
                commit();
            });
          });
        });
  });
}

// Runs the checks of add once more, as the user could go on using the open wallet meanwhile. The
// index is the turning point: before it is saved a failure discards the new book, afterwards the
// book is the active one.
void WalletBooks::commit()
{
  // Switching closes the wallet in use, which since the start took a change it could not save.
  if (native.unsavedChange())
  {
    reject(unsavedRefusal);
    return;
  }
  if (native.generation != job->previousGeneration || native.address != job->previousAddress || native.busy() ||
      !native.review().isEmpty())
  {
    reject(QT_TR_NOOP("Stav původní peněženky se změnil. Otevři ji a zkus to znovu."));
    return;
  }
  QJsonArray entries = books;
  // The first addition also lists the wallet used so far: an empty index becomes two entries,
  // "original" and the new book. With no earlier wallet there is no valid address and only the new
  // book is entered.
  if (entries.isEmpty() && validAddress(job->previousAddress))
    entries.append(QJsonObject{{QStringLiteral("id"), original}, {QStringLiteral("address"), job->previousAddress}});
  const QString id = QFileInfo(job->directory->path()).fileName();
  const bool personal = job->mode == QLatin1String("personal") || job->mode == QLatin1String("backup");
  entries.append(QJsonObject{
      {QStringLiteral("id"), id}, {QStringLiteral("address"), job->address}, {QStringLiteral("personal"), personal}});
  // The id is checked first, so a name the loader would later refuse is never written.
  if (!validId(id) || !saveIndex(entries, id))
  {
    reject(QT_TR_NOOP("Výběr peněženky se nepodařilo uložit."));
    return;
  }
  // Only now that the index names the folder may it outlive the job; a moment earlier, a failed
  // save would leave it behind.
  job->directory->setAutoRemove(false);
  // Taken out before the job is destroyed, as the new book is opened with it below.
  QString password = deepCopy(job->password);
  disconnect(job->controller.get(), nullptr, this, nullptr);
  job.reset();
  // Listeners hear of the switch while the old wallet's folder is still set.
  emit switching();
  native.changeDirectory(folder(id));
  native.access(password, QString());
  vorn_secret::wipe(password);
  status = QT_TR_NOOP("Nová peněženka je vybraná.");
  additionLine = true;
  emit changed();
  emit added();
}

// Only a full disk and a missing permission have texts of their own here; any other cause, an
// unknown one included, falls back to the caller's line.
StatusLine WalletBooks::refusedWrite(vorn_save::Cause cause, const StatusLine &otherwise)
{
  if (cause == vorn_save::Cause::noSpace)
    return QT_TR_NOOP("Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo "
                      "na disku a zkus to znovu.");
  if (cause == vorn_save::Cause::noPermission)
    return QT_TR_NOOP("Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). "
                      "Povol zápis a zkus to znovu.");
  return otherwise;
}

void WalletBooks::refuseAddition(const StatusLine &line)
{
  statusOnly(line);
  // After statusOnly, which clears the flag; set earlier, it would be lost and forgetAddition
  // could not remove the line.
  additionLine = true;
}

// The first failure wins: finished is set at once, so later replies and further rejections are
// ignored. The teardown waits for the event loop because the call often comes from a handler of
// the very controller that is to be destroyed.
void WalletBooks::reject(const StatusLine &line)
{
  if (!job || job->finished)
    return;
  job->finished = true;
  QTimer::singleShot(0, this, [this, line]() {
    if (!job)
      return;
    disconnect(job->controller.get(), nullptr, this, nullptr);
    // Moved out first, so the object no longer counts as busy while the job is being destroyed;
    // the unfinished folder goes with it.
    std::unique_ptr<Job> discarded = std::move(job);
    discarded.reset();
    status = line;
    additionLine = true;
    emit changed();
  });
}
