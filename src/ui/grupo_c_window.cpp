/*
 * Grupo C window: it judges one pigeon, named by its ring and sex, over two seasons, shows its
 * ranking row and race history, and from that build prints or writes a certificate, opens race
 * classifications and explains results. boxInputs turns the boxes into GroupCInputs; startBuild
 * places them in a shared Build, runBuild runs groupc::runGroupC on the worker thread, and
 * buildDone then showRanking fill the lists, ranking_, history_ and shownBuild_ on the window's
 * thread. Every output works from shownBuild_ and ranking_, after buildStillCurrent confirms the
 * work tables. Entering the ring box, pressing "Otro" or choosing the other sex clears the lists,
 * so no output can refer to another pigeon.
 */
#include "ui/grupo_c_window.hpp"

#include <exception>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "certificate/certificate.hpp"
#include "certificate/certificate_file.hpp"
#include "common/number_text.hpp"
#include "common/output_destination.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "common/ring.hpp"
#include "data/session.hpp"
#include "ui/dialogs.hpp"
#include "ui/enter_as_tab.hpp"
#include "ui/explain_dialog.hpp"
#include "ui/focus_events.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"

namespace pendolia::ui {

using namespace scoring;

// Shared by the worker job and buildDone. outcome is set only when the build succeeds; error keeps
// any exception, a cancel included.
struct GrupoCWindow::Build {
    groupc::GroupCInputs inputs;
    std::optional<groupc::GroupCOutcome> outcome;
    std::exception_ptr error;
};

namespace {
// Label7 heads the kilometre block in columns of 16 characters ("Total Km" + 8 blanks, then each
// year + 12 blanks), so the block's columns are as wide as 16 characters of its font.
constexpr int kHeadingColumnChars = 16;

// A number text of the conditions as the boxes show it: the system's decimal sign.
QString shownNumber(const std::string& plain) { return qtext(localiseDecimal(plain, decimalSign())); }

// And back: the box text with "." as decimal sign, as the build reads it.
std::string boxPlainNumber(const QString& shown)
{
    // Only the first decimal sign is turned into ".". With ',' as the sign, "12,5" becomes "12.5",
    // while "1,2,3" becomes "1.2,3". When the sign is already '.', the text passes unchanged.
    std::string text = stdtext(shown);
    const char sign = decimalSign();
    if (sign != '.')
        for (char& c : text)
            if (c == sign) {
                c = '.';
                break;
            }
    return text;
}
} // namespace

GrupoCWindow::GrupoCWindow(Session& session, QWidget* parent)
    : GroupWindow(session, QStringLiteral("GrupoC1"), QStringLiteral("Grupo C"), parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    // Every condition box is 64 pixels wide.
    const int w = 64;

    conditionsFrame_ = new QGroupBox(QStringLiteral("Condiciones para el Grupo C Standar Internacional"), this);
    conditionsFrame_->setObjectName(QStringLiteral("Frame1"));
    auto* conditions = new QHBoxLayout(conditionsFrame_);

    // Seasons and the share of the target flown in each.
    auto* left = new QGridLayout;
    left->setVerticalSpacing(3);
    auto* label1 = new QLabel(QStringLiteral("Años elegidos"), conditionsFrame_);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("Porcentaje   %"), conditionsFrame_);
    label2->setObjectName(QStringLiteral("Label2"));
    season1Box_ = makeBox(1, w, conditionsFrame_);
    season2Box_ = makeBox(2, w, conditionsFrame_);
    shareFirstBox_ = makeBox(7, w, conditionsFrame_);
    shareSecondBox_ = makeBox(8, w, conditionsFrame_);
    left->addWidget(label1, 1, 0);
    left->addWidget(season1Box_, 1, 1);
    left->addWidget(season2Box_, 1, 2);
    left->addWidget(label2, 3, 0);
    left->addWidget(shareFirstBox_, 3, 1);
    left->addWidget(shareSecondBox_, 3, 2);
    left->setRowStretch(5, 1);
    conditions->addLayout(left);
    conditions->addSpacing(20);

