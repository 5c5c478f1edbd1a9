#include "data/race_database.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "data/jet_checks.hpp"
#include "data/jet_child.hpp"
#include "data/jet_rows.hpp"
#include "data/jet_values.hpp"

// The reader itself: finding tables and fields, walking a table's pages and rows, in this process
// or in the reading child (jet_child.hpp), and the race tables as rows. What it checks of the
// file is in jet_checks.hpp, how it converts field values in jet_values.hpp.

#include "common/progress.hpp"

namespace pendolia {

namespace {

JetReading g_reading = JetReading::ChildProcess;

// Names are compared without regard to case: ASCII letters and Ñ/ñ (the field "año1").
std::string foldName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if (c == 0xC3 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x91) {
            out += "\xC3\xB1";
            ++i;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

bool sameName(const char* a, const std::string& b)
{
    return foldName(a) == foldName(b);
}

std::vector<std::string> tableNames(MdbHandle* mdb)
{
    std::vector<std::string> names;
    for (unsigned i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE)
            names.emplace_back(entry->object_name);
    }
    return names;
}

using KeepFn = std::function<bool(const std::vector<Value>&)>;
using RowFn = std::function<void(std::vector<Value>&)>;

// Streams the rows of a table (see JetFile::scan); `progress` is called for each data page read and
// for each row looked at, kept or not, with the rows looked at so far and the rows the table
// says it holds.
void scanTable(MdbHandle* mdb, const jet::JetGeometry& g, const std::string& shownPath, const std::string& tableName,
               const std::vector<std::string>& fields, const std::vector<std::string>& required, std::size_t early,
               const KeepFn& keep, const RowFn& row,
               const std::function<void(std::uint64_t, std::uint64_t)>& progress)
{
    // The exact name first, then any spelling of it.
    MdbCatalogEntry* entry = nullptr;
    for (int pass = 0; pass < 2 && !entry; ++pass) {
        for (unsigned i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type != MDB_TABLE)
                continue;
            if (pass == 0 ? tableName == e->object_name : sameName(e->object_name, tableName)) {
                entry = e;
                break;
            }
        }
    }
    if (!entry)
        throw RaceDbError(shownPath + ": falta la tabla " + tableName);
    if (entry->table_pg == 0 || entry->table_pg >= g.pages)
        jet::damaged(shownPath, "la tabla " + tableName + " no está en el archivo");

    jet::TableDefPtr table(mdb_read_table(entry));
    if (!table || !jet::usageMapReadable(table.get()) || !mdb_read_columns(table.get()) || !table->columns)
        throw RaceDbError(shownPath + ": no se puede leer la tabla " + tableName + " (el archivo está dañado)");
    if (table->columns->len < table->num_cols)
        jet::damaged(shownPath, "no se puede leer la tabla " + tableName);

