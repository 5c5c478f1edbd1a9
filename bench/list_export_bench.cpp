// "Exportar" of a national Grupo D ranking (221,000 pigeons, sorted on screen by a column) to a
// workbook and to CSV: how long the window's thread spends asking (the list as shown: headings
// and the order of its rows), how long the worker thread writes, and the longest the window's
// event loop waits between two turns while the worker writes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include "ui/list_tools.hpp"
#include "ui/text_table.hpp"
#include "ui/work_runner.hpp"
#include "stopwatch.hpp"

using namespace pendolia;

namespace {

constexpr int kRows = 221'000;

std::vector<ui::TextTableModel::Row> ranking()
{
    std::vector<ui::TextTableModel::Row> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i + 1);
        rows.push_back({n, "2" + std::to_string(i % 6) + "-" + std::to_string(100000 + i), std::to_string(i % 9000),
                        "Socio número " + std::to_string(i % 40000), std::to_string(i % 90),
                        std::to_string(800 + i % 700), std::to_string(5 + i % 4), std::to_string(500.0 - i * 0.002)});
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pendolia-list-export-bench";
    std::filesystem::create_directories(dir);

    QWidget window;
    auto* model = new ui::TextTableModel({{"Orden", 60, Qt::AlignRight, CellKind::Number},
                                          {"Anilla", 90},
                                          {"Licencia", 60},
                                          {"Socio", 200},
                                          {"Club", 50},
                                          {"Km", 60, Qt::AlignRight, CellKind::Number},
                                          {"Conc", 40, Qt::AlignRight, CellKind::Number},
                                          {"Coef", 80, Qt::AlignRight, CellKind::Number}},
                                         &window);
    model->setRows(ranking());
    QTreeView* view = ui::makeListView(model, QStringLiteral("ListView1"), &window);
    view->sortByColumn(1, Qt::DescendingOrder); // shown by ring: another order than the model's
    auto* runner = new ui::WorkRunner(&window, QString());
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();

    // No real Session: the prompt is answered before any folder of it is asked for.
    std::printf("%d rows, shown by ring\n", kRows);
    for (const char* name : {"lista.xlsx", "lista.csv"}) {
        const std::filesystem::path file = dir / name;
        std::optional<ui::ListExport> request;
        const double asking = milliseconds([&] {
            request.emplace();
            request->csv = file.extension() == ".csv";
            request->file = file;
            request->table = ui::shownTableHead(view, "Grupo D", {});
            request->model = model;
            request->order = ui::shownRows(view);
        });
        // The window's event loop turns every millisecond while the worker writes; the longest
        // wait between two turns is what a click would wait.
        QElapsedTimer turn;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, turn.restart()); });
        bool ended = false;
        std::exception_ptr failure;
        const double writing = milliseconds([&] {
            turn.start();
            tick.start();
            runner->start(
                QStringLiteral("Exportando"),
                [&request, &failure] {
                    try {
                        ui::writeListExport(*request);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                },
                [&ended] { ended = true; });
            while (!ended)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            tick.stop();
        });
        if (failure) {
            std::fprintf(stderr, "%s: the export failed\n", name);
            return 1;
        }
        std::printf(
            "%-11s window thread %7.1f ms, worker %7.1f ms, longest wait of the event loop %lld ms, %ju bytes\n", name,
            asking, writing, static_cast<long long>(longest),
            static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
    }
    std::filesystem::remove_all(dir);
    return 0;
}
