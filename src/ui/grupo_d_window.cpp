/*
 * Runs the Grupo D window: one of five categories is chosen, its stored conditions fill the boxes,
 * and "Empezar" copies the boxes into a Build that runBuild hands to groupd::runGroupD before
 * buildDone takes the result back on the window. A finished build is kept as shownBuild_ plus
 * ranking_, and the ranking list is filled in timed slices until rankingShown re-enables the
 * controls. Each change of the selected ranking row reads that pigeon's scoring rows from the work
 * store into history_. The certificate and the text list both read shownBuild_, ranking_ and
 * history_, and most of these paths first check buildStillCurrent.
 */
#include "ui/grupo_d_window.hpp"

#include <exception>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "certificate/certificate.hpp"
#include "common/number_text.hpp"
#include "common/output_destination.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "common/ring.hpp"
#include "data/session.hpp"
#include "groupd/text_list.hpp"
#include "ui/dialogs.hpp"
#include "ui/enter_as_tab.hpp"
#include "ui/explain_dialog.hpp"
#include "ui/focus_events.hpp"
#include "ui/list_tools.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"

namespace pendolia::ui {

using namespace scoring;

using groupd::Category;

// Shared through a shared_ptr between the window and the build job: inputs is filled before the
// job starts, and the job sets outcome when runGroupD returns or error when it throws. buildDone
// tests error first and dereferences outcome only when error is empty.
struct GrupoDWindow::Build {
    groupd::GroupDInputs inputs;
    std::optional<groupd::GroupDOutcome> outcome;
    // Holds whatever runGroupD threw, a cancel included; buildDone tells the two apart with
    // isCancel.
    std::exception_ptr error;
};

namespace {

// Ranking rows are put on screen in slices, the progress bar advancing between them.
constexpr std::size_t kRankingSlice = 2000;

// Index i is turned into Category i by a static_cast in the click connections, so these captions
// must stay in the order of the Category enumerators, A first.
const char* const kOptionCaptions[5] = {"Categoria A", "Categoria B", "Categoria C", "Categoria D",
                                        "Categoria E"};

} // namespace

GrupoDWindow::GrupoDWindow(Session& session, QWidget* parent)
    : GroupWindow(session, QStringLiteral("GrupoDTg"), QStringLiteral("Grupo D1"), parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    // Categories.
    categoryFrame_ = new QGroupBox(QStringLiteral("Categoria"), this);
    categoryFrame_->setObjectName(QStringLiteral("Frame4"));
    auto* options = new QVBoxLayout(categoryFrame_);
    options->setSpacing(2);
    // Each option also gets the object name Option1 to Option5, one more than its index.
    for (int i = 0; i < 5; ++i) {
        categoryOption_[i] = new QRadioButton(QString::fromUtf8(kOptionCaptions[i]), categoryFrame_);
        categoryOption_[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        options->addWidget(categoryOption_[i]);
    }
    options->addStretch(1);
    top->addWidget(categoryFrame_);

    // Conditions of the category.
    conditionsFrame_ = new QGroupBox(this);
    conditionsFrame_->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(conditionsFrame_);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    auto* label1 = new QLabel(QStringLiteral("Años elegidos"), conditionsFrame_);
    label1->setObjectName(QStringLiteral("Label1"));
    // Every condition box shares this width so the columns of the grid line up under their
    // headings.
    const int w = 64;
    auto* years = new QHBoxLayout;
    years->setSpacing(6);
    years->addWidget(label1);
    years->addSpacing(12);
    season1Box_ = makeBox(1, w, conditionsFrame_);
    season2Box_ = makeBox(2, w, conditionsFrame_);
    years->addWidget(season1Box_);
    years->addWidget(season2Box_);
    years->addStretch(1);
    grid->addLayout(years, 0, 0, 1, 7);
    auto* label2 = new QLabel(QStringLiteral("Distancia"), conditionsFrame_);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAlignment(Qt::AlignCenter);
    grid->addWidget(label2, 1, 5, 1, 2);
    // Heading c sits above row1[c] and, for c from 4 to 6, above the tier 2 and tier 3 boxes, so
    // the three arrays must keep the same column order.
    const char* heads[] = {"Kms", "%", "Concursos", "Socios", "Palomas", "Desde", "Hasta"};
    for (int c = 0; c < 7; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(heads[c]), conditionsFrame_), 2, c, Qt::AlignBottom);
    kmsBox_ = makeBox(3, w, conditionsFrame_);
    percentageBox_ = makeBox(4, w, conditionsFrame_);
    racesBox_ = makeBox(5, w, conditionsFrame_);
    membersBox_ = makeBox(6, w, conditionsFrame_);
    pigeons1Box_ = makeBox(7, w, conditionsFrame_);
    from1Box_ = makeBox(9, w, conditionsFrame_);
    to1Box_ = makeBox(10, w, conditionsFrame_);
    QLineEdit* const row1[] = {kmsBox_, percentageBox_, racesBox_, membersBox_, pigeons1Box_, from1Box_, to1Box_};
    for (int c = 0; c < 7; ++c)
        grid->addWidget(row1[c], 3, c);
    // Tiers 2 and 3 of category D: pigeons, from, to.
    pigeons2Box_ = makeBox(11, w, conditionsFrame_);
    from2Box_ = makeBox(12, w, conditionsFrame_);
    to2Box_ = makeBox(13, w, conditionsFrame_);
    pigeons3Box_ = makeBox(14, w, conditionsFrame_);
    from3Box_ = makeBox(16, w, conditionsFrame_);
    to3Box_ = makeBox(17, w, conditionsFrame_);
    grid->addWidget(pigeons2Box_, 4, 4);
    grid->addWidget(from2Box_, 4, 5);
    grid->addWidget(to2Box_, 4, 6);
    grid->addWidget(pigeons3Box_, 5, 4);
    grid->addWidget(from3Box_, 5, 5);
    grid->addWidget(to3Box_, 5, 6);
    // The scoring formula of the category, beside its conditions.
    formulaLabel_ = new QLabel(conditionsFrame_);
    formulaLabel_->setObjectName(QStringLiteral("LabelFormula"));
    grid->addWidget(formulaLabel_, 6, 0, 1, 7);
    grid->setRowStretch(7, 1);
    top->addWidget(conditionsFrame_, 1);
    // The build takes these from the stored conditions, not from the boxes.
    showStoredOnly({percentageBox_, membersBox_, pigeons1Box_, pigeons2Box_, pigeons3Box_});

    // The pigeon.
    pigeonFrame_ = new QGroupBox(QStringLiteral("Anilla  de la Paloma"), this);
    pigeonFrame_->setObjectName(QStringLiteral("Frame3"));
    auto* ring = new QVBoxLayout(pigeonFrame_);
    ringBox_ = makeBox(15, 120, pigeonFrame_);
    sexCombo_ = new QComboBox(pigeonFrame_);
    sexCombo_->setObjectName(QStringLiteral("Combo1"));
    // Index 0 is Macho and 1 is Hembra; printCertificate passes the shown text, not the index, to
    // the certificate.
    sexCombo_->addItems({QStringLiteral("Macho"), QStringLiteral("Hembra")});
    sexCombo_->setCurrentIndex(0);
    reasonsButton_ = makeButton(QStringLiteral("&Motivos"), QStringLiteral("Motivos"), pigeonFrame_);
    reasonsButton_->setToolTip(QStringLiteral("Por qué cuenta o no cuenta cada resultado de la paloma"));
    auto* ringRow = new QHBoxLayout;
    ringRow->addWidget(ringBox_);
    ringRow->addWidget(reasonsButton_);
    ring->addLayout(ringRow);
    ring->addWidget(sexCombo_);
    ring->addStretch(1);
    top->addWidget(pigeonFrame_);

    // Lists, with the notice and progress of a build and the find box above them.
    makeLists({{QStringLiteral("Orden"), 60, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Anilla"), 100},
               {QStringLiteral("Licencia"), 70},
               {QStringLiteral("Socio"), 250},
               {QStringLiteral("Club"), 150},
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
               {QStringLiteral("Coef"), 90, Qt::AlignRight, CellKind::Number},
               {QStringLiteral("Q"), 30, Qt::AlignCenter}});
    QHBoxLayout* progressRow = makeNoticeRow();
    progressRow->addStretch(0);
    finder_ = new RingFinder(rankingView_, 1, this);
    progressRow->addWidget(finder_);
    outer->addLayout(progressRow);
    // The ranking list gets three parts of the spare height and the history list two.
    outer->addWidget(rankingView_, 3);
    outer->addWidget(historyView_, 2);

    // Buttons, and the "Ruta" frame of the text list.
    auto* buttons = new QHBoxLayout;
    startButton_ = makeButton(QStringLiteral("&Empezar"), QStringLiteral("Command3"));
    printButton_ = makeButton(QStringLiteral("&Imprimir"), QStringLiteral("Command2"));
    documentButton_ = makeButton(QStringLiteral("&Documento"), QStringLiteral("Command4"));
    classificationButton_ = makeButton(QStringLiteral("C&lasificaciones"), QStringLiteral("Command7"));
    exitButton_ = makeButton(QStringLiteral("&Salir"), QStringLiteral("Command1"));
    makeRoutePrompt(QStringLiteral("Frame5"), 8, 5, 6);
    makeExportButton(QStringLiteral("Grupo D"));
    buttons->addWidget(startButton_);
    buttons->addWidget(printButton_);
    buttons->addWidget(documentButton_);
    buttons->addWidget(routeFrame_);
    buttons->addStretch(1);
    buttons->addWidget(exportButton_);
    buttons->addWidget(classificationButton_);
    buttons->addWidget(exitButton_);
    outer->addLayout(buttons);

    // Focus order: categories, seasons, conditions, ring and sex, then the lists and buttons.
    QWidget* order[] = {categoryOption_[0], season1Box_, season2Box_, kmsBox_, racesBox_, from1Box_, to1Box_,
                        from2Box_, to2Box_, from3Box_, to3Box_, ringBox_, sexCombo_, startButton_,
                        reasonsButton_, finder_->box(), rankingView_, historyView_, printButton_, documentButton_,
                        routeBox_, routeAccept_, routeCancel_, exportButton_, classificationButton_, exitButton_};
    // Links each widget to the next one, so the array order is the Tab order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Events.
    FocusEvents::onGotFocus(categoryOption_[0], [this] { showCategory(Category::A); });
    for (int i = 0; i < 5; ++i)
        connect(categoryOption_[i], &QRadioButton::clicked, this,
                [this, i] { showCategory(static_cast<Category>(i)); });
    // The start button follows the second season box both while typing and on leaving it, as that
    // box alone decides whether it is enabled.
    FocusEvents::onLostFocus(season2Box_, [this] { updateStartButton(); });
    connect(season2Box_, &QLineEdit::textChanged, this, [this] { updateStartButton(); });
    FocusEvents::onLostFocus(ringBox_, [this] { normaliseRing(); });
    connect(reasonsButton_, &QPushButton::clicked, this, &GrupoDWindow::showReasons);
    connect(exitButton_, &QPushButton::clicked, this, &GrupoDWindow::reject);
    connect(printButton_, &QPushButton::clicked, this, &GrupoDWindow::printCertificate);
    connect(startButton_, &QPushButton::clicked, this, &GrupoDWindow::startBuild);
    connect(documentButton_, &QPushButton::clicked, this, &GrupoDWindow::openTextList);
    connect(routeAccept_, &QPushButton::clicked, this, &GrupoDWindow::writeTextList);
    connect(routeCancel_, &QPushButton::clicked, this, &GrupoDWindow::closeTextList);
    connect(classificationButton_, &QPushButton::clicked, this, &GrupoDWindow::openClassification);
    // Every change of the selected pigeon shows its history, whether by mouse, keyboard, sort or
    // find.
    connect(rankingView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &GrupoDWindow::showPigeonHistory);
    connect(rankingView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GrupoDWindow::showPigeonHistory);

    // Enter then moves focus onward like Tab in the boxes of this window.
    EnterAsTab::install(this);

    // Start-up: category A with the stored conditions.
    try {
        conditions_ = session_.settings().loadConditions();
        extra_ = session_.settings().loadExtra();
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer la configuración"), e);
    }
    // The formula label is filled even without stored conditions, from extra_ and category A.
    showFormula(Category::A);
    categoryOption_[0]->setChecked(true);
    // Without conditions the boxes stay empty, so the second season box is empty and
    // updateStartButton disables "Empezar" with the "No hay condiciones grabadas" tooltip.
    if (conditions_)
        showCategory(Category::A);
    else {
        conditionsFrame_->setTitle(QStringLiteral("Condiciones para el Grupo D1 SPORT Internacional"));
        for (QLineEdit* b : tierBoxes())
            b->setVisible(false);
    }
    updateStartButton();
    // Nothing to print, list, export or look up until a ranking is on screen.
    setOutputsEnabled(false);
    placeWindow(QStringLiteral("GrupoD"), QSize(1000, 700));
}

GrupoDWindow::~GrupoDWindow() = default;

// The six boxes of tiers 2 and 3, shown or hidden together by showCategory.
std::array<QLineEdit*, 6> GrupoDWindow::tierBoxes() const
{
    return {pigeons2Box_, from2Box_, to2Box_, pigeons3Box_, from3Box_, to3Box_};
}

// Returns the first checked option; if none is checked it falls back to A, which the constructor
// also checks at start-up.
Category GrupoDWindow::category() const
{
    for (int i = 0; i < 5; ++i)
        if (categoryOption_[i]->isChecked())
            return static_cast<Category>(i);
    return Category::A;
}

// formula_ is kept so that boxInputs sends the build the formula of the category on screen.
void GrupoDWindow::showFormula(Category c)
{
    formula_ = groupd::formulaInEffect(extra_, c);
    formulaLabel_->setText(QStringLiteral("Fórmula: ") + qtext(std::string(pendolia::formulaLabel(formula_))));
}

// Called when option A gets focus and on each option click, so it must also cope with the category
// already on screen.
void GrupoDWindow::showCategory(Category c)
{
    showFormula(c);
    // Another category than the one on screen: its ranking and history are not this category's,
    // so they go, and nothing can be printed, written or looked up until the next "Empezar".
    if (shownBuild_ && shownBuild_->category != std::string(1, groupd::categoryLetter(c)))
        clearLists();
    // With no stored conditions an empty Conditions is used; boxes.loaded is kept in loaded_, and
    // boxInputs passes it on.
    const groupd::GroupDBoxes boxes = groupd::groupDBoxes(conditions_.value_or(Conditions{}), c);
    conditionsFrame_->setTitle(qtext(boxes.frameCaption));
    loaded_ = boxes.loaded;
    season1Box_->setText(qtext(boxes.season1));
    season2Box_->setText(qtext(boxes.season2));
    kmsBox_->setText(qtext(boxes.kms));
    percentageBox_->setText(qtext(boxes.percentage));
    racesBox_->setText(qtext(boxes.races));
    membersBox_->setText(qtext(boxes.members));
    pigeons1Box_->setText(qtext(boxes.pigeons1));
    from1Box_->setText(qtext(boxes.from1));
    to1Box_->setText(qtext(boxes.to1));
    // Only a category whose boxes report tierBoxesVisible overwrites the tier texts; otherwise
    // they are just hidden by the loop below.
    if (boxes.tierBoxesVisible) {
        pigeons2Box_->setText(qtext(boxes.pigeons2));
        from2Box_->setText(qtext(boxes.from2));
        to2Box_->setText(qtext(boxes.to2));
        pigeons3Box_->setText(qtext(boxes.pigeons3));
        from3Box_->setText(qtext(boxes.from3));
        to3Box_->setText(qtext(boxes.to3));
    }
    for (QLineEdit* b : tierBoxes())
        b->setVisible(boxes.tierBoxesVisible);
}

// Enabled exactly when the second season box has text; the tooltip then tells which of the three
// cases holds.
void GrupoDWindow::updateStartButton()
{
    const bool ready = !season2Box_->text().isEmpty();
    startButton_->setEnabled(ready);
    if (ready)
        startButton_->setToolTip(QStringLiteral("Elabora la tabla de la categoría y muestra la clasificación"));
    else if (!conditions_)
        startButton_->setToolTip(QStringLiteral("No hay condiciones grabadas: escríbalas en \"Configuración\" "
                                                "o cargue la federación de demostración."));
    else
        startButton_->setToolTip(QStringLiteral("Falta el segundo año en \"Años elegidos\"."));
}

// The box is rewritten only when normaliseRingBox changed the text, so a ring already in normal
// form is left as the user typed it.
void GrupoDWindow::normaliseRing()
{
    const std::string typed = stdtext(ringBox_->text());
    const std::string ring = normaliseRingBox(typed);
    if (ring != typed)
        ringBox_->setText(qtext(ring));
}

void GrupoDWindow::setOutputsEnabled(bool enabled)
{
    printButton_->setEnabled(enabled);
    documentButton_->setEnabled(enabled);
    classificationButton_->setEnabled(enabled);
    exportButton_->setEnabled(enabled);
}

// Disabling also turns the outputs off, but enabling does not turn them back on: each caller
// decides that from the rows in the ranking list.
void GrupoDWindow::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{categoryFrame_, conditionsFrame_, pigeonFrame_, rankingView_,
                                                      historyView_, exitButton_, startButton_, routeFrame_, finder_})
        w->setEnabled(enabled);
    if (!enabled)
        setOutputsEnabled(false);
}

