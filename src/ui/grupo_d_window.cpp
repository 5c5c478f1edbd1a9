#include "ui/grupo_d_window.hpp"

#include <exception>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "certificate/certificate.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "common/ring.hpp"
#include "data/session.hpp"
#include "groupd/text_list.hpp"
#include "ui/classification_window.hpp"
#include "ui/dialogs.hpp"
#include "ui/enter_as_tab.hpp"
#include "ui/explain_dialog.hpp"
#include "ui/focus_events.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"

namespace pendolia::ui {

using namespace scoring;

using groupd::Category;

struct GrupoDWindow::Build {
    groupd::GroupDInputs inputs;
    std::optional<groupd::GroupDOutcome> outcome;
    std::exception_ptr error;
};

namespace {

// Ranking rows are put on screen in slices, the progress bar advancing between them.
constexpr std::size_t kRankingSlice = 2000;

const char* const kOptionCaptions[5] = {"Categoria A", "Categoria B", "Categoria C", "Categoria D",
                                        "Categoria E"};

} // namespace

GrupoDWindow::GrupoDWindow(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("GrupoDTg"));
    setWindowTitle(QStringLiteral("Grupo D1"));
    setModal(true);
    resize(980, 720);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    // Categories.
    frame4_ = new QGroupBox(QStringLiteral("Categoria"), this);
    frame4_->setObjectName(QStringLiteral("Frame4"));
    auto* options = new QVBoxLayout(frame4_);
    for (int i = 0; i < 5; ++i) {
        option_[i] = new QRadioButton(QString::fromUtf8(kOptionCaptions[i]), frame4_);
        option_[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        options->addWidget(option_[i]);
    }
    options->addStretch(1);
    top->addWidget(frame4_);

    // Conditions of the category.
    frame1_ = new QGroupBox(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame1_);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    auto* label1 = new QLabel(QStringLiteral("Años elegidos"), frame1_);
    label1->setObjectName(QStringLiteral("Label1"));
    const int w = 64;
    auto* years = new QHBoxLayout;
    years->setSpacing(6);
    years->addWidget(label1);
    years->addSpacing(12);
    years->addWidget(makeBox(1, w));
    years->addWidget(makeBox(2, w));
    years->addStretch(1);
    grid->addLayout(years, 0, 0, 1, 7);
    auto* label2 = new QLabel(QStringLiteral("Distancia"), frame1_);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAlignment(Qt::AlignCenter);
    grid->addWidget(label2, 1, 5, 1, 2);
    const char* heads[] = {"Kms", "%", "Concursos", "Socios", "Palomas", "Desde", "Hasta"};
    for (int c = 0; c < 7; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(heads[c]), frame1_), 2, c, Qt::AlignBottom);
    const int row1[] = {3, 4, 5, 6, 7, 9, 10};
    for (int c = 0; c < 7; ++c)
        grid->addWidget(makeBox(row1[c], w), 3, c);
    // Tiers 2 and 3 of category D: pigeons, from, to.
    grid->addWidget(makeBox(11, w), 4, 4);
    grid->addWidget(makeBox(12, w), 4, 5);
    grid->addWidget(makeBox(13, w), 4, 6);
    grid->addWidget(makeBox(14, w), 5, 4);
    grid->addWidget(makeBox(16, w), 5, 5);
    grid->addWidget(makeBox(17, w), 5, 6);
    // The scoring formula of the category, beside its conditions.
    formulaLabel_ = new QLabel(frame1_);
    formulaLabel_->setObjectName(QStringLiteral("LabelFormula"));
    grid->addWidget(formulaLabel_, 6, 0, 1, 7);
    grid->setRowStretch(7, 1);
    top->addWidget(frame1_, 1);

