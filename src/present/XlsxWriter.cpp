/*
 * Wraps the libxlsxwriter C library. Open creates a constant-memory workbook, AddSheet makes each
 * new sheet the target of later write calls, and Close writes the file. Every library result
 * passes through Check, which keeps only the first error; from then on Failed turns every write
 * call into a no-op. Each distinct cell style becomes one library format, created once and cached
 * by its key. Number and text writes also count rows for the progress callback, and a false answer
 * from it is stored as the error CancelledMessage.
 */
#include "XlsxWriter.h"

#include "ExportValue.h"

#include <xlsxwriter.h>

#include <QFile>

QByteArray NumberFormatOf(int decimals)
{
    // For example, 2 decimals give "0.00_)", and 0 or fewer give "0_)".
    QByteArray format = "0";
    if (decimals > 0)
        format += '.' + QByteArray(decimals, '0');
    return format + "_)";
}

TXlsxWriter::~TXlsxWriter()
{
    // A workbook abandoned after a failure still frees its memory; the file
    // it leaves is the caller's temporary file.
    if (FWorkbook)
        workbook_close(FWorkbook);
}

bool TXlsxWriter::Check(int error, const char *what)
{
    // Only the first error is kept, so the message names the call that failed first rather than a
    // later one refused because of it.
    if (error == LXW_NO_ERROR)
        return true;
    if (FError.isEmpty())
        FError = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error))));
    return false;
}

bool TXlsxWriter::Open(const QString &fileName)
{
    lxw_workbook_options options = {};
    // In constant-memory mode the library writes each row out once a later row begins, which is
    // why rows must come strictly in order.
    options.constant_memory = LXW_TRUE;
    // encodeName gives the file name in the local file-system encoding that the C library expects.
    const QByteArray name = QFile::encodeName(fileName);
    FWorkbook = workbook_new_opt(name.constData(), &options);
    if (!FWorkbook)
        FError = QStringLiteral("Cannot create the workbook");
    return FWorkbook != nullptr;
}

bool TXlsxWriter::AddSheet(const QString &name)
{
    if (Failed())
        return false;
    const QByteArray utf8 = Utf8(name);
    // The name is validated first so that a refused name yields the library's reason rather than
    // only a null sheet.
    if (!Check(workbook_validate_sheet_name(FWorkbook, utf8.constData()), "Sheet name refused"))
        return false;
    FSheet = workbook_add_worksheet(FWorkbook, utf8.constData());
    if (!FSheet)
        FError = QStringLiteral("Cannot add the sheet %1").arg(name);
    return FSheet != nullptr;
}

lxw_format *TXlsxWriter::Format(const TCellStyle &style)
{
    // A plain style uses the library's default format (null). Any other style gets one format per
    // distinct key, created on first use and reused after that.
    if (style.IsPlain())
        return nullptr;
    auto found = FFormats.find(style.Key());
    if (found != FFormats.end())
        return found->second;
    lxw_format *format = workbook_add_format(FWorkbook);
    if (!format) {
        Check(LXW_ERROR_MEMORY_MALLOC_FAILED, "Cannot add a cell format");
        return nullptr;
    }
    if (style.Bold)
        format_set_bold(format);
    if (style.Large)
        format_set_font_size(format, 12);
    if (style.Decimals >= 0)
        format_set_num_format(format, NumberFormatOf(style.Decimals).constData());
    // Indexed by THorizontalAlign: haLeft (1) gives left, haCentre (2) centre, and haRight (3)
    // right.
    static constexpr std::uint8_t aligns[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
    if (style.Align != haGeneral)
        format_set_align(format, aligns[style.Align]);
    if (style.Borders & beLeft)
        format_set_left(format, LXW_BORDER_MEDIUM);
    if (style.Borders & beTop)
        format_set_top(format, LXW_BORDER_MEDIUM);
    if (style.Borders & beBottom)
        format_set_bottom(format, LXW_BORDER_MEDIUM);
    if (style.Borders & beRight)
        format_set_right(format, LXW_BORDER_MEDIUM);
    FFormats.emplace(style.Key(), format);
    return format;
}

void TXlsxWriter::SetColumn(int column, double width, const TCellStyle &style)
{
    if (Failed())
        return;
    // Rows and columns are 1-based here and 0-based in the library, hence the minus one.
    const auto col = static_cast<lxw_col_t>(column - 1);
    Check(worksheet_set_column(FSheet, col, col, width, Format(style)), "Cannot set a column");
}

QByteArray TXlsxWriter::Utf8(const QString &text)
{
    return ExportableText(text).toUtf8();
}

const QString TXlsxWriter::CancelledMessage = QStringLiteral("The export was cancelled.");

void TXlsxWriter::SetProgress(TProgress progress, qint64 totalRows)
{
    FProgress = std::move(progress);
    FTotalRows = totalRows;
}

// Progress is told after this many rows.
void TXlsxWriter::RowReached(int row)
{
    constexpr qint64 ProgressRows = 4096;
    // Cells on the same row count once, and each change of row number counts as one row. The
    // callback is asked at every 4096th count, and a false answer records the cancel message
    // unless an error came first.
    if (row == FLastRow)
        return;
    FLastRow = row;
    if (++FRowsWritten % ProgressRows == 0 && FProgress && !FProgress(FRowsWritten, FTotalRows) && !Failed())
        FError = CancelledMessage;
}

void TXlsxWriter::WriteNumber(int row, int column, double value, const TCellStyle &style)
{
    RowReached(row);
    if (Failed())
        return;
    Check(worksheet_write_number(FSheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1), value,
                                 Format(style)),
          "Cannot write a number");
}

void TXlsxWriter::WriteText(int row, int column, const QByteArray &utf8, const TCellStyle &style)
{
    // The row is counted before the empty check, so a row holding only empty texts still counts
    // toward progress.
    RowReached(row);
    if (Failed())
        return;
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(column - 1);
    // An empty text leaves the cell empty; the column's format shows there.
    if (utf8.isEmpty())
        return;
    Check(worksheet_write_string(FSheet, r, c, utf8.constData(), Format(style)), "Cannot write a text");
}

void TXlsxWriter::WriteText(int row, int column, const QString &text, const TCellStyle &style)
{
    WriteText(row, column, Utf8(text), style);
}

void TXlsxWriter::WriteBlank(int row, int column, const TCellStyle &style)
{
    // Blank cells and merges do not count rows for progress.
    if (Failed())
        return;
    Check(worksheet_write_blank(FSheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1),
                                Format(style)),
          "Cannot write a cell");
}

void TXlsxWriter::Merge(int row, int first, int last, const QString &text, const TCellStyle &style)
{
    if (Failed())
        return;
    const auto r = static_cast<lxw_row_t>(row - 1);
    const QByteArray utf8 = Utf8(text);
    Check(worksheet_merge_range(FSheet, r, static_cast<lxw_col_t>(first - 1), r, static_cast<lxw_col_t>(last - 1),
                                utf8.constData(), Format(style)),
          "Cannot merge cells");
}

bool TXlsxWriter::Close()
{
    // A workbook never opened, or already closed, gives false without setting an error.
    if (!FWorkbook)
        return false;
    const lxw_error error = workbook_close(FWorkbook);
    // FWorkbook is cleared so the destructor does not close it a second time. Close is false
    // whenever any call failed, including a cancel, even when the library wrote the file.
    FWorkbook = nullptr;
    Check(error, "Cannot write the workbook");
    return !Failed();
}