    // Which column holds each wanted field (-1: the table lacks it).
    std::vector<int> columnOf(fields.size(), -1);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        for (int pass = 0; pass < 2 && columnOf[f] < 0; ++pass) {
            for (unsigned c = 0; c < table->num_cols; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
                if (pass == 0 ? fields[f] == col->name : sameName(col->name, fields[f])) {
                    columnOf[f] = static_cast<int>(c);
                    break;
                }
            }
        }
    }
    for (const auto& name : required) {
        bool found = false;
        for (unsigned c = 0; c < table->num_cols && !found; ++c)
            found = sameName(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c))->name, name);
        if (!found)
            throw RaceDbError(shownPath + ": falta el campo " + name + " en la tabla " + tableName);
    }

    early = std::min(early, fields.size());
    std::vector<MdbField> cracked(table->num_cols + 1);
    jet::RowCracker cracker(table.get(), columnOf,
                            std::vector<int>(columnOf.begin(), columnOf.begin() + static_cast<std::ptrdiff_t>(early)));
    std::vector<Value> values(fields.size());
    auto fill = [&](std::size_t from, std::size_t to) {
        for (std::size_t f = from; f < to; ++f) {
            const int c = columnOf[f];
            values[f] =
                c < 0 ? Value::null()
                      : jet::fieldValue(mdb, static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c)), cracked[c]);
        }
    };
    if (table->num_cols == 0)
        return;

    // Refusals are remembered: `keep` decides on the early fields alone, so a row whose early
    // fields hold the very bytes of the last row refused is refused again without converting
    // them (most rows of a season lie outside the prize lists, all with the same mark). Only
    // for fields whose value lies whole in the row: a long value kept on pages of its own is
    // read from there each time.
    bool remember = keep && early > 0;
    for (std::size_t f = 0; f < early; ++f) {
        const int c = columnOf[f];
        if (c < 0)
            continue;
        const int type = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c))->col_type;
        if (type == MDB_MEMO || type == MDB_OLE)
            remember = false;
    }
    std::string refused, deciding;
    bool refusedOne = false;
    const int pageSize = static_cast<int>(mdb->fmt->pg_size);
    auto decidingBytes = [&] {
        deciding.clear();
        for (std::size_t f = 0; f < early; ++f) {
            const int c = columnOf[f];
            if (c < 0) {
                deciding += 'x';
                continue;
            }
            const MdbField& field = cracked[c];
            if (field.is_null) {
                deciding += 'n';
                continue;
            }
            const int size = field.siz;
            if (field.start < 0 || size < 0 || field.start > pageSize - size) {
                deciding += 'o'; // outside the page: read as Null
                continue;
            }
            deciding += 'v';
            deciding.append(reinterpret_cast<const char*>(&size), sizeof size);
            deciding.append(reinterpret_cast<const char*>(mdb->pg_buf) + field.start, static_cast<std::size_t>(size));
        }
    };

    // The data pages of the table in the order of its usage map, as libmdb's own fetch walks
    // them, but checked (jet_checks.hpp): every page the map names inside the file, and one of
    // the table's own pages; the map is read once and each page once.
    const std::uint64_t tableRows = table->num_rows;
    std::uint64_t looked = 0;
    jet::PageWindow window;
    for (const std::uint32_t pg : jet::tablePages(mdb, table.get(), g)) {
        const bool holdsRows = jet::readTablePage(mdb, g, window, pg, entry->table_pg, shownPath, tableName);
        if (progress)
            progress(looked, tableRows);
        if (!holdsRows)
            continue;
        table->cur_phys_pg = pg;
        const unsigned rows = static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset));
        for (unsigned r = 0; r < rows; ++r) {
            int start = 0;
            std::size_t size = 0;
            if (mdb_find_row(mdb, static_cast<int>(r), &start, &size) != 0 || size == 0)
                continue;
            if (start & 0x4000) // deleted row
                continue;
            start &= 0x1fff;
            // Told of every 32nd row (and of every page): a page holds a few dozen rows.
            if (progress && (++looked & 31) == 0)
                progress(looked, tableRows);
            // A row refused like the last one is known by its early fields alone: the others are
            // not even found.
            if (remember && refusedOne && cracker.crackFirst(start, size, cracked.data())) {
                decidingBytes();
                if (deciding == refused)
                    continue;
            }
            if (cracker.crack(start, size, cracked.data()) < 0)
                continue;
            if (remember) {
                decidingBytes();
                if (refusedOne && deciding == refused)
                    continue;
            }
            fill(0, early);
            if (keep && !keep(values)) {
                if (remember) {
                    refused.swap(deciding);
                    refusedOne = true;
                }
                continue;
            }
            fill(early, fields.size());
            row(values);
        }
    }
}

} // namespace

void setJetReading(JetReading reading)
{
    g_reading = reading;
}

JetReading jetReading()
{
    return g_reading;
}

struct JetFile::State {
    std::filesystem::path file;
    jet::JetGeometry geometry;
    jet::MdbPtr mdb;                 // InProcess only
    std::vector<std::string> tables; // ChildProcess only: the catalogue's tables
};

