/*
 * Prints the active sheet, or previews it, through one shared drawing routine. sheetPrinter first
 * checks that there is something to print and gives the printer the sheet's page settings; render
 * then splits the sheet into pages and draws heading, footer, cells and finally drawing objects on
 * each. Sizes are in points throughout, and the painter's transform turns them into device units
 * and applies the sheet's print scale. render takes the page layout from the printer at the moment
 * it runs, so the setup has to come before it.
 */
#include "sheet/ui/sheetprint.h"

#include "core/ui.h"
#include "sheet/drawingpainter.h"
#include "sheet/sheetpagelayout.h"
#include "sheet/ui/sheetcontrol.h"
#include "tableprint/ui/printer.h"
#include "workbook/workbook.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace sheetprint {

namespace {

void setUp(QPagedPaintDevice& printer, const Worksheet& ws) {
    const PageSetup& p = ws.page;
    printer.setPageSize(QPageSize(p.paperSize == 1 ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(p.leftMargin * 25.4, p.topMargin * 25.4, p.rightMargin * 25.4,
                                     p.bottomMargin * 25.4),
                           QPageLayout::Millimeter);
}

// "&P" is the page number, "&N" the number of pages, "&&" an "&".
QString heading(const QString& text, int page, int pages) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The code letter may be in either case, so "&p/&N" on page 2 of 5 gives "2/5". Both
        // characters are consumed together, which makes "&&P" print as "&P". An unknown code
        // vanishes with its letter, while a lone "&" at the end is printed as it is.
        if (text[i] == u'&' && i + 1 < text.size()) {
            const QChar c = text[i + 1].toUpper();
            ++i;
            if (c == u'P')
                out += QString::number(page);
            else if (c == u'N')
                out += QString::number(pages);
            else if (c == u'&')
                out += u'&';
            continue;
        }
        out += text[i];
    }
    return out;
}

// Where a column (row) position in cells falls on the page, in points from
// the page's first line; nothing for a line that is not on the page.
std::optional<double> along(const std::vector<int>& lines, double pos,
                            const std::function<double(int)>& size) {
    if (lines.empty())
        return std::nullopt;
    const int k = int(std::floor(pos));
    const double part = pos - k;
    double at = 0;
    for (int line : lines) {
        if (line == k)
            return at + part * size(line);
        at += size(line);
    }
    // Positions beyond the page still get a place, so an object crossing a page break keeps its
    // full size and shows its part on each page. In the same example, 7.25 gives 30 + 10 + 2.5 =
    // 42.5, and 0.5 gives -20 + 5 = -15. Only a line skipped between the first and last has no
    // place.
    if (k > lines.back()) {
        for (int l = lines.back() + 1; l < k; ++l)
            at += size(l);
        return at + part * size(k);
    }
    if (k < lines.front()) {
        at = 0;
        for (int l = k; l < lines.front(); ++l)
            at -= size(l);
        return at + part * size(k);
    }
    return std::nullopt;
}

void drawObjects(QPainter& painter, SheetControl& ss, const Worksheet& ws, const SheetPage& page,
                 const QFont& font) {
    auto width = [&ws](int c) { return sheetpagelayout::columnPoints(ws, c); };
    auto height = [&ws](int r) { return sheetpagelayout::rowPoints(ws, r); };
    double pageWidth = 0;
    double pageHeight = 0;
    for (int c : page.columns)
        pageWidth += width(c);
    for (int r : page.rows)
        pageHeight += height(r);
    const QRectF area(0, 0, pageWidth, pageHeight);
    // The clip set below must not outlive this page, because the heading and cells of the next one
    // use the same painter; restore removes it.
    painter.save();
    painter.setClipRect(area);
    painter.setFont(font);
    for (const DrawingObject& o : ws.objects) {
        const auto x1 = along(page.columns, o.left, width);
        const auto x2 = along(page.columns, o.right, width);
        const auto y1 = along(page.rows, o.top, height);
        const auto y2 = along(page.rows, o.bottom, height);
        if (!x1 || !x2 || !y1 || !y2)
            continue;
        const QRectF box(QPointF(*x1, *y1), QPointF(*x2, *y2));
        // QRectF never reports an intersection for a box without width or height, so level and
        // upright lines are let through here and left to the clip.
        if (!box.intersects(area) && !(box.width() == 0 || box.height() == 0))
            continue;
        drawingpainter::paint(painter, o, box, ss.objectContent(o));
    }
    painter.restore();
}

} // namespace

