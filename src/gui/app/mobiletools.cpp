// The desktop notice service MobileTools: payment notices with their sound,
// receipt tracking and the address QR helpers (the name is the class's).
#include "gui/app/mobiletools.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QQuickWindow>
#include <QSet>

#include <unistd.h>

#include <cerrno>

#include "gui/app/frame_clock.h"
#include "gui/app/press_cover.h"
#include "gui/common/picked_file.h"
#include "gui/common/private_file.h"
#include "gui/common/vorn_sha256.h"
#include "gui/services/addressqr.h"
#include "gui/wallet/history_row.h"
#include "gui/wallet/nativewallet.h"
#include "gui/wallet/save_failure.h"
#include "gui/wallet/walletbooks.h"
#include "gui/common/secrets.h"
#include "gui/common/vorn_clock.h"

namespace
{
const QString alertsKey = QStringLiteral("desktop/alerts");
const QString soundKey = QStringLiteral("desktop/sound");
const QString soundFileKey = QStringLiteral("desktop/soundFile");
const QUrl builtInSound(QStringLiteral("qrc:/vorn-sounds/vorn_payment.wav"));
constexpr qint64 soundLimit = 20971520;
constexpr int receiptLimit = 512;
}

MobileTools::MobileTools(NativeWallet &wallet, WalletBooks &books)
  : QObject(nullptr), controller(wallet), books(books), notifier(new QMediaPlayer(this)),
    notifierOutput(new QAudioOutput(this))
{
  notifier->setAudioOutput(notifierOutput);
  notifierOutput->setVolume(0.65f);
  connect(notifier, &QMediaPlayer::errorOccurred, this, [this] {
    status = QT_TR_NOOP("Vybraný zvuk oznámení se nepodařilo přehrát.");
    emit changed();
  });
  connect(&controller, &NativeWallet::closed, this, [this] {
    notifier->stop();
    status.clear();
    emit changed();
  });
  connect(&controller, &NativeWallet::historyLoaded, this, &MobileTools::history);
}

MobileTools::~MobileTools()
{
  vorn_secret::wipe(restorePhrase);
  vorn_secret::wipe(bioSetupSecret);
}

bool MobileTools::alerts() const
{
  return settings.value(alertsKey, true).toBool();
}

bool MobileTools::sound() const
{
  return settings.value(soundKey, true).toBool();
}

bool MobileTools::customSound() const
{
  return !settings.value(soundFileKey).toUrl().isEmpty();
}

void MobileTools::setStatus(const QString &text)
{
  const StatusLine written = StatusLine::written(text);
  if (written == status)
    return;
  status = written;
  emit changed();
}

void MobileTools::useBuiltInSound(bool)
{
  settings.remove(soundFileKey);
  status.clear();
  emit changed();
}

void MobileTools::testNotification()
{
  desktopNotice(QT_TR_NOOP("VORN: zkušební oznámení platby"));
}

void MobileTools::cancelBioSetup()
{
  vorn_secret::wipe(bioSetupSecret);
  bioSetupText.clear();
}

void MobileTools::passwordUnlock(const QString &)
{
  status = QT_TR_NOOP("Heslo peněženky nesouhlasí.");
  emit changed();
}

void MobileTools::setAlerts(bool value)
{
  settings.setValue(alertsKey, value);
  emit changed();
}

void MobileTools::setSound(bool value)
{
  settings.setValue(soundKey, value);
  if (!value)
    notifier->stop();
  emit changed();
}

void MobileTools::setDesktopSound(const QUrl &file)
{
  const QFileInfo info(vorn_picked_file::path(file));
  static const QStringList suffixes = {QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("ogg"),
                                       QStringLiteral("flac"), QStringLiteral("m4a")};
  if (!info.filePath().isEmpty() && info.isFile() && info.size() > 0 && info.size() <= soundLimit &&
      suffixes.contains(info.suffix().toLower()))
  {
    settings.setValue(soundFileKey, QUrl::fromLocalFile(info.filePath()));
    status.clear();
  }
  else
  {
    status = QT_TR_NOOP("Zvol podporovaný místní zvukový soubor do 20 MB.");
  }
  emit changed();
}

qint64 MobileTools::milliseconds() const { return vorn_clock::milliseconds(); }

QVariantMap MobileTools::frames(QObject *window) const
{
  auto *quick = qobject_cast<QQuickWindow *>(window);
  return quick ? FrameClock::of(*quick).frames() : QVariantMap();
}

int MobileTools::coveredParts(QQuickItem *item) const { return item ? vorn_press_cover::coveredParts(*item) : 0; }

QUrl MobileTools::proposedFile(const QString &name) const { return vorn_picked_file::proposed(name); }

bool MobileTools::fileExists(const QUrl &file) const
{
  const QString path = vorn_picked_file::path(file);
  const QFileInfo info(path);
  return !path.isEmpty() && (info.exists() || info.isSymLink());
}