// Gathers only the boxes the build takes from the window, the ring with its blanks trimmed, and
// formula_ from the last showFormula.
groupd::GroupDInputs GrupoDWindow::boxInputs() const
{
    groupd::GroupDInputs in;
    in.category = category();
    in.loaded = loaded_;
    in.season1 = stdtext(season1Box_->text());
    in.season2 = stdtext(season2Box_->text());
    in.kms = stdtext(kmsBox_->text());
    in.races = stdtext(racesBox_->text());
    in.from1 = stdtext(from1Box_->text());
    in.to1 = stdtext(to1Box_->text());
    in.from2 = stdtext(from2Box_->text());
    in.to2 = stdtext(to2Box_->text());
    in.from3 = stdtext(from3Box_->text());
    in.to3 = stdtext(to3Box_->text());
    in.ring = trimBlanks(stdtext(ringBox_->text()));
    in.formula = formula_;
    return in;
}

// Ignored while a build or a write is running, as the explanation would read the session's
// databases at the same time.
void GrupoDWindow::showReasons()
{
    if (busy())
        return;
    // The ring typed in the box, else the pigeon selected in the ranking.
    std::string ring = trimBlanks(stdtext(ringBox_->text()));
    if (ring.empty()) {
        const int r = selectedRow(rankingView_);
        if (r >= 0)
            ring = trimBlanks(rankingModel_->cell(r, 1));
    }
    if (ring.empty()) {
        showMessage(this, QStringLiteral("Aviso"),
                    QStringLiteral("Escriba la anilla de la paloma o elíjala en la lista"));
        ringBox_->setFocus();
        return;
    }
    // The explanation runs the same chain as "Empezar" on the boxes as they stand, without
    // touching the work tables or the lists on screen.
    showExplanation(explain::ExplainRequest::groupD(boxInputs(), ring));
}

