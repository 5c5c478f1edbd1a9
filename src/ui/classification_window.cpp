/*
 * Loads one race's classification (header facts and prize list), shows it in a form whose labels,
 * boxes and list sit at twip positions, and lets the operator print it, write it as a document to
 * a typed destination, or export the list. Loading happens before the window is built, and any
 * failure travels as an exception_ptr that showLoaded reports. Printing and writing read the form
 * back through shownForm, so edits typed into the header boxes reach the output. File work runs on
 * a WorkRunner through runWork, which disables the controls; closing and Salir are refused until
 * it ends, and the destructor deletes the runner first.
 */
#include "ui/classification_window.hpp"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "classification/classification_document.hpp"
#include "classification/classification_page.hpp"
#include "classification/classification_source.hpp"
#include "common/number_text.hpp"
#include "common/output_destination.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "data/session.hpp"
#include "ui/dialogs.hpp"
#include "ui/enter_as_tab.hpp"
#include "ui/focus_events.hpp"
#include "ui/list_tools.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"
#include "ui/window_geometry.hpp"
#include "ui/work_runner.hpp"

namespace pendolia::ui {

namespace {

// The form is laid out in twips; the screen has 15 twips to a pixel at 96 dots per inch.
constexpr int px(int twips) { return (twips + 7) / 15; }
// These two heights are already pixels, not twips, so they are used without px().
constexpr int kRowHeight = 22;    // a label or a box
constexpr int kButtonHeight = 25; // a command button

} // namespace

// Never throws: the result holds either `opened` or `error`. With a cache, the cached open also
// receives `alsoRead`; without one, `alsoRead` is not used.
ClassificationLoad loadClassification(Session& session, const std::string& code, RaceSourceCache* cache,
                                      const std::vector<std::string>& alsoRead)
{
    ClassificationLoad load;
    load.code = code;
    try {
        const std::vector<std::string> databases = historyClassificationDatabases(session.work().buildRecord());
        load.opened = std::make_shared<OpenedClassification>(
            cache ? openClassification(session, *cache, code, databases, alsoRead, decimalSign())
                  : openClassification(session, code, databases, decimalSign()));
    } catch (...) {
        // The exception is kept rather than shown here, so that showLoaded can report it once the
        // window exists.
        load.error = std::current_exception();
    }
    return load;
}

// Loads synchronously through the plain path, with no cache.
ClassificationWindow::ClassificationWindow(Session& session, const std::string& code, QWidget* parent,
                                           const std::string& ring)
    : ClassificationWindow(session, loadClassification(session, code), parent, ring)
{
}

ClassificationWindow::ClassificationWindow(Session& session, ClassificationLoad load, QWidget* parent,
                                           const std::string& ring)
    : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("Clasifg"));
    setWindowTitle(QStringLiteral("Clasificación General"));
    setModal(true);
    // The positions below are those of a form drawn in an 8 point sans serif of Arial's widths
    // (Liberation Sans where Arial itself is missing).
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(8);
    setFont(small);
    // The header keeps the places of the form; the list and the buttons follow the window's size
    // (resizeEvent), which opens large enough for every column on a 1366 pixel wide screen.
    setSizeGripEnabled(true);
    // The minimum width is px(11900) = (11900 + 7) / 15 = 793 pixels.
    setMinimumSize(px(11900), 480);

    QFont bold = font();
    bold.setBold(true);
    // Widened by 2000 twips on each side but still centred on the line below: 2215 + 7555 / 2 =
    // 4215 + 3555 / 2 = 5992.5 twips.
    QLabel* label1 = label("Label1", QString(), 4215 - 2000, 0, 3555 + 4000, Qt::AlignHCenter);
    label1->setFont(bold);
    auto* line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    line1->setGeometry(px(4215), px(300), px(3555), 3);
    // The race name is centred where the design put "CONCURSO", with room for long names.
    QLabel* label2 = label("Label2", QStringLiteral("CONCURSO"), 5280 - 3000, 480, 1545 + 6000, Qt::AlignHCenter);
    QFont title = bold;
    title.setPointSizeF(12);
    label2->setFont(title);
    label("Label15", QStringLiteral("TIPO"), 5760, 1080, 555);

    // Header: caption on the left of its box, ending where the box begins.
    struct Pair {
        const char* labelName;
        const char* caption;
        int labelLeft;
        int box;
        int boxLeft;
        int top;
        int width;
    };
    // `box` is the key of the box in text_, which showLoaded and shownForm use to reach it; the
    // other fields are twips.
    const Pair pairs[] = {
        {"Label3", "Fecha :", 960, 1, 1800, 1560, 1215},
        {"Label8", "Codigo :", 8880, 6, 9720, 1560, 735},
        {"Label4", "Modalidad :", 840, 2, 1800, 1920, 1215},
        {"Label9", "H. Suelta :", 8760, 7, 9720, 1920, 735},
        {"Label5", "Palomar mas Cercano :", 120, 3, 1800, 2280, 1215},
        {"Label10", "Ordenada :", 8760, 8, 9720, 2280, 1215},
        {"Label6", "Club Participantes :", 240, 4, 1800, 2640, 735},
        {"Label11", "Abcisa :", 8880, 9, 9720, 2640, 1215},
        {"Label7", "Palomas Encestadas", 120, 5, 1800, 3000, 735},
        {"Label12", "Huso :", 9000, 10, 9720, 3000, 495},
        {"Label19", "Socios Participantes :", 120, 13, 1800, 3360, 735},
    };
    for (const Pair& p : pairs) {
        // Right-aligned up to its box; room to the left in case the font is wider than designed.
        const int left = std::max(0, p.labelLeft - 600);
        label(p.labelName, QString::fromUtf8(p.caption), left, p.top, p.boxLeft - left - 60, Qt::AlignRight);
        textBox(p.box, p.boxLeft, p.top, p.width);
    }
    // Label13 shows the header's percentage; Label14's "% =" and Text11 (the prizes) follow it on
    // the same row.
    label("Label13", QString(), 3000, 3000, 480, Qt::AlignRight);
    label("Label14", QStringLiteral("%  = "), 3480, 3000, 600);
    textBox(11, 4080, 3000, 735);
    label("Label16", QStringLiteral("Label16"), 5520, 3000, 855 + 300);
    label("Label18", QStringLiteral("Label18"), 6720, 3000, 840 + 300);

    // The prize list.
    const struct {
        const char* heading;
        int width;
        Qt::Alignment align;
    } columns[] = {
        {"Nº", 883, Qt::AlignLeft},          {"Pais", 1058, Qt::AlignLeft},
        {"Anilla", 2117, Qt::AlignLeft},     {"N", 527, Qt::AlignHCenter},
        {"S", 527, Qt::AlignHCenter},        {"S", 527, Qt::AlignHCenter},
        {"Socio", 5292, Qt::AlignLeft},      {"Club", 2118, Qt::AlignLeft},
        {"Hora", 1764, Qt::AlignHCenter},    {"Dia", 706, Qt::AlignRight},
        {"Distancia   ", 1764, Qt::AlignRight}, {"Mts/min", 1939, Qt::AlignRight},
        {"Coef", 1411, Qt::AlignRight},
    };
    // Parallel to `columns`: entry i gives the cell kind of column i, so both arrays must keep 13
    // entries in the same order.
    const CellKind kinds[] = {CellKind::Number, CellKind::Text,   CellKind::Text,   CellKind::Text, CellKind::Text,
                              CellKind::Text,   CellKind::Text,   CellKind::Text,   CellKind::Time, CellKind::Number,
                              CellKind::Number, CellKind::Number, CellKind::Number};
    std::vector<ListColumn> cols;
    for (std::size_t i = 0; i < std::size(columns); ++i)
        cols.push_back({QString::fromUtf8(columns[i].heading), px(columns[i].width), columns[i].align, kinds[i]});
    model_ = new TextTableModel(std::move(cols), this);
    listView1_ = makeListView(model_, QStringLiteral("ListView1"), this);
    listView1_->setGeometry(px(0), px(3720), px(11775), px(3495));

    // autoDefault is off, so a focused button does not become the dialog's default button.
    auto button = [this](const char* caption, const char* name, int left, int top, int width, QWidget* parent) {
        auto* b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        b->setGeometry(px(left), px(top), px(width), kButtonHeight);
        return b;
    };
    // Only the width set here lasts: resizeEvent moves these buttons and spaces them by
    // command2_'s width.
    command2_ = button("&Impresora", "Command2", 1680, 7440, 1335, this);
    // Alt+S is the prompt's "Si"; Alt+I "Impresora".
    command1_ = button("Sa&lir", "Command1", 5160, 7440, 1335, this);
    command4_ = button("&Documento", "Command4", 9120, 7440, 1335, this);

    // The destination prompt, over the list while it is asked for.
    // It lies over the list, so it stands on an opaque piece of the form.
    prompt_ = new QWidget(this);
    prompt_->setAutoFillBackground(true);
    prompt_->setGeometry(px(3240), px(4440), px(3975), px(1800));
    frame1_ = new QGroupBox(QStringLiteral("¿Deseas Guardar en : ?"), prompt_);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setGeometry(0, 0, px(3975), px(1800));
    auto* label17 = new QLabel(QStringLiteral("Ruta"), frame1_);
    label17->setObjectName(QStringLiteral("Label17"));
    label17->setGeometry(px(240), px(480), px(800), kRowHeight);
    textBox(12, 1080, 480, 2535, frame1_);
    command5_ = button("&Si", "Command5", 960, 1200, 1000, frame1_);
    command6_ = button("&No", "Command6", 2280, 1200, 1000, frame1_);

    exportButton_ = button("E&xportar", "Exportar", 0, 7440, 1335, this);
    exportButton_->setToolTip(QStringLiteral("Guarda la lista como hoja de cálculo (.xlsx) o CSV"));
    // Searches column 2, the Anilla column, the same column the constructor's ring look-up uses.
    auto* finder = new RingFinder(listView1_, 2, this);
    finder_ = finder;
    // The second heading list names the two "S" columns S1 and S2, so the exported headings are
    // distinct.
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        const QString code = QString::fromStdString(trimBlanks(opened_->code));
        exportList(
            this, session_, listView1_, QStringLiteral("Clasificación %1").arg(code),
            QStringLiteral("Clasificacion %1").arg(code),
            {"Nº", "Pais", "Anilla", "N", "S1", "S2", "Socio", "Club", "Hora", "Dia", "Distancia", "Mts/min", "Coef"},
            fileWork());
    });
    runner_ = new WorkRunner(this, QStringLiteral("Detiene el trabajo; un archivo anterior queda como estaba"));
    noticeRow_ = new QWidget(this);
    noticeRow_->setObjectName(QStringLiteral("Aviso"));
    // noticeRow_ takes over the runner's layout, so the runner's notice is shown in this row,
    // which runWork places where the finder stands.
    runner_->noticeRow()->setContentsMargins(0, 0, 0, 0);
    noticeRow_->setLayout(runner_->noticeRow());
    noticeRow_->setVisible(false);

    setTabOrder(finder->box(), listView1_);
    setTabOrder(listView1_, command2_);
    setTabOrder(command2_, command1_);
    setTabOrder(command1_, command4_);
    setTabOrder(command4_, exportButton_);
    setTabOrder(command4_, text_[12]);
    setTabOrder(text_[12], command5_);
    setTabOrder(command5_, command6_);

    connect(command1_, &QPushButton::clicked, this, &QDialog::reject);
    connect(command2_, &QPushButton::clicked, this, &ClassificationWindow::printClassification);
    connect(command4_, &QPushButton::clicked, this, &ClassificationWindow::openDestination);
    connect(command5_, &QPushButton::clicked, this, &ClassificationWindow::writeDocument);
    connect(command6_, &QPushButton::clicked, this, [this] { prompt_->setVisible(false); });
    QLineEdit* text12 = text_[12];
    // An empty destination gets "A:" as a starting text when the box gains focus.
    FocusEvents::onGotFocus(text12, [text12] {
        if (text12->text().isEmpty())
            text12->setText(QStringLiteral("A:"));
    });
    // A drive-letter destination is shown in capitals, as operators type it; a path of this system
    // (/srv/listas/) keeps its case, which names another folder.
    FocusEvents::onLostFocus(text12, [text12] {
        const std::string typed = stdtext(text12->text());
        if (isDrivePath(typed))
            text12->setText(qtext(upperText(typed)));
    });

    EnterAsTab::installForButtons(this);
    showLoaded(std::move(load));
    // Export needs at least one row; setControlsEnabled keeps the same condition.
    exportButton_->setEnabled(model_->rows() > 0);
    fitColumns();
    rememberGeometry(this, session_, QStringLiteral("Clasificacion"), QSize(1300, 740));
    // The ring is trimmed and searched in column 2; a negative result means no row matched, and
    // the list then stays as showLoaded left it.
    if (!trimBlanks(ring).empty()) {
        const int r = findRow(listView1_, 2, trimBlanks(ring), -1);
        if (r >= 0) {
            selectRow(listView1_, r);
            listView1_->scrollTo(listView1_->currentIndex(), QAbstractItemView::PositionAtCenter);
        }
    }
}

