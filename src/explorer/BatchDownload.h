#pragma once

#include "GaugeTreeNode.h"

#include "comm/Buffer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TBatchObject;
class TGaugeExplorer;

// Copies batches (and, in the ultrasonic edition, parameter sets) from the
// connected gauge into files: one batch file per batch with its
// parameters, calibrations and one series per layer; a parameter-set file
// per parameter set.
class TBatchDownload
{
public:
    static const QString NoDataText;        // "No data available for transmission !"
    static const QString ReadingErrorText;  // "Data reading error!"

    // drRefused: the PC side refused the element (its file could not be placed);
    // the gauge was not asked.
    enum TResult { drDone, drFailed, drSkipped, drRefused };

    explicit TBatchDownload(TGaugeExplorer &explorer);

    // The download action: every checked batch and parameter set (or the
    // selected one when none is checked) into folder; checked directories
    // are created below folder and, with mirror, the elements land in them.
    // Elements in named count as checked, also those without a check box
    // (the command line's paths). True when every element was downloaded
    // completely.
    bool DownloadChecked(const QString &folder, bool mirror = true, const std::vector<TGaugeTreeNode *> &named = {});
    // One element; mirror keeps the gauge's directories below folder.
    TResult DownloadElement(TGaugeTreeNode *node, const QString &folder, bool mirror);

    // Batch-file extension without the dot (dv7 or zq7).
    QString BatchExtension;
    // The files written and the elements that could not be read completely
    // (a cancelled one leaves no file).
    QStringList WrittenFiles;
    QStringList IncompleteElements;
    // Elements not started: the gauge stopped answering, or their path
    // would have left the target folder.
    QStringList NotDownloaded;
    std::function<void(const QString &file)> OnFileWritten;
    // The default notes document ("NotesDefaultDir" when "UseDefaultNotes"
    // is on; empty for none): every downloaded batch gets it as its notes.
    // A document that does not exist is left out; one that cannot be read
    // is reported once and left out.
    QString DefaultNotesFile;

    // The parameters and calibrations of the batch with handle, as live
    // readings take them: one series, no time stamps, layers or parameter
    // set, all six calibration points. False when the parameter file could
    // not be opened or a required parameter was not answered.
    bool ReadImportParameters(quint16 handle, TBatchObject &batch);

    // The node's ancestors that are directories, each followed by "\".
    static QString DirectoryPart(const TGaugeTreeNode *node);
    // The names of the same directories, top first.
    static QStringList DirectoryNames(const TGaugeTreeNode *node);

private:
    // prAbsent: not in the gauge's parameter table; prFailed: the read got
    // no answer or was refused (the batch is then incomplete).
    enum TParamRead { prAbsent, prFailed, prEmpty, prValue };
    // Required and optional batch parameters by name (answer in FValue).
    TParamRead ReadParam(const QString &name, quint8 index);
    bool ReadByte(const QString &name, quint8 index, int &value);
    bool ReadWord(const QString &name, quint8 index, int &value);
    bool ReadSingle(const QString &name, quint8 index, double &value);
    // False only when the gauge did not answer; value stays when it has none.
    bool ReadOptionalSingle(const QString &name, quint8 index, double &value);

    // The file the element is written to, below folder; empty (and the
    // element listed in NotDownloaded) when it would lie outside.
    QString TargetFile(TGaugeTreeNode *node, const QString &folder, bool mirror);
    TResult DownloadBatch(TGaugeTreeNode *node, const QString &fileName);
    bool ReadBatchParameters(TGaugeTreeNode *node, TBatchObject &batch, int &seriesCount);
    bool ReadSeriesLimits(TBatchObject &batch, int seriesCount);
    bool ReadCalibrations(TBatchObject &batch);
    bool ReadReadings(TGaugeTreeNode *node, TBatchObject &batch, int seriesCount);
    TResult DownloadParameterSet(TGaugeTreeNode *node, const QString &fileName);
    // Reads length bytes of the open file from its start in chunks; a lost
    // or garbled chunk is asked again after setting the position back.
    bool ReadSequential(quint32 length, quint8 chunk, QByteArray &bytes, qsizetype limit = -1);
    QString ParameterSetName(quint16 handle);
    QString SearchGaugeForHandle(quint16 handle);
    void ReportIncomplete(const QString &name, const QString &fileName);
    const QByteArray &DefaultNotes();
    // "Data reading error!", unless the work was cancelled.
    void ReadingError();

    TGaugeExplorer &FExplorer;
    TBuffer FValue{};
    const TTreeData *FRoot = nullptr;
    quint8 FSensorFlags = 0;
    int FTargetNumber = 1;
    int FCalTypeNumber = 0;
    bool FTimeStamp = false;
    bool FParamFailed = false;  // a parameter read of this batch got no answer
    std::optional<QByteArray> FDefaultNotes;   // read at the first batch
    bool FImport = false;                      // ReadImportParameters is reading
};
