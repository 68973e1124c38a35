#pragma once

#include "present/ReportData.h"
#include "present/ui/ReportDocument.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class TReportCharts;

// A horizontal strip of a report page: a title, a table of fields, lines of
// a rich-text document, a series' statistics, a chart, a picture or rows of
// the readings table. Documents and readings split across pages.
struct TReportBand
{
    enum TKind {
        bkTitle, bkHeading, bkLines, bkFields, bkDocument, bkStatistics, bkChart, bkPicture,
        bkReadingTitle, bkReadingColumns, bkReadingRows, bkPageBreak
    };
    enum TChart { chTrend, chHistogram };

    explicit TReportBand(TKind kind, const QString &text = {}) : Kind(kind), Text(text) {}

    TKind Kind;
    QString Text;                                       // heading, title
    QStringList Lines;                                  // bkLines
    std::vector<std::pair<QString, QString>> Fields;    // bkFields: label, value
    int Index = 0;        // series, picture or document
    int Connection = 1;   // readings: 1 or 2
    int First = 0;        // first row or document line
    int Count = 0;        // rows or lines
    qreal Indent = 0;     // documents: left indent in device pixels
    TChart Chart = chTrend;

    bool Splits() const { return Kind == bkReadingRows || Kind == bkDocument; }
};

// Lays out and draws a report on any paged device (PDF writer, printer,
// print preview). The layout runs first and knows the page count, so the
// footer says "Page n of m" in one pass; the pages are then drawn one after
// the other, each from its few bands, so a long report is never held whole.
class TReportPainter
{
public:
    using TProgress = std::function<bool(int page, int pageCount)>;   // false stops

    // printed: the date and time in the page header.
    TReportPainter(const TReportData &report, const QString &printed);
    ~TReportPainter();

    // Charts recorded beforehand (TReportCharts::Record), which lets the
    // report be painted off the window's thread; without them the charts
    // are made while painting. Not owned; null: none.
    void SetCharts(const TReportCharts *charts);
    // Lays the pages out for the device; returns the page count.
    int Layout(QPagedPaintDevice &device);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Draws every page, starting new pages on the device between them.
    // False when the painter could not start or the progress said stop.
    bool Paint(QPainter &painter, QPagedPaintDevice &device, const TProgress &progress = {});

private:
    void BuildBands();
    void AddCover();
    void AddOverview();
    void AddStatistics();
    void AddCharts(bool trend, bool histogram);
    void AddPictures();
    void AddReadings(int connection);
    void AddCompact();
    void AddDocument(const TRichText &text, qreal indentMm = 0);
    void Place(const TReportBand &band);
    void NewPage();
    qreal SpaceLeft() const { return FBody.height() - FUsed; }
    qreal Height(const TReportBand &band) const;
    qreal UnitHeight(const TReportBand &band, int unit) const;
    qreal StatisticsHeight() const;
    qreal PictureHeight() const;

    void PaintHeader(QPainter &painter, int page) const;
    void PaintBand(QPainter &painter, const TReportBand &band, const QRectF &rect) const;
    void PaintTitle(QPainter &painter, const QRectF &rect) const;
    void PaintFields(QPainter &painter, const TReportBand &band, const QRectF &rect) const;
    void PaintDocument(QPainter &painter, const TReportBand &band, const QRectF &rect) const;
    void PaintStatistics(QPainter &painter, int series, const QRectF &rect) const;
    void PaintChart(QPainter &painter, const TReportBand &band, const QRectF &rect) const;
    void PaintPicture(QPainter &painter, int index, const QRectF &rect) const;
    void PaintReadingColumns(QPainter &painter, const QRectF &rect) const;
    void PaintReadingRows(QPainter &painter, const TReportBand &band, const QRectF &rect) const;
    QString P(const char *name) const { return FReport.Parameter(QString::fromLatin1(name)); }
    qreal Mm(qreal millimetres) const { return millimetres * FDpi / 25.4; }

    const TReportData &FReport;
    QString FPrinted;
    QFont FBodyFont;
    QFont FSmallFont;
    QFont FHeadingFont;
    QFont FTitleFont;
    int FDpi = 72;
    QRectF FPage;
    QRectF FBody;
    qreal FLine = 0;       // line height of the body font
    qreal FRow = 0;        // row height of the readings table
    qreal FUsed = 0;
    std::vector<TReportBand> FBands;
    std::vector<std::vector<TReportBand>> FPages;
    std::vector<std::unique_ptr<TReportDocument>> FDocuments;
    // The documents' lines, each reaching down to the next.
    std::vector<std::vector<TReportDocument::TLine>> FDocumentLines;
    QPagedPaintDevice *FDevice = nullptr;
    std::unique_ptr<TReportCharts> FOwnCharts;
    const TReportCharts *FCharts;
};