JetFile::JetFile(std::unique_ptr<State> state, std::string shownPath)
    : state_(std::move(state)), shownPath_(std::move(shownPath))
{
}

JetFile::~JetFile() = default;

std::unique_ptr<JetFile> JetFile::open(const std::filesystem::path& file, std::string shownPath)
{
    auto state = std::make_unique<State>();
    state->file = file;
    state->geometry = jet::checkJetFile(file, shownPath);
    if (g_reading == JetReading::InProcess) {
        state->mdb = jet::openMdb(file, shownPath, state->geometry);
    } else {
        auto child = jet::startChild(shownPath, "su catálogo", [&](jet::ChildSink& sink) {
            jet::MdbPtr mdb = jet::openMdb(file, shownPath, state->geometry);
            sink.begin('I');
            const auto names = tableNames(mdb.get());
            sink.putU32(static_cast<std::uint32_t>(names.size()));
            for (const auto& name : names)
                sink.putText(name);
            sink.end();
        });
        for (;;) {
            const auto f = child->next();
            if (f.kind == 'D')
                break;
            if (f.kind != 'I')
                continue;
            jet::FrameReader in(f);
            const std::uint32_t count = in.u32();
            for (std::uint32_t i = 0; i < count; ++i)
                state->tables.push_back(in.text());
        }
    }
    return std::unique_ptr<JetFile>(new JetFile(std::move(state), std::move(shownPath)));
}

bool JetFile::isJet3() const
{
    return state_->geometry.jet3;
}

bool JetFile::hasTable(const std::string& table) const
{
    if (state_->mdb) {
        for (const auto& name : tableNames(state_->mdb.get()))
            if (sameName(name.c_str(), table))
                return true;
        return false;
    }
    for (const auto& name : state_->tables)
        if (sameName(name.c_str(), table))
            return true;
    return false;
}

void JetFile::scan(const std::string& tableName, const std::vector<std::string>& fields,
                   const std::vector<std::string>& required, std::size_t early,
                   const std::function<bool(const std::vector<Value>&)>& keep,
                   const std::function<void(std::vector<Value>&)>& row)
{
    scanTogether({TableScan{this, tableName, fields, required, early, keep, row, {}}});
}

