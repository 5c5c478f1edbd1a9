// Pendolia: the windows. Opens the settings and work databases of the data folder and shows the
// main window; when a database cannot be opened the operator is told why and the program ends.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include "app/main_window.hpp"
#include "app/screen_tour.hpp"
#include "pendolia/version.hpp"
#include "data/session.hpp"
#include "ui/dialogs.hpp"

namespace {

// --help and --version only print a text: they need no display, so they work on a server, in a
// build (the manual page is made from them) and over ssh.
bool onlyPrints(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

// The program's icon: the icon theme's, as installed with the program, else the copy built in.
QIcon programIcon()
{
    QIcon builtIn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QString::fromUtf8(pendolia::kAppId), builtIn);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Pendolia"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(pendolia::kVersion));
    const std::unique_ptr<QCoreApplication> application =
        onlyPrints(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);

    pendolia::ui::installSpanishTranslations();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Programa para las Pendolia"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Muestra esta ayuda y termina."));
    parser.addOption(help);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Muestra la versión y termina."));
    parser.addOption(version);
    QCommandLineOption dataDir(QStringLiteral("data-dir"),
                               QStringLiteral("Carpeta de datos (Pendolia.db, grupod.db)."),
                               QStringLiteral("DIR"));
    parser.addOption(dataDir);
    QCommandLineOption screens(QStringLiteral("capturas"),
                               QStringLiteral("Guarda una imagen de cada ventana en DIR y termina (depuración)."),
                               QStringLiteral("DIR"));
    parser.addOption(screens);
    parser.process(*application);
    if (parser.isSet(version)) {
        std::printf("pendolia %s\n", pendolia::kVersion);
        return 0;
    }
    if (parser.isSet(help))
        parser.showHelp(0);

    auto& app = static_cast<QApplication&>(*application);
    // The menu entry the windows belong to (its icon and name on the task bar) and their icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(pendolia::kAppId));
    QApplication::setWindowIcon(programIcon());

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
    if (session->workSetAside) {
        const QString notice = QString::fromStdString(*session->workSetAside);
        QTimer::singleShot(0, &window, [&window, notice] {
            pendolia::ui::showMessage(&window, QStringLiteral("Aviso"), notice, pendolia::ui::MessageIcon::Warning);
        });
    }
    return app.exec();
}