// Worked case: a total of 1500 against 1326 of room is 174 too wide; a Socio column of 300 loses
// min(174, 300 - 120) = 174, ending at 126, and the total now fits, so Club keeps its width.
// Neither column is cut below 120 pixels.
void ClassificationWindow::fitColumns()
{
    // Each column as wide as its texts; Socio and Club give way when the whole does not fit a
    // 1366 pixel wide screen.
    const int columns = static_cast<int>(model_->columns().size());
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        listView1_->resizeColumnToContents(c);
        const int least = listView1_->header()->sectionSizeHint(c);
        // Each column is at least as wide as its heading's size hint, plus 6 pixels of margin.
        listView1_->setColumnWidth(c, std::max(listView1_->columnWidth(c), least) + 6);
        total += listView1_->columnWidth(c);
    }
    const int room = 1366 - 40;
    for (int c : {6, 7}) {
        if (total <= room)
            break;
        const int cut = std::min(total - room, listView1_->columnWidth(c) - 120);
        if (cut > 0) {
            listView1_->setColumnWidth(c, listView1_->columnWidth(c) - cut);
            total -= cut;
        }
    }
}

// The header stays where the constructor put it; only the list, buttons, finder, notice row and
// prompt follow the size.
void ClassificationWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The list fills the width and the height left between the header and the buttons; the
    // buttons keep their order along the bottom edge.
    const int top = px(3720);
    const int bottomRow = height() - kButtonHeight - 8;
    listView1_->setGeometry(0, top, width(), std::max(60, bottomRow - 8 - top));
    const int w = command2_->width();
    const int gap = 12;
    // Buttons are right-aligned. With a width of 1300 and buttons of px(1335) = 89 pixels: x =
    // 1300 - 356 - 36 - 10 = 898.
    int x = width() - 4 * w - 3 * gap - 10;
    for (QPushButton* b : {command2_, command1_, command4_, exportButton_}) {
        b->move(x, bottomRow);
        x += w + gap;
    }
    finder_->adjustSize();
    finder_->move(8, bottomRow + (kButtonHeight - finder_->height()) / 2);
    const int noticeHeight = std::max(kButtonHeight, noticeRow_->sizeHint().height());
    // The notice row fills the space left of the buttons, less a gap, and never falls below 200
    // pixels.
    noticeRow_->setGeometry(8, bottomRow + (kButtonHeight - noticeHeight) / 2,
                            std::max(200, width() - 4 * w - 3 * gap - 10 - gap - 8), noticeHeight);
    prompt_->move((width() - prompt_->width()) / 2, top + (listView1_->height() - prompt_->height()) / 2);
}