void JetFile::scanTogether(const std::vector<TableScan>& scans)
{
    if (g_reading == JetReading::InProcess) {
        for (const auto& s : scans) {
            bool sized = false;
            scanTable(s.file->state_->mdb.get(), s.file->state_->geometry, s.file->shownPath_, s.table, s.fields,
                      s.required, s.early, s.keep, s.row, [&s, &sized](std::uint64_t looked, std::uint64_t rows) {
                          if (!sized && s.sized)
                              s.sized(rows);
                          sized = true;
                          if (s.looked && looked % 4096 == 0)
                              s.looked(looked, rows);
                          progressPulse();
                      });
            if (s.done)
                s.done();
        }
        return;
    }
    // Every child is started before any is read: each streams its rows while the parent takes
    // whichever has some.
    std::vector<std::unique_ptr<jet::ChildSource>> children;
    std::vector<jet::ChildSource*> sources;
    for (const auto& s : scans) {
        const JetFile& f = *s.file;
        children.push_back(jet::startChild(f.shownPath_, "la tabla " + s.table, [&](jet::ChildSink& sink) {
            jet::MdbPtr mdb = jet::openMdb(f.state_->file, f.shownPath_, f.state_->geometry);
            scanTable(
                mdb.get(), f.state_->geometry, f.shownPath_, s.table, s.fields, s.required, s.early, s.keep,
                [&](std::vector<Value>& values) {
                    sink.begin('R');
                    for (const auto& v : values)
                        sink.putValue(v);
                    sink.end();
                },
                // The first count goes at once: the parent takes room for the rows with it.
                [&, first = true](std::uint64_t looked, std::uint64_t rows) mutable {
                    if (first)
                        sink.heartbeatNow(looked, rows);
                    else
                        sink.heartbeat(looked, rows);
                    first = false;
                });
        }));
        sources.push_back(children.back().get());
    }
    std::vector<std::vector<Value>> values(scans.size());
    for (std::size_t i = 0; i < scans.size(); ++i)
        values[i].resize(scans[i].fields.size());
    auto rowFrame = [&](std::size_t i, const jet::ChildSource::Frame& f) {
        jet::FrameReader in(f);
        for (auto& v : values[i])
            v = in.value();
        scans[i].row(values[i]);
    };
    // The table's size, told to a scan once (on the thread its rows reach).
    std::vector<char> sizeTold(scans.size(), 0);
    auto sizeKnown = [&](std::size_t i, std::uint64_t rows) {
        if (sizeTold[i])
            return;
        sizeTold[i] = 1;
        if (scans[i].sized)
            scans[i].sized(rows);
    };
    // What a child's 'P' tells: the rows it has looked at and the rows its table holds.
    auto told = [](const jet::ChildSource::Frame& f) -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
        if (f.size < 16)
            return std::nullopt;
        jet::FrameReader in(f);
        const std::uint64_t looked = in.u64();
        return std::pair(looked, in.u64());
    };
    if (scans.size() == 1) {
        // One file: its rows are taken here, and each 'P' is the chance to stop.
        for (;;) {
            const jet::ChildSource::Frame f = sources[0]->next(); // throws the child's failure
            if (f.kind == 'D') {
                if (scans[0].done)
                    scans[0].done();
                return;
            }
            if (f.kind == 'R') {
                rowFrame(0, f);
            } else if (f.kind == 'P') {
                const auto count = told(f);
                if (count)
                    sizeKnown(0, count->second);
                if (count && scans[0].looked)
                    scans[0].looked(count->first, count->second);
                progressPulse();
            }
        }
    }
    // Several files: each child's rows are taken on a thread of its own, so that turning them into
    // rows is shared out as the reading is. Their counts and the chance to stop are handled here,
    // on the thread that listens for progress.
    struct Count {
        std::atomic<std::uint64_t> looked{0}, rows{0};
        std::uint64_t shownLooked = 0, shownRows = 0;
    };
    std::vector<Count> counts(scans.size());
    const auto failures = jet::readOnThreads(
        sources,
        [&](std::size_t i, const jet::ChildSource::Frame& f) {
            if (f.kind == 'R') {
                rowFrame(i, f);
            } else if (f.kind == 'D') {
                if (scans[i].done)
                    scans[i].done();
            } else if (f.kind == 'P') {
                if (const auto count = told(f)) {
                    sizeKnown(i, count->second);
                    counts[i].looked = count->first;
                    counts[i].rows = count->second;
                }
            }
        },
        [&] {
            for (std::size_t i = 0; i < scans.size(); ++i) {
                const std::uint64_t looked = counts[i].looked, rows = counts[i].rows;
                if (scans[i].looked && (looked != counts[i].shownLooked || rows != counts[i].shownRows)) {
                    counts[i].shownLooked = looked;
                    counts[i].shownRows = rows;
                    scans[i].looked(looked, rows);
                }
            }
            progressPulse(); // whoever waits may stop here
        });
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