    // Race conditions, then the kilometre block.
    auto* right = new QGridLayout;
    right->setVerticalSpacing(3);
    const char* heads[] = {"Socios", "Km", "Palomas", "%"};
    for (int c = 0; c < 4; ++c)
        right->addWidget(new QLabel(QString::fromUtf8(heads[c]), conditionsFrame_), 0, c + 1, Qt::AlignBottom);
    membersBox_ = makeBox(3, w, conditionsFrame_);
    kmBox_ = makeBox(4, w, conditionsFrame_);
    pigeonsBox_ = makeBox(5, w, conditionsFrame_);
    percentageBox_ = makeBox(6, w, conditionsFrame_);
    QLineEdit* const race[] = {membersBox_, kmBox_, pigeonsBox_, percentageBox_};
    for (int c = 0; c < 4; ++c)
        right->addWidget(race[c], 1, c + 1);

    // A fixed-pitch font makes a run of 16 characters the same width wherever it falls, so the
    // heading's columns can line up with the boxes below.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    kmHeading_ = new QLabel(QStringLiteral("Total Km         Año1          Año2"), conditionsFrame_);
    kmHeading_->setObjectName(QStringLiteral("Label7"));
    kmHeading_->setFont(fixed);
    auto* block = new QGridLayout;
    block->setHorizontalSpacing(0);
    block->setVerticalSpacing(3);
    // The width in pixels of 16 blanks in that font, used as the minimum width of each box column
    // of the block.
    const int column = QFontMetrics(fixed).horizontalAdvance(QString(kHeadingColumnChars, QLatin1Char(' ')));
    block->addWidget(kmHeading_, 0, 1, 1, 3);
    auto* label5 = new QLabel(QStringLiteral("Machos"), conditionsFrame_);
    label5->setObjectName(QStringLiteral("Label5"));
    auto* label6 = new QLabel(QStringLiteral("Hembras"), conditionsFrame_);
    label6->setObjectName(QStringLiteral("Label6"));
    block->addWidget(label5, 1, 0);
    block->addWidget(label6, 2, 0);
    block->setColumnMinimumWidth(0, 70);
    targetMaleBox_ = makeBox(9, w, conditionsFrame_);
    maleFirstBox_ = makeBox(11, w, conditionsFrame_);
    maleSecondBox_ = makeBox(13, w, conditionsFrame_);
    targetFemaleBox_ = makeBox(10, w, conditionsFrame_);
    femaleFirstBox_ = makeBox(12, w, conditionsFrame_);
    femaleSecondBox_ = makeBox(14, w, conditionsFrame_);
    QLineEdit* const blockBoxes[2][3] = {{targetMaleBox_, maleFirstBox_, maleSecondBox_},
                                         {targetFemaleBox_, femaleFirstBox_, femaleSecondBox_}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            block->addWidget(blockBoxes[r][c], r + 1, c + 1, Qt::AlignLeft);
    // Each column is at least as wide as the heading column and never narrower than a box plus 8
    // pixels. If 16 blanks measure 112 pixels, each column gets 112.
    for (int c = 1; c <= 3; ++c)
        block->setColumnMinimumWidth(c, std::max(column, w + 8));
    // The kilometre block takes rows 2 to 4 and all five columns of the right grid, under the race
    // conditions.
    right->addLayout(block, 2, 0, 3, 5);
    conditions->addLayout(right);
    conditions->addStretch(1);
    top->addWidget(conditionsFrame_, 1);
    // The build takes these from the stored conditions (the kilometres of each season come from
    // the boxes beside them).
    showStoredOnly({membersBox_, kmBox_, pigeonsBox_, percentageBox_, shareFirstBox_, shareSecondBox_, targetMaleBox_,
                    targetFemaleBox_});

    pigeonFrame_ = new QGroupBox(QStringLiteral("Anilla y Sexo de la Paloma"), this);
    pigeonFrame_->setObjectName(QStringLiteral("Frame3"));
    auto* pigeon = new QVBoxLayout(pigeonFrame_);
    ringBox_ = makeBox(15, 120, pigeonFrame_);
    sexCombo_ = new QComboBox(pigeonFrame_);
    sexCombo_->setObjectName(QStringLiteral("Combo1"));
    sexCombo_->addItems({QStringLiteral("Macho"), QStringLiteral("Hembra")});
    reasonsButton_ = makeButton(QStringLiteral("&Motivos"), QStringLiteral("Motivos"), pigeonFrame_);
    reasonsButton_->setToolTip(QStringLiteral("Por qué cuenta o no cuenta cada resultado de la paloma"));
    auto* ringRow = new QHBoxLayout;
    ringRow->addWidget(ringBox_);
    ringRow->addWidget(reasonsButton_);
    pigeon->addLayout(ringRow);
    pigeon->addWidget(sexCombo_);
    pigeon->addStretch(1);
    top->addWidget(pigeonFrame_);

    outer->addLayout(makeNoticeRow());
    makeLists({{QStringLiteral("Orden"), 60, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Anilla"), 100},
               {QStringLiteral("Licencia"), 70},
               {QStringLiteral("Socio"), 280},
               {QStringLiteral("Km"), 70, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Conc"), 50, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Coef"), 90, Qt::AlignRight, CellKind::Number}},
              {{QStringLiteral("codigo"), 70},
               {QStringLiteral("Concurso"), 220},
               {QStringLiteral("Fecha"), 80, Qt::AlignLeft, CellKind::Date},
               {QStringLiteral("Palomas"), 70, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Socios"), 60, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Puesto"), 60, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Dist"), 60, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Coef"), 90, Qt::AlignRight, CellKind::Number}});
    outer->addWidget(rankingView_, 1);
    outer->addWidget(historyView_, 3);

    auto* buttons = new QHBoxLayout;
    startButton_ = makeButton(QStringLiteral("&Empezar"), QStringLiteral("Command3"));
    otherButton_ = makeButton(QStringLiteral("&Otro"), QStringLiteral("Command6"));
    printButton_ = makeButton(QStringLiteral("&Imprimir"), QStringLiteral("Command2"));
    documentButton_ = makeButton(QStringLiteral("&Documento"), QStringLiteral("Command4"));
    classificationButton_ = makeButton(QStringLiteral("C&lasificaciones"), QStringLiteral("Command5"));
    exitButton_ = makeButton(QStringLiteral("&Salir"), QStringLiteral("Command1"));
    // The route frame is "Frame4", with box "Text16", "&Aceptar" as "Command7" and "Ca&ncelar" as
    // "Command8".
    makeRoutePrompt(QStringLiteral("Frame4"), 16, 7, 8);
    makeExportButton(QStringLiteral("Grupo C"));
    buttons->addWidget(startButton_);
    buttons->addWidget(otherButton_);
    buttons->addWidget(printButton_);
    buttons->addWidget(documentButton_);
    buttons->addWidget(routeFrame_);
    buttons->addStretch(1);
    buttons->addWidget(exportButton_);
    buttons->addWidget(classificationButton_);
    buttons->addWidget(exitButton_);
    outer->addLayout(buttons);

    // The Tab chain runs through these widgets in this order. The stored-only boxes have no focus
    // and are left out.
    QWidget* order[] = {season1Box_,      season2Box_,  maleFirstBox_, maleSecondBox_, femaleFirstBox_,
                        femaleSecondBox_, ringBox_,     sexCombo_,     startButton_,   otherButton_,
                        reasonsButton_,   rankingView_, historyView_,  printButton_,   documentButton_,
                        routeBox_,        routeAccept_, routeCancel_,  exportButton_,  classificationButton_,
                        exitButton_};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // "Empezar" is rechecked both when the second season box loses focus and on every change to
    // its text.
    FocusEvents::onLostFocus(season2Box_, [this] { updateStartButton(); });
    connect(season2Box_, &QLineEdit::textChanged, this, [this] { updateStartButton(); });
    // Every time the ring box gains focus it empties and clears the lists; losing focus normalises
    // what was typed.
    FocusEvents::onGotFocus(ringBox_, [this] { ringBoxEntered(); });
    FocusEvents::onLostFocus(ringBox_, [this] { normaliseRing(); });
    connect(reasonsButton_, &QPushButton::clicked, this, &GrupoCWindow::showReasons);
    connect(exitButton_, &QPushButton::clicked, this, &GrupoCWindow::reject);
    connect(printButton_, &QPushButton::clicked, this, &GrupoCWindow::printCertificate);
    connect(startButton_, &QPushButton::clicked, this, &GrupoCWindow::startBuild);
    connect(documentButton_, &QPushButton::clicked, this, &GrupoCWindow::openCertificateFile);
    connect(classificationButton_, &QPushButton::clicked, this, &GrupoCWindow::openClassification);
    connect(otherButton_, &QPushButton::clicked, this, &GrupoCWindow::otherPigeon);
    connect(sexCombo_, &QComboBox::currentIndexChanged, this, &GrupoCWindow::sexChosen);
    connect(routeAccept_, &QPushButton::clicked, this, &GrupoCWindow::writeCertificateFile);
    connect(routeCancel_, &QPushButton::clicked, this, &GrupoCWindow::closeCertificateFile);

    // Installed after the Tab order is set, so Enter follows that same chain.
    EnterAsTab::install(this);

    // Start-up: the stored conditions and the kilometres derived from them.
    std::optional<Conditions> stored;
    // If the conditions cannot be read, the failure is shown and the window still opens, with
    // empty boxes and stored_ false.
    try {
        stored = session_.settings().loadConditions();
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer la configuración"), e);
    }
    stored_ = stored.has_value();
    if (stored) {
        // The three weights are kept in members for boxInputs; no box shows them.
        const groupc::GroupCBoxes boxes = groupc::groupCBoxes(*stored);
        wciento_ = boxes.wciento;
        wconcursante_ = boxes.wconcursante;
        wpalomas_ = boxes.wpalomas;
        season1Box_->setText(qtext(boxes.season1));
        season2Box_->setText(qtext(boxes.season2));
        const std::pair<QLineEdit*, const std::string*> numbers[] = {
            {membersBox_, &boxes.members},       {kmBox_, &boxes.km},
            {pigeonsBox_, &boxes.pigeons},       {percentageBox_, &boxes.percentage},
            {shareFirstBox_, &boxes.shareFirst}, {shareSecondBox_, &boxes.shareSecond},
            {targetMaleBox_, &boxes.targetMale}, {targetFemaleBox_, &boxes.targetFemale},
            {maleFirstBox_, &boxes.maleFirst},   {femaleFirstBox_, &boxes.femaleFirst},
            {maleSecondBox_, &boxes.maleSecond}, {femaleSecondBox_, &boxes.femaleSecond}};
        // Each stored number is shown with the system's decimal sign; boxPlainNumber turns it back
        // for the build.
        for (const auto& [b, t] : numbers)
            b->setText(shownNumber(*t));
        kmHeading_->setText(qtext(boxes.kmHeading));
    }
    // Sets the initial state of "Empezar" and its tooltip from the loaded boxes. The outputs start
    // off until a ranking is on screen.
    updateStartButton();
    setOutputsEnabled(false);
    placeWindow(QStringLiteral("GrupoC"), QSize(1000, 680));
}