// A new Build replaces the previous one; the job captures its own copy of the shared_ptr and a
// session pointer rather than this, while the window keeps build_ for buildDone.
void GrupoDWindow::startBuild()
{
    if (busy())
        return;
    build_ = std::make_shared<Build>();
    build_->inputs = boxInputs();

    // The chain writes the work tables in one transaction; nothing else touches the session's
    // databases while it runs, as the window's controls are disabled until it ends.
    std::shared_ptr<Build> build = build_;
    Session* session = &session_;
    runBuild(
        [build, session] {
            try {
                // The window keeps only the ranking: the work tables are let go as soon as they
                // are written.
                build->outcome = groupd::runGroupD(*session, build->inputs, {}, groupd::KeepTables::No);
            } catch (...) {
                build->error = std::current_exception();
            }
        },
        [this] { buildDone(); });
}

// Every path emits buildFinished; a successful build emits it from rankingShown, after the last
// slice has been shown.
void GrupoDWindow::buildDone()
{
    if (build_->error) {
        setControlsEnabled(true);
        updateStartButton();
        // The lists still show the work tables, which a failed or cancelled build leaves as they
        // were.
        setOutputsEnabled(rankingModel_->rows() > 0);
        endBusy();
        // A cancel ends quietly, with no message to the user.
        if (isCancel(build_->error)) {
            build_.reset();
            emit buildFinished();
            return;
        }
        // Rethrowing the stored exception is what lets a std::exception show its own text;
        // anything else gets the plain warning.
        try {
            std::rethrow_exception(build_->error);
        } catch (const std::exception& e) {
            showFailure(this, QStringLiteral("No se pudo elaborar la tabla"), e);
        } catch (...) {
            showMessage(this, QStringLiteral("Aviso"), QStringLiteral("No se pudo elaborar la tabla."),
                        MessageIcon::Warning);
        }
        emit buildFinished();
        return;
    }

    // ShowRanking: the list is cleared first, so no earlier ranking outlives this build, and its
    // rows are let go before the new ones are put on screen.
    clearLists();
    shownBuild_ = build_->outcome->build;
    ranking_ = std::move(build_->outcome->ranking);
    // A moved-from vector is only in a valid but unspecified state; assigning {} makes sure the
    // outcome keeps no rows.
    build_->outcome->ranking = {};
    showBuildConditions(*shownBuild_);
    filled_ = 0;
    const std::size_t total = ranking_.size();
    // With zero rows no progress is shown, but fillRankingChunk still runs once, appends nothing
    // and goes straight to rankingShown.
    if (total > 0) {
        progressBar()->setRange(0, static_cast<int>(total));
        progressBar()->setValue(0);
        progressBar()->setVisible(true);
    }
    fillRankingChunk();
}

