// Hostile values from a race database through every engine: Grupo D (categories A, C, D), Grupo C,
// the race classification, their text files and printed pages, and the work tables. A race
// database comes from another program and may hold anything its column types allow; none of it
// may crash the program, and each value gets its documented treatment. The rows go through our
// Jet writer and the reader where the file matters (encodings, Null masks, number columns), and
// straight from memory where the file cannot hold the value (texts longer than 255 characters,
// NaN).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "certificate/certificate.hpp"
#include "certificate/certificate_file.hpp"
#include "classification/classification.hpp"
#include "classification/classification_document.hpp"
#include "classification/classification_page.hpp"
#include "classification/classification_source.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "common/text_file.hpp"
#include "data/race_database.hpp"
#include "data/work_store.hpp"
#include "demo/jet_writer.hpp"
#include "groupc/group_c.hpp"
#include "groupd/group_d.hpp"
#include "groupd/text_list.hpp"
#include "scoring/listing.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

// ---- A season: the four race tables -------------------------------------------------------

struct Season {
    // Each vector stands for one race table: concurso (races), coldeta (rows, one per pigeon
    // result), socios and club. writeSeason turns each into a Jet table, and MemoryRaceDatabase
    // serves each from memory.
    std::vector<ConcursoRow> races;
    std::vector<ColdetaRow> rows;
    std::vector<SocioRow> socios;
    std::vector<ClubRow> clubs;
};

// One race of 100 pigeons; pigeon 07-1 wins it 300 km away, 07-2 comes second.
Season baseSeason()
{
    // Pigeon 07-i gets place i, speed 1300 - i and comprobacion "12053" followed by i. That makes
    // 07-1 place 1 at 1299 and 07-2 place 2 at 1298. Both results belong to licence "0042" in club
    // "C1", which match the single member and club below, so every lookup by licence or club finds
    // a row.
    Season s;
    ConcursoRow race;
    race.cocodigo = "V01";
    race.conombre = "Concurso Uno";
    race.cofecha = DateTime{2007, 4, 14};
    race.copalomas = 100.0;
    race.consocios = 50.0;
    race.coclubreales = 3.0;
    race.coadujov = "A";
    race.conasofe = "S";
    race.cosuelta = "08:15:00";
    race.coordenada = 39.45;
    race.coabcisa = -0.32;
    race.cohuso = 30.0;
    race.cociento = 20.0;
    s.races.push_back(race);
    for (int i = 1; i <= 2; ++i) {
        ColdetaRow r;
        r.codigo = "V01";
        r.anilla = "07-" + std::to_string(i);
        r.socio = "0042";
        r.club = "C1";
        // The distance is held in metres: 300000 / 1000 gives the 300 km of the comment above.
        r.distancia = 300000.0;
        r.provi = static_cast<double>(i);
        r.veinte = "S";
        r.velocidad = 1300.0 - i;
        r.comprobacion = "12053" + std::to_string(i);
        r.pais = "E";
        r.itali = "x";
        r.macom = "M";
        r.desid = "D";
        r.dia = 1.0;
        r.nasofe = "S";
        s.rows.push_back(r);
    }
    SocioRow member;
    member.slicencia = "0042";
    member.snombre = "José Pérez";
    member.sclub = "C1";
    member.standen = "s";
    member.snotanden = "1";
    s.socios.push_back(member);
    ClubRow club;
    club.ccodigo = "C1";
    club.cnombrea = "Club Uno";
    s.clubs.push_back(club);
    return s;
}

// The season served from memory, through the same interface the engines read files with.
class MemoryRaceDatabase final : public RaceDatabase {
public:
    // The path given to the base class is the same name the Jet route passes to
    // RaceDatabase::open, so both routes present the database under one name.
    explicit MemoryRaceDatabase(Season s) : RaceDatabase("C:\\Datos\\pal07.mdb"), s_(std::move(s)) {}
    // The requested field list is ignored: each call returns the whole stored table as a fresh
    // vector.
    std::vector<ConcursoRow> concurso(const std::vector<std::string>&) override { return s_.races; }
    std::vector<SocioRow> socios(const std::vector<std::string>&) override { return s_.socios; }
    std::vector<ClubRow> clubs(const std::vector<std::string>&) override { return s_.clubs; }
    // The field set and the filter list are ignored; only the keep predicate filters, and an empty
    // keep passes every row.
    void scanColdeta(ColdetaFields, const std::vector<std::string>&, const std::function<bool(const ColdetaRow&)>& keep,
                     const std::function<void(ColdetaRow&&)>& row) override
    {
        // The loop copies each row before moving it into the callback, so s_ stays whole.
        // runEngines scans more than once (two loadSeason calls and readRaceSource), and each scan
        // must see every row again.
        for (ColdetaRow r : s_.rows)
            if (!keep || keep(r))
                row(std::move(r));
    }

private:
    // The season is owned by value, moved in by the constructor, and never changed after
    // construction.
    Season s_;
};

