// fileHash over a 128 MiB archive in the page cache, beside its anchor:
// OpenSSL's one-shot SHA-256 reading the same file through the same 1 MiB
// buffer in the same process.
#include <cstdio>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include "gui/node/vornnode_hash.h"

namespace
{
constexpr qint64 fileBytes = 128LL * 1024 * 1024;
QString path;

void BM_OpenSslSha256(benchmark::State &state)
{
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (auto _ : state)
  {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    qint64 got = 0;
    while ((got = file.read(buffer.data(), buffer.size())) > 0)
      EVP_DigestUpdate(context, buffer.constData(), static_cast<size_t>(got));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * fileBytes);
}

void BM_FileHash(benchmark::State &state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(vorn_node::fileHash(path));
  state.SetBytesProcessed(state.iterations() * fileBytes);
}

BENCHMARK(BM_OpenSslSha256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileHash)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  path = dir.filePath("archive.bin");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return 1;
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (int i = 0; i < block.size(); ++i)
    block[i] = static_cast<char>(i * 131 + 7);
  for (qint64 written = 0; written < fileBytes; written += block.size())
    file.write(block);
  file.close();
  // Both read from the page cache: one untimed pass first.
  vorn_node::fileHash(path);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
