/*
 * Fetches the signed manifest, then the archive it names, and stores that archive in a folder of
 * its own under "packages". The archive is streamed into a temporary folder and hashed on the way;
 * only a complete file with the signed hash reaches activate. The fields that name the installed
 * release change last, so a failure before that point leaves the present node in use. The release
 * being replaced is remembered, and rejectCandidate returns to it when the new program turns out
 * not to run here.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include "gui/common/handover.h"
#include "gui/common/vorn_endpoints.h"
#include "gui/common/bounded_reply.h"
#include "gui/common/vorn_sha256.h"
#include "gui/node/vornnode.h"
#include "gui/node/vornnode_hash.h"

namespace
{
constexpr qint64 maxManifest = 65536;
// The most the reply may hold unread. Once it is full the network side waits for pump, so a fast
// server cannot fill memory ahead of a slow disk.
constexpr qint64 archiveBuffer = 262144;
constexpr qint64 archiveChunk = 131072;

QNetworkRequest downloadRequest(const QUrl &url)
{
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", "VORN-Wallet-Node-Installer/1");
  request.setRawHeader("Accept", "application/octet-stream");
  // Follows redirects, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // Counts time without any data, not the whole transfer: a slow archive download may take far
  // longer than 30 s as long as bytes keep coming.
  request.setTransferTimeout(30000);
  return request;
}

// What one archive download carries from reply to reply.
struct Download
{
  QFile file;
  vorn_hash::Sha256 sha256;
  qint64 written = 0;
  bool broken = false;
};
}  // namespace

QString VornNodeHost::archivePath() const { return QDir(packageDirectory).filePath(installedManifest.filename); }

// Compares the size first, so a truncated archive is refused without reading it. A matching one is
// hashed anew on each call, which takes time for a large file.
bool VornNodeHost::validateArchive() const
{
  if (packageDirectory.isEmpty())
    return false;
  const QFileInfo archive(archivePath());
  return archive.isFile() && archive.size() == installedManifest.bytes &&
         vorn_node::fileHash(archive.filePath()) == installedManifest.sha256;
}

void VornNodeHost::installAndStart()
{
  if (platform().isEmpty() || installing || preparing || running())
    return;
  wantRunning = true;
  setAutoStart(true);
  const QDir root(rootDirectory());
  if (!QDir().mkpath(root.filePath(QStringLiteral("packages"))))
    return fail(tr("Adresář pro uzel nelze vytvořit."));
  installLock = std::make_unique<QLockFile>(root.filePath(QStringLiteral("install.lock")));
  // Zero turns off expiry by age. With the default of 30 s, another wallet could take over the
  // lock in the middle of a long download.
  installLock->setStaleLockTime(0);
  // Does not wait, since waiting would freeze the window.
  if (!installLock->tryLock(0))
    return fail(tr("Uzel právě instaluje jiná spuštěná peněženka."));
  installing = true;
  progress = 0;
  error.clear();
  status = tr("Hledám podepsané vydání VORN uzlu na GitHubu…");
  publishState();

  QNetworkReply *reply = downloadManager.get(downloadRequest(QUrl(QString::fromLatin1(vorn_node::manifest_url()))));
  downloadReply = reply;
  vorn_reply::bound(reply, maxManifest);
  handover::connect(reply, &QNetworkReply::finished, this, [this, reply]() {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
    {
      if (installing)
        fail(tr("Seznam uzlů z GitHubu se nepodařilo načíst. Stávající uzel zůstává zachován."));
      return;
    }
    const QByteArray data = reply->readAll();
    vorn_node::Manifest manifest;
    QString decodeError;
    // The serial may stay equal but not fall: with 7 installed, 7 passes and 6 is refused. With
    // nothing installed the serial is 0 and the floor becomes 2. The true asks for the expiry
    // check.
    if (!vorn_node::decode(data, platform(), QDateTime::currentSecsSinceEpoch(),
                           std::max<qint64>(installedManifest.serial, 2), true, manifest, decodeError))
      return fail(decodeError);
    // The same archive, still intact, needs no download. A damaged one fails validateArchive and
    // goes on to be fetched again and replaced in activate.
    if (manifest.sha256 == installedManifest.sha256 && validateArchive())
    {
      installing = false;
      installLock.reset();
      if (wantRunning)
        start();
      return;
    }
    downloadArchive(data, manifest);
  });
}

void VornNodeHost::downloadArchive(const QByteArray &document, const vorn_node::Manifest &manifest)
{
  // Downloads of hosts that were killed on the way.
  vorn_session::removeDead(vorn_session::programFolder(rootDirectory()), QStringLiteral("download-XXXXXX"));
  downloadDirectory =
      std::make_shared<vorn_session::Folder>(QDir(rootDirectory()).filePath(QStringLiteral("download-XXXXXX")));
  if (!downloadDirectory->isValid())
    return fail(tr("Dočasný adresář pro stažení nelze vytvořit."));
  auto download = std::make_shared<Download>();
  download->file.setFileName(downloadDirectory->filePath(manifest.filename));
  if (!download->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return fail(download->file.errorString());

  const QUrl url(QString::fromLatin1(vorn_node::release_base()).arg(manifest.version) + manifest.filename);
  QNetworkReply *reply = downloadManager.get(downloadRequest(url));
  downloadReply = reply;
  reply->setReadBufferSize(archiveBuffer);
  status = tr("Stahuji ověřený VORN uzel…");
  publishState();

  // Streams what waits into the file and the hash; false on a violation.
  auto pump = [reply, download, bytes = manifest.bytes]() {
    while (reply->bytesAvailable() > 0)
    {
      const QByteArray chunk = reply->read(archiveChunk);
      // An empty chunk although bytes were waiting is a read error and would otherwise loop for
      // ever. The size is tested before writing, so the file cannot outgrow the signed size: with
      // 1000000 signed and 950000 written, a chunk of 60000 is refused whole.
      if (chunk.isEmpty() || download->written + chunk.size() > bytes ||
          download->file.write(chunk) != chunk.size())
        return false;
      download->sha256.add(chunk.constData(), chunk.size());
      download->written += chunk.size();
    }
    return true;
  };
  auto updateProgress = [this, download, bytes = manifest.bytes]() {
    // The product is computed in 64 bits, as 128 MiB times 100 does not fit an int. decode has
    // ensured at least one byte, so the division is defined. Fractions are cut: 50331648 of
    // 134217728 gives 37.
    progress = static_cast<int>(download->written * 100 / bytes);
    emit changed();
  };
  handover::connect(reply, &QNetworkReply::readyRead, this, [reply, download, pump, updateProgress]() {
    if (download->broken)
      return;
    if (!pump())
    {
      // Must be set before abort(), which emits finished at once; that handler then sees the mark
      // and takes the failure path.
      download->broken = true;
      if (reply->isRunning())
        reply->abort();
      return;
    }
    updateProgress();
  });
  // The finished handler keeps its own reference, so the folder outlasts the reset of
  // downloadDirectory in activate.
  const std::shared_ptr<vorn_session::Folder> directory = downloadDirectory;
  handover::connect(reply, &QNetworkReply::finished, this,
          [this, reply, download, pump, updateProgress, document, manifest, directory]() {
            auto failure = [&]() {
              download->file.close();
              reply->deleteLater();
              if (installing)
                fail(tr("Stažení uzlu není úplné nebo nesouhlasí podepsaný kontrolní součet."));
            };
            if (download->broken || reply->error() != QNetworkReply::NoError ||
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
              return failure();
            // Takes what is still buffered when the reply ends, for which no further readyRead may
            // come.
            if (!pump())
              return failure();
            updateProgress();
            // Catches a transfer that ended short; pump has already refused one that is too long.
            // The flush brings write errors to light before the file is copied by its path.
            if (download->written != manifest.bytes || !download->file.flush())
              return failure();
            const QString digest = download->sha256.hex();
            download->file.close();
            reply->deleteLater();
            if (!installing)
              return;
            if (digest != manifest.sha256)
              return fail(tr("Stažení uzlu není úplné nebo nesouhlasí podepsaný kontrolní součet."));
            activate(document, manifest, download->file.fileName());
          });
}

void VornNodeHost::activate(const QByteArray &document, const vorn_node::Manifest &manifest,
                            const QString &downloadedPath)
{
  // Named after the archive's hash, so two different archives do not share a folder and a repeated
  // install finds its own copy.
  const QString directory = QDir(rootDirectory()).filePath(QStringLiteral("packages/") + manifest.sha256);
  if (!QDir().mkpath(directory))
    return fail(tr("Ověřený balík uzlu nelze uložit."));
  const QString target = QDir(directory).filePath(manifest.filename);
  const QFileInfo existing(target);
  if (existing.exists())
  {
    // An intact copy from an earlier install is kept and not written again.
    if (existing.size() != manifest.bytes || vorn_node::fileHash(target) != manifest.sha256)
    {
      const QString aside =
          target + QStringLiteral(".damaged-%1").arg(QDateTime::currentMSecsSinceEpoch());
      // QFile::copy does not overwrite, so the damaged file has to be moved away first. It is kept
      // under a name with the current time in milliseconds.
      if (!QFile::rename(target, aside) || !QFile::copy(downloadedPath, target))
        return fail(tr("Poškozený balík uzlu se nepodařilo bezpečně nahradit ověřenou kopií."));
    }
  }
  else if (!QFile::copy(downloadedPath, target))
  {
    return fail(tr("Balík uzlu nelze zkopírovat do instalačního adresáře."));
  }
  // Written after the archive, and by QSaveFile, which replaces the old file only on commit. The
  // whole envelope is stored with its signature, so it can be verified again later.
  QSaveFile stored(QDir(directory).filePath(QStringLiteral("manifest.json")));
  if (!stored.open(QIODevice::WriteOnly) || stored.write(document) != document.size() || !stored.commit())
    return fail(tr("Ověřenou instalaci uzlu se nepodařilo dokončit."));

  // The old pair must be saved before the two assignments below overwrite it.
  previousPackageDirectory = packageDirectory;
  previousManifest = installedManifest;
  candidatePending = true;
  packageDirectory = directory;
  installedManifest = manifest;
  installing = false;
  installLock.reset();
  downloadDirectory.reset();
  status = tr("Podpis a kontrolní součet uzlu byly ověřeny.");
  publishState();
  if (wantRunning)
    start();
}

// Undoes activate after the new program failed its trial run. Without an earlier release both
// fields become empty, installed() turns false and the node is no longer wanted.
void VornNodeHost::rejectCandidate(const QString &message)
{
  // Both answers are needed further down but depend on fields that are about to be cleared, so
  // they are taken first.
  const bool hadPrevious = !previousPackageDirectory.isEmpty();
  const bool restart = hadPrevious && wantRunning;
  packageDirectory = previousPackageDirectory;
  installedManifest = previousManifest;
  previousPackageDirectory.clear();
  previousManifest = vorn_node::Manifest();
  candidatePending = false;
  wantRunning = restart;
  if (!hadPrevious)
    return fail(message);
  fail(message + tr(" Předchozí ověřená verze zůstává zachována."));
  // Deferred to the event loop, so that the tool callback that led here returns before a new
  // preparation begins.
  if (restart)
    QTimer::singleShot(0, this, &VornNodeHost::start);
}