namespace
{
// Why nothing can be written into the folder now; "" when it takes a write.
QString folderRefusal(const QString &folder)
{
  const QFileInfo info(folder);
  if (!info.exists())
  {
    // A file on the way is no folder; a path that ends nowhere is missing.
    for (QFileInfo up(info.absolutePath()); !up.isRoot(); up.setFile(up.absolutePath()))
      if (up.exists())
        return up.isDir() ? QStringLiteral("noFolder") : QStringLiteral("notAFolder");
    return QStringLiteral("noFolder");
  }
  if (!info.isDir())
    return QStringLiteral("notAFolder");
  const int error = vorn_private_file::writeError(folder);
  if (error == 0)
    return QString();
  switch (vorn_save::ofErrno(error))
  {
  case vorn_save::Cause::noSpace:
    return QStringLiteral("noSpace");
  case vorn_save::Cause::noPermission:
    return QStringLiteral("noPermission");
  default:
    return QStringLiteral("unwritable");
  }
}

// The longest name of one file most file systems take, in bytes.
constexpr qsizetype fileNameLimit = 255;

// The longest name the folder's file system takes, in bytes (eCryptfs: 143);
// the common one where the folder is not there to ask.
qsizetype folderNameLimit(const QString &folder)
{
  const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
  return limit > 0 ? qMin<qsizetype>(limit, fileNameLimit) : fileNameLimit;
}

// Why the file cannot be written now, the path the cause is about and, for
// a name too long, the longest it may be; no cause when it can be written.
// `nameLimit` is the longest name the save can write where names of 255
// bytes are taken (a save through a longer temporary name beside the file
// takes less), shorter by as much where the folder takes fewer.
struct Refusal
{
  QString cause;
  QString path;
  qsizetype limit = 0;
};
Refusal fileRefusal(const QString &path, const QString &requiredSuffix, qsizetype nameLimit = fileNameLimit)
{
  const QFileInfo file(path);
  const qsizetype margin = fileNameLimit - qBound<qsizetype>(1, nameLimit, fileNameLimit);
  const qsizetype limit = qMax<qsizetype>(1, folderNameLimit(file.absolutePath()) - margin);
  if (QFile::encodeName(file.fileName()).size() > limit)
    return {QStringLiteral("tooLong"), path, limit};
  if (!requiredSuffix.isEmpty() &&
      file.fileName().section(QLatin1Char('.'), -1).compare(requiredSuffix, Qt::CaseInsensitive) != 0)
    return {QStringLiteral("suffix"), path};
  if (file.isDir())
    return {QStringLiteral("isAFolder"), path};
  const QString folder = folderRefusal(file.absolutePath());
  if (!folder.isEmpty())
    return {folder, file.absolutePath()};
  // The name itself, where it is written: a stick's file system refuses
  // signs ("12:30") that the folder's check never meets.
  const int error = vorn_private_file::nameError(path);
  if (error == 0)
    return {};
  if (error == ENAMETOOLONG)
    return {QStringLiteral("tooLong"), path, limit};
  switch (vorn_save::ofErrno(error))
  {
  case vorn_save::Cause::badName:
    return {QStringLiteral("badName"), file.absolutePath()};
  case vorn_save::Cause::noSpace:
    return {QStringLiteral("noSpace"), file.absolutePath()};
  case vorn_save::Cause::noPermission:
    return {QStringLiteral("noPermission"), file.absolutePath()};
  default:
    return {QStringLiteral("unwritable"), file.absolutePath()};
  }
}
}  // namespace

QVariantMap MobileTools::saveChoice(const QUrl &folder, const QString &name, const QString &suffix,
                                    bool suffixRequired, int nameLimit, bool outsideWallet) const
{
  const auto refused = [](const QString &cause, const QString &path = QString()) {
    return QVariantMap{{QStringLiteral("file"), QUrl()}, {QStringLiteral("path"), path},
                       {QStringLiteral("refusal"), cause}};
  };
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      return refused(QStringLiteral("control"));
  const QString path = vorn_picked_file::typed(vorn_picked_file::path(folder), name, suffix);
  if (path.isEmpty())
    return refused(QStringLiteral("noName"));
  if (vorn_picked_file::blank(name, suffix))
    return refused(QStringLiteral("blank"));
  const Refusal refusal = fileRefusal(path, suffixRequired ? suffix : QString(), nameLimit);
  if (refusal.cause == QLatin1String("tooLong"))
  {
    QVariantMap tooLong = refused(refusal.cause, refusal.path);
    tooLong.insert(QStringLiteral("limit"), refusal.limit);
    return tooLong;
  }
  if (!refusal.cause.isEmpty())
    return refused(refusal.cause, refusal.path);
  // A link is not where the backup goes: its write puts a file in the link's place.
  if (outsideWallet && QFileInfo(path).isSymLink())
    return refused(QStringLiteral("link"), path);
  if (outsideWallet && books.holds(path))
    return refused(QStringLiteral("inWallet"), path);
  return QVariantMap{{QStringLiteral("file"), QUrl::fromLocalFile(path)}, {QStringLiteral("path"), path},
                     {QStringLiteral("refusal"), QString()}};
}

QString MobileTools::saveRefusal(const QUrl &file, const QString &requiredSuffix) const
{
  const QString path = vorn_picked_file::path(file);
  return path.isEmpty() ? QStringLiteral("noFolder") : fileRefusal(path, requiredSuffix).cause;
}