// The body runs before Qt deletes the child widgets, so deleting the runner here ends the work
// while the list it uses still exists.
ClassificationWindow::~ClassificationWindow()
{
    // Work still running uses the window's list: it stops before the list goes.
    delete runner_;
    runner_ = nullptr;
}

bool ClassificationWindow::working() const
{
    // runner_ is null only after the destructor has run.
    return runner_ && runner_->running();
}

// Printing and the document also need outputsEnabled_, which showLoaded clears when loading
// failed; export also needs rows.
void ClassificationWindow::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{listView1_, command1_, prompt_, finder_})
        w->setEnabled(enabled);
    command2_->setEnabled(enabled && outputsEnabled_);
    command4_->setEnabled(enabled && outputsEnabled_);
    exportButton_->setEnabled(enabled && model_->rows() > 0);
}

// Busy cursor, controls off, and the notice row in place of the finder. The completion callback
// undoes these steps in reverse order, then runs `done`, then signals workFinished.
void ClassificationWindow::runWork(const QString& notice, std::function<void()> job, std::function<void()> done)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    setControlsEnabled(false);
    finder_->setVisible(false);
    noticeRow_->setVisible(true);
    noticeRow_->raise();
    runner_->start(notice, std::move(job), [this, done = std::move(done)] {
        runner_->hideNotice();
        noticeRow_->setVisible(false);
        finder_->setVisible(true);
        setControlsEnabled(true);
        QApplication::restoreOverrideCursor();
        done();
        emit workFinished();
    });
}

