// Stratum for Scrypt and SHA-256d: subscribe, authorize, difficulty, jobs and
// share submission.
#include <QJsonArray>
#include <QJsonObject>

#include "gui/miner/embedded_miner_impl.h"

namespace
{
constexpr int maxUnanswered = 64;
}

void EmbeddedMiner::Impl::resetStratum()
{
  extranonce1.clear();
  stratumJobId.clear();
  extranonce2Counter = 0;
  extranonce2Size = 0;
  difficulty = 0.0;
  pendingSubmits.clear();
  sendJson(QJsonObject{{QStringLiteral("id"), 1},
                       {QStringLiteral("method"), QStringLiteral("mining.subscribe")},
                       {QStringLiteral("params"), QJsonArray{QStringLiteral("VORN-Wallet/1.0.20")}}});
}

void EmbeddedMiner::Impl::handleClassic(const QJsonObject &object, int id)
{
  const QString method = object.value(QStringLiteral("method")).toString();
  const QJsonArray params = object.value(QStringLiteral("params")).toArray();
  const QJsonValue error = object.value(QStringLiteral("error"));
  const bool hasError = !error.isUndefined() && !error.isNull();
  const QJsonValue result = object.value(QStringLiteral("result"));

  if (pendingSubmits.erase(id) > 0)
  {
    if (!hasError && result.isBool() && result.toBool())
    {
      ++accepted;
      emit owner->notice(QStringLiteral("Podíl přijat."), QString::number(accepted.load()));
    }
    else
    {
      ++rejected;
      emit owner->notice(QStringLiteral("Podíl odmítnut."), error.toArray().at(1).toString().left(160));
    }
    emitStats();
    return;
  }
  if (hasError && (id == 1 || id == 2))
  {
    socket.abort();
    return;
  }
  if (!hasError && id == 1)
  {
    const QJsonArray answer = result.toArray();
    extranonce1 = fromHexStrict(answer.at(1).toString(), -1);
    extranonce2Size = answer.at(2).toInt(0);
    if (extranonce1.isEmpty() || extranonce1.size() > 32 || extranonce2Size < 1 || extranonce2Size > 8)
    {
      socket.abort();
      return;
    }
    sendJson(QJsonObject{{QStringLiteral("id"), 2},
                         {QStringLiteral("method"), QStringLiteral("mining.authorize")},
                         {QStringLiteral("params"), QJsonArray{login, password}}});
    return;
  }
  if (!hasError && id == 2)
  {
    if (!(result.isBool() && result.toBool()))
    {
      socket.abort();
      return;
    }
    workerId = login;
    emit owner->started();
    emit owner->status(QStringLiteral("Těžba běží"));
    return;
  }
  if (method == QLatin1String("mining.set_difficulty"))
    difficulty = params.at(0).toDouble(0.0);
  else if (method == QLatin1String("mining.notify") && !workerId.isEmpty())
  {
    const QString jobId = params.at(0).toString();
    if (!jobId.isEmpty() && jobId == stratumJobId)
      return;
    newStratumJob(params);
  }
}

void EmbeddedMiner::Impl::newStratumJob(const QJsonArray &params)
{
  ++extranonce2Counter;
  QByteArray extranonce2(extranonce2Size, '\0');
  for (int i = 0; i < extranonce2Size; ++i)
    extranonce2[extranonce2Size - 1 - i] = char((extranonce2Counter >> (8 * i)) & 0xff);
  vorn_classic::Work work;
  if (!vorn_classic::makeWork(params, extranonce1, extranonce2, vorn_classic::shareTarget(difficulty, algorithm),
                              work))
  {
    invalidateJob();
    emit owner->error(QStringLiteral("Pool poslal neplatný mining job."));
    return;
  }
  stratumJobId = work.jobId;
  MiningJob job;
  job.jobId = work.jobId;
  job.work = work;
  job.valid = true;
  {
    std::lock_guard<std::mutex> lock(jobMutex);
    currentJob = job;
  }
  ++jobEpoch;
}

void EmbeddedMiner::Impl::submitClassic(quint64 epoch, const QString &jobId, const QString &extranonce2,
                                        const QString &ntime, const QString &nonce)
{
  --queuedShares;
  if (stopped || epoch != jobEpoch || workerId.isEmpty() || socket.state() != QAbstractSocket::ConnectedState ||
      int(pendingSubmits.size()) >= maxUnanswered)
    return;
  const int id = nextRequestId++;
  pendingSubmits.insert(id);
  sendJson(QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("method"), QStringLiteral("mining.submit")},
                       {QStringLiteral("params"), QJsonArray{login, jobId, extranonce2, ntime, nonce}}});
}
