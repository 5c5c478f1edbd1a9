/*
 * The system configuration dialog: a "Condiciones" page with the two seasons, the Grupo D grid
 * (five category rows with formula choices, row 4 carrying two extra tier lines), the Grupo C
 * boxes with kilometre targets and their shares, and the race databases folder; and an "Otros
 * ajustes" page with certificate texts, the category D folder and a drive table. Boxes are kept by
 * number in `text_`, so the static tables map numbers to stored field names for loading, saving,
 * focus order and marking refusals. `reload` fills both pages and takes the snapshot `shown_` of
 * what `typedSettings` reads back. "&Aceptar" (enabled by "&Modificar") saves both pages,
 * "&Guardar ajustes" only the other page, each in one settings transaction. Closing compares a
 * fresh `typedSettings` with `shown_` and offers to save, discard or stay.
 */
#include "ui/window_geometry.hpp"
#include "ui/config_window.hpp"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/paths.hpp"
#include "common/patterns.hpp"
#include "config/setting_rules.hpp"
#include "data/session.hpp"
#include "ui/box_text.hpp"
#include "ui/dialogs.hpp"
#include "ui/enter_as_tab.hpp"
#include "ui/focus_events.hpp"

namespace pendolia::ui {

namespace {

// Links a box number in `text_` to the name of a numeric field of `Conditions`, looked up by
// `numberField`.
struct BoxField {
    int box;
    const char* field;
    bool nullShowsZero = false;
};

// Box <- field, in the order the window fills them. Only `km`, `ciento` and `km1` show "0" for
// a Null; any other Null leaves its box as it was.
const BoxField kLoadOrder[] = {
    {2, "km", true}, {3, "ciento", true}, {5, "concursante"}, {6, "palomas"},
    {7, "km1", true}, {8, "ciento1"}, {9, "concurso1"}, {10, "concursante1"}, {11, "palomas1"},
    {35, "distancia1"}, {39, "distancia11"},
    {12, "km2"}, {18, "ciento2"}, {19, "concurso2"}, {20, "concursante2"}, {21, "palomas2"},
    {36, "distancia2"}, {40, "distancia21"},
    {22, "km3"}, {23, "ciento3"}, {24, "concurso3"}, {25, "concursante3"}, {26, "palomas3"},
    {37, "distancia3"}, {41, "distancia31"},
    {27, "km4"}, {28, "ciento4"}, {29, "concurso4"}, {30, "concursante4"}, {31, "palomas4"},
    {38, "distancia4"}, {42, "distancia41"},
    {43, "km6"}, {44, "ciento6"}, {45, "conc6"}, {46, "socio6"}, {47, "palomas61"},
    {48, "palomas62"}, {49, "palomas63"}, {50, "dist611"}, {51, "dist612"}, {52, "dist621"},
    {53, "dist622"}, {54, "dist631"}, {55, "dist632"},
    {4, "año1"}, {32, "año2"}, {16, "ckm1"}, {17, "ckm2"}, {14, "km7"}, {15, "km30"},
};

// Field <- box when saving: the same boxes, plus `concurso` from the first season.
const BoxField kSaveExtra[] = {{4, "concurso"}};

// The focus order of the form.
const int kFocusOrder[] = {
    4, 32,
    7, 8, 9, 10, 11, 35, 39,
    12, 18, 19, 20, 21, 36, 40,
    22, 23, 24, 25, 26, 37, 41,
    27, 28, 29, 30, 31, 38, 42,
    5, 2, 6, 3, 14, 15, 16, 1, 33, 17, 13, 34,
    // buttons here (Command1..3), then row 4 and the folder
    -1,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
    56,
};

// The settings of the "Otros ajustes" page (the formulas belong to the conditions' page).
bool onOtherPage(const std::string& setting)
{
    // A name `parseExtraKey` does not recognise counts as the conditions' page. This split decides
    // which entries "&Guardar ajustes" keeps and which part of `shown_` it replaces.
    const auto key = parseExtraKey(setting);
    return key && key->kind != ExtraKey::Kind::Formula;
}

// Turns a field name into a pointer to the matching optional number of `Conditions`. It throws
// `std::logic_error` for a name that is unknown, names a text field or has no number member; the
// tables here are fixed, so a throw means a table names a field that is not numeric.
std::optional<double> Conditions::*numberField(const char* name)
{
    const ConditionField* f = findConditionField(name);
    if (!f || f->isText || !f->number)
        throw std::logic_error(std::string("unknown number field ") + name);
    return f->number;
}

// Bottom alignment keeps each title on the edge next to the boxes in the grid row below it.
QLabel* heading(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(align | Qt::AlignBottom);
    return l;
}

} // namespace

// The pages are built before `setFocusOrder`, which looks up every box, formula choice and
// other-page widget. `saveExtra_` exists only after `buildExtraPage`, so its connection comes
// after it. The boxes are filled by `reload` only after every handler is connected and "&Aceptar"
// is off.
ConfigWindow::ConfigWindow(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("tconfig"));
    setWindowTitle(QStringLiteral("Configuración del Sistema"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* label1 = new QLabel(QStringLiteral("Configuración"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    QFont titleFont = label1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    label1->setFont(titleFont);
    outer->addWidget(label1);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("paginas"));
    tabs->tabBar()->setFocusPolicy(Qt::NoFocus); // keeps Tab/Enter on the form's own order
    auto* conditionsPage = new QWidget(tabs);
    auto* extraPage = new QWidget(tabs);
    tabs->addTab(conditionsPage, QStringLiteral("Condiciones"));
    tabs->addTab(extraPage, QStringLiteral("Otros ajustes"));
    body->addWidget(tabs, 1);

    auto* frame2 = new QGroupBox(QStringLiteral("Opciones"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* options = new QVBoxLayout(frame2);
    command1_ = new QPushButton(QStringLiteral("&Modificar"), frame2);
    command1_->setObjectName(QStringLiteral("Command1"));
    command2_ = new QPushButton(QStringLiteral("&Aceptar"), frame2);
    command2_->setObjectName(QStringLiteral("Command2"));
    command3_ = new QPushButton(QStringLiteral("&Salir"), frame2);
    command3_->setObjectName(QStringLiteral("Command3"));
    // With auto-default off, none of the three buttons becomes the default button that Enter would
    // press while it has focus.
    for (QPushButton* b : {command1_, command2_, command3_}) {
        b->setAutoDefault(false);
        options->addWidget(b);
    }
    options->addStretch(1);
    body->addWidget(frame2, 0, Qt::AlignTop);

    buildConditionsPage(conditionsPage);
    buildExtraPage(extraPage);
    setFocusOrder();

    connect(command1_, &QPushButton::clicked, this, &ConfigWindow::modify);
    // "&Aceptar" saves the settings of both pages.
    connect(command2_, &QPushButton::clicked, this, [this] { save(true); });
    connect(command3_, &QPushButton::clicked, this, &QDialog::reject);
    // "&Guardar ajustes" saves only the other page's settings.
    connect(saveExtra_, &QPushButton::clicked, this, [this] { save(false); });

    // Boxes of the first 42 select their whole text on entry, so typing replaces the value.
    for (int n = 1; n <= 42; ++n) {
        // All of boxes 1 to 42 are made by `makeBox` on the conditions' page, so `at` finds each
        // one; boxes 43 and up do not select on entry.
        QLineEdit* b = text_.at(n);
        FocusEvents::onGotFocus(b, [b] {
            b->selectAll();
            // A click places the cursor after the focus arrives; select again once it has.
            QTimer::singleShot(0, b, [b] {
                if (b->hasFocus())
                    b->selectAll();
            });
        });
    }
    // Leaving the cocks' target recomputes its two shares (boxes 1 and 33), and leaving the hens'
    // target recomputes boxes 13 and 34.
    FocusEvents::onLostFocus(text_.at(16), [this] { cocksShares(); });
    FocusEvents::onLostFocus(text_.at(17), [this] { hensShares(); });
    FocusEvents::onLostFocus(text_.at(32), [this] {
        label2_->setText(QStringLiteral("Total KM en : ") + text_.at(4)->text() + QStringLiteral(" - ") +
                         text_.at(32)->text());
    });

    EnterAsTab::install(this);

    // The conditions can only be saved after "&Modificar"; "&Guardar ajustes" does not depend on
    // this button.
    command2_->setEnabled(false);
    // `reload` also takes the snapshot that `reject` compares against, so it runs after every box
    // exists.
    reload();
    setSizeGripEnabled(true);
    // The size hint of the fully built form is handed over with the window name under which the
    // geometry is kept.
    rememberGeometry(this, session_, QStringLiteral("Configuracion"), sizeHint());
}

// The box is made without a parent; the layout that receives it reparents it. It is registered
// under `n` in `text_`, where a second box with the same number would replace the first entry. A
// `maxChars` of 0 or less leaves typing unlimited.
QLineEdit* ConfigWindow::makeBox(int n, int width, int maxChars)
{
    auto* b = new QLineEdit;
    b->setObjectName(QStringLiteral("Text%1").arg(n));
    b->setFixedWidth(width);
    if (maxChars > 0)
        limitTyping(b, maxChars);
    text_[n] = b;
    return b;
}

void ConfigWindow::buildConditionsPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    // This is the fixed width of every number box on this page, except the two percentage boxes.
    const int w = 64; // a number box

    // Seasons.
    auto* frame4 = new QGroupBox(QStringLiteral("Años"), page);
    frame4->setObjectName(QStringLiteral("Frame4"));
    auto* years = new QHBoxLayout(frame4);
    auto* label8 = new QLabel(QStringLiteral("Año 1"), frame4);
    label8->setObjectName(QStringLiteral("Label8"));
    auto* label9 = new QLabel(QStringLiteral("Año 2"), frame4);
    label9->setObjectName(QStringLiteral("Label9"));
    years->addWidget(label8);
    years->addWidget(makeBox(4, w, 4));
    years->addSpacing(24);
    years->addWidget(label9);
    years->addWidget(makeBox(32, w, 4));
    years->addStretch(1);
    layout->addWidget(frame4);

    // Grupo D condition grid: rows 1, 2, 3, then row 4 with its three tier lines, then row 5.
    frame3_ = new QGroupBox(QStringLiteral("Grupo D"), page);
    frame3_->setObjectName(QStringLiteral("Frame3"));
    auto* grid = new QGridLayout(frame3_);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    // Label14's columns and Label15 over the distance pair.
    grid->addWidget(heading(QStringLiteral("Catg"), frame3_), 0, 0);
    grid->addWidget(heading(QStringLiteral("Km"), frame3_), 0, 1);
    grid->addWidget(heading(QStringLiteral("%"), frame3_), 0, 2);
    grid->addWidget(heading(QStringLiteral("Nº Conc."), frame3_), 0, 3);
    grid->addWidget(heading(QStringLiteral("Nº Colomb."), frame3_), 0, 4);
    grid->addWidget(heading(QStringLiteral("Palomas"), frame3_), 0, 5);
    grid->addWidget(heading(QStringLiteral("Dist Conc"), frame3_, Qt::AlignHCenter), 0, 6, 1, 2);
    grid->addWidget(heading(QStringLiteral("Desde"), frame3_), 1, 6);
    grid->addWidget(heading(QStringLiteral("Hasta"), frame3_), 1, 7);
    grid->addWidget(heading(QStringLiteral("Fórmula"), frame3_), 0, 8);

    struct RowDef {
        const char* labelName;
        const char* caption;
        int boxes[7];
        int limits[7];
        char category;
    };
    // Each row's seven boxes go to grid columns 1 to 7 (Km, %, Nº Conc., Nº Colomb., Palomas,
    // Desde, Hasta). A limit of 0 means no typing limit. The caption "5" is category E, and row
    // "4" (category D) holds only tier 1 of its pigeons and distances.
    const RowDef rows[] = {
        {"Label3", "1", {7, 8, 9, 10, 11, 35, 39}, {4, 0, 0, 0, 0, 3, 3}, 'A'},
        {"Label4", "2", {12, 18, 19, 20, 21, 36, 40}, {4, 0, 0, 0, 0, 3, 3}, 'B'},
        {"Label5", "3", {22, 23, 24, 25, 26, 37, 41}, {4, 0, 0, 0, 0, 3, 4}, 'C'},
        {"Label6", "4", {43, 44, 45, 46, 47, 50, 51}, {0, 0, 0, 0, 0, 0, 0}, 'D'},
        {"Label16", "5", {27, 28, 29, 30, 31, 38, 42}, {4, 0, 0, 0, 0, 3, 4}, 'E'},
    };
    // Rows 0 and 1 hold the headings ("Desde" and "Hasta" sit on row 1), so the category rows
    // start at 2.
    int gridRow = 2;
    for (const RowDef& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), frame3_);
        label->setObjectName(QString::fromUtf8(r.labelName));
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, gridRow, 0);
        for (int c = 0; c < 7; ++c)
            grid->addWidget(makeBox(r.boxes[c], w, r.limits[c]), gridRow, c + 1);
        // The scoring formula of the category: the usual one until another is chosen.
        auto* formula = new QComboBox(frame3_);
        // For example, category 'A' gives the object name "formulaA".
        formula->setObjectName(QStringLiteral("formula") + QChar(r.category));
        // Each item shows the formula's label and carries its name as data. `showFormulas` finds
        // the item by that name, and `typedSettings` reads it back through `formulaFromName`.
        for (ScoringFormula f : allowedFormulas(r.category))
            formula->addItem(qtext(std::string(formulaLabel(f))), qtext(std::string(formulaName(f))));
        formula_[r.category] = formula;
        grid->addWidget(formula, gridRow, 8);
        ++gridRow;
        // Two extra lines follow row 4: tier 2 (pigeons in 48, distances in 52 and 53) and tier 3
        // (49, then 54 and 55). They sit in columns 5 to 7, under Palomas, Desde and Hasta.
        // `gridRow` moves past them, so row "5" comes below.
        if (std::string_view(r.caption) == "4") {
            // Tiers 2 and 3 of category D: pigeons and distance range.
            grid->addWidget(makeBox(48, w), gridRow, 5);
            grid->addWidget(makeBox(52, w), gridRow, 6);
            grid->addWidget(makeBox(53, w), gridRow, 7);
            ++gridRow;
            grid->addWidget(makeBox(49, w), gridRow, 5);
            grid->addWidget(makeBox(54, w), gridRow, 6);
            grid->addWidget(makeBox(55, w), gridRow, 7);
            ++gridRow;
        }
    }
    // The empty stretching column 9 keeps the grid packed to the left when the window widens.
    grid->setColumnStretch(9, 1);
    layout->addWidget(frame3_);

    // Grupo C conditions and kilometre targets.
    frame1_ = new QGroupBox(QStringLiteral("Grupo C Standar Internacional"), page);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* c = new QGridLayout(frame1_);
    c->setHorizontalSpacing(8);
    c->setVerticalSpacing(3);
    c->addWidget(heading(QStringLiteral("CONCURSANTES"), frame1_), 0, 0);
    c->addWidget(heading(QStringLiteral("KMS"), frame1_), 0, 1);
    c->addWidget(heading(QStringLiteral("PALOMAS"), frame1_), 0, 2);
    c->addWidget(heading(QStringLiteral("%"), frame1_), 0, 3);
    c->addWidget(makeBox(5, w), 1, 0);
    c->addWidget(makeBox(2, w), 1, 1);
    c->addWidget(makeBox(6, w), 1, 2);
    c->addWidget(makeBox(3, w), 1, 3);
    c->setColumnStretch(4, 1);

    auto* line1 = new QFrame(frame1_);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    c->addWidget(line1, 2, 0, 1, 5);

    auto* frame5 = new QGroupBox(QStringLiteral("Porcentaje para los Km"), frame1_);
    frame5->setObjectName(QStringLiteral("Frame5"));
    auto* shares = new QGridLayout(frame5);
    label12_ = new QLabel(frame5);
    label12_->setObjectName(QStringLiteral("Label12"));
    label13_ = new QLabel(frame5);
    label13_->setObjectName(QStringLiteral("Label13"));
    shares->addWidget(label12_, 0, 0);
    // Boxes 14 and 15 are the percentages of the first and second season, limited to 3 characters.
    // Their labels are set to the season years by `seasonHeadingsAndShares`.
    shares->addWidget(makeBox(14, 48, 3), 0, 1);
    shares->addWidget(label13_, 1, 0);
    shares->addWidget(makeBox(15, 48, 3), 1, 1);
    c->addWidget(frame5, 3, 0, 3, 2, Qt::AlignTop);

    label2_ = new QLabel(QStringLiteral("Total Km            año1        -       año2 "), frame1_);
    label2_->setObjectName(QStringLiteral("Label2"));
    c->addWidget(label2_, 3, 2, 1, 3);
    auto* targets = new QGridLayout;
    targets->setHorizontalSpacing(8);
    auto* label10 = new QLabel(QStringLiteral("Machos"), frame1_);
    label10->setObjectName(QStringLiteral("Label10"));
    auto* label11 = new QLabel(QStringLiteral("Hembras"), frame1_);
    label11->setObjectName(QStringLiteral("Label11"));
    targets->addWidget(label10, 0, 0);
    // Each row is a target (16 for cocks, 17 for hens) followed by its first- and second-season
    // shares. The shares are computed by `cocksShares` and `hensShares`.
    targets->addWidget(makeBox(16, w), 0, 1);
    targets->addWidget(makeBox(1, w), 0, 2);
    targets->addWidget(makeBox(33, w), 0, 3);
    targets->addWidget(label11, 1, 0);
    targets->addWidget(makeBox(17, w), 1, 1);
    targets->addWidget(makeBox(13, w), 1, 2);
    targets->addWidget(makeBox(34, w), 1, 3);
    targets->setColumnStretch(4, 1);
    c->addLayout(targets, 4, 2, 2, 3, Qt::AlignTop);
    layout->addWidget(frame1_);

    // Folder of the race databases.
    auto* frame6 = new QGroupBox(QStringLiteral("Ruta de las Bases de Datos"), page);
    frame6->setObjectName(QStringLiteral("Frame6"));
    auto* route = new QHBoxLayout(frame6);
    // This box is registered in `text_` by hand rather than through `makeBox`, so it has no fixed
    // width or typing limit and fills the frame's width.
    auto* text56 = new QLineEdit(frame6);
    text56->setObjectName(QStringLiteral("Text56"));
    text_[56] = text56;
    route->addWidget(text56);
    layout->addWidget(frame6);
    layout->addStretch(1);
}

void ConfigWindow::buildExtraPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* texts = new QGroupBox(QStringLiteral("Textos de los certificados y clasificaciones"), page);
    auto* form = new QGridLayout(texts);
    auto addLine = [&](int row, const QString& caption, const QString& name) {
        auto* l = new QLabel(caption, texts);
        auto* e = new QLineEdit(texts);
        e->setObjectName(name);
        e->setMinimumWidth(460);
        form->addWidget(l, row, 0);
        form->addWidget(e, row, 1);
        return e;
    };
    presidente_ = addLine(0, QStringLiteral("Presidente"), QStringLiteral("presidente"));
    domicilio_ = addLine(1, QStringLiteral("Domicilio"), QStringLiteral("domicilio"));
    federacion_ = addLine(2, QStringLiteral("Federación"), QStringLiteral("federacion"));
    layout->addWidget(texts);