    // The pigeon.
    frame3_ = new QGroupBox(QStringLiteral("Anilla  de la Paloma"), this);
    frame3_->setObjectName(QStringLiteral("Frame3"));
    auto* ring = new QVBoxLayout(frame3_);
    auto* text15 = new QLineEdit(frame3_);
    text15->setObjectName(QStringLiteral("Text15"));
    text15->setFixedWidth(120);
    text_[15] = text15;
    combo1_ = new QComboBox(frame3_);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->addItems({QStringLiteral("Macho"), QStringLiteral("Hembra")});
    combo1_->setCurrentIndex(0);
    auto* motivos = new QPushButton(QStringLiteral("&Motivos"), frame3_);
    motivos->setObjectName(QStringLiteral("Motivos"));
    motivos->setToolTip(QStringLiteral("Por qué cuenta o no cuenta cada resultado de la paloma"));
    connect(motivos, &QPushButton::clicked, this, &GrupoDWindow::showReasons);
    motivos_ = motivos;
    auto* ringRow = new QHBoxLayout;
    ringRow->addWidget(text15);
    ringRow->addWidget(motivos);
    ring->addLayout(ringRow);
    ring->addWidget(combo1_);
    ring->addStretch(1);
    top->addWidget(frame3_);

    // Notice and progress of a build.
    auto* progressRow = new QHBoxLayout;
    frame2_ = new QGroupBox(this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    auto* notice = new QHBoxLayout(frame2_);
    auto* label8 = new QLabel(QStringLiteral("Elaborando Tabla , Espere por Favor. "), frame2_);
    label8->setObjectName(QStringLiteral("Label8"));
    QFont bold = label8->font();
    bold.setBold(true);
    label8->setFont(bold);
    notice->addWidget(label8);
    frame2_->setVisible(false);
    raya_ = new QProgressBar(this);
    raya_->setObjectName(QStringLiteral("raya"));
    raya_->setVisible(false);
    progressRow->addWidget(frame2_);
    progressRow->addWidget(raya_, 1);
    outer->addLayout(progressRow);

    // Ranking and history.
    rankingModel_ = new TextTableModel(
        {{QStringLiteral("Orden"), 60, Qt::AlignRight}, {QStringLiteral("Anilla"), 100},
         {QStringLiteral("Licencia"), 70}, {QStringLiteral("Socio"), 250}, {QStringLiteral("Club"), 150},
         {QStringLiteral("Km"), 70, Qt::AlignRight}, {QStringLiteral("Conc"), 50, Qt::AlignRight},
         {QStringLiteral("Coef"), 90, Qt::AlignRight}},
        this);
    listView1_ = makeListView(rankingModel_, QStringLiteral("ListView1"), this);
    historyModel_ = new TextTableModel(
        {{QStringLiteral("codigo"), 70}, {QStringLiteral("Concurso"), 220}, {QStringLiteral("Fecha"), 80},
         {QStringLiteral("Palomas"), 70, Qt::AlignRight}, {QStringLiteral("Socios"), 60, Qt::AlignRight},
         {QStringLiteral("Puesto"), 60, Qt::AlignRight}, {QStringLiteral("Dist"), 60, Qt::AlignRight},
         {QStringLiteral("Coef"), 90, Qt::AlignRight}, {QStringLiteral("Q"), 30, Qt::AlignCenter}},
        this);
    listView2_ = makeListView(historyModel_, QStringLiteral("ListView2"), this);
    outer->addWidget(listView1_, 3);
    outer->addWidget(listView2_, 2);

    // Buttons, and the "Ruta" frame of the text list.
    auto* buttons = new QHBoxLayout;
    auto button = [this](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    command3_ = button("Empezar", "Command3");
    command2_ = button("Imprimir", "Command2");
    command4_ = button("Documento", "Command4");
    command7_ = button("Clasificaciones", "Command7");
    command1_ = button("&Salir", "Command1");
    frame5_ = new QGroupBox(QStringLiteral("Ruta"), this);
    frame5_->setObjectName(QStringLiteral("Frame5"));
    auto* route = new QHBoxLayout(frame5_);
    auto* text8 = new QLineEdit(frame5_);
    text8->setObjectName(QStringLiteral("Text8"));
    text8->setMinimumWidth(220);
    text_[8] = text8;
    command5_ = new QPushButton(QStringLiteral("Aceptar"), frame5_);
    command5_->setObjectName(QStringLiteral("Command5"));
    command5_->setAutoDefault(false);
    command6_ = new QPushButton(QStringLiteral("Cancelar"), frame5_);
    command6_->setObjectName(QStringLiteral("Command6"));
    command6_->setAutoDefault(false);
    route->addWidget(text8);
    route->addWidget(command5_);
    route->addWidget(command6_);
    frame5_->setVisible(false);
    buttons->addWidget(command3_);
    buttons->addWidget(command2_);
    buttons->addWidget(command4_);
    buttons->addWidget(frame5_);
    buttons->addStretch(1);
    buttons->addWidget(command7_);
    buttons->addWidget(command1_);
    outer->addLayout(buttons);

    // Focus order: categories, seasons, conditions, ring and sex, then the lists and buttons.
    QWidget* order[] = {option_[0], text_[1], text_[2], text_[3], text_[4], text_[5], text_[6], text_[7],
                        text_[9], text_[10], text_[11], text_[12], text_[13], text_[14], text_[16],
                        text_[17], text_[15], combo1_, command3_, listView1_, listView2_, command2_,
                        command4_, text_[8], command5_, command6_, command7_, command1_};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Events.
    FocusEvents::onGotFocus(option_[0], [this] { showCategory(Category::A); });
    connect(option_[0], &QRadioButton::clicked, this, [this] { showCategory(Category::A); });
    connect(option_[1], &QRadioButton::clicked, this, [this] { showCategory(Category::B); });
    connect(option_[2], &QRadioButton::clicked, this, [this] { showCategory(Category::C); });
    connect(option_[3], &QRadioButton::clicked, this, [this] { showCategory(Category::D); });
    connect(option_[4], &QRadioButton::clicked, this, [this] { showCategory(Category::E); });
    FocusEvents::onLostFocus(text_[2], [this] { updateStartButton(); });
    FocusEvents::onLostFocus(text_[15], [this] { normaliseRing(); });
    connect(command1_, &QPushButton::clicked, this, &GrupoDWindow::reject);
    connect(command2_, &QPushButton::clicked, this, &GrupoDWindow::printCertificate);
    connect(command3_, &QPushButton::clicked, this, &GrupoDWindow::startBuild);
    connect(command4_, &QPushButton::clicked, this, &GrupoDWindow::openTextList);
    connect(command5_, &QPushButton::clicked, this, &GrupoDWindow::writeTextList);
    connect(command6_, &QPushButton::clicked, this, &GrupoDWindow::closeTextList);
    connect(command7_, &QPushButton::clicked, this, &GrupoDWindow::openClassification);
    // Every change of the selected pigeon shows its history, whether by mouse or keyboard.
    connect(listView1_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GrupoDWindow::showPigeonHistory);

    EnterAsTab::install(this);

    // Start-up: category A with the stored conditions.
    try {
        conditions_ = session_.settings().loadConditions();
        extra_ = session_.settings().loadExtra();
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer la configuración"), e);
    }
    showFormula(Category::A);
    option_[0]->setChecked(true);
    if (conditions_)
        showCategory(Category::A);
    else {
        frame1_->setTitle(QStringLiteral("Condiciones para el Grupo D1 SPORT Internacional"));
        for (int n : {11, 12, 13, 14, 16, 17})
            text_[n]->setVisible(false);
    }
    updateStartButton();
    // Nothing to print, list or look up until a ranking is on screen.
    command2_->setEnabled(false);
    command4_->setEnabled(false);
    command7_->setEnabled(false);
}

GrupoDWindow::~GrupoDWindow()
{
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

QLineEdit* GrupoDWindow::makeBox(int n, int width)
{
    auto* b = new QLineEdit;
    b->setObjectName(QStringLiteral("Text%1").arg(n));
    b->setFixedWidth(width);
    text_[n] = b;
    return b;
}

Category GrupoDWindow::category() const
{
    for (int i = 0; i < 5; ++i)
        if (option_[i]->isChecked())
            return static_cast<Category>(i);
    return Category::A;
}

void GrupoDWindow::showFormula(Category c)
{
    formula_ = groupd::formulaInEffect(extra_, c);
    formulaLabel_->setText(QStringLiteral("Fórmula: ") + qtext(std::string(pendolia::formulaLabel(formula_))));
}

void GrupoDWindow::showCategory(Category c)
{
    showFormula(c);
    // Another category than the one on screen: its ranking and history are not this category's,
    // so they go, and nothing can be printed, written or looked up until the next "Empezar".
    if (shownBuild_ && shownBuild_->category != std::string(1, groupd::categoryLetter(c))) {
        clearLists();
        shownBuild_.reset();
    }
    const groupd::GroupDBoxes boxes = groupd::groupDBoxes(conditions_.value_or(Conditions{}), c);
    frame1_->setTitle(qtext(boxes.frameCaption));
    loaded_ = boxes.loaded;
    text_[1]->setText(qtext(boxes.text1));
    text_[2]->setText(qtext(boxes.text2));
    text_[3]->setText(qtext(boxes.text3));
    text_[4]->setText(qtext(boxes.text4));
    text_[5]->setText(qtext(boxes.text5));
    text_[6]->setText(qtext(boxes.text6));
    text_[7]->setText(qtext(boxes.text7));
    text_[9]->setText(qtext(boxes.text9));
    text_[10]->setText(qtext(boxes.text10));
    if (boxes.tierBoxesVisible) {
        text_[11]->setText(qtext(boxes.text11));
        text_[12]->setText(qtext(boxes.text12));
        text_[13]->setText(qtext(boxes.text13));
        text_[14]->setText(qtext(boxes.text14));
        text_[16]->setText(qtext(boxes.text16));
        text_[17]->setText(qtext(boxes.text17));
    }
    for (int n : {11, 12, 13, 14, 16, 17})
        text_[n]->setVisible(boxes.tierBoxesVisible);
}

void GrupoDWindow::updateStartButton() { command3_->setEnabled(!text_[2]->text().isEmpty()); }

void GrupoDWindow::normaliseRing()
{
    const std::string typed = stdtext(text_[15]->text());
    const std::string ring = normaliseRingBox(typed);
    if (ring != typed)
        text_[15]->setText(qtext(ring));
}

void GrupoDWindow::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{frame4_, frame1_, frame3_, listView1_, listView2_, command1_,
                                                      command3_, frame5_})
        w->setEnabled(enabled);
    if (!enabled) {
        command2_->setEnabled(false);
        command4_->setEnabled(false);
        command7_->setEnabled(false);
    }
}

void GrupoDWindow::clearLists()
{
    {
        const QSignalBlocker quiet(listView1_->selectionModel());
        rankingModel_->clear();
    }
    historyModel_->clear();
    ranking_.clear();
    history_.clear();
    command2_->setEnabled(false);
    command4_->setEnabled(false);
    command7_->setEnabled(false);
    frame5_->setVisible(false);
}

void GrupoDWindow::showBuildConditions(const BuildRecord& build)
{
    // The boxes show the values the build used, also those it took from the loaded conditions
    // rather than from the boxes.
    const std::pair<int, const char*> boxes[] = {{3, "km"},     {4, "porcentaje"}, {5, "concursos"}, {6, "socios"},
                                                 {7, "palomas"}, {9, "desde"},      {10, "hasta"},    {11, "palomas2"},
                                                 {12, "desde2"}, {13, "hasta2"},    {14, "palomas3"}, {16, "desde3"},
                                                 {17, "hasta3"}};
    for (const auto& [n, name] : boxes)
        if (auto value = build.condition(name))
            text_[n]->setText(qtext(*value));
}

bool GrupoDWindow::buildStillCurrent()
{
    std::optional<BuildRecord> now;
    try {
        now = session_.work().buildRecord();
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer el registro de la elaboración"), e);
        return false;
    }
    if (shownBuild_ && now == shownBuild_)
        return true;
    // Another program (or window) has rebuilt the work tables since this window's build.
    clearLists();
    shownBuild_.reset();
    showMessage(this, QStringLiteral("Aviso"),
                QStringLiteral("Las tablas de trabajo han cambiado desde la última elaboración de esta ventana (") +
                    qtext(now ? "ahora son del " + describeBuild(*now) : std::string("ya no hay ninguna elaboración")) +
                    QStringLiteral("). Pulse \"Empezar\" para elaborarlas de nuevo."),
                MessageIcon::Warning);
    return false;
}

groupd::GroupDInputs GrupoDWindow::boxInputs() const
{
    groupd::GroupDInputs in;
    in.category = category();
    in.loaded = loaded_;
    in.season1 = stdtext(text_.at(1)->text());
    in.season2 = stdtext(text_.at(2)->text());
    in.kms = stdtext(text_.at(3)->text());
    in.races = stdtext(text_.at(5)->text());
    in.from1 = stdtext(text_.at(9)->text());
    in.to1 = stdtext(text_.at(10)->text());
    in.from2 = stdtext(text_.at(12)->text());
    in.to2 = stdtext(text_.at(13)->text());
    in.from3 = stdtext(text_.at(16)->text());
    in.to3 = stdtext(text_.at(17)->text());
    in.ring = trimBlanks(stdtext(text_.at(15)->text()));
    in.formula = formula_;
    return in;
}

void GrupoDWindow::showReasons()
{
    if (busy_)
        return;
    // The ring typed in the box, else the pigeon selected in the ranking.
    std::string ring = trimBlanks(stdtext(text_.at(15)->text()));
    if (ring.empty()) {
        const int r = selectedRow(listView1_);
        if (r >= 0)
            ring = trimBlanks(rankingModel_->cell(r, 1));
    }
    if (ring.empty()) {
        showMessage(this, QStringLiteral("Aviso"),
                    QStringLiteral("Escriba la anilla de la paloma o elíjala en la lista"));
        text_.at(15)->setFocus();
        return;
    }
    // The explanation runs the same chain as "Empezar" on the boxes as they stand, without
    // touching the work tables or the lists on screen.
    showExplanationDialog(this, session_, explain::ExplainRequest::groupD(boxInputs(), ring));
}

void GrupoDWindow::startBuild()
{
    if (busy_)
        return;
    busy_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);

