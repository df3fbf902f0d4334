// Settings go to a folder of this run's own.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("VORN-test"));
  QCoreApplication::setApplicationName(QStringLiteral("mining"));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
