// The README's picture of the main window (docs/wallet-1180.png) against the
// layout self-test's capture at 1180 pixels: the same size and the same page.
// Fonts and rendering differ between machines, so the page is compared on a
// coarse grid of mean greys, not pixel for pixel.
#include <cmath>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "test_process.h"

namespace
{
const QString picture = QStringLiteral(VORN_SOURCE_DIR "/docs/wallet-1180.png");

// The mean grey of each cell of a cells x cells grid over the image.
QVector<double> grid(const QImage &image, int cells)
{
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  QVector<double> sums(cells * cells, 0.0);
  QVector<int> counts(cells * cells, 0);
  for (int y = 0; y < grey.height(); ++y)
  {
    const uchar *line = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x)
    {
      const int cell = (y * cells / grey.height()) * cells + x * cells / grey.width();
      sums[cell] += line[x];
      ++counts[cell];
    }
  }
  for (int i = 0; i < sums.size(); ++i)
    sums[i] /= counts[i];
  return sums;
}

// The mean difference of the two grids' greys, 0 to 255.
double distance(const QImage &a, const QImage &b)
{
  const QVector<double> ga = grid(a, 24), gb = grid(b, 24);
  double sum = 0;
  for (int i = 0; i < ga.size(); ++i)
    sum += std::abs(ga[i] - gb[i]);
  return sum / ga.size();
}
}  // namespace

class ReadmePictureTest : public QObject
{
  Q_OBJECT

private slots:
  void pictureMatchesTheCapture()
  {
    QTemporaryDir shots;
    TestProcess process;
    process.setProcessChannelMode(TestProcess::MergedChannels);
    process.start(QStringLiteral(VORN_WALLET_PROGRAM),
                  {QStringLiteral("--layout-test"), QStringLiteral("1180"), QStringLiteral("--capture"),
                   shots.filePath(QStringLiteral("w"))});
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());
    const QImage shown(picture);
    const QImage open(shots.filePath(QStringLiteral("w-open.png")));
    QVERIFY(!shown.isNull() && !open.isNull());
    QCOMPARE(shown.size(), open.size());
    // The other pages the run captured are far from the picture: the measure
    // tells pages apart.
    const double same = distance(shown, open);
    for (const char *other : {"w-closed.png", "w-node.png"})
    {
      const double apart = distance(shown, QImage(shots.filePath(QLatin1String(other))));
      QVERIFY2(apart > 6, qPrintable(QStringLiteral("%1: %2 against %3").arg(other).arg(apart).arg(same)));
    }
    QVERIFY2(same < 4, qPrintable(QString::number(same)));
  }

  void readmeShowsItFirst()
  {
    QFile readme(QStringLiteral(VORN_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = readme.readAll().split('\n');
    QVERIFY(lines.size() > 4);
    QVERIFY2(lines.mid(0, 5).join('\n').contains("](docs/wallet-1180.png)"), lines.mid(0, 5).join('\n').constData());
  }
};

QTEST_GUILESS_MAIN(ReadmePictureTest)
#include "readme_picture_test.moc"