QVariantMap MobileTools::folderChoice(const QUrl &current, const QString &typed) const
{
  const auto resolved = [&](QString path) {
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
      path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QDir(vorn_picked_file::path(current)).absoluteFilePath(path));
  };
  // As typed first: a folder's name may end in a space. Trimmed only where
  // the text as typed is no folder (a space pasted along).
  QString path = resolved(typed);
  if (!QFileInfo(path).isDir())
    path = resolved(typed.trimmed());
  const QFileInfo info(path);
  if (!info.isDir())
    return QVariantMap{{QStringLiteral("folder"), QUrl()}, {QStringLiteral("path"), path},
                       {QStringLiteral("refusal"), info.exists() ? QStringLiteral("notAFolder") : QStringLiteral("noFolder")}};
  return QVariantMap{{QStringLiteral("folder"), QUrl::fromLocalFile(path)}, {QStringLiteral("path"), path},
                     {QStringLiteral("refusal"), QString()}};
}

QString MobileTools::localPath(const QUrl &file) const { return vorn_picked_file::path(file); }

QVariantMap MobileTools::placeOf(const QUrl &place, bool isFolder) const
{
  const QFileInfo info(vorn_picked_file::path(place));
  // A folder gone since is shown as the nearest one still there.
  QString folder = isFolder ? info.absoluteFilePath() : info.absolutePath();
  while (!QFileInfo(folder).isDir() && !QFileInfo(folder).isRoot())
    folder = QFileInfo(folder).absolutePath();
  return QVariantMap{{QStringLiteral("folder"), QUrl::fromLocalFile(folder)},
                     {QStringLiteral("name"), isFolder ? QString() : info.fileName()}};
}

void MobileTools::desktopNotice(const char *notice)
{
  if (!alerts())
    return;
  emit paymentNotice(QString::fromUtf8(notice));
  if (!sound())
    return;
  const QUrl chosen = settings.value(soundFileKey).toUrl();
  // A chosen file that has gone falls back to the built-in sound.
  const QString chosenPath = vorn_picked_file::path(chosen);
  const QUrl source = !chosenPath.isEmpty() && QFileInfo(chosenPath).isFile() ? QUrl::fromLocalFile(chosenPath) : builtInSound;
  notifier->stop();
  notifier->setSource(source);
  notifier->play();
}

void MobileTools::history()
{
  const QString address = controller.property("address").toString();
  if (address.isEmpty())
    return;
  // The address itself stays out of the settings.
  const QString group = QStringLiteral("desktop/receipts/") +
                        vorn_hash::sha256Hex(address.toUtf8()) +
                        QLatin1Char('/');
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const qint64 from = settings.value(group + QStringLiteral("from"), qint64(-1)).toLongLong();
  const qint64 watermark = settings.value(group + QStringLiteral("watermark"), from).toLongLong();
  const bool armed = from >= 0 && settings.contains(group + QStringLiteral("watermark"));
  const bool first = !armed;
  QStringList ids = settings.value(group + QStringLiteral("ids")).toStringList();
  QSet<QString> seen(ids.cbegin(), ids.cend());
  const qint64 threshold = qMax(from, watermark);
  // Block times need not rise along the chain: what was announced is known
  // by its id, and the time bound rises only past the ids let go.
  QHash<QString, qint64> times;
  int count = 0;
  const QVariantList rows = controller.property("history").toList();
  for (const QVariant &entry : rows)
  {
    const HistoryRow *row = HistoryRow::of(entry);
    if (!row || !row->incoming || row->failed)
      continue;
    const QString &id = row->id;
    const qint64 t = row->timestamp;
    if (id.size() != 64 || t < 1)
      continue;
    const bool fresh = !seen.contains(id) && t >= threshold;
    if (armed && fresh && alerts())
      ++count;
    if (fresh)
    {
      seen.insert(id);
      ids.append(id);
    }
    times.insert(id, t);
  }
  qint64 floor = first ? now : threshold;
  while (ids.size() > receiptLimit)
  {
    const auto dropped = times.constFind(ids.takeFirst());
    if (dropped != times.cend())
      floor = qMax(floor, *dropped + 1);
  }
  settings.setValue(group + QStringLiteral("ids"), ids);
  if (from < 0)
    settings.setValue(group + QStringLiteral("from"), now);
  settings.setValue(group + QStringLiteral("watermark"), floor);
  if (count > 0)
    desktopNotice(QT_TR_NOOP("VORN: nová příchozí platba"));
}

QString MobileTools::qrImage(const QString &address) const
{
  const QImage image = vorn_qr::encode(address);
  if (image.isNull())
    return {};
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
    return {};
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

void MobileTools::scanFile(const QUrl &file)
{
  if (controller.property("address").toString().isEmpty())
    return;
  const QString address = vorn_qr::decodeFile(file);
  if (!address.isEmpty())
  {
    status.clear();
    emit changed();
    emit scanned(address);
    return;
  }
  status = QT_TR_NOOP("Obrázek neobsahuje jediný čitelný QR kód adresy VORN.");
  emit changed();
}