    auto* folderBox = new QGroupBox(QStringLiteral("Carpeta de las Bases de Datos de la Categoria D"), page);
    auto* folder = new QHBoxLayout(folderBox);
    rutad_ = new QLineEdit(folderBox);
    rutad_->setObjectName(QStringLiteral("rutad"));
    folder->addWidget(rutad_);
    layout->addWidget(folderBox);

    auto* drives = new QGroupBox(QStringLiteral("Unidades (letra de unidad y carpeta de este sistema)"), page);
    auto* d = new QGridLayout(drives);
    unidades_ = new QTableWidget(0, 2, drives);
    unidades_->setObjectName(QStringLiteral("unidades"));
    unidades_->setHorizontalHeaderLabels({QStringLiteral("Unidad"), QStringLiteral("Carpeta")});
    unidades_->horizontalHeader()->setStretchLastSection(true);
    unidades_->verticalHeader()->setVisible(false);
    unidades_->setColumnWidth(0, 70);
    unidades_->setSelectionBehavior(QAbstractItemView::SelectRows);
    unidades_->setMinimumHeight(140);
    addDrive_ = new QPushButton(QStringLiteral("Añadir unidad"), drives);
    removeDrive_ = new QPushButton(QStringLiteral("Quitar unidad"), drives);
    d->addWidget(unidades_, 0, 0, 3, 1);
    d->addWidget(addDrive_, 0, 1);
    d->addWidget(removeDrive_, 1, 1);
    d->setRowStretch(2, 1);
    layout->addWidget(drives, 1);
    // Both cells get items at once, so `typedSettings` can read their text. Editing starts on the
    // new row's letter.
    connect(addDrive_, &QPushButton::clicked, this, [this] {
        const int r = unidades_->rowCount();
        unidades_->insertRow(r);
        unidades_->setItem(r, 0, new QTableWidgetItem);
        unidades_->setItem(r, 1, new QTableWidgetItem);
        unidades_->setCurrentCell(r, 0);
        unidades_->editItem(unidades_->item(r, 0));
    });
    // With no current row, nothing is removed. A loaded letter whose row is gone is written as an
    // empty entry by `typedSettings` when saving.
    connect(removeDrive_, &QPushButton::clicked, this, [this] {
        const int r = unidades_->currentRow();
        if (r >= 0)
            unidades_->removeRow(r);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    saveExtra_ = new QPushButton(QStringLiteral("&Guardar ajustes"), page);
    saveExtra_->setObjectName(QStringLiteral("guardarAjustes"));
    saveExtra_->setAutoDefault(false);
    addDrive_->setAutoDefault(false);
    removeDrive_->setAutoDefault(false);
    buttons->addWidget(saveExtra_);
    layout->addLayout(buttons);
}

// Each widget is chained after the previous one with `setTabOrder`. The -1 entry of `kFocusOrder`
// stands for the three buttons, and the five formula choices (A to E) and the other page's widgets
// follow the boxes. `at` throws if the table names a box that was never built.
void ConfigWindow::setFocusOrder()
{
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* w) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    };
    for (int n : kFocusOrder) {
        if (n < 0) {
            chain(command1_);
            chain(command2_);
            chain(command3_);
        } else {
            chain(text_.at(n));
        }
    }
    for (char category : {'A', 'B', 'C', 'D', 'E'})
        chain(formula_.at(category));
    for (QWidget* w : std::initializer_list<QWidget*>{presidente_, domicilio_, federacion_, rutad_, unidades_,
                                                      addDrive_, removeDrive_, saveExtra_})
        chain(w);
}

