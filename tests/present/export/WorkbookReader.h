/*
 * Reads an xlsx workbook back for test assertions by piping single parts out of the zip with the
 * unzip tool and parsing them with a streaming XML reader. The constructor does all the work.
 * ReadStyles turns the cell formats in styles.xml into a table of TStyle, then ReadSheets lists
 * the sheets from workbook.xml and fills each TSheet from its worksheet part. Cells keep only the
 * index of their format, and StyleOf resolves that index against the table later. Each later call
 * to Entry runs unzip again.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

// A written workbook read back from its zip container (with the unzip tool)
// and its sheet XML: names in order, cells with their values and styles,
// merged ranges, column widths.
class TWorkbookReader
{
public:
    // The defaults describe an unstyled cell (General format, not bold, size 11, no alignment or
    // borders), and StyleOf returns them for any index outside the table.
    struct TStyle
    {
        QString NumberFormat;      // empty: General
        bool Bold = false;
        double Size = 11;
        QString Align;             // "center", "right", "left" or empty
        QString Borders;           // the medium edges as letters "ltbr"
    };
    // IsNumber is set only when a v element is read for a cell without a t attribute. Text comes
    // only from t elements inside the sheet, so a shared-string cell keeps its string index in
    // Number and has an empty Text.
    struct TCell
    {
        bool IsNumber = false;
        QString Text;
        double Number = 0;
        int Style = 0;
    };
    struct TSheet
    {
        QString Name;
        QMap<QString, TCell> Cells;        // by reference ("B12")
        QStringList Merges;                // "B2:D2"
        QMap<int, double> Widths;          // column (1 = A) -> width
        // The r of the last row element read, or 0 when the sheet has no rows.
        int LastRow = 0;
    };

    explicit TWorkbookReader(const QString &fileName) : FFileName(fileName)
    {
        ReadStyles();
        ReadSheets();
    }

    // True when workbook.xml listed at least one sheet; a missing file, a non-zip file or an
    // absent unzip all give empty output and so false.
    bool Valid() const { return FValid; }
    const std::vector<TSheet> &Sheets() const { return FSheets; }
    QStringList SheetNames() const
    {
        QStringList names;
        for (const TSheet &sheet : FSheets)
            names << sheet.Name;
        return names;
    }
    // An unknown name gets a shared, empty, static sheet rather than an error, so callers always
    // receive a reference.
    const TSheet &Sheet(const QString &name) const
    {
        for (const TSheet &sheet : FSheets) {
            if (sheet.Name == name)
                return sheet;
        }
        static const TSheet none;
        return none;
    }
    TStyle StyleOf(const TCell &cell) const
    {
        return cell.Style >= 0 && cell.Style < static_cast<int>(FStyles.size()) ? FStyles[static_cast<std::size_t>(cell.Style)]
                                                                                : TStyle{};
    }
    // Runs unzip -p for one part per call and returns whatever it wrote to stdout within 120000 ms
    // (two minutes). The exit status is not checked, so a failure shows only as empty or short
    // output.
    QByteArray Entry(const QString &path) const
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), FFileName, path});
        unzip.waitForFinished(120000);
        return unzip.readAllStandardOutput();
    }

private:
    void ReadStyles()
    {
        QXmlStreamReader xml(Entry(QStringLiteral("xl/styles.xml")));
        QMap<int, QString> numberFormats;
        struct TFont { bool Bold = false; double Size = 11; };
        std::vector<TFont> fonts;
        std::vector<QString> borders;
        // Holds the last container opened. Because of this, xf elements under cellStyleXfs are not
        // taken as cell formats, and the children of fonts and borders go to the right list.
        QString section;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            const auto name = xml.name();
            const auto attributes = xml.attributes();
            if (name == u"numFmt") {
                // Only custom formats are listed here; a built-in numFmtId has no entry and later
                // yields an empty NumberFormat.
                numberFormats[attributes.value(QLatin1String("numFmtId")).toInt()] = attributes.value(QLatin1String("formatCode")).toString();
            } else if (name == u"fonts" || name == u"borders" || name == u"cellXfs" || name == u"cellStyleXfs") {
                section = name.toString();
            } else if (name == u"font" && section == u"fonts") {
                fonts.emplace_back();
            } else if (name == u"b" && section == u"fonts") {
                fonts.back().Bold = true;
            } else if (name == u"sz" && section == u"fonts") {
                fonts.back().Size = attributes.value(QLatin1String("val")).toDouble();
            } else if (name == u"border" && section == u"borders") {
                borders.emplace_back();
            } else if (section == u"borders" && attributes.value(QLatin1String("style")) == u"medium") {
                // Any child of a border with style medium adds the first letter of its element
                // name, in XML order. For example, <left style="medium"/> followed by <bottom
                // style="medium"/> gives "lb".
                borders.back() += name.at(0);
            } else if (name == u"xf" && section == u"cellXfs") {
                TStyle style;
                style.NumberFormat = numberFormats.value(attributes.value(QLatin1String("numFmtId")).toInt());
                const auto font = attributes.value(QLatin1String("fontId")).toUInt();
                if (font < fonts.size()) {
                    style.Bold = fonts[font].Bold;
                    style.Size = fonts[font].Size;
                }
                const auto border = attributes.value(QLatin1String("borderId")).toUInt();
                if (border < borders.size())
                    style.Borders = borders[border];
                FStyles.push_back(style);
            } else if (name == u"alignment" && section == u"cellXfs") {
                // An alignment element is a child of its xf, so it belongs to the style pushed
                // just before it.
                FStyles.back().Align = attributes.value(QLatin1String("horizontal")).toString();
            }
        }
    }

    void ReadSheets()
    {
        QXmlStreamReader xml(Entry(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            if (xml.readNextStartElement() && xml.name() == u"sheet") {
                TSheet sheet;
                sheet.Name = xml.attributes().value(QLatin1String("name")).toString();
                FSheets.push_back(sheet);
            }
        }
        FValid = !FSheets.empty();
        // The i-th sheet listed is paired with xl/worksheets/sheet(i+1).xml, so names match
        // contents only when the parts are numbered in workbook order.
        for (std::size_t i = 0; i < FSheets.size(); ++i)
            ReadSheet(FSheets[i], Entry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)));
    }

    static void ReadSheet(TSheet &sheet, const QByteArray &data)
    {
        QXmlStreamReader xml(data);
        QString reference;
        TCell cell;
        bool numeric = false;
        while (!xml.atEnd()) {
            xml.readNext();
            // A cell is stored at its closing tag, after its v and t children have been read. An
            // empty <c/> also reports an end element and is stored with its defaults.
            if (xml.isEndElement() && xml.name() == u"c") {
                sheet.Cells[reference] = cell;
                continue;
            }
            if (!xml.isStartElement())
                continue;
            const auto attributes = xml.attributes();
            if (xml.name() == u"row") {
                sheet.LastRow = attributes.value(QLatin1String("r")).toInt();
            } else if (xml.name() == u"c") {
                reference = attributes.value(QLatin1String("r")).toString();
                cell = {};
                // A missing s attribute reads as 0, the first style.
                cell.Style = attributes.value(QLatin1String("s")).toInt();
                // Cells without a t attribute count as numbers; any t value marks the cell as
                // non-numeric.
                numeric = attributes.value(QLatin1String("t")).isEmpty();
            } else if (xml.name() == u"v") {
                cell.IsNumber = numeric;
                cell.Number = xml.readElementText().toDouble();
            } else if (xml.name() == u"t") {
                cell.Text = xml.readElementText();
            } else if (xml.name() == u"mergeCell") {
                sheet.Merges << attributes.value(QLatin1String("ref")).toString();
            } else if (xml.name() == u"col") {
                // Expands each col range. For example, min 2, max 4 and width 12 set columns 2, 3
                // and 4 (B to D) to 12.
                for (int c = attributes.value(QLatin1String("min")).toInt(); c <= attributes.value(QLatin1String("max")).toInt(); ++c)
                    sheet.Widths[c] = attributes.value(QLatin1String("width")).toDouble();
            }
        }
    }

    QString FFileName;
    bool FValid = false;
    std::vector<TStyle> FStyles;
    std::vector<TSheet> FSheets;
};
