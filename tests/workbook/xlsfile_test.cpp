/*
 * Round trips workbooks through the binary .xls writer and reader, asks two outside readers for a
 * second opinion, then feeds the reader broken input. One book full of cells, formats and page
 * settings is saved into a temporary folder and must come back equal. The bytes of that same book
 * serve the damage tests, which patch or cut them, or take the Workbook stream out of its
 * container, alter it and wrap it again. The last fixture builds streams from nothing, record by
 * record, to claim more than they hold. A refused file must yield no book and leave a message.
 */
#include "oracle.h"

#include "workbook/workbook.h"
#include "workbook/xls/compoundfile.h"
#include "workbook/xls/xlsreader.h"
#include "workbook/xls/xlswriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A workbook that uses every kind of cell and every setting of the model.
Workbook fullBook() {
    Workbook book;
    Worksheet& ws = book.sheet(0);
    ws.setName(QStringLiteral("Risultati"));
    ws.setValue(0, 0, CellValue::ofText(QStringLiteral("Voto 7,5")));
    ws.setValue(0, 1, CellValue::ofNumber(12.5));
    ws.setValue(0, 2, CellValue::ofNumber(-3));
    ws.setValue(0, 3, CellValue::ofBoolean(true));
    ws.setValue(0, 4, CellValue::ofError(CellValue::Div0));
    ws.setValue(1, 0, CellValue::ofText(QStringLiteral("Perché ∑ è così")));
    ws.setValue(1, 1, CellValue::ofText(QString()));
    // Far too small for any integer or shortened form, so this number survives only if all eight
    // bytes of the double are kept.
    ws.setValue(1, 2, CellValue::ofNumber(1e-300));
    ws.setValue(2, 0, CellValue::ofText(QStringLiteral("Voto 7,5"))); // shared string again

    SheetCell sum;
    sum.formula = QStringLiteral("SUM(B1:C1)/2");
    // Saved results are typed in by hand, since nothing here recalculates. This one does agree
    // with its formula: (12.5 - 3) / 2 = 4.75, which xlrd must report.
    sum.value = CellValue::ofNumber(4.75);
    ws.setCell(3, 1, sum);
    SheetCell text;
    text.formula = QStringLiteral("IF(B1>10,\"alto\",\"basso\")&\" \"&A2");
    text.value = CellValue::ofText(QStringLiteral("alto Perché ∑ è così"));
    ws.setCell(3, 2, text);
    SheetCell other;
    // Both the sheet Classe and the name Totale are added further down. The formula is plain text
    // until the book is written, so they need to exist only by then.
    other.formula = QStringLiteral("Classe!$A$1+Totale*-2^2%");
    other.value = CellValue::ofError(CellValue::Value);
    ws.setCell(3, 3, other);
    SheetCell flag;
    flag.formula = QStringLiteral("AND(TRUE,NOT(ISBLANK('Foglio con spazi'!B2:$C$3)))");
    flag.value = CellValue::ofBoolean(false);
    ws.setCell(3, 4, flag);

    SheetCell styled;
    styled.value = CellValue::ofNumber(0.25);
    styled.format.font.name = QStringLiteral("Times New Roman");
    // Twentieths of a point: 240 is the 12 points parseExcel reports for this cell, while xlrd
    // gives the raw 240.
    styled.format.font.height = 240;
    styled.format.font.bold = true;
    styled.format.font.italic = true;
    styled.format.font.underline = true;
    styled.format.font.strikeout = true;
    styled.format.font.color = QColor(0x12, 0x34, 0x56);
    styled.format.horizontal = CellFormat::HAlign::Center;
    styled.format.vertical = CellFormat::VAlign::Top;
    styled.format.wrap = true;
    styled.format.numberFormat = QStringLiteral("0.00%");
    ws.setCell(4, 0, styled);
    // Starts as a copy, so the two cells differ only in colour, number format and alignment; a
    // writer that merged formats too eagerly would show up here.
    SheetCell custom = styled;
    custom.format.font.color = QColor(Qt::red);
    custom.format.numberFormat = QStringLiteral("#,##0.0 \"punti\"");
    custom.format.horizontal = CellFormat::HAlign::CenterAcross;
    ws.setCell(4, 1, custom);
    SheetCell blank; // an empty cell that keeps its format
    blank.format.font.bold = true;
    ws.setCell(5, 5, blank);

    ws.setColumnWidth(0, 1200);
    ws.setColumnWidth(1, 1200);
    ws.setColumnWidth(4, 16000);
    // Hidden without a width of its own. xlrd is expected to give it 2560, the default of 10
    // characters set below times 256, so widths count in 256ths of a character.
    ws.setColumnHidden(7, true);
    ws.setRowHeight(4, 600);
    ws.setRowHidden(6, true);
    ws.defaultColumnWidth = 10;
    ws.defaultRowHeight = 300;
    ws.pageHeader = QStringLiteral("Rossi  3A - Storia  151226      Pag. &P");
    // In header and footer text a doubled ampersand stands for one printed ampersand, while &P
    // above is the page number. Both must come back as typed, not expanded.
    ws.pageFooter = QStringLiteral("&& fine");
    // First row, first column, last row, last column, the last ones included. xlrd shows the same
    // area with excluded ends, as rows 0:12 and columns 0:6.
    ws.printArea = CellRange{0, 0, 11, 5};
    // Whole rows 1 and 2, together with whole column 0 below. The file keeps both in one
    // Print_Titles name, which xlrd lists as column 0 over 65536 rows, then rows 1:3 over 256
    // columns.
    ws.printTitleRows = LineSpan{1, 2};
    ws.printTitleColumns = LineSpan{0, 0};
    ws.page.landscape = true;
    ws.page.paperSize = 1;
    ws.page.scale = 80;
    ws.page.leftMargin = 0.5;
    ws.page.rightMargin = 0.4;
    ws.page.topMargin = 0.9;
    ws.page.bottomMargin = 0.8;
    ws.page.headerMargin = 0.3;
    ws.page.footerMargin = 0.2;
    ws.page.centerHorizontally = true;
    ws.page.centerVertically = true;
    ws.page.printGridlines = true;
    ws.page.printHeadings = true;
    ws.rowBreaks = {20, 40};
    ws.frozenRows = 2;
    ws.frozenColumns = 1;
    ws.zoom = 150;
    ws.showGridlines = false;
    ws.protectedSheet = true;

    Worksheet& second = book.addSheet(QStringLiteral("Classe"));
    second.setValue(0, 0, CellValue::ofNumber(42));
    second.printArea = CellRange{0, 0, 0, 0};
    // Rows without columns here, so this sheet's Print_Titles holds a single range where the first
    // sheet's holds two.
    second.printTitleRows = LineSpan{0, 0};
    book.addSheet(QStringLiteral("Foglio con spazi"));
    book.activeSheet = 1;
    // The third field is the sheet a name belongs to, counted from 0, with -1 for the whole
    // workbook.
    book.names.push_back({QStringLiteral("Totale"), QStringLiteral("Classe!$A$1"), -1, false});
    book.names.push_back(
        {QStringLiteral("Locale"), QStringLiteral("Risultati!$B$1:$C$1*2"), 0, true});
    return book;
}

