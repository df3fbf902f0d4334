// The RandomX pool protocol: login, jobs, shares, keep-alive and the pool's
// announcements.

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "gui/miner/embedded_miner_impl.h"
#include "gui/common/json_number.h"
#include "gui/common/vorn_mainnet.h"

namespace
{
const QString agent = QStringLiteral("VORN-Wallet/1.0.20");
const QString badJob = QStringLiteral("Pool poslal neplatný mining job.");

// Pool texts reach the journal: one line, at most 160 characters.
QString poolText(const QString &text)
{
  return text.simplified().left(160);
}

QJsonObject resultOf(const QJsonObject &object)
{
  return object.value(QStringLiteral("result")).toObject();
}

// 0 for what is no height: a negative number, or one past what the type holds.
quint64 heightOf(const QJsonValue &value)
{
  if (value.isDouble())
  {
    const double h = value.toDouble();
    return h > 0 && h < 18446744073709551616.0 ? quint64(h) : 0;
  }
  if (value.isString())
    return value.toString().toULongLong();
  return 0;
}

// Integral JSON number within +-9e15, or `fallback`.
qint64 integerOf(const QJsonValue &value, qint64 fallback)
{
  constexpr qint64 bound = 9000000000000000LL;
  return vorn_json::wholeNumberOr(value, fallback, -bound, bound);
}
}  // namespace

void EmbeddedMiner::Impl::sendLogin()
{
  QJsonObject params{{QStringLiteral("login"), login},
                     {QStringLiteral("pass"), password},
                     {QStringLiteral("agent"), agent},
                     {QStringLiteral("algo"), QJsonArray{QStringLiteral("rx/0")}}};
  sendJson(QJsonObject{{QStringLiteral("id"), 1},
                       {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("method"), QStringLiteral("login")},
                       {QStringLiteral("params"), params}});
}

void EmbeddedMiner::Impl::handleRandomX(const QJsonObject &object, int id)
{
  const QJsonValue error = object.value(QStringLiteral("error"));
  if (!error.isUndefined() && !error.isNull())
  {
    QString detail;
    if (error.isObject())
      detail = error.toObject().value(QStringLiteral("message")).toString();
    else if (error.isArray())
      detail = error.toArray().at(1).toString();
    else if (error.isString())
      detail = error.toString();
    detail = poolText(detail);
    if (id > 999 && id == pendingSubmitId)
    {
      shareTimer.stop();
      pendingSubmitId = -1;
      shareInFlight = false;
      ++rejected;
      emitStats();
      emit owner->notice(QStringLiteral("Podíl odmítnut."), detail);
    }
    else
      emit owner->notice(QStringLiteral("Pool odmítl požadavek."), detail);
    return;
  }
  if (object.value(QStringLiteral("method")).toString() == QLatin1String("job"))
  {
    handleJob(object.value(QStringLiteral("params")).toObject());
    return;
  }
  const QJsonObject result = resultOf(object);
  if (id == 2)
  {
    if (!workerId.isEmpty())
      poolFeedback(result.value(QStringLiteral("vorn")).toObject());
    return;
  }
  if (id == 1)
  {
    if (result.isEmpty())
      return;
    workerId = result.value(QStringLiteral("id")).toVariant().toString();
    if (workerId.isEmpty())
    {
      emit owner->error(QStringLiteral("Pool nevrátil worker ID."));
      return;
    }
    if (!startedSignalled)
    {
      startedSignalled = true;
      emit owner->started();
    }
    emit owner->status(QStringLiteral("Těžba běží"));
    keepAliveTimer.start();
    poolFeedback(result.value(QStringLiteral("vorn")).toObject());
    handleJob(result.value(QStringLiteral("job")).toObject());
    return;
  }
  if (id > 999 && id == pendingSubmitId)
  {
    shareTimer.stop();
    pendingSubmitId = -1;
    shareInFlight = false;
    if (result.value(QStringLiteral("status")).toString() == QLatin1String("OK"))
    {
      ++accepted;
      emit owner->notice(QStringLiteral("Podíl přijat."), QStringLiteral("#%1").arg(accepted.load()));
    }
    else
    {
      ++rejected;
      emit owner->notice(QStringLiteral("Podíl odmítnut."), QString());
    }
    poolFeedback(result.value(QStringLiteral("vorn")).toObject());
    emitStats();
  }
}