GrupoCWindow::~GrupoCWindow() = default;

// Only the second season box is checked: an empty first season still enables "Empezar". When
// disabled, the tooltip blames missing stored conditions first, and the missing second year
// otherwise.
void GrupoCWindow::updateStartButton()
{
    const bool ready = !season2Box_->text().isEmpty();
    startButton_->setEnabled(ready);
    if (ready)
        startButton_->setToolTip(QStringLiteral("Juzga la paloma de la anilla escrita"));
    else if (!stored_)
        startButton_->setToolTip(QStringLiteral("No hay condiciones grabadas: escríbalas en \"Configuración\" "
                                                "o cargue la federación de demostración."));
    else
        startButton_->setToolTip(QStringLiteral("Falta el segundo año en \"Años elegidos\"."));
}

void GrupoCWindow::setOutputsEnabled(bool enabled)
{
    printButton_->setEnabled(enabled);
    documentButton_->setEnabled(enabled);
    classificationButton_->setEnabled(enabled);
    exportButton_->setEnabled(enabled);
}

// Reached on every gain of focus, so tabbing back into the box also erases a ring already typed.
void GrupoCWindow::ringBoxEntered()
{
    // A new pigeon: the box and both lists start empty. With the lists gone there is nothing
    // to print, write or look up.
    ringBox_->clear();
    clearLists();
}

