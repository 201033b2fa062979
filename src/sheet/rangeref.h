#pragma once

// One range of the selection as the editor's commands read it: rows and
// columns counted from 1, both ends included. A whole selected column ends
// at row 16384, a whole selected row at column 256.
struct RangeRef {
    int FirstRow = 1;
    int FirstColumn = 1;
    int LastRow = 1;
    int LastColumn = 1;

    int RowCount() const { return LastRow - FirstRow + 1; }
    int ColumnCount() const { return LastColumn - FirstColumn + 1; }

    friend bool operator==(const RangeRef&, const RangeRef&) = default;
};