    build_ = std::make_shared<Build>();
    build_->inputs = boxInputs();

    frame2_->setVisible(true);
    setControlsEnabled(false);
    repaint();

    // The chain writes the work tables in one transaction; nothing else touches the session's
    // databases while it runs, as the window's controls are disabled until it ends.
    std::shared_ptr<Build> build = build_;
    Session* session = &session_;
    worker_ = QThread::create([build, session] {
        try {
            build->outcome = groupd::runGroupD(*session, build->inputs);
        } catch (...) {
            build->error = std::current_exception();
        }
    });
    connect(worker_, &QThread::finished, this, &GrupoDWindow::buildDone);
    worker_->start();
}

void GrupoDWindow::buildDone()
{
    worker_->wait();
    delete worker_;
    worker_ = nullptr;

    if (build_->error) {
        frame2_->setVisible(false);
        setControlsEnabled(true);
        updateStartButton();
        // The lists still show the work tables, which a failed build leaves as they were.
        const bool rows = rankingModel_->rows() > 0;
        command2_->setEnabled(rows);
        command4_->setEnabled(rows);
        command7_->setEnabled(rows);
        QApplication::restoreOverrideCursor();
        busy_ = false;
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

    // ShowRanking: the list is cleared first, so no earlier ranking outlives this build.
    clearLists();
    shownBuild_ = build_->outcome->build;
    ranking_ = build_->outcome->ranking;
    showBuildConditions(*shownBuild_);
    filled_ = 0;
    const std::size_t total = build_->outcome->ranking.size();
    if (total > 0) {
        raya_->setRange(0, static_cast<int>(total));
        raya_->setValue(0);
        raya_->setVisible(true);
    }
    fillRankingChunk();
}

void GrupoDWindow::fillRankingChunk()
{
    const std::vector<RankingRow>& ranking = build_->outcome->ranking;
    const std::size_t end = std::min(ranking.size(), filled_ + kRankingSlice);
    std::vector<TextTableModel::Row> rows;
    rows.reserve(end - filled_);
    for (std::size_t i = filled_; i < end; ++i) {
        const RankingRow& r = ranking[i];
        rows.push_back({r.orden, r.anilla, r.licencia, r.socio, r.club, r.km, r.conc, r.coef});
    }
    {
        // Adding rows must not select one and fetch a history on the way.
        const QSignalBlocker quiet(listView1_->selectionModel());
        rankingModel_->appendRows(std::move(rows));
    }
    filled_ = end;
    raya_->setValue(static_cast<int>(filled_));
    if (filled_ < ranking.size())
        QTimer::singleShot(0, this, &GrupoDWindow::fillRankingChunk);
    else
        rankingShown();
}

void GrupoDWindow::rankingShown()
{
    setControlsEnabled(true);
    updateStartButton();
    const bool rows = rankingModel_->rows() > 0;
    raya_->setVisible(false);
    command2_->setEnabled(rows);
    frame2_->setVisible(false);
    command7_->setEnabled(rows);
    command4_->setEnabled(rows);
    if (rows) {
        listView1_->setFocus(Qt::OtherFocusReason);
        selectRow(listView1_, 0); // the first pigeon is the selected one, and its history shows
    }
    QApplication::restoreOverrideCursor();
    busy_ = false;
    build_.reset();
    if (!rows)
        showMessage(this, QStringLiteral("aviso"), QStringLiteral("No Hay Ningun Registro "));
    emit buildFinished();
}

void GrupoDWindow::showPigeonHistory()
{
    historyModel_->clear();
    history_.clear();
    const int r = selectedRow(listView1_);
    if (r < 0 || static_cast<std::size_t>(r) >= ranking_.size() || !shownBuild_)
        return;
    const std::string ring = trimBlanks(ranking_[static_cast<std::size_t>(r)].anilla);
    std::vector<ScoringRow> scoring;
    try {
        // The record and the pigeon's rows are read together: rows of another build never show.
        const WorkStore::ReadScope together(session_.work());
        if (!buildStillCurrent())
            return;
        scoring = session_.work().scoringRowsOf(ring);
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer el historial de la paloma ") + qtext(ring), e);
        return;
    }
    history_ = groupd::pigeonHistory(scoring, groupd::buildFormula(*shownBuild_), ring);
    std::vector<TextTableModel::Row> rows;
    rows.reserve(history_.size());
    for (const HistoryRow& h : history_)
        rows.push_back({h.codigo, h.concurso, h.fecha, h.palomas, h.socios, h.puesto, h.dist, h.coef, h.q});
    historyModel_->setRows(std::move(rows));
    if (historyModel_->rows() > 0)
        selectRow(listView2_, 0);
}

void GrupoDWindow::printCertificate()
{
    const int r = selectedRow(listView1_);
    if (r < 0 || static_cast<std::size_t>(r) >= ranking_.size()) {
        showMessage(this, QStringLiteral("Aviso"), QStringLiteral("Elija primero una paloma de la lista."));
        return;
    }
    if (!buildStillCurrent())
        return;
    PageDocument page;
    std::string ring;
    try {
        const groupd::CertificateInput in =
            groupd::certificateInput(*shownBuild_, ranking_[static_cast<std::size_t>(r)], history_,
                                     stdtext(combo1_->currentText()), session_.today(), session_.settings().loadExtra());
        ring = trimBlanks(in.anilla);
        page = groupd::certificatePage(in);
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo preparar el certificado"), e);
        return;
    }
    printPage(this, session_, page, QStringLiteral("certificado %1.pdf").arg(qtext(ring)));
}

void GrupoDWindow::openTextList()
{
    frame5_->setVisible(true);
    text_[8]->setFocus(Qt::OtherFocusReason);
}

void GrupoDWindow::writeTextList()
{
    if (!buildStillCurrent())
        return;
    std::vector<groupd::TextListRow> rows;
    rows.reserve(ranking_.size());
    for (const RankingRow& r : ranking_)
        rows.push_back({r.orden, r.anilla, r.licencia, r.socio, r.club, r.km, r.conc, r.coef});
    WrittenFile written;
    try {
        written = groupd::writeTextList(session_.resolver(), stdtext(text_[8]->text()), shownBuild_->category.at(0),
                                        rows);
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo grabar el listado"), e);
        return; // the frame stays open for another folder
    }
    frame5_->setVisible(false);
    showMessage(this, QStringLiteral("Aviso"), qtext(written.message));
    if (rankingModel_->rows() > 0)
        selectRow(listView1_, 0);
    listView1_->setFocus(Qt::OtherFocusReason);
}

void GrupoDWindow::closeTextList()
{
    frame5_->setVisible(false);
    listView1_->setFocus(Qt::OtherFocusReason);
}

void GrupoDWindow::openClassification()
{
    if (historyModel_->rows() == 0)
        return;
    if (!buildStillCurrent())
        return;
    int r = selectedRow(listView2_);
    if (r < 0)
        r = 0;
    const std::string code = historyModel_->cell(r, 0);
    session_.selectedRaceCode = code;
    if (!askYesNo(this, QStringLiteral("Atención"),
                  QStringLiteral("La Clasificacion  ") + qtext(code) + QStringLiteral(" esta lista ,?Desea Verla?")))
        return;
    session_.selectedRaceCode = code;
    ClassificationWindow window(session_, this);
    window.exec();
}

void GrupoDWindow::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        event->ignore(); // the build finishes first
        return;
    }
    QDialog::closeEvent(event);
}

void GrupoDWindow::reject()
{
    if (busy_)
        return;
    QDialog::reject();
}

} // namespace pendolia::ui
