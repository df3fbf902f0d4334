/*
 * Builds a fresh runtime folder from the installed archive and hands it to launch. Four child
 * processes run one after another through runTool: two listings, the extraction and a trial run of
 * the node with --version. Each callback checks its result and starts the next, so the window
 * stays responsive. The order matters: nothing is extracted before the listings pass, and the
 * program is not run before its hash matches the signed manifest.
 */
#include <QDir>
#include <QFileInfo>

#include "gui/common/child_tie.h"
#include "gui/node/vornnode.h"
#include "gui/node/vornnode_hash.h"
#include "gui/node/vornnode_runtime.h"

namespace
{
// A tool that prints more is killed, and its run counts as failed.
constexpr qint64 maxToolOutput = 2097152;
constexpr qint64 maxToolError = 8192;
// How much of the kept error output is passed on to the callback.
constexpr qint64 errorHead = 4096;
// Applies to each tool separately, not to the whole preparation.
constexpr int toolTimeoutMs = 120000;

// Never looked up in PATH: only the system's own tar unpacks a release.
QString systemTar()
{
#if defined(Q_OS_WIN)
  const QString root = qEnvironmentVariable("SystemRoot", QStringLiteral("C:/Windows"));
  return QDir(root).filePath(QStringLiteral("System32/tar.exe"));
#else
  return QStringLiteral("/usr/bin/tar");
#endif
}

// Relative to the archive's top folder, not to the runtime folder.
QString nodeProgram()
{
#if defined(Q_OS_WIN)
  return QStringLiteral("bin/vornd.exe");
#else
  return QStringLiteral("bin/vornd");
#endif
}
}  // namespace

void VornNodeHost::prepareRuntime()
{
  const QString tar = systemTar();
  const QFileInfo tarInfo(tar);
  if (!tarInfo.isFile() || !tarInfo.isExecutable())
  {
    wantRunning = false;
    return fail(tr("V systému chybí nástroj tar potřebný pro rozbalení ověřeného uzlu."));
  }
  // Makes the results of tools from an earlier preparation stale, so their callbacks cannot
  // continue into this one.
  ++generation;
  preparing = true;
  error.clear();
  status = tr("Kontroluji soubory uzlu a kompatibilitu systému…");
  publishState();
  // The runtimes of hosts that were killed, their nodes gone with them.
  vorn_session::removeDead(vorn_session::programFolder(rootDirectory()), QStringLiteral("runtime-XXXXXX"));
  runtimeDirectory =
      std::make_shared<vorn_session::Folder>(QDir(rootDirectory()).filePath(QStringLiteral("runtime-XXXXXX")));
  if (!runtimeDirectory->isValid())
    return fail(tr("Pracovní adresář uzlu nelze vytvořit."));
  const QString runtime = runtimeDirectory->path();
  const QString archive = archivePath();

  // The plain listing gives the names, the verbose one below also the entry types and link
  // targets; safeArchiveListing needs both. It fills root, the folder below which the program is
  // then looked up.
  runTool(tar, {QStringLiteral("-tf"), archive}, [this, tar, archive, runtime](bool ok, QByteArray names, QByteArray) {
    if (!ok)
      return fail(tr("Ověřený archiv uzlu nelze přečíst."));
    runTool(tar, {QStringLiteral("-tvf"), archive},
            [this, tar, archive, runtime, names](bool ok, QByteArray verbose, QByteArray) {
              QString root;
              if (!ok || !vorn_node::safeArchiveListing(names, verbose, root))
                return fail(tr("Archiv uzlu obsahuje nepovolené cesty nebo odkazy."));
              runTool(tar, {QStringLiteral("-xf"), archive, QStringLiteral("-C"), runtime},
                      [this, runtime, root](bool ok, QByteArray, QByteArray) {
                        if (!ok)
                          return fail(tr("Ověřený archiv uzlu se nepodařilo rozbalit."));
                        // The listings only announced the contents; this looks at what the
                        // extraction really put on disk.
                        if (!vorn_node::runtimeTreeAllowed(runtime))
                          return fail(tr("Rozbalený uzel obsahuje nepovolené soubory."));
                        const QString nodeDirectory = QDir(runtime).filePath(root);
                        const QString program = QDir(nodeDirectory).filePath(nodeProgram());
                        // A missing or unreadable program hashes to the empty string and so ends
                        // here as well.
                        if (vorn_node::fileHash(program) != installedManifest.binarySha256)
                          return fail(tr("Spustitelný soubor uzlu neodpovídá podepsanému vydání."));
                        // The trial run shows whether this system can load the program at all. It
                        // gets the node's own environment through nodeDirectory, while the tar
                        // calls pass an empty string and keep the wallet's.
                        runTool(program, {QStringLiteral("--version")},
                                [this, nodeDirectory](bool ok, QByteArray output, QByteArray errorBytes) {
                                  // For version 1.4.2 this is "VORN Native 1.4.2 (mainnet)"; other
                                  // output around it is allowed.
                                  const QByteArray expected =
                                      "VORN Native " + installedManifest.version.toUtf8() + " (mainnet)";
                                  if (ok && output.contains(expected))
                                  {
                                    preparing = false;
                                    // Asked only now, since the wish may have been withdrawn while
                                    // the tools ran.
                                    if (wantRunning)
                                      launch(nodeDirectory);
                                    return;
                                  }
                                  QString message = tr("Stažený uzel tento systém nepodporuje. Peněženka zůstává dostupná.");
                                  if (!errorBytes.trimmed().isEmpty())
                                    message += QLatin1Char('\n') + QString::fromUtf8(errorBytes.left(300));
                                  // Only a newly activated release is rolled back. One without a
                                  // pending trial has no candidate to reject, so the node is
                                  // merely no longer wanted.
                                  if (candidatePending)
                                    return rejectCandidate(message);
                                  wantRunning = false;
                                  fail(message);
                                },
                                nodeDirectory);
                      },
                      QString());
            },
            QString());
  }, QString());
}

