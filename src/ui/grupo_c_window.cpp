#include "ui/grupo_c_window.hpp"

#include <exception>
#include <stdexcept>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include "certificate/certificate.hpp"
#include "certificate/certificate_file.hpp"
#include "common/patterns.hpp"
#include "common/ring.hpp"
#include "data/session.hpp"
#include "ui/classification_window.hpp"
#include "ui/dialogs.hpp"
#include "ui/enter_as_tab.hpp"
#include "ui/explain_dialog.hpp"
#include "ui/focus_events.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"

namespace pendolia::ui {

using namespace scoring;

struct GrupoCWindow::Build {
    groupc::GroupCInputs inputs;
    std::optional<groupc::GroupCOutcome> outcome;
    std::exception_ptr error;
};

namespace {
// Label7 heads the kilometre block in columns of 16 characters ("Total Km" + 8 blanks, then each
// year + 12 blanks), so the block's columns are as wide as 16 characters of its font.
constexpr int kHeadingColumnChars = 16;
} // namespace

GrupoCWindow::GrupoCWindow(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("GrupoC1"));
    setWindowTitle(QStringLiteral("Grupo C"));
    setModal(true);
    resize(1000, 680);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    const int w = 64;

    frame1_ = new QGroupBox(QStringLiteral("Condiciones para el Grupo C Standar Internacional"), this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* conditions = new QHBoxLayout(frame1_);

    // Seasons and the share of the target flown in each.
    auto* left = new QGridLayout;
    left->setVerticalSpacing(3);
    auto* label1 = new QLabel(QStringLiteral("Años elegidos"), frame1_);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("Porcentaje   %"), frame1_);
    label2->setObjectName(QStringLiteral("Label2"));
    left->addWidget(label1, 1, 0);
    left->addWidget(makeBox(1, w, frame1_), 1, 1);
    left->addWidget(makeBox(2, w, frame1_), 1, 2);
    left->addWidget(label2, 3, 0);
    left->addWidget(makeBox(7, w, frame1_), 3, 1);
    left->addWidget(makeBox(8, w, frame1_), 3, 2);
    left->setRowStretch(5, 1);
    conditions->addLayout(left);
    conditions->addSpacing(20);

