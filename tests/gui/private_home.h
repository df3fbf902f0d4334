// The main of a QtTest program whose services keep settings.
#pragma once

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

// Runs the test object's slots under a private home, so the wallet's settings
// start empty and stay with the run.
template <class Test>
int execUnderPrivateHome(int argc, char **argv)
{
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
  QCoreApplication::setOrganizationName(QStringLiteral("Orvane Coin"));
  QCoreApplication::setApplicationName(QStringLiteral("VORN Wallet"));
  QGuiApplication app(argc, argv);
  Test test;
  return QTest::qExec(&test, argc, argv);
}
