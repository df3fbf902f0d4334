/*
 * Fetches the release page at origin(), picks the highest version linked on it and hands its
 * download link to the desktop's URL handler. The timer, setAutomatic and direct calls all lead to
 * checkNow, which sends one request at a time; complete judges the reply. linkPattern builds the
 * expression for a check and latest applies it to the page text. The found version and link are
 * stored together, and openDownload acts only while both are set.
 */
#include "gui/services/walletupdates.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "gui/common/bounded_reply.h"
#include "gui/common/handover.h"
#include "gui/common/vorn_endpoints.h"

namespace
{
const QString automaticKey = QStringLiteral("updates/automatic");
// 256 KiB. The limit is handed to the reply when the request is sent and tested again in complete
// before the page is read.
constexpr qint64 pageLimit = 262144;
// QTimer counts in milliseconds: 21600000 / 3600000 is six hours.
constexpr int checkPeriod = 21600000;
constexpr int transferTimeout = 15000;

QString origin()
{
  return QString::fromUtf8(vorn_maker::origin());
}
}

namespace vorn_release
{
QString linkPattern(const QString &origin)
{
  const QString archive = archivePattern();
  if (archive.isEmpty())
    return {};
  // This group ends up inside the path group opened below, so in the finished pattern group 1 is
  // the path and group 2 the version. latest reads them by these numbers.
  const QString file = archive.arg(QStringLiteral("([0-9]{1,4}\\.[0-9]{1,4}\\.[0-9]{1,4})"));
  QString host = QUrl(origin).host();
  host.replace(QLatin1Char('.'), QStringLiteral("\\."));
  // The host is optional, so relative links match too. It stays outside group 1 because complete
  // puts origin() in front of the captured path.
  return QStringLiteral("(?:^|[\\s<])href\\s*=\\s*[\"'](?:https://") + host + QStringLiteral(")?(/vorn/downloads/") +
         file + QStringLiteral(")[\"']");
}

Release latest(const QRegularExpression &pattern, const QString &page)
{
  Release held;
  if (pattern.pattern().isEmpty() || !pattern.isValid())
    return held;
  auto matches = pattern.globalMatch(page);
  while (matches.hasNext())
  {
    const QRegularExpressionMatch match = matches.next();
    const QString text = match.captured(2);
    const QVersionNumber version = QVersionNumber::fromString(text);
    // A leading zero in a group reads as another text: not a published form.
    if (version.isNull() || version.toString() != text)
      continue;
    // Compared number by number, 1.10.0 ranks above 1.9.0, which text order would reverse. Of
    // equal versions the first link stays.
    if (QVersionNumber::compare(version, held.version) > 0)
      held = Release{version, match.captured(1)};
  }
  return held;
}
}

WalletUpdates::WalletUpdates(QObject *parent) : QObject(parent)
{
  automatic = settings.value(automaticKey, false).toBool();
  checkTimer.setInterval(checkPeriod);
  connect(&checkTimer, &QTimer::timeout, this, &WalletUpdates::checkNow);
  if (automatic)
  {
    checkTimer.start();
    // Waits for the event loop, so the check starts after construction. The setting is read again
    // because it may have been switched off by then.
    QTimer::singleShot(0, this, [this] {
      if (automatic)
        checkNow();
    });
  }
}

void WalletUpdates::setAvailableVersion(const QString &version)
{
  if (version == availableVersion)
    return;
  availableVersion = version;
  emit changed();
}

void WalletUpdates::setStatus(const QString &text)
{
  const StatusLine written = StatusLine::written(text);
  if (written == status)
    return;
  status = written;
  emit changed();
}

void WalletUpdates::setAutomatic(bool on)
{
  if (on == automatic)
    return;
  automatic = on;
  settings.setValue(automaticKey, on);
  emit changed();
  if (on)
  {
    checkTimer.start();
    checkNow();
  }
  else
  {
    checkTimer.stop();
  }
}

void WalletUpdates::checkNow()
{
  if (checking || downloading)
    return;
  const QRegularExpression pattern(vorn_release::linkPattern(origin()));
  if (pattern.pattern().isEmpty())
  {
    status = QT_TR_NOOP("Pro tuto platformu není dostupný kanál aktualizací.");
    emit changed();
    return;
  }
  // The earlier offer goes before the request is sent, so a failed check leaves no old link to
  // open.
  availableVersion.clear();
  downloadUrl.clear();
  status = QT_TR_NOOP("Kontroluji aktualizace…");
  checking = true;
  emit changed();

  QNetworkRequest request(QUrl(origin() + QStringLiteral("/vorn/mainnet/"), QUrl::TolerantMode));
  request.setRawHeader("Accept", "text/html");
  // Redirects are not followed: one arrives in complete with a status other than 200 and counts as
  // a failed check.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(transferTimeout);
  QNetworkReply *reply = network.get(request);
  vorn_reply::bound(reply, pageLimit);
  handover::connect(reply, &QNetworkReply::finished, this, [this, reply, pattern] { complete(reply, pattern); });
}

void WalletUpdates::complete(QNetworkReply *reply, const QRegularExpression &pattern)
{
  reply->deleteLater();
  checking = false;
  // The failure text is set first and stays unless a branch below replaces it, so a page without a
  // usable link ends with it too.
  status = QT_TR_NOOP("Vydání se nepodařilo ověřit. Zkus to znovu.");
  if (reply->error() == QNetworkReply::NoError &&
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 &&
      reply->bytesAvailable() <= pageLimit)
  {
    const vorn_release::Release release = vorn_release::latest(pattern, QString::fromUtf8(reply->readAll()));
    if (!release.version.isNull())
    {
      if (QVersionNumber::compare(release.version, QVersionNumber::fromString(QCoreApplication::applicationVersion())) <= 0)
      {
        status = QT_TR_NOOP("Novější verze peněženky není dostupná.");
      }
      else
      {
        availableVersion = release.version.toString();
        downloadUrl = origin() + release.path;
        status.clear();
      }
    }
  }
  emit changed();
}

void WalletUpdates::openDownload()
{
  if (availableVersion.isEmpty() || downloadUrl.isEmpty())
    return;
  if (!QDesktopServices::openUrl(QUrl(downloadUrl, QUrl::TolerantMode)))
  {
    status = QT_TR_NOOP("Stránku vydání se nepodařilo otevřít.");
    emit changed();
  }
}

// updateReady compares readyVersion with availableVersion, so success sets both to the same
// version. A failure leaves both as they were.
void WalletUpdates::androidDownloadFinished(bool ok, const QString &version)
{
  downloadTimer.stop();
  downloading = false;
  if (ok)
  {
    availableVersion = version;
    readyVersion = version;
    status = QT_TR_NOOP("Ověřená aktualizace je připravena.");
  }
  else
  {
    status = QT_TR_NOOP("Stažení nebo ověření podpisu aktualizace selhalo.");
  }
  emit changed();
}