// The season as a Jet file: texts in 255-character columns, numbers in double columns (so that
// values beyond the integer types still fit, as a race program using doubles would store them).
JetValue jetValue(const Value& v)
{
    // A Null value becomes a default JetValue. Otherwise the number and date checks come first,
    // and anything else is written as its text.
    if (v.isNull())
        return {};
    if (v.isNumber())
        return *v.number();
    if (v.isDate())
        return *v.date();
    return v.text();
}

// The column types come from typeRow, not from the rows themselves. A changed row may hold Null in
// every field (EveryFieldNull), and the table must still get the same column types. fields and
// members are paired by index, so both must have the same length and order.
template <typename Row>
JetTable jetTable(const std::string& name, const std::vector<std::string>& fields, const std::vector<Row>& rows,
                  const std::vector<Value Row::*>& members, const Row& typeRow)
{
    JetTable t{name, {}, {}};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Value& sample = typeRow.*(members[i]);
        // For example, copalomas 100.0 in the base row gives a Double column, cofecha a DateTime
        // column, and cocodigo "V01" a Text column. Every column gets width 255, which only text
        // columns use.
        JetType type = sample.isNumber() ? JetType::Double : sample.isDate() ? JetType::DateTime : JetType::Text;
        t.columns.push_back({fields[i], type, 255});
    }
    for (const auto& r : rows) {
        std::vector<JetValue> values;
        // Values follow the members order, which is the column order built above.
        for (auto m : members)
            values.push_back(jetValue(r.*m));
        t.rows.push_back(std::move(values));
    }
    return t;
}

void writeSeason(const std::filesystem::path& file, JetVersion version, const Season& s)
{
    // The type rows come from an untouched base season, so a case that nulls or replaces values
    // cannot change the schema of the written file.
    const Season types = baseSeason();
    using C = ConcursoRow;
    using D = ColdetaRow;
    // Each member list must follow the order of its *FieldNames() function, since jetTable pairs
    // the two by position. A member out of place would write its values under another column's
    // name and type.
    writeJetDatabase(
        file, version,
        {jetTable<C>("concurso", concursoFieldNames(), s.races,
                     {&C::cocodigo, &C::conombre, &C::cofecha, &C::copalomas, &C::consocios, &C::coclubreales,
                      &C::coadujov, &C::conasofe, &C::cosuelta, &C::coordenada, &C::coabcisa, &C::cohuso, &C::cociento},
                     types.races[0]),
         jetTable<D>("coldeta", coldetaFieldNames(), s.rows,
                     {&D::codigo, &D::anilla, &D::socio, &D::club, &D::distancia, &D::provi, &D::veinte, &D::velocidad,
                      &D::comprobacion, &D::pais, &D::itali, &D::macom, &D::desid, &D::dia, &D::nasofe},
                     types.rows[0]),
         jetTable<SocioRow>("socios", sociosFieldNames(), s.socios,
                            {&SocioRow::slicencia, &SocioRow::snombre, &SocioRow::sclub, &SocioRow::standen,
                             &SocioRow::snotanden},
                            types.socios[0]),
         jetTable<ClubRow>("club", clubFieldNames(), s.clubs, {&ClubRow::ccodigo, &ClubRow::cnombrea}, types.clubs[0])});
}

// ---- Everything the engines make of a season ------------------------------------------------

struct Outcome {
    // These are the Grupo D results for categories A, C and D, computed from the same season.
    groupd::GroupDOutcome a, c, d;
    groupc::GroupCOutcome grupoC;
    ClassificationForm classification;
    // Files are added in a fixed order: the category A list always, the Grupo C certificate only
    // when Grupo C ranks a pigeon, and the classification document only when the race is found.
    // The base season yields all three.
    std::vector<std::vector<std::string>> files; // the lines of each text file
    std::vector<ScoringRow> storedScoring;       // work tables read back after writing
    std::vector<TotalsRow> storedTotals;
};

// The inputs are the same for every case. All three ranges run from 0 to 100000, so the base
// season's 300 km lies inside them, while HugeDistance's 1e305 km does not.
groupd::GroupDInputs groupDInputs(groupd::Category category)
{
    groupd::GroupDInputs in;
    in.category = category;
    in.loaded.percentage = 20;
    in.loaded.pigeons = {0, 0, 0};
    // Both seasons are 2007 because runEngines passes the same loaded season as both the first and
    // the second.
    in.season1 = in.season2 = "2007";
    in.kms = "0";
    in.races = "3";
    in.from1 = "0";
    in.to1 = "100000";
    in.from2 = in.from3 = "0";
    in.to2 = in.to3 = "100000";
    return in;
}

