/*
 * Builds the texts a statistics view shows for one series. Of formats each field of the series
 * data, with dashes wherever a value is missing, and FillVisibility then derives which groups are
 * shown or editable from the batch's cal type, probe class and target. Thickness texts use the
 * view's thickness format; ratio and percentage texts are printed with a '.' that is then swapped
 * for the format's decimal separator.
 */
#include "StatisticsTexts.h"

#include "store/batch/BatchObject.h"

#include <cmath>

namespace {

QString CountText(const QString &share, int count)
{
    // The share in parentheses, then the count padded to six places; for example "25%" and 7 give
    // "(25%)" followed by two spaces and "     7".
    return QString::asprintf("(%s)  %6d", qUtf8Printable(share), count);
}

QString WithSeparator(QString text, QChar separator)
{
    // Replaces every '.', so it is only applied to numbers printed by asprintf; for example
    // "1.333" with ',' becomes "1,333".
    return text.replace(QLatin1Char('.'), separator);
}

QString ThicknessOrDashes(double value, int extraDecimals, const TThicknessFormat &format)
{
    // Both NaN and infinite values show as missing.
    if (std::isnan(value) || std::isinf(value))
        return MissingValueText;
    return FormatThickness(value, extraDecimals, format).Text;
}

QString RatioOrDashes(double value, QChar separator)
{
    // Only NaN counts as missing here. Values print with three decimals; for example 1.33333
    // becomes "1.333".
    return std::isnan(value) ? MissingValueText : WithSeparator(QString::asprintf("%.3f", value), separator);
}

void FillVisibility(TStatisticsTexts &texts, const TBatchObject &batch, int series)
{
    const int calType = batch.CalTypeNumber();
    texts.LimitsVisible = calType > 0;
    texts.NDFTVisible = calType == 8;
    // For series 0 of an NDFT batch, the upper limit is hidden and no limit or block size can be
    // edited.
    const bool ndftTotal = texts.NDFTVisible && series == 0;
    texts.UpperLimitVisible = !ndftTotal;
    texts.UpperLimitEditable = !ndftTotal;
    texts.LowerLimitEditable = !ndftTotal && calType > 0;
    texts.BlockSizeEditable = !ndftTotal;
    texts.LimitsCaption = TStatisticsTexts::LimitsCaptionOf(QStringLiteral("Limits"), batch.ProbeClass(),
                                                            batch.TargetNumber());
}

} // namespace

TStatisticsTexts TStatisticsTexts::Of(const TBatchObject &batch, int series, const TBatchViewOptions &options)
{
    const TStatData &data = batch.Series(series);
    const TThicknessFormat &format = options.Format;
    const QChar separator = format.DecimalSeparator;
    TStatisticsTexts texts;
    texts.AboveCount = CountText(data.AboveText, data.AboveCount);
    texts.WithinCount = CountText(data.WithinText, data.WithinCount);
    texts.BelowCount = CountText(data.BelowText, data.BelowCount);
    // "%%" prints a literal percent sign.
    texts.Count = QString::asprintf("(100%%)  %6d", data.Count);
    // Without values the mean, deviation and median are zeros that describe nothing.
    const bool hasValues = data.Count > 0;
    texts.Mean = hasValues ? FormatThickness(data.Mean, 1, format).Text : MissingValueText;
    texts.StdDev = hasValues ? FormatThickness(data.StdDev, 1, format).Text : MissingValueText;
    // Two decimals in a field of five; for example 3.14159 becomes " 3.14%".
    texts.CV = hasValues ? WithSeparator(QString::asprintf("%5.2f%%", data.CV), separator) : MissingValueText;
    texts.Median = hasValues ? FormatThickness(data.Median, 0, format).Text : MissingValueText;
    texts.Cp = RatioOrDashes(data.Cp, separator);
    texts.Cpk = RatioOrDashes(data.Cpk, separator);
    texts.UpperLimit = ThicknessOrDashes(data.UpperLimit, 0, format);
    texts.LowerLimit = ThicknessOrDashes(data.LowerLimit, 0, format);
    texts.LimitRange = ThicknessOrDashes(data.LimitRange, 0, format);
    texts.Offset = ThicknessOrDashes(data.Offset, 0, format);
    texts.Rough = ThicknessOrDashes(data.Rough, 0, format);
    texts.Max = ThicknessOrDashes(data.Max, 0, format);
    texts.Min = ThicknessOrDashes(data.Min, 0, format);
    // The range is missing whenever the series has no values, even when it holds a number.
    texts.Range = hasValues ? ThicknessOrDashes(data.Range, 0, format) : MissingValueText;
    texts.BlockSize = QString::number(batch.BlockSize());
    texts.NDFT = ThicknessOrDashes(data.NDFT, 0, format);
    texts.NDFTAbove = data.NDFTAboveText;
    texts.NDFTBelow = data.NDFTBelowText;
    texts.Rule9010 = data.Rule9010 ? QStringLiteral("pass") : QStringLiteral("fail");
    FillVisibility(texts, batch, series);
    return texts;
}

QString TStatisticsTexts::LimitsCaptionOf(const QString &caption, int probeClass, int targetNumber)
{
    QString base = caption;
    // Cuts at the first " (" so that an earlier suffix is replaced rather than doubled; "Limits
    // (Ferrous)" with target 2 gives "Limits (NonFerrous)".
    const qsizetype suffix = base.indexOf(QStringLiteral(" ("));
    if (suffix >= 0)
        base.truncate(suffix);
    // Probe classes outside pcF to pcFN, and targets other than 1 and 2, get the bare caption.
    if (probeClass < pcF || probeClass > pcFN)
        return base;
    if (targetNumber == 1)
        return base + QStringLiteral(" (Ferrous)");
    if (targetNumber == 2)
        return base + QStringLiteral(" (NonFerrous)");
    return base;
}
