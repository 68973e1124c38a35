#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Every XML part of a zip container (a workbook) checked by a strict XML 1.0
// parser (xmllint): the parts it refuses, each with the parser's complaint;
// empty when all are well-formed. A part that cannot be read counts too.
// Joined into one text for a test's message.
inline QString MalformedXmlParts(const QString &zipFile)
{
    QProcess list;
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zipFile});
    if (!list.waitForFinished(60000) || list.exitCode() != 0)
        return QStringLiteral("unzip cannot list %1").arg(zipFile);
    QStringList problems;
    const QStringList parts = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (!part.endsWith(QLatin1String(".xml")) && !part.endsWith(QLatin1String(".rels")))
            continue;
        QProcess unzip;
        // unzip takes names as patterns: "[" stands for itself only inside brackets.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zipFile, QString(part).replace(u'[', QStringLiteral("[[]"))});
        unzip.waitForFinished(60000);
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
        lint.write(unzip.readAllStandardOutput());
        lint.closeWriteChannel();
        if (!lint.waitForFinished(60000) || lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
            problems << part + QStringLiteral(": ") + QString::fromUtf8(lint.readAllStandardError()).left(300);
    }
    return problems.join(u'\n');
}
