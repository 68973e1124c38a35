#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

enum THorizontalAlign : std::uint8_t { haGeneral, haLeft, haCentre, haRight };

// Medium border edges of a cell.
enum TBorderEdge : std::uint8_t { beLeft = 1, beTop = 2, beBottom = 4, beRight = 8 };

// What a cell looks like; the default is the workbook's plain style.
struct TCellStyle
{
    bool Bold = false;
    bool Large = false;            // 12 points
    int Decimals = -1;             // number format "0.00_)" with that many decimals; -1 none
    THorizontalAlign Align = haGeneral;
    std::uint8_t Borders = 0;      // TBorderEdge bits

    auto Key() const { return std::tuple(Bold, Large, Decimals, Align, Borders); }
    bool IsPlain() const { return Key() == TCellStyle{}.Key(); }
};

// The number format of a value shown with the given decimals: "0." and as
// many zeros, then "_)" (room for a closing parenthesis, so numbers line up).
QByteArray NumberFormatOf(int decimals);

// A workbook written cell by cell in constant memory: rows go strictly in
// order, and every call of the writer library is checked. After the first
// failure every further call does nothing, and Close reports it. Rows and
// columns count from 1, as the spreadsheet shows them.
class TXlsxWriter
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxSheetNameLength = 31;

    TXlsxWriter() = default;
    ~TXlsxWriter();
    TXlsxWriter(const TXlsxWriter &) = delete;
    TXlsxWriter &operator=(const TXlsxWriter &) = delete;

    bool Open(const QString &fileName);
    // The name must already be a valid, unique sheet name.
    bool AddSheet(const QString &name);
    void SetColumn(int column, double width, const TCellStyle &style = {});
    void WriteNumber(int row, int column, double value, const TCellStyle &style = {});
    // An empty text writes nothing. utf8: as Utf8 made it, for texts
    // written on every row.
    void WriteText(int row, int column, const QByteArray &utf8, const TCellStyle &style = {});
    void WriteText(int row, int column, const QString &text, const TCellStyle &style = {});
    // An empty cell that shows its style (a frame's border).
    void WriteBlank(int row, int column, const TCellStyle &style);
    // Merges columns first..last of a row; the first cell gets the text.
    void Merge(int row, int first, int last, const QString &text, const TCellStyle &style);
    // Writes the file; false when it or anything before failed.
    bool Close();

    bool Failed() const { return !FError.isEmpty(); }

    // Rows written (over all sheets) and rows expected; asked now and then.
    // False stops the workbook: every later call does nothing and Close
    // fails with CancelledMessage.
    using TProgress = std::function<bool(qint64 rows, qint64 total)>;
    void SetProgress(TProgress progress, qint64 totalRows);
    bool WasCancelled() const { return FError == CancelledMessage; }
    static const QString CancelledMessage;
    // A text as the workbook's XML may hold it (ExportableText), in UTF-8.
    static QByteArray Utf8(const QString &text);

    const QString &Error() const { return FError; }

private:
    lxw_format *Format(const TCellStyle &style);
    bool Check(int error, const char *what);
    void RowReached(int row);

    lxw_workbook *FWorkbook = nullptr;
    lxw_worksheet *FSheet = nullptr;
    std::map<decltype(TCellStyle{}.Key()), lxw_format *> FFormats;
    QString FError;
    TProgress FProgress;
    qint64 FTotalRows = 0;
    qint64 FRowsWritten = 0;
    int FLastRow = 0;
};