// Starts one program without blocking and calls back at most once, with success, output and the
// head of the error output. Success means a normal exit with code 0 and output within the limit. A
// result from an older generation is dropped without a call.
void VornNodeHost::runTool(const QString &program, const QStringList &arguments, ToolCallback callback,
                           const QString &runtimeDir)
{
  struct Run
  {
    QByteArray output;
    QByteArray errors;
    bool done = false;
  };
  auto *tool = new QProcess(this);
  vorn_child::tie(*tool);
  if (!runtimeDir.isEmpty())
    tool->setProcessEnvironment(vorn_node::runtimeEnvironment(runtimeDir));
  auto run = std::make_shared<Run>();
  // Captured by finish to keep the runtime folder alive until this tool is gone, even if a new
  // preparation replaces the member.
  const std::shared_ptr<vorn_session::Folder> keep = runtimeDirectory;
  const int started = generation;
  auto *timer = new QTimer(tool);
  timer->setSingleShot(true);
  // The kill arrives as a crash exit through finished, so a timeout needs no path of its own.
  connect(timer, &QTimer::timeout, tool, &QProcess::kill);
  connect(tool, &QProcess::readyReadStandardOutput, tool, [tool, run]() {
    run->output += tool->readAllStandardOutput();
    if (run->output.size() > maxToolOutput)
      tool->kill();
  });
  connect(tool, &QProcess::readyReadStandardError, tool, [tool, run]() {
    const QByteArray more = tool->readAllStandardError();
    // Keeps the beginning and drops the rest: with 8000 bytes held and 500 arriving, 192 are
    // added.
    run->errors += more.left(maxToolError - run->errors.size());
  });
  auto finish = [this, tool, run, keep, started, callback](bool ok) {
    if (run->done)
      return;
    run->done = true;
    // Output may have arrived since the last readyRead signal; the size is therefore tested once
    // more before the callback.
    run->output += tool->readAllStandardOutput();
    run->errors += tool->readAllStandardError().left(std::max<qint64>(0, maxToolError - run->errors.size()));
    // Not deleted directly, because this runs inside a signal of the tool itself, possibly even
    // within start(), after which the timer is still used.
    tool->deleteLater();
    if (generation != started)
      return;
    callback(ok && run->output.size() <= maxToolOutput, run->output, run->errors.left(errorHead));
  };
  connect(tool, &QProcess::finished, this, [finish](int exitCode, QProcess::ExitStatus exitStatus) {
    finish(exitCode == 0 && exitStatus == QProcess::NormalExit);
  });
  // A program that fails to start emits no finished signal, so it is reported here. A crash does
  // emit it and is left to the handler above.
  connect(tool, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError processError) {
    if (processError == QProcess::FailedToStart)
      finish(false);
  });
  tool->start(program, arguments, QIODevice::ReadWrite);
  timer->start(toolTimeoutMs);
}