    // Race conditions, then the kilometre block.
    auto* right = new QGridLayout;
    right->setVerticalSpacing(3);
    const char* heads[] = {"Socios", "Km", "Palomas", "%"};
    for (int c = 0; c < 4; ++c)
        right->addWidget(new QLabel(QString::fromUtf8(heads[c]), frame1_), 0, c + 1, Qt::AlignBottom);
    for (int c = 0; c < 4; ++c)
        right->addWidget(makeBox(3 + c, w, frame1_), 1, c + 1);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    label7_ = new QLabel(QStringLiteral("Total Km         Año1          Año2"), frame1_);
    label7_->setObjectName(QStringLiteral("Label7"));
    label7_->setFont(fixed);
    auto* block = new QGridLayout;
    block->setHorizontalSpacing(0);
    block->setVerticalSpacing(3);
    const int column = QFontMetrics(fixed).horizontalAdvance(QString(kHeadingColumnChars, QLatin1Char(' ')));
    block->addWidget(label7_, 0, 1, 1, 3);
    auto* label5 = new QLabel(QStringLiteral("Machos"), frame1_);
    label5->setObjectName(QStringLiteral("Label5"));
    auto* label6 = new QLabel(QStringLiteral("Hembras"), frame1_);
    label6->setObjectName(QStringLiteral("Label6"));
    block->addWidget(label5, 1, 0);
    block->addWidget(label6, 2, 0);
    block->setColumnMinimumWidth(0, 70);
    const int blockBoxes[2][3] = {{9, 11, 13}, {10, 12, 14}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            block->addWidget(makeBox(blockBoxes[r][c], w, frame1_), r + 1, c + 1, Qt::AlignLeft);
    for (int c = 1; c <= 3; ++c)
        block->setColumnMinimumWidth(c, std::max(column, w + 8));
    right->addLayout(block, 2, 0, 3, 5);
    conditions->addLayout(right);
    conditions->addStretch(1);
    top->addWidget(frame1_, 1);

    frame3_ = new QGroupBox(QStringLiteral("Anilla y Sexo de la Paloma"), this);
    frame3_->setObjectName(QStringLiteral("Frame3"));
    auto* pigeon = new QVBoxLayout(frame3_);
    auto* text15 = makeBox(15, 120, frame3_);
    combo1_ = new QComboBox(frame3_);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->addItems({QStringLiteral("Macho"), QStringLiteral("Hembra")});
    auto* motivos = new QPushButton(QStringLiteral("&Motivos"), frame3_);
    motivos->setObjectName(QStringLiteral("Motivos"));
    motivos->setToolTip(QStringLiteral("Por qué cuenta o no cuenta cada resultado de la paloma"));
    connect(motivos, &QPushButton::clicked, this, &GrupoCWindow::showReasons);
    auto* ringRow = new QHBoxLayout;
    ringRow->addWidget(text15);
    ringRow->addWidget(motivos);
    pigeon->addLayout(ringRow);
    pigeon->addWidget(combo1_);
    pigeon->addStretch(1);
    top->addWidget(frame3_);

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

    rankingModel_ = new TextTableModel(
        {{QStringLiteral("Orden"), 60, Qt::AlignRight}, {QStringLiteral("Anilla"), 100},
         {QStringLiteral("Licencia"), 70}, {QStringLiteral("Socio"), 280}, {QStringLiteral("Km"), 70, Qt::AlignRight},
         {QStringLiteral("Conc"), 50, Qt::AlignRight}, {QStringLiteral("Coef"), 90, Qt::AlignRight}},
        this);
    listView1_ = makeListView(rankingModel_, QStringLiteral("ListView1"), this);
    historyModel_ = new TextTableModel(
        {{QStringLiteral("codigo"), 70}, {QStringLiteral("Concurso"), 220}, {QStringLiteral("Fecha"), 80},
         {QStringLiteral("Palomas"), 70, Qt::AlignRight}, {QStringLiteral("Socios"), 60, Qt::AlignRight},
         {QStringLiteral("Puesto"), 60, Qt::AlignRight}, {QStringLiteral("Dist"), 60, Qt::AlignRight},
         {QStringLiteral("Coef"), 90, Qt::AlignRight}},
        this);
    listView2_ = makeListView(historyModel_, QStringLiteral("ListView2"), this);
    outer->addWidget(listView1_, 1);
    outer->addWidget(listView2_, 3);

    auto* buttons = new QHBoxLayout;
    auto button = [this](int n, const char* caption, QWidget* parent) {
        auto* b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setObjectName(QStringLiteral("Command%1").arg(n));
        b->setAutoDefault(false);
        command_[n] = b;
        return b;
    };
    button(3, "Empezar", this);
    button(6, "Otro", this);
    button(2, "Imprimir", this);
    button(4, "Documento", this);
    button(5, "Clasificaciones", this);
    button(1, "&Salir", this);
    frame4_ = new QGroupBox(QStringLiteral("Ruta"), this);
    frame4_->setObjectName(QStringLiteral("Frame4"));
    auto* route = new QHBoxLayout(frame4_);
    auto* text16 = makeBox(16, 240, frame4_);
    text16->setMinimumWidth(240);
    text16->setMaximumWidth(QWIDGETSIZE_MAX);
    route->addWidget(text16);
    route->addWidget(button(7, "Aceptar", frame4_));
    route->addWidget(button(8, "Cancelar", frame4_));
    frame4_->setVisible(false);
    buttons->addWidget(command_[3]);
    buttons->addWidget(command_[6]);
    buttons->addWidget(command_[2]);
    buttons->addWidget(command_[4]);
    buttons->addWidget(frame4_);
    buttons->addStretch(1);
    buttons->addWidget(command_[5]);
    buttons->addWidget(command_[1]);
    outer->addLayout(buttons);

    QWidget* order[] = {text_[1],  text_[2],  text_[3],  text_[4],  text_[5],  text_[6],  text_[7],
                        text_[8],  text_[9],  text_[11], text_[13], text_[10], text_[12], text_[14],
                        text_[15], combo1_,   command_[3], command_[6], listView1_, listView2_, command_[2],
                        command_[4], text_[16], command_[7], command_[8], command_[5], command_[1]};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    FocusEvents::onLostFocus(text_[2], [this] { updateStartButton(); });
    FocusEvents::onGotFocus(text_[15], [this] { ringBoxEntered(); });
    FocusEvents::onLostFocus(text_[15], [this] { normaliseRing(); });
    connect(command_[1], &QPushButton::clicked, this, &GrupoCWindow::reject);
    connect(command_[2], &QPushButton::clicked, this, &GrupoCWindow::printCertificate);
    connect(command_[3], &QPushButton::clicked, this, &GrupoCWindow::startBuild);
    connect(command_[4], &QPushButton::clicked, this, &GrupoCWindow::openCertificateFile);
    connect(command_[5], &QPushButton::clicked, this, &GrupoCWindow::openClassification);
    connect(command_[6], &QPushButton::clicked, this, &GrupoCWindow::otherPigeon);
    connect(command_[7], &QPushButton::clicked, this, &GrupoCWindow::writeCertificateFile);
    connect(command_[8], &QPushButton::clicked, this, &GrupoCWindow::closeCertificateFile);
    connect(combo1_, &QComboBox::currentIndexChanged, this, &GrupoCWindow::sexChosen);

    EnterAsTab::install(this);

    // Start-up: the stored conditions and the kilometres derived from them.
    std::optional<Conditions> stored;
    try {
        stored = session_.settings().loadConditions();
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer la configuración"), e);
    }
    if (stored) {
        const groupc::GroupCBoxes boxes = groupc::groupCBoxes(*stored);
        wciento_ = boxes.wciento;
        wconcursante_ = boxes.wconcursante;
        wpalomas_ = boxes.wpalomas;
        const std::pair<int, const std::string*> texts[] = {
            {1, &boxes.text1},  {2, &boxes.text2},   {3, &boxes.text3},   {4, &boxes.text4},
            {5, &boxes.text5},  {6, &boxes.text6},   {7, &boxes.text7},   {8, &boxes.text8},
            {9, &boxes.text9},  {10, &boxes.text10}, {11, &boxes.text11}, {12, &boxes.text12},
            {13, &boxes.text13}, {14, &boxes.text14}};
        for (const auto& [n, t] : texts)
            text_[n]->setText(qtext(*t));
        label7_->setText(qtext(boxes.label7));
    }
    updateStartButton();
    command_[2]->setEnabled(false);
    command_[4]->setEnabled(false);
    command_[5]->setEnabled(false);
}

GrupoCWindow::~GrupoCWindow()
{
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

QLineEdit* GrupoCWindow::makeBox(int n, int width, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QStringLiteral("Text%1").arg(n));
    b->setFixedWidth(width);
    text_[n] = b;
    return b;
}

void GrupoCWindow::updateStartButton() { command_[3]->setEnabled(!text_[2]->text().isEmpty()); }

void GrupoCWindow::ringBoxEntered()
{
    // A new pigeon: the box and both lists start empty. With the lists gone there is nothing
    // to print, write or look up.
    text_[15]->clear();
    clearLists();
}

void GrupoCWindow::clearLists()
{
    rankingModel_->clear();
    historyModel_->clear();
    ranking_.clear();
    history_.clear();
    command_[2]->setEnabled(false);
    command_[4]->setEnabled(false);
    command_[5]->setEnabled(false);
    frame4_->setVisible(false);
}

void GrupoCWindow::sexChosen()
{
    // The pigeon was judged for the other sex: its row and history do not hold for this one.
    if (shownBuild_ && shownBuild_->sex != stdtext(combo1_->currentText())) {
        clearLists();
        shownBuild_.reset();
    }
}

bool GrupoCWindow::buildStillCurrent()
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

void GrupoCWindow::normaliseRing()
{
    const std::string typed = stdtext(text_[15]->text());
    const std::string ring = normaliseRingBox(typed);
    if (ring != typed)
        text_[15]->setText(qtext(ring));
}

void GrupoCWindow::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{frame1_, frame3_, frame4_, listView1_, listView2_, command_[1],
                                                      command_[3], command_[6]})
        w->setEnabled(enabled);
    if (!enabled) {
        command_[2]->setEnabled(false);
        command_[4]->setEnabled(false);
        command_[5]->setEnabled(false);
    }
}

