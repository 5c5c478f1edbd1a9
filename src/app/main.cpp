// Pendolia: the windows. Opens the settings and work databases of the data folder and shows the
// main window; when a database cannot be opened the operator is told why and the program ends.
#include <exception>
#include <optional>

#include <QApplication>
#include <QCommandLineParser>

#include <QMessageBox>
#include <QTimer>

#include "app/core/session.hpp"
#include "app/main_window.hpp"
#include "app/screen_tour.hpp"
#include "ui/dialogs.hpp"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pendolia"));

    pendolia::ui::installSpanishTranslations();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Programa para las Pendolia"));
    parser.addHelpOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"),
                               QStringLiteral("Carpeta de datos (Pendolia.db, grupod.db)."),
                               QStringLiteral("DIR"));
    parser.addOption(dataDir);
    QCommandLineOption screens(QStringLiteral("capturas"),
                               QStringLiteral("Guarda una imagen de cada ventana en DIR y termina (depuración)."),
                               QStringLiteral("DIR"));
    parser.addOption(screens);
    parser.process(app);

    std::optional<std::filesystem::path> option;
    if (parser.isSet(dataDir))
        option = std::filesystem::path(parser.value(dataDir).toStdString());

    std::unique_ptr<pendolia::Session> session;
    try {
        session = std::make_unique<pendolia::Session>(pendolia::resolveDataDir(option));
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Aviso"),
                              QStringLiteral("No se pueden abrir las bases de datos del programa:\n") +
                                  QString::fromUtf8(e.what()));
        return 1;
    }

    if (parser.isSet(screens))
        return pendolia::app::runScreenTour(*session, parser.value(screens));

    pendolia::app::MainWindow window(*session);
    window.show();
    if (!session->importProblem)
        QTimer::singleShot(0, &window, [&window] { window.offerFirstSteps(); });
    if (session->importProblem) {
        // The program started with empty conditions; the operator should know why.
        const QString problem = QString::fromStdString(*session->importProblem);
        QTimer::singleShot(0, &window, [&window, problem] {
            pendolia::ui::showMessage(&window, QStringLiteral("Aviso"),
                                      QStringLiteral("No se pudo importar la configuración anterior:\n") + problem,
                                      pendolia::ui::MessageIcon::Warning);
        });
    }
    return app.exec();
}
