#pragma once

#include <QString>

class QLabel;
class QWidget;

// The preview of an ultrasonic parameter set in the main window: its name,
// user, remarks and the A-scan of its last measurement, drawn as the
// parameter editor draws it, in the colour scheme in use.
class TZQParamPreview
{
public:
    static constexpr int ImageWidth = 640;
    static constexpr int ImageHeight = 240;

    // host: the file view's (empty) preview panel; appDataDir holds the
    // colour scheme in use.
    TZQParamPreview(QWidget &host, const QString &appDataDir);

    // The parameter file to preview for path, or empty: a ".zqp" with a
    // ".pic" of the same name beside it, or (ultrasonic edition) a ".pic"
    // with a ".zqp" beside it. Extensions match in any case.
    static QString ParameterFileFor(const QString &path, bool ultrasonicEdition);

    // Reads the set and shows it; false (and nothing shown) when the
    // parameter file cannot be read.
    bool Show(const QString &parameterFile);

private:
    QWidget &FHost;
    QString FAppDataDir;
    QLabel *FName = nullptr;
    QLabel *FUser = nullptr;
    QLabel *FText = nullptr;
    QLabel *FImage = nullptr;
};
