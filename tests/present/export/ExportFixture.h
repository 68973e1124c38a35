/*
 * Extends the batch view fixture with workbook export. A test sets content and maxRows, and Export
 * writes the batch into the temporary folder, records the exporter's error if writing fails and
 * returns a reader on the written file. AddNote appends a note to a series, and Text reads one
 * cell's text.
 */
#pragma once

#include "WorkbookReader.h"
#include "present/BatchFixture.h"

#include "present/WorkbookExport.h"

// A batch as in the view tests, exported into the same temporary folder.
class ExportTest : public BatchViewTest
{
protected:
    TWorkbookContent content;
    int maxRows = 0;

    QString Path(const QString &name = QStringLiteral("out.xlsx")) const { return dir.filePath(name); }

    TWorkbookReader Export(const QString &name = QStringLiteral("out.xlsx"))
    {
        TWorkbookExport exporter(*batch, options, content);
        // Zero leaves the exporter's own row limit in place.
        if (maxRows > 0)
            exporter.SetMaxRows(maxRows);
        EXPECT_TRUE(exporter.Write(Path(name))) << exporter.LastError().toStdString();
        return TWorkbookReader(Path(name));
    }

    void AddNote(char kind, int index, const QString &text, int series = 0)
    {
        batch->Series(series).Notes.push_back({kind, index, text});
    }

    static QString Text(const TWorkbookReader::TSheet &sheet, const QString &reference)
    {
        // A reference with no cell yields a default cell, so its text is empty.
        return sheet.Cells.value(reference).Text;
    }
};