// A read failure is shown and forgets any earlier record, leaving the boxes as they were. A field
// stored as Null follows `nullShowsZero`. An empty `ruta` shows the program folder instead.
void ConfigWindow::loadConditions()
{
    try {
        loaded_ = session_.settings().loadConditions();
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer la configuración"), e);
        loaded_.reset();
        return;
    }
    if (!loaded_)
        return; // no record: every box keeps its empty design text
    const Conditions& c = *loaded_;
    for (const BoxField& bf : kLoadOrder) {
        const std::optional<double>& v = c.*numberField(bf.field);
        if (v)
            text_.at(bf.box)->setText(numberText(*v));
        else if (bf.nullShowsZero)
            text_.at(bf.box)->setText(QStringLiteral("0"));
    }
    text_.at(56)->setText(c.ruta ? qtext(*c.ruta) : qtext(session_.programFolderText()));
}

// When reading fails, `extra` stays default-constructed and is still shown, so the page displays
// those defaults rather than keeping the earlier text. `loadedDrives_` remembers the stored
// letters, so that letters later removed from the table can be cleared on save.
void ConfigWindow::loadExtra()
{
    ExtraSettings extra;
    try {
        extra = session_.settings().loadExtra();
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudieron leer los ajustes"), e);
    }
    showFormulas(extra);
    rutad_->setText(qtext(extra.rutad));
    presidente_->setText(qtext(extra.presidente));
    domicilio_->setText(qtext(extra.domicilio));
    federacion_->setText(qtext(extra.federacion));
    unidades_->setRowCount(0);
    loadedDrives_.clear();
    for (const auto& [letter, folder] : extra.unidades) {
        loadedDrives_.push_back(letter);
        const int r = unidades_->rowCount();
        unidades_->insertRow(r);
        unidades_->setItem(r, 0, new QTableWidgetItem(QString(QChar(letter))));
        unidades_->setItem(r, 1, new QTableWidgetItem(qtext(folder)));
    }
}

