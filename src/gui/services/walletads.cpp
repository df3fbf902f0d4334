/*
 * Shows at most one advertisement at a time, chosen from a downloaded campaign catalogue by the
 * user's stored terms. allowed decides whether anything may be fetched or shown; a change to it or
 * to the terms goes through closeAd and then, if permitted, refresh. refresh downloads the
 * catalogue and hands it to show, which takes the first matching campaign and logs the view. That
 * log, kept in the settings, enforces the daily limit, and the generation counter makes replies
 * from before a close count for nothing.
 */
#include "gui/services/walletads.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include <limits>

#include "gui/common/bounded_reply.h"
#include "gui/common/handover.h"
#include "gui/common/twem_amount.h"
#include "gui/common/vorn_endpoints.h"

namespace
{
// Renaming one of these keys would leave the user's stored choice unread.
const QString enabledKey = QStringLiteral("vornAds/enabled");
const QString whileLockedKey = QStringLiteral("vornAds/whileLocked");
const QString minimumKey = QStringLiteral("vornAds/minimum");
const QString limitKey = QStringLiteral("vornAds/dailyLimit");
const QString countryKey = QStringLiteral("vornAds/country");
const QString regionKey = QStringLiteral("vornAds/region");
const QString viewsKey = QStringLiteral("vornAds/views");
const QString defaultMinimum = QStringLiteral("0.1");
constexpr qint64 catalogueLimit = 24576;
constexpr qint64 day = 86400;
constexpr quint64 atomsPerCoin = 100000000;

// Views of the last 24 hours; entries dated in the future do not count.
QVariantMap recentViews(const QVariantMap &log, qint64 now)
{
  QVariantMap recent;
  for (auto it = log.cbegin(); it != log.cend(); ++it)
  {
    const qint64 at = it.value().toLongLong();
    // Both ends count: a view exactly 86400 seconds old is still recent. A value that is not a
    // number reads as 0 and drops out.
    if (at >= now - day && at <= now)
      recent.insert(it.key(), at);
  }
  return recent;
}
}

// Stored values are checked again because the settings can hold anything. An unusable or zero
// minimum becomes 0.1; a limit of 50 becomes 24, while 0, a negative or a non-number becomes 1.
WalletAds::WalletAds(QObject *parent) : QObject(parent)
{
  enabled = settings.value(enabledKey, false).toBool();
  whileLocked = settings.value(whileLockedKey, false).toBool();
  minimum = settings.value(minimumKey, defaultMinimum).toString();
  if (rewardAtoms(minimum) == 0)
    minimum = defaultMinimum;
  dailyLimit = qMin(settings.value(limitKey, 3).toInt(), 24);
  if (dailyLimit <= 0)
    dailyLimit = 1;
  country = settings.value(countryKey).toString();
  region = settings.value(regionKey).toString();
}

// Turns a coin amount into atoms. 0 stands for unusable text as well as for a true zero, and
// callers refuse both alike. normalised is written only once the amount is known to fit.
quint64 WalletAds::rewardAtoms(const QString &text, QString *normalised)
{
  if (text.size() > 30)
    return 0;
  const QString plain = TwemAmount::normalizeInput(text);
  if (plain.isEmpty())
    return 0;
  const QStringList pieces = plain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  bool ok = false;
  const quint64 whole = pieces.first().toULongLong(&ok);
  if (!ok)
    return 0;
  // The decimals are padded on the right to eight digits: for 1.5 the 5 becomes 50000000, and the
  // sum is 150000000 atoms.
  const quint64 fraction = pieces.size() > 1 ? pieces.last().leftJustified(8, QLatin1Char('0')).toUInt() : 0;
  // Checked by division, before the product could wrap around. The largest amount that fits is
  // 184467440737.09551615.
  if (whole > (std::numeric_limits<quint64>::max() - fraction) / atomsPerCoin)
    return 0;
  if (normalised)
    *normalised = plain;
  return whole * atomsPerCoin + fraction;
}

bool WalletAds::allowed() const
{
  return enabled && (whileLocked || walletOpen);
}

