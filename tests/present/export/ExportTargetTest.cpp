#include "present/ExportTarget.h"
#include "support/ScriptedUserDialog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests how an export target's file name is proposed and its extension settled, and that an
// existing file is replaced only after a Yes.
TEST(ExportTarget, ProposalFolderAndExtension)
{
    QTemporaryDir dir;
    // The slash becomes an underscore. Without a batch name the file's base name is used, keeping
    // its inner dots (plate.v2).
    EXPECT_EQ(TExportTarget::ProposedName(QStringLiteral("A/B"), QStringLiteral(".xlsx")), QStringLiteral("A_B.xlsx"));
    EXPECT_EQ(TExportTarget::ProposedName(QString(), QStringLiteral(".pdf"), QStringLiteral("/data/plate.v2.dv7")),
              QStringLiteral("plate.v2.pdf"))
        << "a batch without a name proposes its file's name";
    // The remembered folder is used only if it exists; a missing or empty one falls back to the
    // second argument.
    EXPECT_EQ(TExportTarget::InitialFolder(dir.path(), QStringLiteral("/shown")), dir.path());
    EXPECT_EQ(TExportTarget::InitialFolder(dir.filePath(QStringLiteral("gone")), QStringLiteral("/shown")),
              QStringLiteral("/shown"));
    EXPECT_EQ(TExportTarget::InitialFolder(QString(), QStringLiteral("/shown")), QStringLiteral("/shown"));

    // An extension that matches the kind is kept in any letter case, and the legacy flag also lets
    // a workbook keep .xls. Any other suffix, such as .v2 or .2026, gets the kind's extension
    // appended.
    const struct
    {
        const char *Chosen;
        TExportTarget::TKind Kind;
        bool Legacy;
        const char *Target;
    } cases[] = {
        {"report", TExportTarget::ekWorkbook, false, "report.xlsx"},
        {"report.XLSX", TExportTarget::ekWorkbook, false, "report.XLSX"},
        {"report.xls", TExportTarget::ekWorkbook, true, "report.xls"},
        {"report.xls", TExportTarget::ekWorkbook, false, "report.xls.xlsx"},
        {"report", TExportTarget::ekCsv, false, "report.csv"},
        {"report.csv", TExportTarget::ekCsv, false, "report.csv"},
        {"report", TExportTarget::ekPdf, false, "report.pdf"},
        {"report.v2", TExportTarget::ekPdf, false, "report.v2.pdf"},
        {"report.PDF", TExportTarget::ekPdf, false, "report.PDF"},
        {"notes.2026", TExportTarget::ekText, false, "notes.2026.txt"},
        {"notes.txt", TExportTarget::ekText, false, "notes.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TExportTarget::WithExtension(QString::fromLatin1(c.Chosen), c.Kind, c.Legacy),
                  QString::fromLatin1(c.Target)) << c.Chosen;
}

TEST(ExportTarget, ExistingFileIsReplacedOnlyAfterYes)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("report.xlsx"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ScriptedUserDialog dialog;
    dialog.saveFiles = {dir.filePath(QStringLiteral("report")), dir.filePath(QStringLiteral("report")),
                        dir.filePath(QStringLiteral("new"))};
    // Three chosen files meet two answers. "report" becomes report.xlsx, which exists: Cancel
    // gives an empty result and Yes gives the existing path. "new" asks nothing.
    dialog.answers = {IUserDialog::TAnswer::Cancel, IUserDialog::TAnswer::Yes};
    const auto choose = [&] {
        return TExportTarget::Choose(dialog, TExportTarget::ekWorkbook, QStringLiteral("B"), {}, dir.path(), false);
    };
    EXPECT_EQ(choose(), QString());
    EXPECT_EQ(dialog.questions, QStringList{QStringLiteral("File already exists! Continue ?")});
    EXPECT_EQ(choose(), existing);
    EXPECT_EQ(choose(), dir.filePath(QStringLiteral("new.xlsx")));
    EXPECT_EQ(dialog.questions.size(), 2);
    // Cancel in the dialog ends it without a question.
    EXPECT_EQ(choose(), QString());
    EXPECT_EQ(dialog.questions.size(), 2);
}

} // namespace