// Appends up to kRankingSlice rows from filled_ onward; 4500 rows take slices 0–2000, 2000–4000
// and 4000–4500, three calls in all, with a zero-delay timer between them so the event loop can
// repaint the progress bar.
void GrupoDWindow::fillRankingChunk()
{
    const std::vector<RankingRow>& ranking = ranking_;
    const std::size_t end = std::min(ranking.size(), filled_ + kRankingSlice);
    std::vector<TextTableModel::Row> rows;
    rows.reserve(end - filled_);
    for (std::size_t i = filled_; i < end; ++i) {
        const RankingRow& r = ranking[i];
        rows.push_back({r.orden, r.anilla, r.licencia, r.socio, r.club, r.km, r.conc, r.coef});
    }
    {
        // Adding rows must not select one and fetch a history on the way.
        const QSignalBlocker quiet(rankingView_->selectionModel());
        rankingModel_->appendRows(std::move(rows));
    }
    filled_ = end;
    progressBar()->setValue(static_cast<int>(filled_));
    if (filled_ < ranking.size())
        QTimer::singleShot(0, this, &GrupoDWindow::fillRankingChunk);
    else
        rankingShown();
}

// Selecting row 0 here is done with signals live, so the first pigeon's history is read at once;
// build_ is released only after that.
void GrupoDWindow::rankingShown()
{
    setControlsEnabled(true);
    updateStartButton();
    const bool rows = rankingModel_->rows() > 0;
    setOutputsEnabled(rows);
    endBusy();
    if (rows) {
        rankingView_->setFocus(Qt::OtherFocusReason);
        selectRow(rankingView_, 0); // the first pigeon is the selected one, and its history shows
    }
    build_.reset();
    if (!rows)
        showMessage(this, QStringLiteral("aviso"), QStringLiteral("No Hay Ningun Registro "));
    emit buildFinished();
}