// gtest makes a new fixture for each test, so each one gets a folder of its own and the default
// name book.xls can be used again without tests meeting each other's files.
class XlsFile : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Returns a path, so it can only use EXPECT: the ASSERT macros return without a value and need
    // a void function. After a failed write the caller still gets the path, and its own check of
    // the read must stop it.
    QString save(const Workbook& book, const QString& name = QStringLiteral("book.xls")) {
        XlsWriter writer(book);
        QString error;
        EXPECT_TRUE(writer.write(path(name), &error)) << error.toStdString();
        EXPECT_TRUE(writer.warnings().isEmpty()) << writer.warnings().join(u'\n').toStdString();
        return path(name);
    }
    // Removes the folder and its files when the fixture goes, so paths from save() are good only
    // within the test.
    QTemporaryDir m_dir;
};

TEST_F(XlsFile, EveryCellAndSettingReadsBackTheSame) {
    const Workbook book = fullBook();
    QString error;
    const auto back = XlsReader::read(save(book), &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->sheetCount(), 3);
    for (int s = 0; s < 3; ++s) {
        const Worksheet& a = book.sheet(s);
        const Worksheet& b = back->sheet(s);
        EXPECT_EQ(a.name(), b.name());
        // Walks the cells of the original only; a cell that exists just in the book read back is
        // caught by the size comparison after the loop.
        for (const auto& [key, cell] : a.cells()) {
            const SheetCell* got = b.cell(Worksheet::rowOf(key), Worksheet::columnOf(key));
            ASSERT_TRUE(got) << Worksheet::rowOf(key) << "," << Worksheet::columnOf(key);
            EXPECT_EQ(got->formula, cell.formula);
            EXPECT_TRUE(got->value == cell.value) << got->value.text.toStdString();
            EXPECT_TRUE(got->format == cell.format)
                << Worksheet::rowOf(key) << "," << Worksheet::columnOf(key);
        }
        EXPECT_EQ(a.cells().size(), b.cells().size());
        EXPECT_EQ(a.columns, b.columns);
        EXPECT_EQ(a.rows, b.rows);
        EXPECT_EQ(a.page, b.page);
        EXPECT_EQ(a.pageHeader, b.pageHeader);
        EXPECT_EQ(a.pageFooter, b.pageFooter);
        EXPECT_EQ(a.printArea, b.printArea);
        EXPECT_EQ(a.printTitleRows, b.printTitleRows);
        EXPECT_EQ(a.printTitleColumns, b.printTitleColumns);
        EXPECT_EQ(a.rowBreaks, b.rowBreaks);
        EXPECT_EQ(a.frozenRows, b.frozenRows);
        EXPECT_EQ(a.frozenColumns, b.frozenColumns);
        EXPECT_EQ(a.zoom, b.zoom);
        EXPECT_EQ(a.showGridlines, b.showGridlines);
        EXPECT_EQ(a.protectedSheet, b.protectedSheet);
        EXPECT_EQ(a.defaultColumnWidth, b.defaultColumnWidth);
        EXPECT_EQ(a.defaultRowHeight, b.defaultRowHeight);
    }
    EXPECT_EQ(back->names, book.names);
    EXPECT_EQ(back->activeSheet, 1);
    // The whole-book comparison comes last, so that a difference is first named by the narrower
    // checks above.
    EXPECT_TRUE(*back == book);
}