// The sex of the build is compared with the combo's text. A pigeon built as "Macho" loses its
// lists when "Hembra" is chosen, and choosing "Macho" again does not bring them back.
void GrupoCWindow::sexChosen()
{
    // The pigeon was judged for the other sex: its row and history do not hold for this one.
    if (shownBuild_ && shownBuild_->sex != stdtext(sexCombo_->currentText()))
        clearLists();
}

// The text is set only when normalising changed it, so an unchanged ring raises no textChanged.
void GrupoCWindow::normaliseRing()
{
    const std::string typed = stdtext(ringBox_->text());
    const std::string ring = normaliseRingBox(typed);
    if (ring != typed)
        ringBox_->setText(qtext(ring));
}

// Disabling a frame disables every box inside it. Disabling also turns the outputs off, but
// enabling leaves them alone: controlsBack, buildDone or showRanking decide whether there is a
// ranking to use.
void GrupoCWindow::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{conditionsFrame_, pigeonFrame_, routeFrame_, rankingView_,
                                                      historyView_, exitButton_, startButton_, otherButton_})
        w->setEnabled(enabled);
    if (!enabled)
        setOutputsEnabled(false);
}

// Season texts are passed as typed; the four kilometre boxes go through boxPlainNumber. The race
// conditions and shares are not read here; the build takes them from the stored conditions.
groupc::GroupCInputs GrupoCWindow::boxInputs(const std::string& canilla) const
{
    groupc::GroupCInputs in;
    in.wciento = wciento_;
    in.wconcursante = wconcursante_;
    in.wpalomas = wpalomas_;
    in.season1 = stdtext(season1Box_->text());
    in.season2 = stdtext(season2Box_->text());
    in.maleFirst = boxPlainNumber(maleFirstBox_->text());
    in.femaleFirst = boxPlainNumber(femaleFirstBox_->text());
    in.maleSecond = boxPlainNumber(maleSecondBox_->text());
    in.femaleSecond = boxPlainNumber(femaleSecondBox_->text());
    in.sex = stdtext(sexCombo_->currentText());
    in.canilla = canilla;
    return in;
}