groupc::GroupCInputs GrupoCWindow::boxInputs(const std::string& canilla) const
{
    groupc::GroupCInputs in;
    in.wciento = wciento_;
    in.wconcursante = wconcursante_;
    in.wpalomas = wpalomas_;
    in.season1 = stdtext(text_.at(1)->text());
    in.season2 = stdtext(text_.at(2)->text());
    in.maleFirst = stdtext(text_.at(11)->text());
    in.femaleFirst = stdtext(text_.at(12)->text());
    in.maleSecond = stdtext(text_.at(13)->text());
    in.femaleSecond = stdtext(text_.at(14)->text());
    in.sex = stdtext(combo1_->currentText());
    in.canilla = canilla;
    return in;
}

void GrupoCWindow::showReasons()
{
    if (busy_)
        return;
    // The ring in the box, else the judged pigeon of the ranking row.
    std::string ring = trimBlanks(stdtext(text_[15]->text()));
    if (ring.empty() && rankingModel_->rowCount() > 0)
        ring = trimBlanks(rankingModel_->cell(0, 1));
    if (ring.empty()) {
        showMessage(this, QStringLiteral("Aviso"), QStringLiteral("Escriba la anilla de la paloma"));
        return;
    }
    // Same chain as "Empezar" on the boxes as they stand; the work tables and lists stay as they are.
    showExplanationDialog(this, session_, explain::ExplainRequest::groupC(boxInputs(ring), ring));
}