// Only conditions present in the build record overwrite a box: if the record has no "palomas2",
// pigeons2Box_ keeps the text showCategory put there.
void GrupoDWindow::showBuildConditions(const BuildRecord& build)
{
    // The boxes show the values the build used, also those it took from the loaded conditions
    // rather than from the boxes.
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {kmsBox_, "km"},         {percentageBox_, "porcentaje"}, {racesBox_, "concursos"},
        {membersBox_, "socios"}, {pigeons1Box_, "palomas"},      {from1Box_, "desde"},
        {to1Box_, "hasta"},      {pigeons2Box_, "palomas2"},     {from2Box_, "desde2"},
        {to2Box_, "hasta2"},     {pigeons3Box_, "palomas3"},     {from3Box_, "desde3"},
        {to3Box_, "hasta3"}};
    for (const auto& [b, name] : boxes)
        if (auto value = build.condition(name))
            b->setText(qtext(*value));
}

// A row is valid only inside ranking_ and while a build is shown; anything else just clears the
// history.
void GrupoDWindow::showPigeonHistory()
{
    const int r = selectedRow(rankingView_);
    const bool valid = r >= 0 && static_cast<std::size_t>(r) < ranking_.size() && shownBuild_;
    // The same pigeon again (a sort, a second signal of one change): the history stays.
    const std::string ring = valid ? trimBlanks(ranking_[static_cast<std::size_t>(r)].anilla) : std::string();
    // The early return also needs history rows, so a pigeon whose history came out empty is read
    // again on the next signal.
    if (valid && historyModel_->property("ring").toString() == qtext(ring) && historyModel_->rows() > 0)
        return;
    // The history and its ring are cleared before reading, so a failed or stale read leaves no
    // earlier pigeon's history on screen.
    historyModel_->clear();
    historyModel_->setProperty("ring", QString());
    history_.clear();
    if (!valid)
        return;
    std::vector<ScoringRow> scoring;
    try {
        // The record and the pigeon's rows are read together: rows of another build never show.
        const WorkStore::ReadScope together(session_.work());
        // Checked inside the read scope, so the record and the pigeon's rows both come from the
        // same build.
        if (!buildStillCurrent())
            return;
        scoring = session_.work().scoringRowsOf(ring);
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer el historial de la paloma ") + qtext(ring), e);
        return;
    }
    // The build's own formula is used, not formula_, which may already belong to another category
    // on screen; history_ is kept for the certificate.
    history_ = groupd::pigeonHistory(scoring, groupd::buildFormula(*shownBuild_), ring);
    std::vector<TextTableModel::Row> rows;
    rows.reserve(history_.size());
    for (const HistoryRow& h : history_)
        rows.push_back({h.codigo, h.concurso, h.fecha, h.palomas, h.socios, h.puesto, h.dist, h.coef, h.q});
    historyModel_->setRows(std::move(rows));
    historyModel_->setProperty("ring", qtext(ring));
    if (historyModel_->rows() > 0)
        selectRow(historyView_, 0);
}