// Without a ring in the box, the fallback is column 1 of ranking row 0, not of the selected row.
void GrupoCWindow::showReasons()
{
    if (busy())
        return;
    // The ring in the box, else the judged pigeon of the ranking row.
    std::string ring = trimBlanks(stdtext(ringBox_->text()));
    if (ring.empty() && rankingModel_->rowCount() > 0)
        ring = trimBlanks(rankingModel_->cell(0, 1));
    if (ring.empty()) {
        showMessage(this, QStringLiteral("Aviso"), QStringLiteral("Escriba la anilla de la paloma"));
        return;
    }
    // Same chain as "Empezar" on the boxes as they stand; the work tables and lists stay as they are.
    showExplanation(explain::ExplainRequest::groupC(boxInputs(ring), ring));
}

// With no ring, focusing a box that already has focus raises no focus event, so ringBoxEntered is
// called directly to clear it the same way.
void GrupoCWindow::startBuild()
{
    if (busy())
        return;
    const std::string canilla = trimBlanks(stdtext(ringBox_->text()));
    if (canilla.empty()) {
        // No pigeon named: the ring box gets the focus (and empties itself); nothing is built.
        if (ringBox_->hasFocus())
            ringBoxEntered();
        else
            ringBox_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // build_ keeps the Build for buildDone, and the job holds its own copy so the Build outlives
    // either side.
    build_ = std::make_shared<Build>();
    build_->inputs = boxInputs(canilla);

    // Imprimir, Documento and Clasificaciones keep their states if the build fails.
    const bool had = printButton_->isEnabled();
    printButton_->setProperty("wasEnabled", had);

    std::shared_ptr<Build> build = build_;
    Session* session = &session_;
    runBuild(
        [build, session] {
            try {
                build->outcome = groupc::runGroupC(*session, build->inputs);
            } catch (...) {
                build->error = std::current_exception();
            }
        },
        [this] { buildDone(); });
}

// Moving build_ out leaves the member empty for the next build. On failure, controls and the
// earlier outputs return before endBusy, and the message comes last. A cancel shows nothing. A
// success hands over to showRanking, which ends busy itself.
void GrupoCWindow::buildDone()
{
    std::shared_ptr<Build> build = std::move(build_);

    setControlsEnabled(true);
    updateStartButton();
    if (build->error) {
        setOutputsEnabled(printButton_->property("wasEnabled").toBool());
        endBusy();
        if (isCancel(build->error)) {
            // The lists and work tables stay as they were.
            emit buildFinished();
            return;
        }
        try {
            std::rethrow_exception(build->error);
        } catch (const std::exception& e) {
            showFailure(this, QStringLiteral("No se pudo elaborar la tabla"), e);
        } catch (...) {
            showMessage(this, QStringLiteral("Aviso"), QStringLiteral("No se pudo elaborar la tabla."),
                        MessageIcon::Warning);
        }
        emit buildFinished();
        return;
    }
    showRanking(*build->outcome);
}

// Conditions are written back by name from the build's record: for example "socios" goes to
// membersBox_. A name the record lacks leaves its box as it was. The progress bar is set to its
// full range and value, then hidden again, while the rows load. Busy ends before the "No Hay
// Ningun Registro" message, and buildFinished is emitted last.
void GrupoCWindow::showRanking(const groupc::GroupCOutcome& outcome)
{
    // Both lists are cleared first: a pigeon that no longer qualifies leaves no row behind.
    clearLists();
    shownBuild_ = outcome.build;
    ranking_ = outcome.ranking;
    history_ = outcome.history;
    // The race conditions the build used, whatever the boxes held.
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {membersBox_, "socios"},           {pigeonsBox_, "palomas"},          {percentageBox_, "porcentaje"},
        {maleFirstBox_, "km_machos_1"},    {femaleFirstBox_, "km_hembras_1"}, {maleSecondBox_, "km_machos_2"},
        {femaleSecondBox_, "km_hembras_2"}};
    for (const auto& [b, name] : boxes)
        if (auto value = outcome.build.condition(name))
            b->setText(qtext(*value));
    const std::size_t total = outcome.ranking.size();
    if (total > 0) {
        progressBar()->setRange(0, static_cast<int>(total));
        progressBar()->setVisible(true);
        std::vector<TextTableModel::Row> rows;
        for (const RankingRow& r : outcome.ranking)
            rows.push_back({r.orden, r.anilla, r.licencia, r.socio, r.km, r.conc, r.coef});
        rankingModel_->setRows(std::move(rows));
        progressBar()->setValue(static_cast<int>(total));
        progressBar()->setVisible(false);
    }
    const bool rows = rankingModel_->rows() > 0;
    if (rows) {
        // ShowPigeonHistory: the history of the first (selected) ranking row.
        selectRow(rankingView_, 0);
        std::vector<TextTableModel::Row> history;
        for (const HistoryRow& h : outcome.history)
            history.push_back({h.codigo, h.concurso, h.fecha, h.palomas, h.socios, h.puesto, h.dist, h.coef});
        historyModel_->setRows(std::move(history));
        if (historyModel_->rows() > 0)
            selectRow(historyView_, 0);
        historyView_->setFocus(Qt::OtherFocusReason);
    }
    setOutputsEnabled(rows);
    endBusy();
    if (!rows)
        showMessage(this, QStringLiteral("aviso"), QStringLiteral("No Hay Ningun Registro "));
    emit buildFinished();
}