// canilla selects the one pigeon Grupo C judges. Each case passes its own ring, so Grupo C follows
// the ring the case rewrote.
groupc::GroupCInputs groupCInputs(const std::string& ring)
{
    groupc::GroupCInputs in;
    in.wciento = 20;
    in.season1 = in.season2 = "2007";
    // 100 km in the first season; the same file read as the second adds nothing of other years.
    in.maleFirst = in.femaleFirst = "100";
    in.maleSecond = in.femaleSecond = "0";
    in.sex = "Macho";
    in.canilla = ring;
    return in;
}

// Every engine runs in turn: Grupo D three times over the full season, and Grupo C over a season
// loaded for one ring. Then come the classification of raceCode, the text files, and the
// certificate and classification pages. Last, the category A work tables are written to a work
// store and read back. Pages are built and thrown away, so for them only finishing without a crash
// is checked.
Outcome runEngines(RaceDatabase& db, const std::string& ring, const std::string& raceCode,
                   const std::filesystem::path& scratch)
{
    Outcome o;
    const scoring::SeasonData season = scoring::loadSeason(db);
    const scoring::OwnerIndex members(db.socios(scoring::sociosRankingFields(true)));
    // The same loaded season is passed both by pointer and by value, which serves as both seasons
    // of the inputs.
    o.a = groupd::computeGroupD(groupDInputs(groupd::Category::A), &season, season, members);
    o.c = groupd::computeGroupD(groupDInputs(groupd::Category::C), &season, season, members);
    o.d = groupd::computeGroupD(groupDInputs(groupd::Category::D), &season, season, members);
    // This season holds only what loadSeason reads for the ring under judgement, and Grupo C again
    // gets it as both seasons.
    const scoring::SeasonData one = scoring::loadSeason(db, ring);
    o.grupoC = groupc::computeGroupC(groupCInputs(ring), &one, one, members);

    const RaceSource source = readRaceSource(db, raceCode);
    // When readRaceSource finds no race for the code, classification stays default-constructed and
    // no classification file or page is made.
    if (source.race)
        o.classification = buildClassification(raceCode, source, "FEDERACION", ',');

    // The text files and pages, from what the lists show.
    std::vector<groupd::TextListRow> list;
    // Each category A ranking row is copied field by field into the text list row that
    // textListLines formats.
    for (const auto& r : o.a.ranking)
        list.push_back({r.orden, r.anilla, r.licencia, r.socio, r.club, r.km, r.conc, r.coef});
    o.files.push_back(groupd::textListLines('A', list));
    // The certificate is built for the first ranked pigeon only, with its history taken from the
    // category A scoring table under the category's usual formula.
    if (!o.a.ranking.empty()) {
        const auto& top = o.a.ranking.front();
        BuildRecord build;
        build.category = "A";
        ExtraSettings texts;
        texts.presidente = "Presidente";
        texts.domicilio = "Domicilio";
        const groupd::CertificateInput cert = groupd::certificateInput(
            build, top, groupd::pigeonHistory(o.a.tables.scoring, groupd::usualFormula(groupd::Category::A), top.anilla), "Macho",
            DateTime{2008, 1, 10}, texts);
        (void)groupd::certificatePage(cert);
    }
    if (!o.grupoC.ranking.empty()) {
        const auto& top = o.grupoC.ranking.front();
        // The fields follow the order of CertificateFileInput. The history starts empty and is
        // filled from the Grupo C history just below.
        groupc::CertificateFileInput cert{top.anilla, top.licencia, top.socio, top.km, top.conc, top.coef, "Macho",
                                          {}, DateTime{2008, 1, 10}, "FEDERACION", "Presidente", "Domicilio"};
        for (const auto& h : o.grupoC.history)
            cert.history.push_back({h.concurso, h.fecha, h.dist, h.puesto, h.palomas, h.coef});
        o.files.push_back(groupc::certificateFileLines(cert));
    }
    if (source.race) {
        o.files.push_back(classificationDocumentLines(o.classification));
        (void)classificationPage(o.classification, source, ',');
    }

    // The work tables keep every text as it came (bound parameters, any character).
    WorkStore work(scratch / "grupod.db");
    writeWorkTables(work, o.a.tables);
    // The rows are read back from the store rather than taken from o.a.tables. The expectations
    // then see what the store keeps, such as texts with quotes, control characters or NUL.
    o.storedScoring = work.scoringRows();
    o.storedTotals = work.totalsRows();
    return o;
}

// ---- The cases ------------------------------------------------------------------------------

