#pragma once
// Cracking a table's rows into the fields a scan wants. libmdb's mdb_crack_row finds every
// column of every row (and takes memory for each row's offset table); a season's million
// `coldeta` rows need two to six of their fifteen columns. RowCracker gives, for the columns
// wanted, the very fields mdb_crack_row gives, and refuses (-1) the rows it refuses: a row whose
// layout points outside it in any column, wanted or not.
#include <glib.h>
#include <mdbtools.h>

#include <cstddef>
#include <vector>

namespace pendolia::jet {

class RowCracker {
public:
    // `wanted`: indices into the table's columns (others are ignored; repeats are harmless);
    // `first`: those of them crackFirst sets.
    RowCracker(MdbTableDef* table, const std::vector<int>& wanted, const std::vector<int>& first = {});

    // The row at [rowStart, rowStart + rowSize) of the page in the table's handle: -1 for a
    // row mdb_crack_row refuses, else its column count; fields[c] set (start, siz, is_null,
    // is_fixed, colnum) for each wanted column c, as mdb_crack_row sets them.
    int crack(int rowStart, std::size_t rowSize, MdbField* fields);

    // Only the `first` columns of such a row, found without looking at the others: true when
    // they are set in `fields` as crack would set them. False when this way cannot tell (a Jet 3
    // file, or a row crack may well refuse): crack must then be asked.
    bool crackFirst(int rowStart, std::size_t rowSize, MdbField* fields);

private:
    struct Column {
        bool fixed = false;
        int fixedOffset = 0;
        int size = 0;
        unsigned varNumber = 0;
        int number = 0; // its bit in the null mask
        bool wanted = false;
        unsigned fixedBefore = 0; // the fixed columns before it
    };
    unsigned byteAt(std::size_t at) const;
    // Whether a field at [start, start + size) ends inside the row (before rowLimit).
    static bool endsInside(int start, int size, std::size_t rowLimit);
    // Sets fields[i] as mdb_crack_row does, its null bit read from the mask at `mask`.
    void setField(MdbField& f, std::size_t i, std::size_t mask, int start, int size, bool present) const;
    unsigned int16At(std::size_t at) const;
    // Jet 4: whether the offsets of `varCols` variable columns fit in the row, and offset i.
    static bool varOffsetsFitJet4(unsigned rowEnd, unsigned maskSize, unsigned varCols);
    unsigned varOffsetJet4(unsigned rowEnd, unsigned maskSize, unsigned i) const;
    bool varOffsetsJet4(unsigned rowEnd, unsigned maskSize, unsigned varCols);
    bool varOffsetsJet3(unsigned rowStart, unsigned rowEnd, unsigned maskSize, unsigned varCols);

    MdbHandle* mdb_;
    bool jet3_;
    bool hasVarColumns_;
    std::vector<Column> columns_;
    std::vector<std::size_t> first_;
    std::vector<unsigned> varOffsets_;
};

} // namespace pendolia::jet