// Reading back with our own reader would miss a mistake that writer and reader share, so here
// readers written elsewhere judge the file.
TEST_F(XlsFile, OthersReadersSeeTheCellsWidthsHeadingAndPrintArea) {
    const QString file = save(fullBook());
    const QStringList x = oracle::xlrd(file);
    ASSERT_FALSE(x.isEmpty());
    // An oracle that could not read the file says so in its first line. The list must be known not
    // to be empty before first() is called.
    ASSERT_FALSE(x.first().startsWith(u"FAILED")) << x.first().toStdString();
    // Whole lines are compared, in any order. Cell lines carry row and column from 0 but no sheet,
    // so the 42.0 at 0,0 is Classe's while the text at 0,0 is that of Risultati.
    for (const char* line : {
             "sheet\tRisultati",
             "cell\t0\t0\ttext\tVoto 7,5",
             "cell\t0\t1\tnumber\t12.5",
             "cell\t0\t2\tnumber\t-3.0",
             "cell\t0\t3\tbool\t1",
             "cell\t0\t4\terror\t#DIV/0!",
             "cell\t1\t0\ttext\tPerché ∑ è così",
             "cell\t3\t1\tnumber\t4.75",
             "cell\t3\t2\ttext\talto Perché ∑ è così",
             "cell\t3\t4\tbool\t0",
             "cell\t2\t0\ttext\tVoto 7,5",
             "font\t4\t0\tTimes New Roman\t240\t1\t1\t1\t0.00%\t2",
             "font\t0\t0\tArial\t200\t0\t0\t0\tGeneral\t0",
             "width\t0\t1200\t0",
             "width\t4\t16000\t0",
             "width\t7\t2560\t1",
             "height\t4\t600\t0",
             "sheet\tClasse",
             "cell\t0\t0\tnumber\t42.0",
             "name\tTotale\t-1\tClasse!0:1:0:1",
             "name\tPrint_Area\t0\tRisultati!0:12:0:6",
             "name\tPrint_Titles\t0\tRisultati!0:65536:0:1,Risultati!1:3:0:256",
             "name\tPrint_Area\t1\tClasse!0:1:0:1",
             "name\tPrint_Titles\t1\tClasse!0:1:0:256",
         })
        EXPECT_TRUE(x.contains(QString::fromUtf8(line))) << line << "\n"
                                                         << x.join(u'\n').toStdString();

    // This reader uses other units: font heights in points, and ranges as first row, first column,
    // last row, last column with the ends included, hence 0:0:11:5 for the area xlrd gives as
    // 0:12:0:6. Landscape shows as portrait 0.
    const QStringList p = oracle::parseExcel(file);
    ASSERT_FALSE(p.isEmpty());
    ASSERT_FALSE(p.first().startsWith(u"FAILED")) << p.first().toStdString();
    for (const char* line : {
             "sheet\tRisultati",
             "cell\t0\t0\tText\tVoto 7,5",
             "cell\t0\t1\tNumeric\t12.5",
             "cell\t1\t0\tText\tPerché ∑ è così",
             "cell\t3\t2\tText\talto Perché ∑ è così",
             "font\t4\t0\tTimes New Roman\t12\t1\t1",
             "header\tRossi  3A - Storia  151226      Pag. &P",
             "footer\t&& fine",
             "portrait\t0",
             "printarea\t0:0:11:5",
             "titlerows\t1:2",
             "titlecols\t0:0",
             "sheet\tClasse",
             "printarea\t0:0:0:0",
         })
        EXPECT_TRUE(p.contains(QString::fromUtf8(line))) << line << "\n"
                                                         << p.join(u'\n').toStdString();
}

