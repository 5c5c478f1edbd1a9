#pragma once
// Jet field values as this program's values (Null kept apart from the empty text, text as UTF-8,
// numbers as double, dates as DateTime), for the race-database reader.
// glib first: mdbtools.h includes it inside extern "C", which C++ headers do not survive.
#include <glib.h>
#include <mdbtools.h>

#include <cstddef>

#include "data/value.hpp"

namespace pendolia::jet {

// Sets the text conversion of an open file to UTF-8 from the file's own text (Jet 3:
// Windows-1252, Jet 4: UCS-2); false when the system cannot convert.
bool setTextConversion(MdbHandle* mdb);

// The value of a text field's stored bytes (Jet 3: Windows-1252; Jet 4: UCS-2, or its compressed
// form marked FF FE) as UTF-8, exactly as libmdb converts it; plain ASCII is copied without the
// conversion.
Value textValue(MdbHandle* mdb, const unsigned char* p, std::size_t size);

// The value of one field of the row libmdb cracked last (which lies in mdb->pg_buf). A field whose
// offsets fall outside the page, a number that is not finite, a date out of range read as Null.
Value fieldValue(MdbHandle* mdb, MdbColumn* col, const MdbField& field);

} // namespace pendolia::jet
