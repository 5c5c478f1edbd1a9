#include "data/jet_rows.hpp"

namespace pendolia::jet {

RowCracker::RowCracker(MdbTableDef* table, const std::vector<int>& wanted, const std::vector<int>& first)
    : mdb_(table->entry->mdb), jet3_(IS_JET3(table->entry->mdb)), hasVarColumns_(table->num_var_cols > 0)
{
    columns_.resize(table->num_cols);
    unsigned fixedSoFar = 0;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
        columns_[i] = {col->is_fixed != 0, col->fixed_offset, col->col_size, col->var_col_num, col->col_num,
                       false,           fixedSoFar};
        fixedSoFar += col->is_fixed != 0 ? 1 : 0;
    }
    for (int c : wanted)
        if (c >= 0 && static_cast<std::size_t>(c) < columns_.size())
            columns_[static_cast<std::size_t>(c)].wanted = true;
    for (int c : first)
        if (c >= 0 && static_cast<std::size_t>(c) < columns_.size())
            first_.push_back(static_cast<std::size_t>(c));
}

// The handle keeps its second page buffer right after the first; a damaged row can make the
// null mask or the column count reach a little past the first, where libmdb then reads.
inline unsigned RowCracker::byteAt(std::size_t at) const
{
    if (at < MDB_PGSIZE)
        return mdb_->pg_buf[at];
    if (at < 2 * MDB_PGSIZE)
        return mdb_->alt_pg_buf[at - MDB_PGSIZE];
    return 0;
}

inline unsigned RowCracker::int16At(std::size_t at) const
{
    if (at + 1 < MDB_PGSIZE) // both bytes on the page, as nearly always
        return mdb_->pg_buf[at] | (mdb_->pg_buf[at + 1] << 8);
    return byteAt(at) | (byteAt(at + 1) << 8);
}

// Jet 4: two bytes for each variable column's offset, counted back from the null mask.
bool RowCracker::varOffsetsFitJet4(unsigned rowEnd, unsigned maskSize, unsigned varCols)
{
    return maskSize + 3 + varCols * 2 + 2 <= rowEnd;
}

unsigned RowCracker::varOffsetJet4(unsigned rowEnd, unsigned maskSize, unsigned i) const
{
    return int16At(rowEnd - maskSize - 3 - i * 2);
}

bool RowCracker::varOffsetsJet4(unsigned rowEnd, unsigned maskSize, unsigned varCols)
{
    if (!varOffsetsFitJet4(rowEnd, maskSize, varCols))
        return false;
    varOffsets_.resize(varCols + 1);
    for (unsigned i = 0; i < varCols + 1; ++i)
        varOffsets_[i] = varOffsetJet4(rowEnd, maskSize, i);
    return true;
}

// Jet 3: one byte for each offset, with a "jump" table adding 256 for the columns past each
// 256-byte boundary of the row.
bool RowCracker::varOffsetsJet3(unsigned rowStart, unsigned rowEnd, unsigned maskSize, unsigned varCols)
{
    const unsigned rowLength = rowEnd - rowStart + 1;
    unsigned jumps = (rowLength - 1) / 256;
    const unsigned columnPointer = rowEnd - maskSize - jumps - 1;
    // The last jump may be a dummy value: then it is not one.
    if ((columnPointer - rowStart - varCols) / 256 < jumps)
        --jumps;
    if (maskSize + jumps + 1 > rowEnd)
        return false;
    if (columnPointer >= static_cast<std::size_t>(mdb_->fmt->pg_size) || columnPointer < varCols)
        return false;
    varOffsets_.resize(varCols + 1);
    unsigned used = 0;
    for (unsigned i = 0; i < varCols + 1; ++i) {
        while (used < jumps && i == mdb_->pg_buf[rowEnd - maskSize - used - 1])
            ++used;
        varOffsets_[i] = mdb_->pg_buf[columnPointer - i] + used * 256;
    }
    return true;
}