// history_ belongs to the selected pigeon, because every selection change reloads it before a
// print can start.
void GrupoDWindow::printCertificate()
{
    const int r = selectedRow(rankingView_);
    if (r < 0 || static_cast<std::size_t>(r) >= ranking_.size()) {
        showMessage(this, QStringLiteral("Aviso"), QStringLiteral("Elija primero una paloma de la lista."));
        return;
    }
    if (!buildStillCurrent())
        return;
    PageDocument page;
    std::string ring;
    try {
        // The history in the build's own order, whatever order the screen shows.
        const groupd::CertificateInput in =
            groupd::certificateInput(*shownBuild_, ranking_[static_cast<std::size_t>(r)], history_,
                                     stdtext(sexCombo_->currentText()), session_.today(), session_.settings().loadExtra());
        ring = trimBlanks(in.anilla);
        page = groupd::certificatePage(in);
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo preparar el certificado"), e);
        return;
    }
    // The ring names the suggested PDF file, as "certificado " followed by the ring and ".pdf".
    printPage(this, session_, page, QStringLiteral("certificado %1.pdf").arg(qtext(ring)), fileWork());
}

// Only shows the folder prompt; the list is written when routeAccept_ is pressed.
void GrupoDWindow::openTextList()
{
    routeFrame_->setVisible(true);
    routeBox_->setFocus(Qt::OtherFocusReason);
}

