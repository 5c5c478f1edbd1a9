#pragma once
// Read-only access to a race database (palNN.mdb, Jet 3 or Jet 4) through libmdb.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/race_tables.hpp"

namespace pendolia {

// Every failure of a race database: the message names the path as composed (the text the
// operator knows, e.g. C:\Datos\pal07.mdb) and, where it applies, the table and field.
class RaceDbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which coldeta fields a reader of result rows needs; a field not asked for stays Null and is not
// read from the file (reading fewer columns is what keeps a national season fast).
enum class ColdetaFields {
    Scoring,        // codigo, anilla, socio, distancia, provi, veinte
    Classification, // every field of ColdetaRow
};

class RaceDatabase {
public:
    // Opens the file read-only. `shownPath` is the path text used in messages.
    // Throws RaceDbError: missing file ("no existe la base de datos ..."), not a Jet file.
    static std::unique_ptr<RaceDatabase> open(const std::filesystem::path& file, std::string shownPath);
    virtual ~RaceDatabase() = default;

    const std::string& shownPath() const { return shownPath_; }

    // Whole tables. A missing table, or a missing field among `required`, throws RaceDbError
    // naming file, table and field; fields not in `required` that the table lacks stay Null.
    virtual std::vector<ConcursoRow> concurso(const std::vector<std::string>& required) = 0;
    virtual std::vector<SocioRow> socios(const std::vector<std::string>& required) = 0;
    virtual std::vector<ClubRow> clubs(const std::vector<std::string>& required) = 0;

    // Streams coldeta rows in file order; `keep` (may be empty) is asked about each row after the
    // scoring fields are read and before the others are converted. Missing table / required
    // field: RaceDbError. Rows come in the order they are stored; callers sort as they need.
    virtual void scanColdeta(ColdetaFields fields, const std::vector<std::string>& required,
                             const std::function<bool(const ColdetaRow&)>& keep,
                             const std::function<void(ColdetaRow&&)>& row) = 0;

protected:
    explicit RaceDatabase(std::string shownPath) : shownPath_(std::move(shownPath)) {}

private:
    std::string shownPath_;
};

} // namespace pendolia