int RowCracker::crack(int rowStart, std::size_t rowSize, MdbField* fields)
{
    const unsigned rowEnd = static_cast<unsigned>(static_cast<std::size_t>(rowStart) + rowSize - 1);
    const std::size_t first = static_cast<std::size_t>(rowStart);
    const unsigned rowColumns = jet3_ ? byteAt(first) : int16At(first);
    const unsigned countSize = jet3_ ? 1 : 2;
    const unsigned maskSize = (rowColumns + 7) / 8;
    if (maskSize + (jet3_ ? 0u : 1u) >= rowEnd)
        return -1;
    const std::size_t mask = rowEnd - maskSize + 1;

    unsigned varCols = 0;
    if (hasVarColumns_) {
        varCols = jet3_ ? byteAt(rowEnd - maskSize) : int16At(rowEnd - maskSize - 1);
        const bool read = jet3_ ? varOffsetsJet3(static_cast<unsigned>(rowStart), rowEnd, maskSize, varCols)
                                : varOffsetsJet4(rowEnd, maskSize, varCols);
        if (!read)
            return -1;
    }

    unsigned fixedFound = 0;
    const unsigned rowFixed = rowColumns - varCols;
    const std::size_t rowLimit = static_cast<std::size_t>(rowStart) + rowSize;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        int start = 0;
        int size = 0;
        bool present = true;
        if (c.fixed && fixedFound < rowFixed) {
            start = rowStart + c.fixedOffset + static_cast<int>(countSize);
            size = c.size;
            ++fixedFound;
        } else if (!c.fixed && c.varNumber < varCols) {
            const unsigned columnStart = varOffsets_[c.varNumber];
            start = rowStart + static_cast<int>(columnStart);
            size = static_cast<int>(varOffsets_[c.varNumber + 1] - columnStart);
        } else {
            present = false;
        }
        if (!endsInside(start, size, rowLimit))
            return -1;
        if (c.wanted)
            setField(fields[i], i, mask, start, size, present);
    }
    return static_cast<int>(rowColumns);
}

bool RowCracker::endsInside(int start, int size, std::size_t rowLimit)
{
    // A negative end (a damaged offset table) is past any row, as libmdb's unsigned comparison
    // has it.
    const long long end = static_cast<long long>(start) + size;
    return end >= 0 && static_cast<std::size_t>(end) <= rowLimit;
}

void RowCracker::setField(MdbField& f, std::size_t i, std::size_t mask, int start, int size, bool present) const
{
    const Column& c = columns_[i];
    f.colnum = static_cast<int>(i);
    f.is_fixed = c.fixed ? 1 : 0;
    // The null mask's bit is set for a value (a field the row lacks is Null).
    const bool set = byteAt(mask + static_cast<std::size_t>(c.number / 8)) & (1u << (c.number % 8));
    f.is_null = present && set ? 0 : 1;
    f.start = start;
    f.siz = size;
    f.value = present && start >= 0 && start < MDB_PGSIZE ? mdb_->pg_buf + start : nullptr;
}

bool RowCracker::crackFirst(int rowStart, std::size_t rowSize, MdbField* fields)
{
    // The same reading as crack's for these columns: the checks crack makes on the row as a
    // whole, then for each column its place (a fixed column is there when the row holds more
    // fixed columns than come before it; a variable one when the row holds its number) and
    // that it ends inside the row. A column that fails the last check makes crack refuse the
    // row: crack is left to say so.
    if (jet3_)
        return false;
    const unsigned rowEnd = static_cast<unsigned>(static_cast<std::size_t>(rowStart) + rowSize - 1);
    const std::size_t firstByte = static_cast<std::size_t>(rowStart);
    const unsigned rowColumns = int16At(firstByte);
    const unsigned maskSize = (rowColumns + 7) / 8;
    if (maskSize + 1u >= rowEnd)
        return false;
    const std::size_t mask = rowEnd - maskSize + 1;
    unsigned varCols = 0;
    if (hasVarColumns_) {
        varCols = int16At(rowEnd - maskSize - 1);
        if (!varOffsetsFitJet4(rowEnd, maskSize, varCols))
            return false;
    }
    const unsigned rowFixed = rowColumns - varCols;
    const std::size_t rowLimit = static_cast<std::size_t>(rowStart) + rowSize;
    for (const std::size_t i : first_) {
        const Column& c = columns_[i];
        int start = 0;
        int size = 0;
        bool present = true;
        if (c.fixed && c.fixedBefore < rowFixed) {
            start = rowStart + c.fixedOffset + 2;
            size = c.size;
        } else if (!c.fixed && c.varNumber < varCols) {
            const unsigned columnStart = varOffsetJet4(rowEnd, maskSize, c.varNumber);
            const unsigned columnEnd = varOffsetJet4(rowEnd, maskSize, c.varNumber + 1);
            start = rowStart + static_cast<int>(columnStart);
            size = static_cast<int>(columnEnd - columnStart);
        } else {
            present = false;
        }
        if (!endsInside(start, size, rowLimit))
            return false;
        setField(fields[i], i, mask, start, size, present);
    }
    return true;
}

} // namespace pendolia::jet
