#pragma once

#include "BatchViewOptions.h"
#include "ReadingGridModel.h"
#include "RichText.h"

#include <QByteArray>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class TBatchObject;
struct TSettingsRecord;

// Which parts of the batch a report (and the export) takes in.
struct TReportSelection
{
    bool Overview = true;
    bool Stats = true;
    bool Readings = true;
    bool Notes = true;
    bool Histo = true;
    bool Trend = true;
    bool Pictures = true;

    static TReportSelection From(const TSettingsRecord &settings);
};

struct TReportSettings
{
    TReportSelection Selection;
    bool Compact = false;          // "ReportOutput" 1
    QString CompanyLogo;           // path of the logo picture, may be empty

    static TReportSettings From(const TSettingsRecord &settings);
};

enum TReportTemplate { rtFull, rtCompact };
// Text output always takes the full template and leaves out charts and pictures.
enum TReportOutput { roText = 0, roGraphic = 1 };

enum TReportPage {
    rpCover,               // full: Page1
    rpOverview,            // full: Page2
    rpStatistics,          // full: Page3
    rpCharts,              // full: Page4
    rpPictures,            // full: Page5, compact: Page3
    rpReadings,            // full: Page6
    rpCompact,             // compact: Page1, everything
    rpReadingsContinued    // compact: Page2
};

enum TReportConnection { rcBatches, rcGlobal, rcStatistic, rcReadings1, rcReadings2, rcTrend, rcHisto, rcPicture };

// Where the company logo goes on its canvas: scaled by the smaller ratio,
// at the top, at the right edge when the height limits the scale.
struct TLogoPlacement
{
    QSize Canvas;
    double Scale = 1;
    QRect Target;

    static TLogoPlacement Fit(QSize image, TReportTemplate reportTemplate);
};

// The size a picture is printed from: one narrower than 1000 or wider than
// 2000 pixels is resampled to 1000 wide, keeping its aspect ratio; an empty
// or absurdly large one gives an empty size (a placeholder is printed).
QSize ReportPictureSize(QSize image);
inline constexpr qint64 ReportPictureMaxPixels = qint64{64} * 1024 * 1024;

struct TReportReadingRow
{
    QString Number;
    QString Value;
    QString System;
    QString Limit;
    QString Notes;
    TReadingRowKind Kind = rkCounted;
};

struct TReportStatisticsRow
{
    QString Title;                       // "ReportStats"
    QString StatisticsCaption;           // the "ReportStatsStatistics" parameter while this row is read
    QHash<QString, QString> Fields;      // "ReportStatsMean" ... -> text
};

// One line of a statistics section: the parameter that holds its label and
// the field that holds its value.
struct TReportStatisticsLine
{
    const char *Label;
    const char *Field;
};

struct TReportStatisticsSection
{
    const char *Section;                 // "SectionStatistics" ...
    const char *Title;                   // parameter of its caption
    std::vector<TReportStatisticsLine> Lines;
};

// Everything a printed, PDF or text report of a batch shows: the template
// and its pages after dropping and chaining, the visibility of the
// sections, the report parameters (the captions of the views) and the rows
// of the eight data connections. It is a snapshot: it copies what it needs
// from the batch, so the batch may change or go while the report is drawn.
// Reading rows are formatted when asked for.
class TReportData
{
public:
    TReportData(const TBatchObject &batch, const TBatchViewOptions &options, const TReportSettings &settings,
                TReportOutput output);
    ~TReportData();
    TReportData(const TReportData &) = delete;
    TReportData &operator=(const TReportData &) = delete;

    static constexpr int CompactFirstPageRows = 48;
    static const QString NoBatchMessage;       // "No batch has been opened !"
    static const QString EmptyReportMessage;
    // The sections of the statistics page, in their order on the page.
    static const std::vector<TReportStatisticsSection> &StatisticsSections();
    // The date and time a report shows after "Print date:".
    static QString PrintedNow();

    TReportTemplate Template() const { return FTemplate; }
    TReportOutput Output() const { return FOutput; }
    const TReportSelection &Selection() const { return FSelection; }
    // The remaining pages in their chained order; empty when every page was dropped.
    const std::vector<TReportPage> &Pages() const { return FPages; }
    bool IsEmpty() const { return FPages.empty(); }
    // Why the report cannot be made, or empty: no pages are left
    // (EmptyReportMessage), or notes it is to show are beyond what the notes
    // reader takes (the message of "batch notes" for them).
    QString Problem() const;
    bool SectionVisible(const QString &section) const;
    QString Parameter(const QString &name) const { return FParameters.value(name); }

    int SeriesCount() const;
    int RowCount(TReportConnection connection, int series = 0) const;

    QString BatchesRow(int series) const;
    // RvCCGlobal (the same in every row).
    QString LogoFile() const { return FLogoFile; }
    QString Content() const { return FContent; }
    const QByteArray &RtfNotes() const { return FRtfNotes; }
    // The notes read once from RtfNotes.
    const TRichText &Notes() const { return FNotes; }
    const TRichText &CalPoints() const { return FCalPoints; }
    const TReportStatisticsRow &StatisticRow(int series) const;
    // The heading of a statistics section in a series' block: the
    // "Statistics" section names its series.
    QString StatisticsSectionTitle(const TReportStatisticsRow &row, const TReportStatisticsSection &section) const;
    // Row r of RvCCReadings1 (connection 1) or RvCCReadings2 (2) of a series.
    TReportReadingRow ReadingRow(int series, int connection, int row) const;
    QString TrendName(int series) const;
    QString HistoName(int series) const;

    // The copy of the batch the report was made from (charts, pies, pictures).
    const TBatchObject &Batch() const { return *FBatch; }
    // The file the batch was read from (the copy has none): a report never writes over it.
    const QString &SourceFile() const { return FSourceFile; }
    const TBatchViewOptions &Options() const { return FOptions; }

private:
    void ChoosePages();
    void SetSections();
    void SetParameters(const QString &filePath);
    void SetGlobal(const QString &logoFile);
    void SetStatistics();
    int GridRows(int series) const;
    TReadingGridModel &Grid(int series) const;
    QString SeriesCaption(int series) const;

    std::unique_ptr<TBatchObject> FBatch;
    TBatchViewOptions FOptions;
    TReportSelection FSelection;
    TReportOutput FOutput;
    QString FSourceFile;
    TReportTemplate FTemplate = rtFull;
    std::vector<TReportPage> FPages;
    std::map<QString, bool> FSections;
    QHash<QString, QString> FParameters;
    QString FLogoFile;
    QString FContent;
    QByteArray FRtfNotes;
    TRichText FNotes;
    QString FNotesProblem;
    TRichText FCalPoints;
    std::vector<TReportStatisticsRow> FStatistics;
    mutable std::vector<std::unique_ptr<TReadingGridModel>> FGrids;   // built on first use
};