// Bundles the window with a route into runWork, so that export and printing run their file work
// with the same disabling and notice.
WindowWork ClassificationWindow::fileWork()
{
    return {this, [this](const QString& notice, std::function<void()> job, std::function<void()> done) {
                runWork(notice, std::move(job), std::move(done));
            }};
}

// While work runs the close event is ignored, so the window stays open.
void ClassificationWindow::closeEvent(QCloseEvent* event)
{
    // A file being written is not left half done: the window closes once it has ended.
    if (working()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Salir is connected here, and Escape also arrives here; both do nothing while work runs.
void ClassificationWindow::reject()
{
    if (working())
        return;
    QDialog::reject();
}

// The label is registered by name in labels_; showLoaded and shownForm later look it up there.
QLabel* ClassificationWindow::label(const char* name, const QString& caption, int left, int top, int width,
                                    Qt::Alignment align)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(QString::fromUtf8(name));
    l->setAlignment(align | Qt::AlignVCenter);
    l->setGeometry(px(left), px(top), px(width), kRowHeight);
    labels_[name] = l;
    return l;
}

// The box is registered as text_[n]; shownForm reads it with at(), so a box never created would
// throw there.
QLineEdit* ClassificationWindow::textBox(int n, int left, int top, int width, QWidget* parent)
{
    auto* b = new QLineEdit(parent ? parent : this);
    b->setObjectName(QStringLiteral("Text%1").arg(n));
    b->setGeometry(px(left), px(top), px(width), kRowHeight);
    text_[n] = b;
    return b;
}

// On failure an empty OpenedClassification still gets the code, so export and print titles can
// name the race. The error is rethrown only to tell a std::exception, whose text is shown, from
// anything else, which gets a generic warning.
void ClassificationWindow::showLoaded(ClassificationLoad load)
{
    const bool failed = !load.opened;
    opened_ = failed ? std::make_shared<OpenedClassification>() : std::move(load.opened);
    if (failed) {
        opened_->code = load.code;
        try {
            std::rethrow_exception(load.error);
        } catch (const std::exception& e) {
            showFailure(this, QStringLiteral("No se pudo leer la clasificación del concurso ") + qtext(load.code), e);
        } catch (...) {
            showMessage(this, QStringLiteral("Aviso"),
                        QStringLiteral("No se pudo leer la clasificación del concurso ") + qtext(load.code),
                        MessageIcon::Warning);
        }
    }
    const ClassificationForm& form = opened_->form;

    // A failed load shows the default federation text of ExtraSettings instead of a title.
    labels_["Label1"]->setText(qtext(failed ? ExtraSettings{}.federacion : form.title));
    labels_["Label2"]->setText(qtext(form.raceName));
    outputsEnabled_ = !failed && form.outputsEnabled;
    command2_->setEnabled(outputsEnabled_);
    command4_->setEnabled(outputsEnabled_);

    const RaceHeader& h = form.header;
    // The header boxes are filled only when the header was read; Label16 and Label18 are set in
    // every case.
    if (h.filled) {
        text_[1]->setText(qtext(h.fecha));
        text_[2]->setText(qtext(h.modalidad));
        text_[3]->setText(qtext(h.cercano));
        text_[4]->setText(qtext(h.clubs));
        text_[5]->setText(qtext(h.palomas));
        text_[6]->setText(qtext(h.codigo));
        text_[7]->setText(qtext(h.suelta));
        text_[8]->setText(qtext(h.ordenada));
        text_[9]->setText(qtext(h.abcisa));
        text_[10]->setText(qtext(h.huso));
        text_[11]->setText(qtext(h.premios));
        text_[13]->setText(qtext(h.socios));
        labels_["Label13"]->setText(qtext(h.porcentaje));
    }
    labels_["Label16"]->setText(qtext(h.tipo));
    labels_["Label18"]->setText(qtext(h.edad));

    std::vector<TextTableModel::Row> rows;
    rows.reserve(form.rows.size());
    for (const ClassificationRow& r : form.rows)
        rows.push_back({r.numero, r.pais, r.anilla, r.n, r.s1, r.s2, r.socio, r.club, r.hora, r.dia, r.distancia,
                        r.velocidad, r.coef});
    model_->setRows(std::move(rows));

    prompt_->setVisible(false);
    listView1_->setFocus(Qt::OtherFocusReason);
    // The message is shown after the list has been filled.
    if (form.message)
        showMessage(this, QStringLiteral("Aviso"), qtext(*form.message));
}

// Starts from the loaded form (rows, source and the rest) and replaces only the title, race name
// and header with the current texts of the labels and boxes.
ClassificationForm ClassificationWindow::shownForm() const
{
    // The printout and the document are written from what the window shows.
    ClassificationForm form = opened_->form;
    form.title = stdtext(labels_.at("Label1")->text());
    form.raceName = stdtext(labels_.at("Label2")->text());
    RaceHeader& h = form.header;
    h.fecha = stdtext(text_.at(1)->text());
    h.modalidad = stdtext(text_.at(2)->text());
    h.cercano = stdtext(text_.at(3)->text());
    h.clubs = stdtext(text_.at(4)->text());
    h.palomas = stdtext(text_.at(5)->text());
    h.codigo = stdtext(text_.at(6)->text());
    h.suelta = stdtext(text_.at(7)->text());
    h.ordenada = stdtext(text_.at(8)->text());
    h.abcisa = stdtext(text_.at(9)->text());
    h.huso = stdtext(text_.at(10)->text());
    h.premios = stdtext(text_.at(11)->text());
    h.socios = stdtext(text_.at(13)->text());
    h.porcentaje = stdtext(labels_.at("Label13")->text());
    h.tipo = stdtext(labels_.at("Label16")->text());
    h.edad = stdtext(labels_.at("Label18")->text());
    return form;
}

void ClassificationWindow::printClassification()
{
    if (working())
        return;
    PageDocument page;
    try {
        // The page is built synchronously, and a failure stops before printPage; only the printing
        // itself goes through fileWork.
        page = classificationPage(shownForm(), opened_->source, decimalSign());
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo preparar la clasificación impresa"), e);
        return;
    }
    printPage(this, session_, page, QStringLiteral("Clasificacion %1.pdf").arg(qtext(trimBlanks(opened_->code))),
              fileWork());
}

void ClassificationWindow::openDestination()
{
    prompt_->setVisible(true);
    prompt_->raise();
    text_[12]->setFocus(Qt::OtherFocusReason);
}

void ClassificationWindow::writeDocument()
{
    if (working())
        return;
    const ClassificationForm form = shownForm();
    const std::string destination = stdtext(text_[12]->text());
    // confirmReplace is asked first with the target built from the typed destination and the shown
    // header's code.
    if (!confirmReplace(this, outputTarget(session_.resolver(), destination,
                                           classificationBaseName(form.header.codigo))))
        return; // the prompt stays open for another destination
    struct Written {
        WrittenDocument document;
        std::exception_ptr error;
    };
    // Shared between the job and the completion callback. The job holds its own copies of the
    // form, the destination and the resolver, and catches every exception, so the error reaches
    // the callback as an exception_ptr.
    auto written = std::make_shared<Written>();
    runWork(
        QStringLiteral("Grabando el documento, espere por favor. "),
        [written, form, destination, resolver = session_.resolver()] {
            try {
                reportProgress("Grabando el documento");
                written->document = writeClassificationDocument(form, destination, resolver);
            } catch (...) {
                written->error = std::current_exception();
            }
        },
        [this, written] {
            // A true result means an error was shown.
            if (showWorkFailure(this, QStringLiteral("No se pudo grabar el documento"), written->error)) {
                // The prompt stays open for another destination.
                text_[12]->setFocus(Qt::OtherFocusReason);
                return;
            }
            prompt_->setVisible(false);
            showSaved(this, qtext(written->document.message), written->document.path);
            listView1_->setFocus(Qt::OtherFocusReason);
        });
}

} // namespace pendolia::ui