void GrupoDWindow::writeTextList()
{
    if (busy() || !buildStillCurrent())
        return;
    // The file name takes the first letter of the shown build's category, not the option checked
    // now.
    const char letter = shownBuild_->category.at(0);
    const std::string folder = stdtext(routeBox_->text());
    if (!confirmReplace(this, outputTarget(session_.resolver(), folder, groupd::textListFileName(letter))))
        return; // the frame stays open for another folder
    // The list is written on the worker thread, in the ranking's own order whatever order the
    // screen shows; the ranking stays as it is while the window is busy.
    const std::vector<RankingRow>* ranking = &ranking_;
    writeOnWorker(
        QStringLiteral("Grabando el listado, espere por favor. "), QStringLiteral("No se pudo grabar el listado"),
        [ranking, letter, folder, resolver = session_.resolver()] {
            std::vector<groupd::TextListRow> rows;
            rows.reserve(ranking->size());
            for (const RankingRow& r : *ranking)
                rows.push_back({r.orden, r.anilla, r.licencia, r.socio, r.club, r.km, r.conc, r.coef});
            reportProgress("Grabando el listado");
            return groupd::writeTextList(resolver, folder, letter, rows);
        },
        [this](const WrittenFile& file) {
            routeFrame_->setVisible(false);
            showSaved(this, qtext(file.message), file.file);
            if (rankingModel_->rows() > 0)
                selectRow(rankingView_, 0);
            rankingView_->setFocus(Qt::OtherFocusReason);
        });
}

// Closes the prompt without writing anything and returns focus to the ranking list.
void GrupoDWindow::closeTextList()
{
    routeFrame_->setVisible(false);
    rankingView_->setFocus(Qt::OtherFocusReason);
}

} // namespace pendolia::ui