// A formula name not among the combo's items (`findData` gives -1) falls back to the first item,
// which is the first formula `allowedFormulas` lists for that category.
void ConfigWindow::showFormulas(const ExtraSettings& extra)
{
    for (const auto& [category, choice] : formula_) {
        const int i = choice->findData(qtext(std::string(formulaNameInEffect(extra, category))));
        choice->setCurrentIndex(i < 0 ? 0 : i);
    }
}

// The headings and shares are computed once the boxes have been filled and the window is visible.
void ConfigWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    seasonHeadingsAndShares();
}

bool ConfigWindow::event(QEvent* event)
{
    // Coming back to the window refreshes the headings and shares as its first showing did.
    if (event->type() == QEvent::WindowActivate && isVisible())
        seasonHeadingsAndShares();
    return QDialog::event(event);
}

// The season years typed in boxes 4 and 32 become the heading of the totals and the labels of the
// two percentage boxes. Then both sets of shares are recomputed from them.
void ConfigWindow::seasonHeadingsAndShares()
{
    const QString y1 = text_.at(4)->text();
    const QString y2 = text_.at(32)->text();
    label2_->setText(QStringLiteral("Total KM en :    ") + y1 + QStringLiteral("                 ") + y2);
    label12_->setText(y1 + QStringLiteral(" :"));
    label13_->setText(y2 + QStringLiteral(" :"));
    hensShares();
    cocksShares();
}