struct HostileCase {
    // The name is also the test's name (see INSTANTIATE_TEST_SUITE_P), so it holds only letters
    // and digits.
    const char* name;
    // This is applied to a fresh baseSeason before the season is written or served.
    std::function<void(Season&)> change;
    std::optional<JetVersion> file; // through a Jet file of this version; nullopt: from memory
    // It receives everything runEngines produced. The whole-line check of the text files runs
    // after it for every case.
    std::function<void(const Outcome&)> expect;
    std::string ring = "07-1";      // the pigeon Grupo C judges
    std::string raceCode = "V01";   // the race the classification opens
    // After writing the file, the bytes of each first double become those of the second: values
    // our writer refuses to write (NaN, infinities) but a damaged file can hold.
    std::vector<std::pair<double, double>> patches = {};
};

// gtest prints the parameter with this function, so failure messages show the case name instead of
// the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Every occurrence of each double's 8 in-memory bytes is replaced, which matches only where the
// file stores the value in the host's byte order. With no patches the file is rewritten unchanged.
void patchDoubles(const std::filesystem::path& file, const std::vector<std::pair<double, double>>& patches)
{
    std::string bytes = test::readFile(file);
    for (const auto& [from, to] : patches) {
        const std::string a(reinterpret_cast<const char*>(&from), sizeof from);
        const std::string b(reinterpret_cast<const char*>(&to), sizeof to);
        std::size_t found = 0;
        // After each replacement the search restarts at the beginning; found counts the
        // replacements.
        for (std::size_t at; (at = bytes.find(a)) != std::string::npos; ++found)
            bytes.replace(at, a.size(), b);
        // A failing ASSERT returns from this helper before the file is rewritten. The test is
        // still marked failed, so a value the writer stored differently cannot pass unnoticed.
        ASSERT_GT(found, 0u) << "no " << from << " in the file";
    }
    test::writeFile(file, bytes);
}

// rows[0] is 07-1, the winner with place 1 in the base season.
ColdetaRow& winner(Season& s) { return s.rows[0]; }

// This is far longer than the 255-character Jet text columns, so cases using it run from memory.
const std::string kLong(10000, 'x');
const std::string kQuotes = "07-1'2\"3";
const std::string kPercent = "100% 'Pepe' \"El %s\" %n";
// The string is built by concatenation because a literal would end at the embedded NUL. The NUL
// and the z after it are kept, giving CR LF, tab, 0x01, ESC, NUL and text.
const std::string kControl = std::string("Pe\r\npe\t\x01\x1b") + '\0' + "z";
const std::string kOutside1252 = "漢字 Ω ₿";  // in UCS-2, so a Jet 4 file holds them
const std::string kBeyondUcs2 = "😀 𝄞";       // no Jet text can hold these
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// This is an exact match on the ring over the whole ranking. An empty ring matches a pigeon whose
// ring was read from Null, as in NullRingLicenceAndMember.
bool ranks(const groupd::GroupDOutcome& o, const std::string& ring)
{
    for (const auto& r : o.ranking)
        if (r.anilla == ring)
            return true;
    return false;
}

// The winner's result no longer counts: only 07-2 is ranked.
void winnerDoesNotCount(const Outcome& o)
{
    EXPECT_FALSE(ranks(o.a, "07-1"));
    EXPECT_TRUE(ranks(o.a, "07-2"));
    EXPECT_FALSE(ranks(o.c, "07-1"));
    // Grupo C's ranking is empty because, by default, it judges only 07-1.
    EXPECT_TRUE(o.grupoC.ranking.empty());
}

// Only categories A and C are checked; category D and Grupo C are left to the cases that need
// them.
void everyoneRanks(const Outcome& o)
{
    EXPECT_TRUE(ranks(o.a, "07-1"));
    EXPECT_TRUE(ranks(o.a, "07-2"));
    EXPECT_TRUE(ranks(o.c, "07-1"));
}

