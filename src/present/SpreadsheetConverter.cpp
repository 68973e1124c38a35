#include "SpreadsheetConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

QString TSpreadsheetConverter::Program()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString TSpreadsheetConverter::Convert(const QString &source, const QString &format, const QString &outDir,
                                       QString &error, int timeoutMs)
{
    const QString program = Program();
    if (program.isEmpty()) {
        error = QStringLiteral("LibreOffice (soffice) is not installed");
        return {};
    }
    QTemporaryDir profile;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                            QStringLiteral("--outdir"), outDir, source});
    if (!process.waitForStarted()) {
        error = QStringLiteral("LibreOffice could not be started: %1").arg(process.errorString());
        return {};
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        error = QStringLiteral("LibreOffice did not finish the conversion in %1 s").arg(timeoutMs / 1000);
        return {};
    }
    const QString target = QDir(outDir).filePath(QFileInfo(source).completeBaseName() + u'.' + format);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo(target).isFile()) {
        error = QStringLiteral("LibreOffice could not convert the file: %1")
                    .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
        return {};
    }
    return target;
}