void GrupoCWindow::startBuild()
{
    if (busy_)
        return;
    const std::string canilla = trimBlanks(stdtext(text_[15]->text()));
    if (canilla.empty()) {
        // No pigeon named: the ring box gets the focus (and empties itself); nothing is built.
        if (text_[15]->hasFocus())
            ringBoxEntered();
        else
            text_[15]->setFocus(Qt::OtherFocusReason);
        return;
    }
    busy_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    build_ = std::make_shared<Build>();
    build_->inputs = boxInputs(canilla);

    frame2_->setVisible(true);
    // Imprimir, Documento and Clasificaciones keep their states if the build fails.
    const bool had[3] = {command_[2]->isEnabled(), command_[4]->isEnabled(), command_[5]->isEnabled()};
    setControlsEnabled(false);
    command_[2]->setProperty("wasEnabled", had[0]);
    command_[4]->setProperty("wasEnabled", had[1]);
    command_[5]->setProperty("wasEnabled", had[2]);
    repaint();

    std::shared_ptr<Build> build = build_;
    Session* session = &session_;
    worker_ = QThread::create([build, session] {
        try {
            build->outcome = groupc::runGroupC(*session, build->inputs);
        } catch (...) {
            build->error = std::current_exception();
        }
    });
    connect(worker_, &QThread::finished, this, &GrupoCWindow::buildDone);
    worker_->start();
}

