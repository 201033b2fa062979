#pragma once

#include <QString>
#include <stdexcept>

// A numbered error of the table printer, as its callers have always known
// them: 380 for a property value out of its range, 9 for an index outside a
// store. Surfaces raise it too when they cannot draw (kSurface).
class TablePrintError : public std::runtime_error {
public:
    static constexpr int kInvalidValue = 380;
    static constexpr int kOutOfRange = 9;
    static constexpr int kSurface = 482; // the surface could not start a page or draw
    static constexpr int kTooManyPages = 7;

    TablePrintError(int number, const QString& what)
        : std::runtime_error(what.toStdString()), m_number(number) {}

    int number() const { return m_number; }
    QString text() const { return QString::fromStdString(what()); }

private:
    int m_number;
};