// Each case picks a Jet 4 file, a Jet 3 file, or memory (nullopt). Memory is used where the value
// cannot be written to a file.
std::vector<HostileCase> hostileCases()
{
    std::vector<HostileCase> cases;
    const auto viaJet4 = std::optional<JetVersion>(JetVersion::Jet4);
    const auto viaJet3 = std::optional<JetVersion>(JetVersion::Jet3);

    // Texts.
    cases.push_back({"QuoteInRingIsAnOrdinaryRing", [](Season& s) { winner(s).anilla = kQuotes; }, viaJet4,
                     [](const Outcome& o) {
                         EXPECT_TRUE(ranks(o.a, kQuotes));
                         ASSERT_EQ(o.grupoC.ranking.size(), 1u);
                         EXPECT_EQ(o.grupoC.ranking[0].anilla, kQuotes);
                         EXPECT_EQ(o.storedScoring.front().anilla, kQuotes);
                     },
                     kQuotes});
    cases.push_back({"QuotesAndPercentSignsInNamesAndLicences",
                     [](Season& s) {
                         // The member's licence changes together with the result's, so the licence
                         // lookup still finds the member and its name.
                         winner(s).socio = "0'42%";
                         s.socios[0].slicencia = "0'42%";
                         s.socios[0].snombre = kPercent;
                         s.races[0].conombre = kPercent;
                     },
                     viaJet3,
                     [](const Outcome& o) {
                         ASSERT_TRUE(ranks(o.a, "07-1"));
                         EXPECT_EQ(o.a.ranking[0].licencia, "0'42%");
                         EXPECT_EQ(o.a.ranking[0].socio, kPercent);
                         EXPECT_EQ(o.storedScoring.front().cnombre, kPercent);
                         // Only the first four characters are compared, the "100%" that begins the
                         // member name.
                         EXPECT_EQ(o.classification.rows.at(0).socio.substr(0, 4), "100%");
                     }});
    cases.push_back({"QuoteInRaceCode",
                     [](Season& s) {
                         // The result rows get the same code as the race, so they stay joined to
                         // it. The code is also passed as the race the classification opens.
                         s.races[0].cocodigo = "V'1";
                         for (auto& r : s.rows)
                             r.codigo = "V'1";
                     },
                     viaJet4,
                     [](const Outcome& o) {
                         everyoneRanks(o);
                         EXPECT_EQ(o.classification.rows.size(), 2u);
                         EXPECT_EQ(o.storedScoring.front().codigo, "V'1");
                     },
                     "07-1", "V'1"});
    cases.push_back({"TenThousandCharacterTexts",
                     [](Season& s) {
                         winner(s).anilla = "07-" + kLong;
                         winner(s).socio = kLong;
                         winner(s).club = kLong;
                         winner(s).comprobacion = kLong;
                         // A second member and club, all kLong, match the winner's kLong licence
                         // and club, so the lookups succeed at full length.
                         s.socios.push_back({kLong, kLong, kLong, kLong, kLong});
                         s.clubs.push_back({kLong, kLong});
                         s.races[0].conombre = kLong;
                         s.races[0].cosuelta = kLong;
                     },
                     std::nullopt,
                     [](const Outcome& o) {
                         EXPECT_TRUE(ranks(o.a, "07-" + kLong)); // the lists show a ring whole
                         EXPECT_EQ(o.storedScoring.front().cnombre, kLong);
                         ASSERT_EQ(o.grupoC.ranking.size(), 1u);
                         EXPECT_EQ(o.grupoC.ranking[0].socio, kLong);
                     },
                     "07-" + kLong});
    cases.push_back({"TenThousandCharacterRaceCode",
                     [](Season& s) {
                         // The race code is also passed to the classification, which must find the
                         // race by the full 10000-character code.
                         s.races[0].cocodigo = kLong;
                         for (auto& r : s.rows)
                             r.codigo = kLong;
                     },
                     std::nullopt, everyoneRanks, "07-1", kLong});
    cases.push_back({"ControlCharactersInTexts",
                     [](Season& s) {
                         winner(s).socio = kControl;
                         // A member and club whose texts are all kControl are added, so the
                         // winner's licence and club still find a row.
                         s.socios.push_back({kControl, kControl, kControl, kControl, kControl});
                         s.races[0].conombre = kControl;
                         winner(s).club = kControl;
                         s.clubs.push_back({kControl, kControl});
                     },
                     viaJet4,
                     [](const Outcome& o) {
                         ASSERT_TRUE(ranks(o.a, "07-1"));
                         EXPECT_EQ(o.storedScoring.front().cnombre, kControl);
                         // The stored licence is compared after trimBlanks, while the stored race
                         // name is compared to kControl unchanged.
                         EXPECT_EQ(o.storedScoring.front().licencia, trimBlanks(kControl));
                     }});
    // The newline in the ring reaches the text files too, and expectWholeLines then requires every
    // line to stay unbroken.
    cases.push_back({"ControlCharacterInRing", [](Season& s) { winner(s).anilla = "07-1\n\x01"; }, viaJet3,
                     [](const Outcome& o) { EXPECT_TRUE(ranks(o.a, "07-1\n\x01")); }, "07-1\n\x01"});
    cases.push_back({"CharactersOutsideWindows1252",
                     [](Season& s) {
                         winner(s).anilla = "07-1" + kOutside1252;
                         winner(s).socio = kOutside1252;
                         s.socios.push_back({kOutside1252, kOutside1252, kOutside1252, kOutside1252, kOutside1252});
                         s.races[0].conombre = kOutside1252;
                         winner(s).club = kOutside1252;
                         s.clubs.push_back({kOutside1252, kOutside1252});
                     },
                     viaJet4,
                     [](const Outcome& o) {
                         ASSERT_TRUE(ranks(o.a, "07-1" + kOutside1252));
                         EXPECT_EQ(o.a.ranking[0].socio, kOutside1252);
                         EXPECT_EQ(o.storedScoring.front().cnombre, kOutside1252);
                     },
                     "07-1" + kOutside1252});
    // This runs from memory, since no Jet text can hold these characters. The rows take the same
    // race code, which is also passed to the classification.
    cases.push_back({"CharactersBeyondUcs2",
                     [](Season& s) {
                         winner(s).anilla = "07-1" + kBeyondUcs2;
                         s.socios[0].snombre = kBeyondUcs2;
                         s.races[0].conombre = kBeyondUcs2;
                         s.races[0].cocodigo = kBeyondUcs2;
                         for (auto& r : s.rows)
                             r.codigo = kBeyondUcs2;
                     },
                     std::nullopt,
                     [](const Outcome& o) {
                         ASSERT_TRUE(ranks(o.a, "07-1" + kBeyondUcs2));
                         EXPECT_EQ(o.a.ranking[0].socio, kBeyondUcs2);
                         EXPECT_EQ(o.classification.rows.size(), 2u);
                     },
                     "07-1" + kBeyondUcs2, kBeyondUcs2});

    // Null in every field the engines read, one at a time, then all at once.
    cases.push_back({"NullPlace", [](Season& s) { winner(s).provi = Value::null(); }, viaJet4, winnerDoesNotCount});
    cases.push_back({"NullDistance", [](Season& s) { winner(s).distancia = Value::null(); }, viaJet3,
                     winnerDoesNotCount});
    cases.push_back({"NullPrizeFlag", [](Season& s) { winner(s).veinte = Value::null(); }, viaJet4,
                     winnerDoesNotCount});
    cases.push_back({"NullRaceCode", [](Season& s) { winner(s).codigo = Value::null(); }, viaJet4,
                     winnerDoesNotCount});
    // The message is compared exactly, including its trailing space.
    cases.push_back({"NullPigeonsOfTheRace", [](Season& s) { s.races[0].copalomas = Value::null(); }, viaJet4,
                     [](const Outcome& o) {
                         EXPECT_TRUE(o.a.ranking.empty());
                         EXPECT_EQ(o.a.message, "No Hay Ningun Registro ");
                         EXPECT_FALSE(o.classification.outputsEnabled);
                     }});
    cases.push_back({"NullMembersOfTheRace", [](Season& s) { s.races[0].consocios = Value::null(); }, viaJet3,
                     [](const Outcome& o) { EXPECT_TRUE(o.a.ranking.empty()); }});
    cases.push_back({"NullRaceDateAndName",
                     [](Season& s) {
                         s.races[0].cofecha = Value::null();
                         s.races[0].conombre = Value::null();
                     },
                     viaJet4,
                     [](const Outcome& o) {
                         // Grupo D never takes a Null date for "the same day"; the history shows it empty.
                         everyoneRanks(o);
                         EXPECT_FALSE(o.storedScoring.front().fecha.has_value());
                         EXPECT_EQ(o.storedScoring.front().cnombre, "");
                     }});
    cases.push_back({"NullRingLicenceAndMember",
                     [](Season& s) {
                         winner(s).anilla = Value::null();
                         winner(s).socio = Value::null();
                         // A default SocioRow is the same value EveryFieldNull uses for a member
                         // with no fields.
                         s.socios[0] = SocioRow{};
                     },
                     viaJet4,
                     [](const Outcome& o) {
                         EXPECT_TRUE(ranks(o.a, ""));
                         ASSERT_FALSE(o.a.ranking.empty());
                         EXPECT_EQ(o.a.ranking[0].socio, " "); // a licence without a member
                     }});
    // The race, both results, the member and the club are all default rows, written through a Jet
    // 3 file.
    cases.push_back({"EveryFieldNull",
                     [](Season& s) {
                         s.races[0] = ConcursoRow{};
                         for (auto& r : s.rows)
                             r = ColdetaRow{};
                         s.socios[0] = SocioRow{};
                         s.clubs[0] = ClubRow{};
                     },
                     viaJet3,
                     [](const Outcome& o) {
                         EXPECT_TRUE(o.a.ranking.empty());
                         EXPECT_TRUE(o.d.ranking.empty());
                         EXPECT_TRUE(o.grupoC.ranking.empty());
                         EXPECT_TRUE(o.storedScoring.empty());
                     }});

    // Numbers out of every sensible range.
    cases.push_back({"NegativePlaceCountsByTheFormula", [](Season& s) { winner(s).provi = -5.0; }, viaJet4,
                     [](const Outcome& o) {
                         // place < limit holds; (20 - (-5) + 1) x 100 / 20 = 130.
                         ASSERT_TRUE(ranks(o.a, "07-1"));
                         EXPECT_DOUBLE_EQ(o.a.tables.scoring.front().coef, 130.0);
                     }});
    // 1e308 still fits the file's double column.
    cases.push_back({"HugePlace", [](Season& s) { winner(s).provi = 1e308; }, viaJet4, winnerDoesNotCount});
    cases.push_back({"NegativeDistance", [](Season& s) { winner(s).distancia = -300000.0; }, viaJet3,
                     winnerDoesNotCount});
    cases.push_back({"HugeDistance", [](Season& s) { winner(s).distancia = 1e308; }, viaJet4,
                     [](const Outcome& o) {
                         // Outside every Grupo D range; Grupo C has no range and counts the kilometres.
                         EXPECT_FALSE(ranks(o.a, "07-1"));
                         EXPECT_FALSE(ranks(o.d, "07-1"));
                         EXPECT_TRUE(ranks(o.a, "07-2"));
                         ASSERT_EQ(o.grupoC.ranking.size(), 1u);
                         EXPECT_EQ(o.grupoC.ranking[0].km.size(), 306u); // 1e305 km, shown whole
                     }});
    // 3e9 is above 2^31 (about 2.147e9), so this count fits only because the column holds doubles.
    cases.push_back({"PigeonsAboveTwoToThe31",
                     [](Season& s) { s.races[0].copalomas = 3e9; }, viaJet4,
                     [](const Outcome& o) {
                         everyoneRanks(o);
                         // Category C divides by 5000 at most: place 1 scores 0.2.
                         EXPECT_DOUBLE_EQ(o.c.tables.scoring.front().coef, 0.2);
                         EXPECT_EQ(o.classification.rows.size(), 2u);
                     }});
    // Only finishing without a crash, and writing whole text file lines afterwards, is checked.
    cases.push_back({"PigeonsAndMembersOf1e308",
                     [](Season& s) {
                         s.races[0].copalomas = 1e308;
                         s.races[0].consocios = 1e308;
                         s.races[0].coclubreales = 1e308;
                     },
                     viaJet4, [](const Outcome&) {}});
    cases.push_back({"NegativePigeons", [](Season& s) { s.races[0].copalomas = -100.0; }, viaJet3,
                     [](const Outcome& o) {
                         // Not above the pigeon threshold; the classification lists one row at least.
                         EXPECT_TRUE(o.a.ranking.empty());
                         EXPECT_EQ(o.classification.rows.size(), 1u);
                     }});
    // The winner's speed becomes 1e308 and 07-2's becomes -1e308, so ordering by speed must still
    // put 07-1 first.
    cases.push_back({"HugeSpeedsAndDays",
                     [](Season& s) {
                         winner(s).velocidad = 1e308;
                         s.rows[1].velocidad = -1e308;
                         winner(s).dia = 1e308;
                         s.races[0].coordenada = -1e308;
                         s.races[0].cohuso = 1e308;
                     },
                     viaJet4,
                     [](const Outcome& o) {
                         ASSERT_EQ(o.classification.rows.size(), 2u);
                         EXPECT_EQ(o.classification.rows[0].anilla, "07-1"); // fastest first
                     }});
    cases.push_back({"NotANumberAndInfinityFromTheFile",
                     [](Season& s) {
                         // These are finite values the writer accepts. patchDoubles then swaps
                         // each for the NaN or infinity listed at the end of the case: the
                         // winner's place and speed become NaN, 07-2's distance becomes infinity,
                         // and the race's coordenada becomes minus infinity.
                         winner(s).provi = 111111.5;
                         s.rows[1].distancia = 222222.5;
                         winner(s).velocidad = 333333.5;
                         s.races[0].coordenada = 444444.5;
                     },
                     viaJet4,
                     [](const Outcome& o) {
                         // A value that is no number is damage, read as Null: neither result counts.
                         EXPECT_TRUE(o.a.ranking.empty());
                         EXPECT_TRUE(o.grupoC.ranking.empty());
                         ASSERT_EQ(o.classification.rows.size(), 2u);
                         // The coordenada, read back from minus infinity, is shown as an empty
                         // text in the header.
                         EXPECT_EQ(o.classification.header.ordenada, "");
                     },
                     "07-1", "V01", {{111111.5, kNaN}, {222222.5, kInf}, {333333.5, kNaN}, {444444.5, -kInf}}});
    // Memory can hold NaN and infinity directly. Only finishing, and whole text file lines, is
    // checked.
    cases.push_back({"NotANumberInMemory",
                     [](Season& s) {
                         winner(s).provi = kNaN;
                         s.rows[1].distancia = kInf;
                         s.rows[1].velocidad = kNaN;
                         s.races[0].consocios = kNaN;
                     },
                     std::nullopt, [](const Outcome&) {}});

    // Dates out of range.
    cases.push_back({"DatesAtTheEndsOfTheCalendar",
                     [](Season& s) {
                         s.races[0].cofecha = DateTime{1, 1, 1};
                         // A copy of the race under code V02, dated at the last second of year
                         // 9999, gets a copy of the winner's result. This gives 07-1 one result in
                         // each race.
                         ConcursoRow late = s.races[0];
                         late.cocodigo = "V02";
                         late.cofecha = DateTime{9999, 12, 31, 23, 59, 59};
                         s.races.push_back(late);
                         ColdetaRow r = s.rows[0];
                         r.codigo = "V02";
                         s.rows.push_back(r);
                     },
                     viaJet4,
                     [](const Outcome& o) {
                         // Jet keeps the years 100 to 9999: year 1 reads as no date, and a result
                         // without a date is never "the same day" as another (both copies count).
                         ASSERT_TRUE(ranks(o.a, "07-1"));
                         EXPECT_EQ(o.a.ranking[0].conc, "3");
                         bool late = false, undated = false;
                         for (const auto& r : o.storedScoring) {
                             late = late || r.fecha == DateTime{9999, 12, 31, 23, 59, 59};
                             undated = undated || (r.anilla == "07-1" && !r.fecha);
                         }
                         EXPECT_TRUE(late);
                         EXPECT_TRUE(undated);
                     }});
    cases.push_back({"DateThatIsNoDate",
                     [](Season& s) {
                         // This runs from memory because a date column cannot hold a text or a
                         // number. The second race V02 has no results; only its row in the race
                         // table is read.
                         s.races[0].cofecha = Value("2007-02-30");
                         ConcursoRow other = s.races[0];
                         other.cocodigo = "V02";
                         other.cofecha = Value(1e300);
                         s.races.push_back(other);
                     },
                     std::nullopt, everyoneRanks});
    return cases;
}