void GrupoCWindow::buildDone()
{
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    std::shared_ptr<Build> build = std::move(build_);

    setControlsEnabled(true);
    updateStartButton();
    if (build->error) {
        frame2_->setVisible(false);
        for (int n : {2, 4, 5})
            command_[n]->setEnabled(command_[n]->property("wasEnabled").toBool());
        QApplication::restoreOverrideCursor();
        busy_ = false;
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

void GrupoCWindow::showRanking(const groupc::GroupCOutcome& outcome)
{
    // Both lists are cleared first: a pigeon that no longer qualifies leaves no row behind.
    clearLists();
    shownBuild_ = outcome.build;
    ranking_ = outcome.ranking;
    history_ = outcome.history;
    // The race conditions the build used, whatever the boxes held.
    const std::pair<int, const char*> boxes[] = {{3, "socios"},       {5, "palomas"},      {6, "porcentaje"},
                                                 {11, "km_machos_1"}, {12, "km_hembras_1"}, {13, "km_machos_2"},
                                                 {14, "km_hembras_2"}};
    for (const auto& [n, name] : boxes)
        if (auto value = outcome.build.condition(name))
            text_[n]->setText(qtext(*value));
    const std::size_t total = outcome.ranking.size();
    if (total > 0) {
        raya_->setRange(0, static_cast<int>(total));
        raya_->setVisible(true);
        std::vector<TextTableModel::Row> rows;
        for (const RankingRow& r : outcome.ranking)
            rows.push_back({r.orden, r.anilla, r.licencia, r.socio, r.km, r.conc, r.coef});
        rankingModel_->setRows(std::move(rows));
        raya_->setValue(static_cast<int>(total));
        raya_->setVisible(false);
    }
    const bool rows = rankingModel_->rows() > 0;
    command_[2]->setEnabled(rows);
    frame2_->setVisible(false);
    if (rows) {
        // ShowPigeonHistory: the history of the first (selected) ranking row.
        selectRow(listView1_, 0);
        std::vector<TextTableModel::Row> history;
        for (const HistoryRow& h : outcome.history)
            history.push_back({h.codigo, h.concurso, h.fecha, h.palomas, h.socios, h.puesto, h.dist, h.coef});
        historyModel_->setRows(std::move(history));
        if (historyModel_->rows() > 0)
            selectRow(listView2_, 0);
        listView2_->setFocus(Qt::OtherFocusReason);
    }
    command_[4]->setEnabled(rows);
    command_[5]->setEnabled(rows);
    QApplication::restoreOverrideCursor();
    busy_ = false;
    if (!rows)
        showMessage(this, QStringLiteral("aviso"), QStringLiteral("No Hay Ningun Registro "));
    emit buildFinished();
}

void GrupoCWindow::printCertificate()
{
    if (ranking_.empty() || !buildStillCurrent())
        return;
    const int selected = selectedRow(listView1_);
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
        selectRow(listView2_, historyModel_->rows() - 1);
    printPage(this, session_, page, QStringLiteral("certificado %1.pdf").arg(qtext(ring)));
}

void GrupoCWindow::openCertificateFile()
{
    frame4_->setVisible(true);
    text_[16]->setText(QStringLiteral("C:\\Archivos de Programa\\"));
    text_[16]->setFocus(Qt::OtherFocusReason);
}

void GrupoCWindow::writeCertificateFile()
{
    if (ranking_.empty() || !buildStillCurrent())
        return;
    const int selected = selectedRow(listView1_);
    const std::size_t r = selected >= 0 ? static_cast<std::size_t>(selected) : 0;
    WrittenFile written;
    try {
        const groupd::CertificateInput in = groupd::certificateInput(
            *shownBuild_, ranking_.at(r), history_, shownBuild_->sex, session_.today(), session_.settings().loadExtra());
        written = groupc::writeCertificateFile(session_.resolver(), stdtext(text_[16]->text()),
                                               groupc::certificateFileInput(in));
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo grabar el certificado"), e);
        return; // the frame stays open for another folder
    }
    if (historyModel_->rows() > 0)
        selectRow(listView2_, historyModel_->rows() - 1);
    frame4_->setVisible(false);
    showMessage(this, QStringLiteral("Aviso"), qtext(written.message));
    selectRow(listView1_, 0);
    listView1_->setFocus(Qt::OtherFocusReason);
}

void GrupoCWindow::closeCertificateFile()
{
    frame4_->setVisible(false);
    listView1_->setFocus(Qt::OtherFocusReason);
}

void GrupoCWindow::otherPigeon()
{
    if (text_[15]->hasFocus())
        ringBoxEntered();
    else
        text_[15]->setFocus(Qt::OtherFocusReason);
}

void GrupoCWindow::openClassification()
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

void GrupoCWindow::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void GrupoCWindow::reject()
{
    if (busy_)
        return;
    QDialog::reject();
}

} // namespace pendolia::ui