TEST_F(XlsFile, ManyLongStringsCrossRecordBoundaries) {
    // Enough text to need several CONTINUE records, with strings cut inside,
    // in one-byte and two-byte characters.
    Workbook book;
    Worksheet& ws = book.sheet(0);
    // The euro sign lies outside Latin-1 and forces two-byte characters; the other text fits in
    // one byte each. Lengths run from 1 to 40 copies of eight characters, and the row number at
    // the end makes each text different, so none is shared. Row 2999 gets 40 copies plus four
    // digits, 324 characters.
    for (int r = 0; r < 3000; ++r) {
        const QString base = r % 3 == 0 ? QStringLiteral("domanda ") : QStringLiteral("città € ");
        ws.setValue(r, 0, CellValue::ofText(base.repeated(1 + r % 40) + QString::number(r)));
        ws.setValue(r, 1, CellValue::ofNumber(r * 0.5));
    }
    // The longest text an Excel cell may hold. A record's body is limited to 8224 bytes, so even
    // at one byte a character this single text spreads over at least four records.
    ws.setValue(3000, 0, CellValue::ofText(QStringLiteral("x").repeated(32767)));
    const QString file = save(book);
    QString error;
    const auto back = XlsReader::read(file, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->sheet(0).cells() == ws.cells());

    const QStringList x = oracle::xlrd(file);
    ASSERT_FALSE(x.isEmpty());
    EXPECT_FALSE(x.first().startsWith(u"FAILED")) << x.first().toStdString();
    EXPECT_TRUE(x.contains(QStringLiteral("cell\t2999\t0\ttext\t") +
                           QStringLiteral("città € ").repeated(1 + 2999 % 40) +
                           QStringLiteral("2999")));
    EXPECT_TRUE(x.contains(QStringLiteral("cell\t2998\t1\tnumber\t1499.0")));
    // No separate check for an empty or FAILED answer: such a list lacks the expected line and
    // fails as well.
    const QStringList p = oracle::parseExcel(file);
    EXPECT_TRUE(p.contains(QStringLiteral("cell\t1500\t0\tText\t") +
                           QStringLiteral("domanda ").repeated(1 + 1500 % 40) +
                           QStringLiteral("1500")));
}