// A share is the target times the season's percentage over 100. For example, a target of 1000 in
// box 16 with 60 in box 14 and 40 in box 15 gives 600 in box 1 and 400 in box 33.
void ConfigWindow::cocksShares()
{
    const double target = boxNumber(text_.at(16)->text());
    text_.at(1)->setText(numberText(target * boxNumber(text_.at(14)->text()) / 100));
    text_.at(33)->setText(numberText(target * boxNumber(text_.at(15)->text()) / 100));
}

void ConfigWindow::hensShares()
{
    const double target = boxNumber(text_.at(17)->text());
    text_.at(13)->setText(numberText(target * boxNumber(text_.at(14)->text()) / 100));
    text_.at(34)->setText(numberText(target * boxNumber(text_.at(15)->text()) / 100));
}

// Enabling the two condition frames and "&Aceptar" opens the conditions for saving. Focus goes to
// the Grupo C Kms box. "&Modificar" stays off until the conditions are saved.
void ConfigWindow::modify()
{
    frame1_->setEnabled(true);
    frame3_->setEnabled(true);
    command2_->setEnabled(true);
    text_.at(2)->setFocus(Qt::OtherFocusReason);
    command1_->setEnabled(false);
}

// The snapshot is taken after both loads, so it matches exactly what the boxes show. It is read
// quietly, so a bad drive row shows no message here. A refused read leaves an empty snapshot, and
// `reject` then treats the window as changed.
void ConfigWindow::reload()
{
    loadConditions();
    loadExtra();
    shown_ = typedSettings(true).value_or(decltype(shown_){});
}

