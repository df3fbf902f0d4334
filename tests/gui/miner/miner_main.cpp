// The engine and its preparation deliver through the event loop.
#include <QCoreApplication>
#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  // The pools are local or unreachable on purpose: no proxy of the machine
  // running the tests takes part.
  QNetworkProxyFactory::setUseSystemConfiguration(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