// The selected ranking row is used, or row 0 when none is selected. ranking_.at throws for an
// index out of range, and that failure is caught with the others. The suggested file name is
// "certificado <ring>.pdf" with the trimmed ring.
void GrupoCWindow::printCertificate()
{
    if (ranking_.empty() || !buildStillCurrent())
        return;
    const int selected = selectedRow(rankingView_);
    const std::size_t r = selected >= 0 ? static_cast<std::size_t>(selected) : 0;
    PageDocument page;
    std::string ring;
    try {
        const groupd::CertificateInput in = groupd::certificateInput(
            *shownBuild_, ranking_.at(r), history_, shownBuild_->sex, session_.today(), session_.settings().loadExtra());
        ring = trimBlanks(in.anilla);
        page = groupd::certificatePage(in);
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo preparar el certificado"), e);
        return;
    }
    // The history's selection ends on its last row, as the page walks it.
    if (historyModel_->rows() > 0)
        selectRow(historyView_, historyModel_->rows() - 1);
    printPage(this, session_, page, QStringLiteral("certificado %1.pdf").arg(qtext(ring)), fileWork());
}

// The frame opens with the default folder already in the box and the focus on it. Nothing is
// written until "&Aceptar".
void GrupoCWindow::openCertificateFile()
{
    routeFrame_->setVisible(true);
    routeBox_->setText(QStringLiteral("C:\\Archivos de Programa\\"));
    routeBox_->setFocus(Qt::OtherFocusReason);
}

