#pragma once

#include <QtGlobal>
#include <functional>

// One cell of a workbook: its sheet, row and column, all counted from 0.
struct CellKey {
    int sheet = 0;
    int row = 0;
    int column = 0;

    friend bool operator==(const CellKey&, const CellKey&) = default;
    friend auto operator<=>(const CellKey&, const CellKey&) = default;
};

template <> struct std::hash<CellKey> {
    std::size_t operator()(const CellKey& k) const noexcept {
        return std::hash<quint64>()((quint64(quint32(k.sheet)) << 32) ^
                                    (quint64(quint32(k.row)) << 8) ^ quint64(quint32(k.column)));
    }
};