// Collects each setting as a name and text pair, in a fixed order: the `kLoadOrder` fields,
// `concurso` (box 4 again), the category captions, `ruta`, the formulas, the other page, and then
// the drives. `reject` compares whole vectors, so order counts as much as content. It returns
// nullopt on a bad drive row, with a message unless `quiet`.
std::optional<std::vector<std::pair<std::string, std::string>>> ConfigWindow::typedSettings(bool quiet) const
{
    std::vector<std::pair<std::string, std::string>> typed;
    for (const BoxField& bf : kLoadOrder)
        typed.emplace_back(bf.field, stdtext(text_.at(bf.box)->text()));
    for (const BoxField& bf : kSaveExtra)
        typed.emplace_back(bf.field, stdtext(text_.at(bf.box)->text()));
    // The row labels' captions: "1", "2", "3"; categoria4 gets row "5" and then row "4".
    typed.emplace_back("categoria1", "1");
    typed.emplace_back("categoria2", "2");
    typed.emplace_back("categoria3", "3");
    typed.emplace_back("categoria4", "4");
    typed.emplace_back("ruta", stdtext(text_.at(56)->text()));
    // A category left at its usual formula keeps no setting, so its outputs stay as they were.
    for (const auto& [category, choice] : formula_) {
        const auto f = formulaFromName(stdtext(choice->currentData().toString()));
        typed.emplace_back(formulaKey(category),
                           f && *f != usualFormula(category) ? std::string(formulaName(*f)) : std::string());
    }
    // The "Otros ajustes" page, after every setting of the conditions' page.
    typed.emplace_back("rutad", stdtext(rutad_->text()));
    typed.emplace_back("presidente", stdtext(presidente_->text()));
    typed.emplace_back("domicilio", stdtext(domicilio_->text()));
    typed.emplace_back("federacion", stdtext(federacion_->text()));

    // The drive table: every row a letter and its folder; a drive no longer listed loses its entry.
    std::map<char, std::string> drives;
    // `const_cast` only supplies a parent for the message box. The nullopt returned converts to
    // the function's empty result.
    const auto refuse = [this, quiet](const QString& text) {
        if (!quiet)
            showMessage(const_cast<ConfigWindow*>(this), QStringLiteral("Aviso"), text, MessageIcon::Warning);
        return std::nullopt;
    };
    for (int r = 0; r < unidades_->rowCount(); ++r) {
        const QString letterText = unidades_->item(r, 0) ? unidades_->item(r, 0)->text().trimmed() : QString();
        const QString folder = unidades_->item(r, 1) ? unidades_->item(r, 1)->text().trimmed() : QString();
        // A row with both cells blank is ignored, such as one added and never filled in.
        if (letterText.isEmpty() && folder.isEmpty())
            continue;
        // For example, a letter cell with " c: " is trimmed to "c:", loses its colon and becomes
        // "C". A letter with no folder, a repeated letter, or anything other than one letter from
        // A to Z stops the whole save.
        QString letter = letterText;
        if (letter.endsWith(QLatin1Char(':')))
            letter.chop(1);
        letter = letter.toUpper();
        if (letter.size() != 1 || letter[0] < QLatin1Char('A') || letter[0] > QLatin1Char('Z'))
            return refuse(QStringLiteral("La unidad \"%1\" no es una letra de la A a la Z; no se ha guardado nada.")
                              .arg(letterText));
        if (folder.isEmpty())
            return refuse(QStringLiteral("Falta la carpeta de la unidad %1:; no se ha guardado nada.").arg(letter));
        const char key = static_cast<char>(letter[0].toLatin1());
        if (drives.count(key))
            return refuse(QStringLiteral("La unidad %1: aparece dos veces; no se ha guardado nada.").arg(letter));
        drives[key] = stdtext(folder);
    }
    // Letters that were loaded but are no longer listed come first, with an empty folder. Then
    // every listed letter follows in alphabetical order, the order of `std::map`.
    for (char letter : loadedDrives_)
        if (!drives.count(letter))
            typed.emplace_back(std::string("unidad.") + letter, std::string());
    for (const auto& [letter, folder] : drives)
        typed.emplace_back(std::string("unidad.") + letter, folder);
    return typed;
}

