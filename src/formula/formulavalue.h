#pragma once

#include "workbook/cellvalue.h"

// The formula engine's name for a value: a cell's value as a formula sees
// it, and what a formula gives.
using FormulaValue = CellValue;