// Asks allowed again on each call, so a chosen advertisement is withheld as soon as permission
// ends.
QVariantMap WalletAds::current() const
{
  return allowed() ? shown : QVariantMap();
}

void WalletAds::setEnabled(bool value)
{
  if (value == enabled)
    return;
  enabled = value;
  settings.setValue(enabledKey, value);
  // Has to come before refresh, which does nothing while a request is loading or an advertisement
  // is shown.
  closeAd();
  if (allowed())
    refresh();
}

void WalletAds::setWhileLocked(bool value)
{
  if (value == whileLocked)
    return;
  whileLocked = value;
  settings.setValue(whileLockedKey, value);
  closeAd();
  if (allowed())
    refresh();
}

void WalletAds::setWalletOpen(bool open)
{
  if (open == walletOpen)
    return;
  const bool before = allowed();
  walletOpen = open;
  // Acts only when the permission really flips. With whileLocked on, locking or opening the wallet
  // leaves the current advertisement in place.
  if (!enabled || allowed() == before)
    return;
  closeAd();
  if (allowed())
    refresh();
}

// Raising the counter disowns a request under way, so loading must be lowered here; the ignored
// reply will not do it.
void WalletAds::closeAd()
{
  ++generation;
  loading = false;
  shown.clear();
  status.clear();
  emit changed();
}

void WalletAds::dismissAd()
{
  closeAd();
}

void WalletAds::openAd()
{
  if (!allowed() || shown.isEmpty())
    return;
  QDesktopServices::openUrl(QUrl(shown.value(QStringLiteral("url")).toString(), QUrl::TolerantMode));
}

// Checks everything before changing anything: on false the old terms stay in force and status says
// why. The country may be empty or two letters, and a region is accepted only together with a
// country.
bool WalletAds::save(const QString &minimumText, int limit, const QString &countryText, const QString &regionText)
{
  const QString c = countryText.trimmed().toUpper();
  const QString r = regionText.trimmed();
  static const QRegularExpression countryCode(QStringLiteral("\\A(?:[A-Z]{2})?\\z"));
  // Each text names its language: a line made in English stays true when shown after a switch.
  const QChar grouping = TwemAmount::groupingSign(minimumText);
  // Asked before the amount is parsed, so that a separator read as a thousands mark is explained
  // to the user and not taken for a decimal one.
  if (!grouping.isNull())
  {
    status = grouping == QLatin1Char(',')
                 ? QT_TR_NOOP("V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij "
                              "tečku, například 1.5.")
             : QLocale().language() == QLocale::Czech
                 ? QT_TR_NOOP("V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij "
                              "čárku, například 1,5.")
                 : QT_TR_NOOP("V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, "
                              "například 1,5.");
    emit changed();
    return false;
  }
  QString normalised;
  if (rewardAtoms(minimumText, &normalised) == 0 || limit < 1 || limit > 24 || r.size() > 48 ||
      !countryCode.match(c).hasMatch() || (c.isEmpty() && !r.isEmpty()))
  {
    status = QT_TR_NOOP("Ověř odměnu, denní limit a dvoupísmenný kód země.");
    emit changed();
    return false;
  }
  // The normalised text is stored, not the typed one.
  minimum = normalised;
  dailyLimit = limit;
  country = c;
  region = r;
  settings.setValue(minimumKey, minimum);
  settings.setValue(limitKey, dailyLimit);
  settings.setValue(countryKey, country);
  settings.setValue(regionKey, region);
  closeAd();
  // Set after closeAd, which clears status.
  status = QT_TR_NOOP("Nabídka pro příjem reklam byla uložena.");
  emit changed();
  if (allowed())
    refresh();
  return true;
}