namespace {

template <typename Row>
struct FieldSlot {
    const char* name;
    Value Row::*member;
};

const std::vector<FieldSlot<ConcursoRow>>& concursoSlots()
{
    using R = ConcursoRow;
    static const std::vector<FieldSlot<R>> slots = {
        {"cocodigo", &R::cocodigo},   {"conombre", &R::conombre},     {"cofecha", &R::cofecha},
        {"copalomas", &R::copalomas}, {"consocios", &R::consocios},   {"coclubreales", &R::coclubreales},
        {"coadujov", &R::coadujov},   {"conasofe", &R::conasofe},     {"cosuelta", &R::cosuelta},
        {"coordenada", &R::coordenada}, {"coabcisa", &R::coabcisa},   {"cohuso", &R::cohuso},
        {"cociento", &R::cociento},
    };
    return slots;
}

// The scoring fields first: they are what `keep` decides on.
const std::vector<FieldSlot<ColdetaRow>>& coldetaSlots()
{
    using R = ColdetaRow;
    static const std::vector<FieldSlot<R>> slots = {
        {"codigo", &R::codigo},   {"anilla", &R::anilla},       {"socio", &R::socio},
        {"distancia", &R::distancia}, {"provi", &R::provi},     {"veinte", &R::veinte},
        {"club", &R::club},       {"velocidad", &R::velocidad}, {"comprobacion", &R::comprobacion},
        {"pais", &R::pais},       {"itali", &R::itali},         {"macom", &R::macom},
        {"desid", &R::desid},     {"dia", &R::dia},             {"nasofe", &R::nasofe},
    };
    return slots;
}
constexpr std::size_t kColdetaScoringFields = 6;

const std::vector<FieldSlot<SocioRow>>& socioSlots()
{
    using R = SocioRow;
    static const std::vector<FieldSlot<R>> slots = {
        {"slicencia", &R::slicencia}, {"snombre", &R::snombre}, {"sclub", &R::sclub},
        {"standen", &R::standen},     {"snotanden", &R::snotanden},
    };
    return slots;
}

const std::vector<FieldSlot<ClubRow>>& clubSlots()
{
    using R = ClubRow;
    static const std::vector<FieldSlot<R>> slots = {{"ccodigo", &R::ccodigo}, {"cnombrea", &R::cnombrea}};
    return slots;
}

template <typename Row>
std::vector<std::string> namesOf(const std::vector<FieldSlot<Row>>& slots, std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count && i < slots.size(); ++i)
        names.emplace_back(slots[i].name);
    return names;
}

template <typename Row>
std::vector<Row> wholeTable(JetFile& jet, const std::string& table, const std::vector<FieldSlot<Row>>& slots,
                            const std::vector<std::string>& required)
{
    std::vector<Row> rows;
    jet.scan(table, namesOf(slots, slots.size()), required, 0, {}, [&](std::vector<Value>& values) {
        Row r;
        for (std::size_t i = 0; i < slots.size(); ++i)
            r.*(slots[i].member) = std::move(values[i]);
        rows.push_back(std::move(r));
    });
    return rows;
}

class LibmdbRaceDatabase final : public RaceDatabase {
public:
    LibmdbRaceDatabase(std::unique_ptr<JetFile> jet, std::string shownPath)
        : RaceDatabase(std::move(shownPath)), jet_(std::move(jet))
    {
    }

    std::vector<ConcursoRow> concurso(const std::vector<std::string>& required) override
    {
        return wholeTable(*jet_, "concurso", concursoSlots(), required);
    }
    std::vector<SocioRow> socios(const std::vector<std::string>& required) override
    {
        return wholeTable(*jet_, "socios", socioSlots(), required);
    }
    std::vector<ClubRow> clubs(const std::vector<std::string>& required) override
    {
        return wholeTable(*jet_, "club", clubSlots(), required);
    }

    using RaceDatabase::scanColdeta;
    void scanColdeta(ColdetaFields fields, const std::vector<std::string>& required,
                     const std::vector<std::string>& keepOn, const std::function<bool(const ColdetaRow&)>& keep,
                     const std::function<void(ColdetaRow&&)>& row) override
    {
        ColdetaPlan plan(fields, required, keepOn, keep, row);
        jet_->scan("coldeta", plan.names, required, plan.early(), plan.earlyKeep(), plan.rowFn());
    }

    // How a coldeta scan reads: the fields asked for, where each goes in a row, and the calls
    // that turn the reader's values into rows. It must outlive the scan.
    struct ColdetaPlan {
        std::vector<std::string> names; // the fields `keep` decides on first
        std::vector<Value ColdetaRow::*> members;
        std::size_t keepFields = 0;
        std::function<bool(const ColdetaRow&)> keep;
        std::function<void(ColdetaRow&&)> row;
        ColdetaRow current;

