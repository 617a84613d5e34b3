#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QProcess>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"

namespace wharfside::testing {

// Drags `file` out of a window of another application (`sourceProgram`, the drag source helper, at
// 100,100 on the server) and lets it go at `target`, as the user would with the pointer. The source
// stays until `landed` holds (or a while has passed): the target reads the dropped data from it after
// the drop. `via`: places the pointer rests at on its way (what opens on hover there opens). Gives the
// drop action the target chose, or none when the drag did not end; never waits long.
inline std::optional<Qt::DropAction> dragFileFromAnotherApplication(const QString& sourceProgram,
                                                                    const std::string& file, QPoint target,
                                                                    const std::function<bool()>& landed,
                                                                    const std::vector<QPoint>& via = {}) {
    QProcess source;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");  // what Qt keeps at exit is not ours
    source.setProcessEnvironment(environment);
    QByteArray output;
    QObject::connect(&source, &QProcess::readyReadStandardOutput,
                     [&] { output += source.readAllStandardOutput(); });
    source.start(sourceProgram, {QString::fromStdString(file), "100", "100", "120", "80"});
    auto finish = [&] {
        if (source.state() != QProcess::NotRunning) source.kill();
        source.waitForFinished(2000);
    };
    if (!spinUntil([&] { return output.contains("shown\n"); }, 5000)) {
        finish();
        ADD_FAILURE() << "the drag source did not show its window";
        return std::nullopt;
    }
    runTool("xdotool", {"mousemove", "160", "140"});
    if (!spinUntil([&] { return testing::topLevelUnderPointer() != 0; }, 3000)) {
        finish();
        ADD_FAILURE() << "the pointer is over no window";
        return std::nullopt;
    }
    spinFor(200);

    // Pressed on the source, carried over to the target in steps and let go there after a rest.
    QStringList steps{"mousedown", "1", "sleep", "0.3"};
    QPoint from(160, 140);
    std::vector<QPoint> legs = via;
    legs.push_back(target - QPoint(2, 0));
    for (const QPoint& to : legs) {
        for (int i = 1; i <= 10; ++i) {
            const QPoint at = from + (to - from) * i / 10;
            steps << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep"
                  << "0.05";
        }
        if (&to != &legs.back())
            steps << "sleep"
                  << "0.6";
        from = to;
    }
    steps << "sleep"
          << "0.4"
          << "mousemove" << QString::number(target.x()) << QString::number(target.y()) << "sleep"
          << "0.4"
          << "mouseup"
          << "1";
    QProcess pointer;
    pointer.start("xdotool", steps);
    const bool ended = spinUntil([&] { return output.contains("result "); }, 15000);
    pointer.waitForFinished(5000);
    if (pointer.state() != QProcess::NotRunning) pointer.kill();
    if (ended) spinUntil(landed, 3000);
    finish();
    if (!ended) {
        runTool("xdotool", {"mouseup", "1"});
        ADD_FAILURE() << "the drag never ended: " << output.toStdString();
        return std::nullopt;
    }
    const qsizetype at = output.indexOf("result ");
    return Qt::DropAction(output.mid(at + 7).trimmed().toInt());
}
}  // namespace wharfside::testing