void WalletAds::refresh()
{
  if (!allowed() || loading || !shown.isEmpty())
    return;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // With the limit used up the catalogue is not even requested. Views older than a day no longer
  // count, so places free up one by one and not at midnight.
  if (recentViews(settings.value(viewsKey).toMap(), now).size() >= dailyLimit)
  {
    status = QT_TR_NOOP("Denní limit reklam je vyčerpán.");
    emit changed();
    return;
  }
  loading = true;
  status.clear();
  emit changed();
  // The request takes a new number, and its reply is used only while that number is still the
  // latest.
  const qint64 request = ++generation;

  QNetworkRequest get(QUrl(QString::fromUtf8(vorn_maker::origin()) + QStringLiteral("/vorn/mainnet/ads-campaigns.json")));
  get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  get.setTransferTimeout(10000);
  QNetworkReply *reply = network.get(get);
  vorn_reply::bound(reply, catalogueLimit);
  handover::connect(reply, &QNetworkReply::finished, this, [this, reply, request] {
    reply->deleteLater();
    // A reply started before a close, or after the wallet was locked, is stale.
    if (request != generation || !allowed())
      return;
    loading = false;
    // Redirects are not followed, so a 3xx answer ends in the unavailable message like any other
    // status but 200.
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= catalogueLimit &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
      show(QJsonDocument::fromJson(reply->readAll()).object());
    else
      status = QT_TR_NOOP("Katalog reklam VORN teď není dostupný.");
    emit changed();
  });
}

// Sets either shown or status and leaves the changed signal to refresh.
void WalletAds::show(const QJsonObject &catalogue)
{
  if (catalogue.value(QStringLiteral("version")).toInt() != 1 || !catalogue.value(QStringLiteral("campaigns")).isArray())
  {
    status = QT_TR_NOOP("Katalog reklam VORN nelze načíst.");
    return;
  }
  static const QRegularExpression identifier(QStringLiteral("\\A[a-z0-9][a-z0-9-]{0,47}\\z"));
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  QVariantMap views = recentViews(settings.value(viewsKey).toMap(), now);
  // The constructor and save keep the minimum above zero, so a campaign whose reward cannot be
  // read, which counts as 0, does not pass.
  const quint64 least = rewardAtoms(minimum);
  for (const QJsonValue &element : catalogue.value(QStringLiteral("campaigns")).toArray())
  {
    const QJsonObject campaign = element.toObject();
    const QString id = campaign.value(QStringLiteral("id")).toString();
    const QString title = campaign.value(QStringLiteral("title")).toString().trimmed();
    const QString text = campaign.value(QStringLiteral("text")).toString().trimmed();
    const QString reward = campaign.value(QStringLiteral("reward")).toString();
    const QString campaignCountry = campaign.value(QStringLiteral("country")).toString();
    const QString campaignRegion = campaign.value(QStringLiteral("region")).toString();
    const QUrl url(campaign.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // A campaign seen within the last day is skipped. Missing members fail by their defaults:
    // approved reads false and expires reads 0. An empty country or region means no restriction; a
    // given country must match exactly, in the capitals save stores, while a region may differ in
    // case.
    const bool accepted =
      views.size() < dailyLimit && identifier.match(id).hasMatch() && !views.contains(id) && !title.isEmpty() &&
      title.size() <= 90 && !text.isEmpty() && text.size() <= 360 && url.isValid() &&
      url.scheme() == QLatin1String("https") && !url.host(QUrl::FullyDecoded).isEmpty() && url.userInfo().isEmpty() &&
      campaign.value(QStringLiteral("approved")).toBool() &&
      campaign.value(QStringLiteral("expires")).toInteger() > now && rewardAtoms(reward) >= least &&
      (campaignCountry.isEmpty() || campaignCountry == country) &&
      (campaignRegion.isEmpty() || campaignRegion.compare(region, Qt::CaseInsensitive) == 0);
    if (!accepted)
      continue;
    shown = QVariantMap{{QStringLiteral("title"), title},
                        {QStringLiteral("text"), text},
                        {QStringLiteral("url"), url.toString()},
                        {QStringLiteral("reward"), reward}};
    // The view counts from the moment of choice, whether or not the link is opened. With a limit
    // of 3 and two recent views this makes the third, and the next refresh stops at the limit.
    // Writing back the filtered log also discards entries older than a day.
    views.insert(id, now);
    settings.setValue(viewsKey, views);
    // The first match in catalogue order wins, even if a later campaign pays more.
    return;
  }
  status = QT_TR_NOOP("Pro tvoje nastavení teď není schválená kampaň.");
}