// Every line of a text file written whole: as many CR LF ends as lines, no line broken inside.
void expectWholeLines(const std::vector<std::string>& lines, const std::filesystem::path& file)
{
    writeTextFile(file, lines);
    const std::string bytes = test::readFile(file);
    std::size_t count = 0, start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "line " << count << " is broken";
        ++count;
    }
    EXPECT_EQ(start, bytes.size());
    EXPECT_EQ(count, lines.size());
}

} // namespace

class HostileValues : public ::testing::TestWithParam<HostileCase> {};

// Each case runs on a fresh base season with its change applied. The season is either written to a
// Jet file, patched and reopened, or served from memory. The engines then run, the case checks the
// outcome, and every text file must be written in whole lines.
TEST_P(HostileValues, GiveTheirDocumentedTreatment)
{
    const HostileCase& c = GetParam();
    // The decimal sign is set before any engine runs, since the number texts the engines make use
    // it.
    setDecimalSign('.');
    Season season = baseSeason();
    c.change(season);
    TempDir dir;
    Outcome outcome;
    if (c.file) {
        const auto file = dir / "pal07.mdb";
        writeSeason(file, *c.file, season);
        patchDoubles(file, c.patches);
        // The file is opened from the temporary directory but under the same name the memory route
        // uses.
        auto db = RaceDatabase::open(file, "C:\\Datos\\pal07.mdb");
        outcome = runEngines(*db, c.ring, c.raceCode, dir.path());
    } else {
        MemoryRaceDatabase db(season);
        outcome = runEngines(db, c.ring, c.raceCode, dir.path());
    }
    c.expect(outcome);
    for (std::size_t i = 0; i < outcome.files.size(); ++i) {
        // Each failure inside the loop is tagged with the index of its file.
        SCOPED_TRACE("text file " + std::to_string(i));
        expectWholeLines(outcome.files[i], dir / ("file" + std::to_string(i) + ".txt"));
    }
}

// hostileCases() runs once when the suite is registered, and each case's name becomes its test
// name.
INSTANTIATE_TEST_SUITE_P(Engines, HostileValues, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The baseline the cases depart from: both pigeons rank and every output is written.
TEST(HostileValuesBaseline, TheBaseSeasonRanksBothPigeons)
{
    // As in the cases, the decimal sign is set before the engines run.
    setDecimalSign('.');
    TempDir dir;
    MemoryRaceDatabase db(baseSeason());
    const Outcome o = runEngines(db, "07-1", "V01", dir.path());
    everyoneRanks(o);
    ASSERT_EQ(o.grupoC.ranking.size(), 1u);
    EXPECT_EQ(o.classification.rows.size(), 2u);
    // The three files are the category A list, the Grupo C certificate and the classification
    // document.
    EXPECT_EQ(o.files.size(), 3u);
}
