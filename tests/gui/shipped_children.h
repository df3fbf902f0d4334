// Cases whose child the shipped code starts (the controller's service, the
// node host's node and tools) skip under ThreadSanitizer: Qt 6.4's QProcess
// clones the process sharing its memory until exec, the child's steps land in
// the tool's record of the parent, and the parent dies at its next thread
// start. The children a test starts itself go through TestProcess instead and
// still run there.
#pragma once

#include <QTest>

#if defined(__SANITIZE_THREAD__)
#define SKIP_SHIPPED_CHILD_UNDER_TSAN(what)                                                               \
  QSKIP("ThreadSanitizer cannot follow the QProcess child the shipped code starts here (" what           \
        "): Qt clones it sharing the parent's memory until exec")
#else
#define SKIP_SHIPPED_CHILD_UNDER_TSAN(what) \
  do                                        \
  {                                         \
  } while (false)
#endif