TEST_F(XlsFile, AWriteIntoAMissingFolderSaysWhy) {
    QString error;
    // The temporary Workbook lives until the whole expression ends, so it is still there during
    // write() even if the writer only refers to it.
    EXPECT_FALSE(XlsWriter(Workbook()).write(path(QStringLiteral("no/such/book.xls")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(XlsFile, AFailedWriteKeepsTheEarlierFile) {
    Workbook book;
    book.sheet(0).setValue(0, 0, CellValue::ofText(QStringLiteral("prima")));
    const QString file = save(book, QStringLiteral("keep.xls"));
    // Read inside a lambda so that the QFile is closed again before the second write touches the
    // same path.
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // On Unix a folder without write permission lets no file be created or renamed in it, which
    // stops a writer that prepares a new file beside the old one.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    book.sheet(0).setValue(0, 0, CellValue::ofText(QStringLiteral("dopo")));
    QString error;
    const bool written = XlsWriter(book).write(file, &error);
    // Put back before any check can leave the test early: QTemporaryDir could not delete its files
    // from a read-only folder.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root is not held back by permission bits, so the write succeeds and there is no failed write
    // left to examine.
    if (written)
        GTEST_SKIP() << "the folder could not be made read-only (running as root?)";
    EXPECT_FALSE(error.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Damaged files: every cut, every length pointing outside, a looping chain.
class DamagedXls : public XlsFile {};

TEST_F(DamagedXls, TruncatedAtEveryRecordBoundaryGivesAnError) {
    const QByteArray file = XlsWriter(fullBook()).toBytes();
    QString error;
    const auto stream = compoundfile::readStream(file, QStringLiteral("Workbook"), &error);
    ASSERT_TRUE(stream) << error.toStdString();
    // The workbook stream cut after each record, wrapped again.
    int cuts = 0;
    // A record is a two-byte type, a two-byte length and then that many bytes, all little-endian.
    // The position moves past the record before the cut is made, so the cut keeps whole records
    // only.
    for (qsizetype at = 0; at + 4 <= stream->size();) {
        const quint16 length = qFromLittleEndian<quint16>(stream->constData() + at + 2);
        const quint16 type = qFromLittleEndian<quint16>(stream->constData() + at);
        if (type == 0 && length == 0)
            break; // the padding after the last sheet
        at += 4 + length;
        // leftJustified adds one byte of value 1 after the kept part, so what follows the cut does
        // not begin with the zeros this loop takes for padding. The container is built anew each
        // time, leaving the stream as the only thing damaged.
        const QByteArray cut = compoundfile::build(QStringLiteral("Workbook"),
                                                   stream->left(at).leftJustified(at + 1, '\x01'));
        QString why;
        const auto book = XlsReader::fromBytes(cut, &why);
        // A cut after the last sheet's end is a whole file; any other is damaged.
        if (book) {
            // The last record is followed by padding, so a readable cut must fall in the final
            // 4100 bytes of the stream. Success any earlier means missing sheets went unnoticed.
            EXPECT_GE(at, stream->size() - 4096 - 4) << at;
        } else {
            EXPECT_FALSE(why.isEmpty());
        }
        ++cuts;
    }
    // Proves the walk really went through the stream; a loop that stopped at the first record
    // would otherwise pass without testing anything.
    EXPECT_GT(cuts, 100);
    // And the file itself cut anywhere.
    for (qsizetype at = 0; at < file.size(); at += 97) {
        // 97 does not divide the 512 bytes of a sector, so the cuts land at shifting places inside
        // sectors. The first cut leaves an empty file, and the full length is never reached.
        QString why;
        EXPECT_FALSE(XlsReader::fromBytes(file.left(at), &why)) << at;
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST_F(DamagedXls, LengthsAndOffsetsPointingOutsideGiveErrors) {
    const QByteArray good = XlsWriter(fullBook()).toBytes();
    struct Case {
        const char* what;
        qsizetype at; // offset in the file
        quint32 value;
        // Width of the field, 4 or 2. It decides whether the value goes in as a quint32 or is
        // narrowed to a quint16, so that neighbouring fields stay untouched.
        int bytes;
    };
    // Header fields: number of table sectors, directory start, first index sector.
    const Case cases[] = {
        {"table sectors", 44, 0x7FFFFFFF, 4},
        {"directory start", 48, 0x00FFFFFF, 4},
        {"first table sector", 76, 0x00FFFFFF, 4},
        {"sector size", 30, 20, 2},
    };
    // Each case patches a fresh copy, one fault at a time. The sector size is stored as a power of
    // two, so 20 claims sectors of 1,048,576 bytes instead of 512.
    for (const Case& c : cases) {
        QByteArray bad = good;
        if (c.bytes == 4)
            qToLittleEndian(c.value, bad.data() + c.at);
        else
            qToLittleEndian(quint16(c.value), bad.data() + c.at);
        QString why;
        EXPECT_FALSE(XlsReader::fromBytes(bad, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
    // Inside the workbook stream: a record length past the end, a sheet
    // offset past the end, a shared string index past the table.
    QString error;
    const QByteArray stream = *compoundfile::readStream(good, QStringLiteral("Workbook"), &error);
    // Changes one field in a copy of the stream and wraps it in a sound container, so that a
    // refusal comes from the record parser and not from the container's checks.
    auto patched = [&](qsizetype at, quint32 value, int bytes) {
        QByteArray s = stream;
        if (bytes == 4)
            qToLittleEndian(value, s.data() + at);
        else
            qToLittleEndian(quint16(value), s.data() + at);
        return compoundfile::build(QStringLiteral("Workbook"), s);
    };
    std::vector<std::pair<const char*, QByteArray>> streams;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        // Offsets count from the record's header, whose type and length take four bytes, so the
        // body starts at +4. A sheet's index entry begins with the position of that sheet in the
        // stream.
        if (type == 0x0085)
            streams.emplace_back("sheet offset", patched(at + 4, 0x7FFFFFF0, 4));
        // Row, column and format take two bytes each, which puts the index into the string table
        // at 4 + 6 = 10.
        if (type == 0x00FD)
            streams.emplace_back("string index", patched(at + 10, 0x00FFFFFF, 4));
        // The body opens with two four-byte counts, the second at +8 being the number of different
        // texts. The first text follows at +12, starting with its length.
        if (type == 0x00FC) {
            streams.emplace_back("string count", patched(at + 8, 0x00FFFFFF, 4));
            streams.emplace_back("string length", patched(at + 12, 0xFFFF, 2));
        }
        // The token length comes after row, column and format (6 bytes), the value (8), flags (2)
        // and four more bytes: 4 + 20 = 24. The formula() helper further down builds the same
        // layout.
        if (type == 0x0006)
            streams.emplace_back("formula length", patched(at + 24, 0xFFFF, 2));
        if (type == 0x0018)
            streams.emplace_back("name length", patched(at + 8, 0xFFFF, 2));
        if (type == 0x0203)
            streams.emplace_back("number record length", patched(at + 2, 0xFFF0, 2));
        if (type == 0x0203)
            streams.emplace_back("cell row", patched(at + 4 + 2, 0x7FFF, 2));
        if (type == 0 && length == 0)
            break;
        at += 4 + length;
    }
    // Eight kinds of damage are collected above, and the book has several records of some of them;
    // fewer entries would mean the walk ended too soon.
    EXPECT_GE(streams.size(), 8u);
    for (const auto& [what, bytes] : streams) {
        QString why;
        const auto book = XlsReader::fromBytes(bytes, &why);
        // Wrapped in QByteArray to compare the text; two const char pointers would be compared by
        // address.
        if (QByteArray(what) == "cell row" || QByteArray(what) == "name length" ||
            QByteArray(what) == "formula length") {
            // These may still read: what matters is no crash and a clear word when not.
            if (!book) {
                EXPECT_FALSE(why.isEmpty()) << what;
            }
            continue;
        }
        EXPECT_FALSE(book) << what;
        EXPECT_FALSE(why.isEmpty()) << what;
    }
}

TEST_F(DamagedXls, ASectorChainThatLoopsGivesAnError) {
    QByteArray file = XlsWriter(fullBook()).toBytes();
    // The first table sector is listed in the header; make the stream's
    // second sector point back to the first.
    const quint32 fatSector = qFromLittleEndian<quint32>(file.constData() + 76);
    // The header fills the first 512 bytes, so sector n begins at (n + 1) * 512: sector 0 at 512,
    // sector 1 at 1024.
    const qsizetype fatAt = qsizetype(fatSector + 1) * 512;
    // Table entry i, four bytes wide, names the sector that follows sector i. Writing 0 into entry
    // 1 gives 0, 1, 0, 1 and so on without end.
    qToLittleEndian(quint32(0), file.data() + fatAt + 4);
    QString why;
    EXPECT_FALSE(XlsReader::fromBytes(file, &why));
    // A word of the reader's Italian message for a loop; it tells this refusal apart from any
    // other error the damage might cause.
    EXPECT_TRUE(why.contains(QStringLiteral("tondo"))) << why.toStdString();
    // The directory chain looping on itself.
    QByteArray dirLoop = XlsWriter(fullBook()).toBytes();
    const quint32 dirStart = qFromLittleEndian<quint32>(dirLoop.constData() + 48);
    // The directory's entry now names itself. fatAt was worked out on the first file and holds
    // here because both come from the same book. One table sector has 512 / 4 = 128 entries, so
    // dirStart must stay below 128.
    qToLittleEndian(dirStart, dirLoop.data() + fatAt + qsizetype(dirStart) * 4);
    EXPECT_FALSE(XlsReader::fromBytes(dirLoop, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(DamagedXls, NotAWorkbookNamesTheFile) {
    const QString file = path(QStringLiteral("STORIA.XLS"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under an .XLS name: the content, not the extension, has to decide.
    f.write("|Domanda|Risposta|\r\n");
    f.close();
    QString why;
    EXPECT_FALSE(XlsReader::read(file, &why));
    // The message must open with the full path, so that a user who opens several files knows which
    // one was refused.
    EXPECT_TRUE(why.startsWith(file)) << why.toStdString();
    EXPECT_FALSE(XlsReader::read(path(QStringLiteral("missing.xls")), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("missing.xls")));
}

} // namespace

// Files no spreadsheet program writes, put together record by record: each
// claims far more than its size, and ends with a message instead of taking
// the machine's memory.
class HostileXls : public ::testing::Test {
protected:
    static QByteArray u16(int v) {
        char b[2];
        qToLittleEndian(quint16(v), b);
        return QByteArray(b, 2);
    }
    static QByteArray u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        return QByteArray(b, 4);
    }
    // The length field has 16 bits, so a body may not exceed 65,535 bytes; a longer one would wrap
    // the length and shift all records after it.
    static void record(QByteArray& s, int type, const QByteArray& body) {
        s += u16(type) + u16(int(body.size())) + body;
    }
    static QByteArray bof(int kind) { return u16(0x0600) + u16(kind) + QByteArray(12, '\0'); }
    // A number formula: its tokens, last value 0.
    static void formula(QByteArray& s, int row, const QByteArray& tokens) {
        // Column 0 and format 15, then eight zero bytes, which are the double 0.0. That is the
        // value a cell must still show when its formula is given up.
        record(s, 0x0006,
               u16(row) + u16(0) + u16(15) + QByteArray(8, '\0') + u16(0) + u32(0) +
                   u16(int(tokens.size())) + tokens);
    }
    // The globals (five fonts, 17 cell formats, the 17th centred, the given
    // extra records) and sheets, each index entry pointing at the sheet
    // sheetOf(entry) gives.
    static QByteArray stream(int entries, const std::function<int(int)>& sheetOf,
                             const std::vector<QByteArray>& sheets,
                             const QByteArray& globals = QByteArray()) {
        // Built in two passes, because an index entry comes before the sheet it points at: entries
        // go in with offset 0, and the real offsets are filled in once all sheets are placed.
        QByteArray g;
        record(g, 0x0809, bof(5));
        for (int i = 0; i < 5; ++i)
            record(g, 0x0031,
                   u16(200) + QByteArray(12, '\0') +
                       QByteArray("\x05\x00"
                                  "Arial",
                                  7));
        for (int i = 0; i < 17; ++i) {
            QByteArray xf(20, '\0');
            xf[6] = i == 16 ? '\x02' : '\0';
            record(g, 0x00E0, xf);
        }
        std::vector<qsizetype> offsets;
        for (int i = 0; i < entries; ++i) {
            // Skips the four bytes of type and length that record() puts before the body.
            // Positions are kept rather than pointers, since g may move in memory as it grows.
            offsets.push_back(g.size() + 4);
            const QByteArray name = "S" + QByteArray::number(i);
            // The name's length takes a single byte, followed by a zero byte that marks one-byte
            // characters.
            record(g, 0x0085, u32(0) + u16(0) + char(name.size()) + '\0' + name);
        }
        g += globals;
        record(g, 0x000A, {});
        std::vector<qsizetype> at;
        for (const QByteArray& sheet : sheets) {
            at.push_back(g.size());
            record(g, 0x0809, bof(0x10));
            g += sheet;
            record(g, 0x000A, {});
        }
        // sheetOf may give the same sheet for several entries, which is how overlapping sheets are
        // made, but its result must be below sheets.size(), as the lookup is not checked.
        for (int i = 0; i < entries; ++i)
            qToLittleEndian(quint32(at[std::size_t(sheetOf(i))]),
                            g.data() + offsets[std::size_t(i)]);
        return compoundfile::build(QStringLiteral("Workbook"), g);
    }
};

TEST_F(HostileXls, FilesThatClaimMoreThanTheyHoldAreRefused) {
    QByteArray numbers;
    for (int r = 0; r < 200; ++r)
        record(numbers, 0x0203, u16(r) + u16(0) + u16(15) + QByteArray(8, '\1'));
    // Whole rows of formatted empty cells: two bytes each.
    QByteArray blanks;
    // 2000 rows of 256 columns make 512,000 cells out of about one megabyte. They use format 16,
    // the centred one, so they are formatted cells and not plain empty ones.
    for (int r = 0; r < 2000; ++r) {
        QByteArray b = u16(r) + u16(0);
        for (int c = 0; c < 256; ++c)
            b += u16(16);
        record(blanks, 0x00BE, b + u16(255));
    }
    // A string table of 600,000 one-letter texts.
    QByteArray table;
    {
        QByteArray all = u32(600000) + u32(600000);
        for (int i = 0; i < 600000; ++i)
            all += QByteArray("\x01\x00\x00"
                              "a",
                              4);
        // Each text takes four bytes, so pieces of 2048 * 4 always end between two texts and none
        // is split. With the eight bytes of counts the first body is 8200 bytes, within the 8224 a
        // record may hold.
        record(table, 0x00FC, all.left(8 + 2048 * 4));
        for (qsizetype at = 8 + 2048 * 4; at < all.size(); at += 2048 * 4)
            record(table, 0x003C, all.mid(at, 2048 * 4));
    }
    const std::vector<QByteArray> oneSheet{numbers};
    const struct {
        const char* what;
        QByteArray file;
        const char* says;
    } cases[] = {
        {"index entries sharing one sheet",
         stream(
             50, [](int) { return 0; }, oneSheet),
         "sovrappongono"},
        {"more sheets than a workbook holds",
         stream(
             1025, [](int i) { return i; }, std::vector<QByteArray>(1025)),
         "fogli"},
        {"rows of formatted empty cells", stream(1, [](int) { return 0; }, {blanks}),
         "troppo grande"},
        {"a table of more texts than cells",
         stream(
             1, [](int) { return 0; }, oneSheet, table),
         "troppo grande"},
    };
    // The expected word shows that the intended limit stopped the file, since a slip in the
    // hand-made records would also be refused. Fifty entries on one sheet of 200 numbers, for
    // example, would otherwise grow into 10,000 cells.
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(XlsReader::fromBytes(c.file, &why)) << c.what;
        EXPECT_TRUE(why.contains(QLatin1String(c.says))) << c.what << ": " << why.toStdString();
    }
    // The same sheets, each with an entry of its own, read.
    QString why;
    // The counterpart to the refusals: with one entry for the same sheet the file reads, so the
    // hand-built records themselves are acceptable.
    const auto fine = XlsReader::fromBytes(stream(
                                               1, [](int) { return 0; }, oneSheet),
                                           &why);
    ASSERT_TRUE(fine) << why.toStdString();
    EXPECT_EQ(fine->sheet(0).cells().size(), 200u);
}

TEST_F(HostileXls, FormulasTooDeepOrTooLongKeepTheirValue) {
    const QByteArray one("\x1E\x01\x00", 3); // the number 1
    // Tokens are in postfix order, and each 0x15 puts one pair of parentheses around what precedes
    // it. 8000 levels cost 8003 bytes here but would be 16,001 characters of text.
    auto nested = [&](int levels) { return one + QByteArray(levels, '\x15'); };
    QByteArray sum = one; // 1+1+1+..., 9,999 characters
    // After the first 1, each step adds another 1 and the plus that joins it to the sum so far:
    // 5000 digits and 4999 plus signs.
    for (int i = 0; i < 4999; ++i)
        sum += one + '\x03';
    QByteArray sheet;
    formula(sheet, 0, nested(20));
    formula(sheet, 1, nested(8000));
    formula(sheet, 2, sum);
    // Nearly five hundred such formulas in one sheet, so the cost of giving one up is paid many
    // times over.
    for (int r = 3; r < 500; ++r)
        formula(sheet, r, nested(8000));
    QString why;
    const auto book = XlsReader::fromBytes(stream(1, [](int) { return 0; }, {sheet}), &why);
    // A formula that cannot be kept does not make the file unreadable; only the cell loses it.
    ASSERT_TRUE(book) << why.toStdString();
    const Worksheet& ws = book->sheet(0);
    EXPECT_EQ(ws.cell(0, 0)->formula, QString(20, u'(') + u'1' + QString(20, u')'));
    for (int r = 1; r < 500; ++r) {
        // The cell stays, as a plain number with its saved 0. Row 0, with 20 levels, is checked
        // above as the one whose formula must survive.
        EXPECT_FALSE(ws.cell(r, 0)->isFormula()) << r;
        EXPECT_EQ(ws.cell(r, 0)->value, CellValue::ofNumber(0)) << r;
    }
}
