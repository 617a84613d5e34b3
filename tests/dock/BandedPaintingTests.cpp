#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/PooledThreads.h"
#include "../support/Spin.h"
#include "dock/magnification/BandedPainting.h"

namespace wharfside {
namespace {

using testing::pooledThreadCount;
using testing::pooledWakeUps;
using testing::waitForPooledThreads;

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

// A panel's scroll bar, painted again at each wheel step: its groove and lines run its whole height.
TEST(BandedPainting, DrawsAScrollAreasScrollBarsOnThePaintingThreadInTheirOwnLook) {
    auto tallArea = [] {
        auto area = std::make_unique<QScrollArea>();
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* content = new QWidget;
        content->setFixedSize(200, 20000);
        area->setWidget(content);
        area->resize(220, 600);
        area->setAttribute(Qt::WA_DontShowOnScreen);
        area->show();
        area->verticalScrollBar()->setValue(5000);
        return area;
    };
    auto drawn = [](QScrollArea& area) {
        QScrollBar* bar = area.verticalScrollBar();
        QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bar->render(&image);
        return image;
    };
    // Shown (off screen), for the scroll bars to be laid out.
    const auto plain = tallArea();
    const auto banded = tallArea();
    paintScrollBarsInBands(*banded);
    EXPECT_EQ(banded->verticalScrollBar()->sizeHint(), plain->verticalScrollBar()->sizeHint());
    // Qt paints widgets with a pool of its own, whose threads stay a while: what they do shows in
    // how often they wake. Drawn in one piece first, for the pool's threads to be there.
    const long before = pooledWakeUps();
    const QImage whole = drawn(*plain);
    ASSERT_GT(whole.height(), 400);
    // A pool thread that finished its piece (the painter no longer waits for it) may still be on its
    // way back to sleep on a loaded machine: counted once they all are.
    long afterPlain = pooledWakeUps();
    for (int settled = 0, rounds = 0; settled < 3 && rounds < 200; ++rounds) {
        testing::spinFor(10);
        const long now = pooledWakeUps();
        settled = now == afterPlain ? settled + 1 : 0;
        afterPlain = now;
    }
    ASSERT_GT(afterPlain, before) << "drawn in one piece, the groove goes to the pool";
    EXPECT_EQ(drawn(*banded), whole) << "the same look";
    // In bands the pool gets nothing to do; it may still wake once on its own (a thread of the pool
    // ending, or its idle timer on a loaded machine), where drawing in one piece wakes it each band.
    EXPECT_LE(pooledWakeUps() - afterPlain, 1) << "in bands the scroll bar stays on this thread ("
                                               << afterPlain - before << " wake-ups in one piece)";
}

}  // namespace
}  // namespace wharfside