int render(SheetControl& ss, Printer& printer) {
    const Worksheet& ws = ss.book().sheet(ss.activeSheet());
    const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Point);
    // The scale is a percentage, held to at least 10. Dividing the paper by it gives the room in
    // unscaled cell points: at 50, a width of 500 points holds 1000 points of columns. The heading
    // and footer strips are taken off first because they are not scaled.
    const double scale = std::max(ws.page.scale, 10) / 100.0;
    const double headRoom = 18;
    const auto pages =
        sheetpagelayout::pages(ws, paper.width() / scale, (paper.height() - 2 * headRoom) / scale);
    if (pages.empty())
        return 0;
    QPainter painter(&printer.device());
    if (!painter.isActive())
        return 0;
    // At 600 dots per inch this is 8.33. A 10 point font is therefore set as 1.2, which the
    // device's resolution and the painter's scale together bring back to 10 points on paper.
    const double toDevice = printer.resolution() / 72.0;
    // The painter already works in points: a font's size must not be scaled
    // a second time by the printer's resolution.
    const auto pointFont = [toDevice](const QString& name, double points) {
        QFont f(name);
        f.setPointSizeF(points / toDevice);
        return f;
    };
    int number = 0;
    for (const SheetPage& page : pages) {
        // The painter opens on the first page, so a new one is started only before the later
        // pages.
        if (number > 0)
            printer.device().newPage();
        ++number;
        // The previous page left its shift and print scale in the transform, and they would add up
        // from page to page.
        painter.resetTransform();
        painter.scale(toDevice, toDevice);
        painter.setFont(pointFont(ss.book().defaultFont.name, 10));
        const QString head = heading(ws.pageHeader, number, int(pages.size()));
        if (!head.isEmpty())
            painter.drawText(QRectF(0, 0, paper.width(), headRoom), Qt::AlignCenter, head);
        const QString foot = heading(ws.pageFooter, number, int(pages.size()));
        if (!foot.isEmpty())
            painter.drawText(QRectF(0, paper.height() - headRoom, paper.width(), headRoom),
                             Qt::AlignCenter, foot);
        // The shift comes before the scale so that the heading strip keeps its full 18 points at
        // any print scale.
        painter.translate(0, headRoom);
        painter.scale(scale, scale);
        double y = 0;
        for (int r : page.rows) {
            const double h = sheetpagelayout::rowPoints(ws, r);
            double x = 0;
            for (int c : page.columns) {
                const double w = sheetpagelayout::columnPoints(ws, c);
                const QRectF cell(x, y, w, h);
                if (ws.page.printGridlines) {
                    painter.setPen(QPen(Qt::gray, 0));
                    painter.drawRect(cell);
                }
                if (const SheetCell* sc = ws.cell(r, c)) {
                    const QString text = ss.document().displayText(ss.activeSheet(), r, c);
                    QFont f = pointFont(sc->format.font.name, sc->format.font.pointSize());
                    f.setBold(sc->format.font.bold);
                    f.setItalic(sc->format.font.italic);
                    f.setUnderline(sc->format.font.underline);
                    painter.setFont(f);
                    painter.setPen(sc->format.font.color.isValid() ? sc->format.font.color
                                                                   : QColor(Qt::black));
                    int align = Qt::AlignVCenter;
                    switch (sc->format.horizontal) {
                    case CellFormat::HAlign::Center:
                    case CellFormat::HAlign::CenterAcross:
                        align |= Qt::AlignHCenter;
                        break;
                    case CellFormat::HAlign::Right:
                        align |= Qt::AlignRight;
                        break;
                    case CellFormat::HAlign::Left:
                        align |= Qt::AlignLeft;
                        break;
                    default:
                        align |= sc->value.type == CellValue::Type::Number ? Qt::AlignRight
                                                                           : Qt::AlignLeft;
                    }
                    QRectF area = cell;
                    // Only left-aligned text on a single line may spill over; numbers and other
                    // values stay within their own cell.
                    const bool runsOn = (align & Qt::AlignLeft) &&
                                        sc->value.type == CellValue::Type::Text &&
                                        !text.contains(u'\n');
                    if (runsOn) {
                        // A text too long for its cell runs on over the empty
                        // cells to its right that follow it on this page.
                        const double needed =
                            painter.boundingRect(QRectF(0, 0, 1e6, h), align, text).width() + 4;
                        auto at = std::find(page.columns.begin(), page.columns.end(), c);
                        int k = c;
                        // The area grows a column at a time until the text fits: a need of 120
                        // over columns of 50 stops at 150. The 4 points in the need match the
                        // inset of 2 on either side when drawing. A gap in the page's columns ends
                        // the growth, and so does a cell with a value, a formula or centring
                        // across, whose space is its own.
                        while (area.width() < needed && ++at != page.columns.end() &&
                               *at == k + 1) {
                            const SheetCell* next = ws.cell(r, *at);
                            if (next &&
                                (!next->value.isEmpty() || next->isFormula() ||
                                 next->format.horizontal == CellFormat::HAlign::CenterAcross))
                                break;
                            k = *at;
                            area.setRight(area.right() + sheetpagelayout::columnPoints(ws, k));
                        }
                    }
                    if (sc->format.horizontal == CellFormat::HAlign::CenterAcross) {
                        // Over the empty cells of the run that are on this page.
                        const int last = ws.centreAcrossLast(r, c);
                        // With a run over columns 1 to 4 on a page ending at column 3, the area
                        // takes in 2 and 3 and the text is centred over those three columns.
                        for (int k = c + 1; k <= last; ++k)
                            if (std::find(page.columns.begin(), page.columns.end(), k) !=
                                page.columns.end())
                                area.setRight(area.right() + sheetpagelayout::columnPoints(ws, k));
                    }
                    painter.drawText(area.adjusted(2, 0, -2, 0), align, text);
                }
                x += w;
            }
            y += h;
        }
        // Objects come last so that they lie over the cells, and under the same transform, so
        // their boxes line up with the columns and rows just drawn.
        drawObjects(painter, ss, ws, page, pointFont(ss.book().defaultFont.name, 8));
    }
    return number;
}