        ColdetaPlan(ColdetaFields fields, const std::vector<std::string>& required,
                    const std::vector<std::string>& keepOn, std::function<bool(const ColdetaRow&)> keepFn,
                    std::function<void(ColdetaRow&&)> rowFn)
            : keep(std::move(keepFn)), row(std::move(rowFn))
        {
            const auto& slots = coldetaSlots();
            const std::size_t count = fields == ColdetaFields::Scoring ? kColdetaScoringFields : slots.size();
            std::vector<bool> chosen(slots.size(), false);
            auto add = [&](std::size_t i) {
                if (chosen[i])
                    return;
                chosen[i] = true;
                names.emplace_back(slots[i].name);
                members.push_back(slots[i].member);
            };
            auto addNamed = [&](const std::string& name) {
                for (std::size_t i = 0; i < slots.size(); ++i)
                    if (sameName(slots[i].name, name))
                        add(i);
            };
            if (keep) {
                if (keepOn.empty())
                    for (std::size_t i = 0; i < kColdetaScoringFields; ++i)
                        add(i);
                for (const auto& name : keepOn)
                    addNamed(name);
                keepFields = names.size();
            }
            for (std::size_t i = 0; i < count; ++i)
                add(i);
            // A required field beyond the chosen set is read as well.
            for (const auto& name : required)
                addNamed(name);
        }
        std::size_t early() const { return keepFields; }
        std::function<bool(const std::vector<Value>&)> earlyKeep()
        {
            if (!keep)
                return {};
            return [this](const std::vector<Value>& values) {
                for (std::size_t i = 0; i < keepFields; ++i)
                    current.*(members[i]) = values[i];
                return keep(current);
            };
        }
        std::function<void(std::vector<Value>&)> rowFn()
        {
            // One row is filled again for each row read: the fields asked for are all set anew,
            // the others stay Null, and nothing is made and unmade per row.
            return [this](std::vector<Value>& values) {
                for (std::size_t i = 0; i < members.size(); ++i)
                    current.*(members[i]) = std::move(values[i]);
                row(std::move(current));
            };
        }
    };

    JetFile& jet() { return *jet_; }

private:
    std::unique_ptr<JetFile> jet_;
};

} // namespace

void RaceDatabase::scanColdetaTogether(const std::vector<ColdetaScan>& scans)
{
    std::vector<LibmdbRaceDatabase*> files;
    for (const auto& s : scans)
        files.push_back(dynamic_cast<LibmdbRaceDatabase*>(s.db));
    if (std::find(files.begin(), files.end(), nullptr) != files.end()) {
        for (const auto& s : scans) {
            s.db->scanColdeta(s.fields, s.required, s.keepOn, s.keep, s.row);
            if (s.done)
                s.done();
        }
        return;
    }
    std::vector<std::unique_ptr<LibmdbRaceDatabase::ColdetaPlan>> plans;
    std::vector<JetFile::TableScan> tableScans;
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const auto& s = scans[i];
        auto& plan =
            *plans.emplace_back(
                std::make_unique<LibmdbRaceDatabase::ColdetaPlan>(s.fields, s.required, s.keepOn, s.keep, s.row));
        tableScans.push_back(JetFile::TableScan{&files[i]->jet(), "coldeta", plan.names, s.required, plan.early(),
                                                plan.earlyKeep(), plan.rowFn(), s.looked, s.sized, s.done});
    }
    JetFile::scanTogether(tableScans);
}

std::unique_ptr<RaceDatabase> RaceDatabase::open(const std::filesystem::path& file, std::string shownPath)
{
    auto jet = JetFile::open(file, shownPath);
    return std::make_unique<LibmdbRaceDatabase>(std::move(jet), std::move(shownPath));
}

} // namespace pendolia
