/*
 * Builds a Qt test program whose test object declares no cases.
 */
#include <QTest>
class T : public QObject { Q_OBJECT };
QTEST_MAIN(T)
#include "genesis_test.moc"