namespace {

// A printer set up for the active sheet's page; nullptr, with the reason
// told, when the sheet is empty or there is no printer to be had.
std::unique_ptr<Printer> sheetPrinter(SheetControl& ss) {
    const Worksheet& ws = ss.book().sheet(ss.activeSheet());
    // A print area that has been set counts as something to print even if its cells are empty.
    if (!ws.printArea && !ws.printedRange()) {
        ss.tell(QStringLiteral("Il foglio è vuoto: non c'è niente da stampare."));
        return nullptr;
    }
    std::unique_ptr<Printer> printer = printer::make();
    if (!printer) {
        ss.tell(printer::missingText());
        return nullptr;
    }
    setUp(printer->device(), ws);
    return printer;
}

} // namespace

bool PrintSheet(SheetControl& ss, bool showDialog) {
    const std::unique_ptr<Printer> printer = sheetPrinter(ss);
    // The dialog opens on a printer that already has the sheet's page settings, and what it
    // changes in the layout is picked up by render. A cancelled dialog and a print of no pages
    // both return false.
    if (!printer || (showDialog && !ss.ui().printerDialog(printer.get())))
        return false;
    return render(ss, *printer) > 0;
}

void ShowPrintPreview(SheetControl& ss) {
    // The preview draws through the same render as printing, so its page breaks follow from
    // whatever layout the printer handed to the callback has. The callback holds ss by reference,
    // so the control must last as long as the preview can call it.
    if (const std::unique_ptr<Printer> printer = sheetPrinter(ss))
        printer->preview(ss.window(), QStringLiteral("Anteprima di Stampa"),
                         QStringLiteral("sheetPreview"), [&ss](Printer& p) { render(ss, p); });
}

} // namespace sheetprint