void EmbeddedMiner::Impl::handleJob(const QJsonObject &params)
{
  if (stopped)
    return;
  const QString algo = params.value(QStringLiteral("algo")).toString();
  if (!algo.isEmpty() && algo != QLatin1String("rx/0"))
  {
    emit owner->error(QStringLiteral("Pool poslal nepodporovaný algoritmus."));
    return;
  }
  MiningJob job;
  job.blob = fromHexStrict(params.value(QStringLiteral("blob")).toString(), -1);
  job.seedHash = fromHexStrict(params.value(QStringLiteral("seed_hash")).toString(), 32);
  job.jobId = params.value(QStringLiteral("job_id")).toString();
  job.height = heightOf(params.value(QStringLiteral("height")));
  const QByteArray target = fromHexStrict(params.value(QStringLiteral("target")).toString(), -1);
  if (job.blob.size() < 43 || job.seedHash.size() != 32 ||
      QString::fromLatin1(job.seedHash.toHex()) != QLatin1String(vorn_mainnet::genesis) || job.jobId.isEmpty() ||
      (target.size() != 4 && target.size() != 8))
  {
    emit owner->error(badJob);
    return;
  }
  quint64 value = 0;
  for (int i = target.size() - 1; i >= 0; --i)
    value = (value << 8) | quint8(target[i]);
  if (target.size() == 4)
    value = (value << 32) | 0xffffffffULL;
  else if (value == 0)
  {
    emit owner->error(QStringLiteral("Pool poslal nulový target."));
    return;
  }
  job.target = value;
  job.valid = true;

  {
    std::lock_guard<std::mutex> lock(jobMutex);
    if (currentJob.valid && currentJob.jobId == job.jobId && currentJob.seedHash == job.seedHash &&
        currentJob.blob == job.blob && currentJob.target == job.target)
      return;
    if (resources && currentJob.seedHash == job.seedHash)
    {
      currentJob = job;
      ++jobEpoch;
      return;
    }
  }
  if (preparing && pendingJob.seedHash == job.seedHash)
  {
    pendingJob = job;
    return;
  }
  invalidateJob();
  pendingJob = job;
  preparing = true;
  emit owner->preparationChanged(true, 0);
  preparation->request(preparationGeneration, job.seedHash, profile, threads, limit, stickyLight, mobile);
}

void EmbeddedMiner::Impl::submitShare(quint64 epoch, const QString &jobId, const QString &nonce,
                                      const QString &result)
{
  if (stopped || workerId.isEmpty() || socket.state() != QAbstractSocket::ConnectedState || epoch != jobEpoch)
  {
    shareInFlight = false;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(jobMutex);
    if (!currentJob.valid || currentJob.jobId != jobId)
    {
      shareInFlight = false;
      return;
    }
  }
  const int id = nextRequestId++;
  pendingSubmitId = id;
  sendJson(QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("method"), QStringLiteral("submit")},
                       {QStringLiteral("params"), QJsonObject{{QStringLiteral("id"), workerId},
                                                              {QStringLiteral("job_id"), jobId},
                                                              {QStringLiteral("nonce"), nonce},
                                                              {QStringLiteral("result"), result}}}});
  shareTimer.start();
}

void EmbeddedMiner::Impl::shareTimedOut()
{
  if (stopped || pendingSubmitId < 0)
    return;
  emit owner->notice(QStringLiteral("Pool na podíl neodpověděl. Obnovuji spojení…"), QString());
  socket.abort();
}

void EmbeddedMiner::Impl::keepAlive()
{
  if (workerId.isEmpty() || socket.state() != QAbstractSocket::ConnectedState)
    return;
  sendJson(QJsonObject{{QStringLiteral("id"), 2},
                       {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("method"), QStringLiteral("keepalived")},
                       {QStringLiteral("params"), QJsonObject{{QStringLiteral("id"), workerId}}}});
}

void EmbeddedMiner::Impl::poolFeedback(const QJsonObject &extras)
{
  if (extras.isEmpty())
    return;
  static const QRegularExpression hashPattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
  const auto event = [this](const QJsonObject &object, const QString &message, QString &remembered) {
    const QString hash = object.value(QStringLiteral("hash")).toString();
    const qint64 height = integerOf(object.value(QStringLiteral("height")), -1);
    if (height < 0 || !hashPattern.match(hash).hasMatch() || hash == remembered || message.isEmpty())
      return;
    remembered = hash;
    emit owner->notice(message, QStringLiteral("#%1").arg(height));
  };
  const QJsonObject block = extras.value(QStringLiteral("confirmed_block")).toObject();
  event(block, poolText(block.value(QStringLiteral("message")).toString()), lastBlockHash);
  const QJsonObject holiday = extras.value(QStringLiteral("holiday_event")).toObject();
  event(holiday,
        poolText(holiday.value(QStringLiteral("messages")).toObject().value(QStringLiteral("cs")).toString()),
        lastHolidayHash);

  const QString message = poolText(extras.value(QStringLiteral("message")).toString());
  const QJsonObject receipts = extras.value(QStringLiteral("receipts")).toObject();
  const auto count = [&receipts](const char *name) {
    return integerOf(receipts.value(QLatin1String(name)), 0);
  };
  const QString key = message + QLatin1Char('|') + QString::number(count("confirmed")) + QLatin1Char('|') +
                      QString::number(count("pending") + count("queued"));
  if (!message.isEmpty() && key != lastFeedbackKey)
    emit owner->notice(message, QString());
  lastFeedbackKey = key;
}