// Finds the control that shows a setting, so a refused value can be marked. `concurso` shares box
// 4 with `año1`. Every `unidad.` entry marks the whole drive table. An unknown name gives nullptr,
// and then only the message is shown.
QWidget* ConfigWindow::widgetOf(const std::string& setting) const
{
    for (const BoxField& bf : kLoadOrder)
        if (setting == bf.field)
            return text_.at(bf.box);
    if (setting == "concurso")
        return text_.at(4);
    if (setting == "ruta")
        return text_.at(56);
    if (setting == "rutad")
        return rutad_;
    if (setting == "presidente")
        return presidente_;
    if (setting == "domicilio")
        return domicilio_;
    if (setting == "federacion")
        return federacion_;
    if (setting.rfind("unidad.", 0) == 0)
        return unidades_;
    if (const auto category = formulaKeyCategory(setting))
        return formula_.at(*category);
    return nullptr;
}

// Styles and tooltips are only set by `save` when it marks a widget, so emptying them restores
// each marked control.
void ConfigWindow::clearMarks()
{
    for (QWidget* w : marked_) {
        w->setStyleSheet(QString());
        w->setToolTip(QString());
    }
    marked_.clear();
}

// Marks from an earlier refusal are cleared first. When `typedSettings` refuses, its message has
// already been shown. Saving only the other page drops the conditions' entries before anything is
// applied. The existing folders under the data directory are listed before the transaction, for
// `applySettings` to check against.
bool ConfigWindow::save(bool conditionsToo)
{
    clearMarks();
    auto typed = typedSettings(false);
    if (!typed)
        return false;
    if (!conditionsToo)
        std::erase_if(*typed, [](const auto& entry) { return !onOtherPage(entry.first); });
    const FolderExists folderExists = existingFoldersUnder(session_.dataDir());
    AppliedSettings applied;
    try {
        // Read, checked, changed and written in one transaction: a refused value writes nothing.
        session_.settings().update([&](StoredSettings& stored) {
            // `applySettings` works on a copy of the stored conditions (or empty ones) and on
            // `stored.extra` directly. The copy is stored back only when the conditions are saved
            // too.
            Conditions c = stored.conditions.value_or(Conditions{});
            applied = applySettings(c, stored.extra, *typed, folderExists);
            if (conditionsToo)
                stored.conditions = c;
        });
    } catch (const SettingRefused& e) {
        const QString message = qtext(e.what());
        if (QWidget* w = widgetOf(e.field())) {
            // The refused box shows it: a red frame and the reason when the pointer rests on it.
            w->setStyleSheet(QStringLiteral("border: 2px solid #c00000;"));
            w->setToolTip(message);
            marked_.push_back(w);
            // The page that holds it comes to the front.
            if (auto* pages = findChild<QTabWidget*>(QStringLiteral("paginas")))
                for (int i = 0; i < pages->count(); ++i)
                    if (pages->widget(i)->isAncestorOf(w))
                        pages->setCurrentIndex(i);
            w->setFocus(Qt::OtherFocusReason);
        }
        showMessage(this, QStringLiteral("Aviso"),
                    QStringLiteral("No se ha guardado nada: el valor marcado en rojo no vale.\n\n") + message,
                    MessageIcon::Warning);
        return false; // "&Aceptar" stays enabled: the operator can mend the value
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo guardar la configuración"), e);
        return false;
    }
    // What the boxes show from now on is what is stored. The other page's button leaves the
    // conditions' boxes as they are, saved or not.
    if (conditionsToo) {
        reload();
        command1_->setEnabled(true);
        command2_->setEnabled(false);
    } else {
        auto kept = shown_;
        std::erase_if(kept, [](const auto& entry) { return onOtherPage(entry.first); });
        loadExtra();
        for (auto& entry : typedSettings(true).value_or(decltype(shown_){}))
            if (onOtherPage(entry.first))
                kept.push_back(std::move(entry));
        shown_ = std::move(kept);
    }
    QString text = (conditionsToo ? QStringLiteral("Configuración guardada en ") : QStringLiteral("Ajustes guardados en ")) +
                   qtext(std::filesystem::absolute(session_.settings().file()).lexically_normal().string());
    for (const auto& note : applied.notes)
        text += QStringLiteral("\n") + qtext(note);
    showMessage(this, QStringLiteral("Aviso"), text);
    return true;
}

// Runs for "&Salir", Escape and closing the window. A drive table that cannot be read counts as
// changed. "&Guardar" closes only if the full save succeeds, "&Descartar" closes without saving,
// and "&Cancelar" keeps the window open.
void ConfigWindow::reject()
{
    const auto typed = typedSettings(true);
    if (!typed || *typed != shown_) {
        const int choice = askChoice(this, QStringLiteral("Aviso"),
                                     QStringLiteral("Hay cambios sin guardar en la configuración. ¿Qué desea hacer?"),
                                     {QStringLiteral("&Guardar"), QStringLiteral("&Descartar"), QStringLiteral("&Cancelar")});
        if (choice == 2 || (choice == 0 && !save(true)))
            return; // the window stays open
    }
    QDialog::reject();
}

} // namespace pendolia::ui
