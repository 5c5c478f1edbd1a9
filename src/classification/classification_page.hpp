#pragma once
// The printed classification: header block from the window's boxes, then the race's rows read
// again, with a column heading chosen by the race type of the first row.
#include <string>

#include "classification/classification.hpp"
#include "common/page_model.hpp"

namespace pendolia {

// Column headings of the printed rows.
extern const char* const kDesignationHeading; // race types "F", "N", "A"
extern const char* const kTwoMarkHeading;     // race types "P", "S", "R", "E"

// A row that starts this far down the page (60 lines of 216 twips) or lower ends the page.
constexpr int kPageFullTwips = 12960;

// Builds the pages from what the window shows (`form`) and the rows of the race database that
// holds the race (`source`): every result row of the race, fastest first, up to the prize quota.
PageDocument classificationPage(const ClassificationForm& form, const RaceSource& source, char decimalSign);

} // namespace pendolia
