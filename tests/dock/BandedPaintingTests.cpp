#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <filesystem>
#include <fstream>
#include <string>

#include "dock/magnification/BandedPainting.h"

namespace wharfside {
namespace {

// How many threads of Qt's pool this process has now, from the kernel's list of its threads.
int pooledThreadCount() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "Thread (pooled)") ++count;
    }
    return count;
}

bool waitForPooledThreads(int count) {
    QElapsedTimer waited;
    waited.start();
    while (pooledThreadCount() != count && waited.elapsed() < 10000) QCoreApplication::processEvents();
    return pooledThreadCount() == count;
}

// A dock-sized plate with a clock face on it: antialiased shapes tall enough for Qt to hand their
// fills to its pool.
void paintPlateAndFace(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(3.5, 2.5, 290, 110), 20, 20);
    p.fillPath(plate, QColor(40, 40, 48, 200));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(100.25, 10.5, 96, 96));
}

TEST(BandedPainting, KeepsEveryFillOnThePaintingThreadWithTheSamePixels) {
    // Idle pool threads stay until the pool is emptied, so that the count shows what each paint
    // started however late it is read (ending at once, they were gone by then on a loaded machine).
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->waitForDone();
    ASSERT_TRUE(waitForPooledThreads(0));

    QImage whole(300, 120, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter p(&whole);
        paintPlateAndFace(p);
    }
    ASSERT_GT(pooledThreadCount(), 0) << "painted in one piece, the fills go to the pool";
    pool->waitForDone();
    ASSERT_TRUE(waitForPooledThreads(0));

    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage banded(int(300 * ratio), int(120 * ratio), QImage::Format_ARGB32_Premultiplied);
        banded.fill(Qt::transparent);
        {
            QPainter p(&banded);
            p.scale(ratio, ratio);
            paintInBands(p, QRect(0, 0, 300, 120), [&] { paintPlateAndFace(p); });
        }
        EXPECT_EQ(pooledThreadCount(), 0) << "in bands every fill stays on this thread";
        if (ratio == 1.0) {
            EXPECT_EQ(banded, whole) << "the same picture";
        }
    }
    pool->setExpiryTimeout(30000);
}

}  // namespace
}  // namespace wharfside
