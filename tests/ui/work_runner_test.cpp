// The notice row of long work: what the operator reads of the steps the work reports.
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "common/progress.hpp"
#include "ui/ui_fixture.hpp"
#include "ui/work_runner.hpp"

namespace pendolia::test {
namespace {

// A count of what the table holds moves the bar; counts are grouped as the operator writes them,
// whatever the system's language; without a total the bar only says that work runs. A step too
// long for its row loses the middle of its text, never a digit of its count.
TEST(WorkRunner, TheStepShowsItsCountAndTheBarFollowsIt)
{
    struct Case {
        const char* stage;
        std::uint64_t done, total;
        const char* shown;
        int barMaximum, barValue;
        int width = 2000; // of the window: wide enough that the step is not shortened
    };
    const Case cases[] = {
        {"Leyendo C:\\Datos\\pal07.mdb", 1234567, 2000000, "Leyendo C:\\Datos\\pal07.mdb: 1.234.567 de 2.000.000",
         1000, 617},
        {"Grabando las tablas de trabajo", 5000, 8000, "Grabando las tablas de trabajo: 5000 de 8000", 1000, 625},
        {"Leyendo C:\\Datos\\pal06.mdb", 12345, 0, "Leyendo C:\\Datos\\pal06.mdb: 12.345 filas", 0, -1},
        {"Clasificando las palomas", 0, 0, "Clasificando las palomas", 0, -1},
        {"Grabando las tablas de trabajo", 294912, 458758, "Grabando las tablas de trabajo: 294.912 de 458.758", 1000,
         642, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        ui::WorkRunner runner(&window, QStringLiteral("Para el trabajo"));
        layout->addLayout(runner.noticeRow());
        window.resize(c.width, 100);
        showActive(&window);
        std::atomic<bool> release{false};
        bool ended = false;
        runner.start(
            QStringLiteral("Elaborando"),
            [&] {
                reportProgress(c.stage, c.done, c.total);
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            [&] { ended = true; });
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_TRUE(QTest::qWaitFor([&] { return runner.stageLabel()->toolTip() == shown; }, 10000))
            << runner.stageLabel()->toolTip().toStdString();
        const QString text = runner.stageLabel()->text();
        if (c.width == 2000) {
            EXPECT_EQ(text, shown);
        } else {
            const QString count = shown.mid(shown.indexOf(QStringLiteral(": ")));
            EXPECT_TRUE(text.endsWith(count)) << text.toStdString();
            EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString(); // shortened, with "…"
            EXPECT_LT(text.size(), shown.size());
        }
        EXPECT_EQ(runner.progressBar()->maximum(), c.barMaximum); // 0: the bar only runs
        if (c.barMaximum > 0) {
            EXPECT_EQ(runner.progressBar()->value(), c.barValue);
        }
        release = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    }
}

} // namespace
} // namespace pendolia::test