// The replace question comes before any work, and the certificate input is built on the window's
// thread. Only the write goes to the worker. The resolver and folder are captured by value so the
// job does not read the boxes or the session while it runs.
void GrupoCWindow::writeCertificateFile()
{
    if (busy() || ranking_.empty() || !buildStillCurrent())
        return;
    const int selected = selectedRow(rankingView_);
    const std::size_t r = selected >= 0 ? static_cast<std::size_t>(selected) : 0;
    const std::string folder = stdtext(routeBox_->text());
    // The certificate file has one name for every pigeon: an earlier pigeon's file is replaced
    // only when the operator agrees.
    if (!confirmReplace(this, outputTarget(session_.resolver(), folder, groupc::certificateFileName())))
        return; // the frame stays open for another folder
    groupc::CertificateFileInput input;
    try {
        const groupd::CertificateInput in = groupd::certificateInput(
            *shownBuild_, ranking_.at(r), history_, shownBuild_->sex, session_.today(), session_.settings().loadExtra());
        input = groupc::certificateFileInput(in);
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo grabar el certificado"), e);
        return; // the frame stays open for another folder
    }
    writeOnWorker(
        QStringLiteral("Grabando el certificado, espere por favor. "), QStringLiteral("No se pudo grabar el certificado"),
        [folder, input = std::move(input), resolver = session_.resolver()] {
            reportProgress("Grabando el certificado");
            return groupc::writeCertificateFile(resolver, folder, input);
        },
        [this](const WrittenFile& file) {
            // On success the last history row is selected, the frame closes, the saved-file
            // message is shown, and then focus returns to ranking row 0.
            if (historyModel_->rows() > 0)
                selectRow(historyView_, historyModel_->rows() - 1);
            routeFrame_->setVisible(false);
            showSaved(this, qtext(file.message), file.file);
            selectRow(rankingView_, 0);
            rankingView_->setFocus(Qt::OtherFocusReason);
        });
}

void GrupoCWindow::closeCertificateFile()
{
    routeFrame_->setVisible(false);
    rankingView_->setFocus(Qt::OtherFocusReason);
}

// Behaves like "Empezar" with an empty ring: if the box already has focus it is cleared directly,
// and otherwise giving it focus clears it through the focus handler.
void GrupoCWindow::otherPigeon()
{
    if (ringBox_->hasFocus())
        ringBoxEntered();
    else
        ringBox_->setFocus(Qt::OtherFocusReason);
}

} // namespace pendolia::ui
