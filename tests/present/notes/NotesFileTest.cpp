/*
 * Tests TNotesFile::Load, which turns a notes file into RTF bytes or an error message. Helpers
 * write fixtures into temporary directories: plain files with optional permissions, and docx
 * archives built part by part with minizip. The docx test parses the loaded RTF back with
 * TRtfReader and checks text, alignment, run formats and list kinds. The file-type test covers
 * rtf, txt, docx and unsupported inputs. The NotesFileDoc fixture points PATH at a private bin
 * directory, so each test decides whether a fake soffice converter exists and how it behaves.
 */
#include "NotesFixture.h"

#include "present/NotesFile.h"
#include "present/RtfPlainText.h"
#include "present/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Empty permissions leave whatever the file got on creation; the fake converter passes owner
// execute here so that it can run.
void WriteFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// A word-processor document as a zip archive of its parts.
void WriteDocx(const QString &path, const std::vector<std::pair<const char *, QByteArray>> &parts)
{
    // APPEND_STATUS_CREATE starts a new archive, and each part is deflated at level 6. The archive
    // holds only the parts passed in, with no content-types or relationship parts.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, bytes] : parts) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
        zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Four paragraphs. The second holds a tab and a line break but stays one paragraph, which is why
// five lines are expected against four paragraphs. Its third run switches bold off with w:val="0",
// and "Ende" is expected to have no formatting.
const QByteArray DocumentXml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:pPr><w:jc w:val="center"/><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:rPr><w:b/><w:sz w:val="32"/><w:rFonts w:ascii="Arial"/></w:rPr><w:t>Prüfbericht</w:t></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">Schicht </w:t></w:r><w:r><w:rPr><w:i/><w:u w:val="single"/><w:color w:val="C00000"/></w:rPr><w:t>rot</w:t></w:r><w:r><w:rPr><w:b w:val="0"/></w:rPr><w:tab/><w:t>Ende</w:t><w:br/><w:t>Zeile</w:t></w:r></w:p>
<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:r><w:t>Grundierung</w:t></w:r></w:p>
<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="2"/></w:numPr></w:pPr><w:r><w:t>Erster Schritt</w:t></w:r></w:p>
</w:body></w:document>)";

// numId 1 maps to abstractNum 0 (bullet) and numId 2 maps to abstractNum 1 (decimal), so the third
// paragraph becomes a bullet item and the fourth is numbered "1.".
const QByteArray NumberingXml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>
<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>
</w:numbering>)";

TEST(NotesFile, DocxOpensWithBoldListsAndCentredText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bericht.docx"));
    WriteDocx(path, {{"word/document.xml", DocumentXml}, {"word/numbering.xml", NumberingXml}});
    const TNotesFileContent content = TNotesFile::Load(path);
    ASSERT_TRUE(content.Ok()) << content.Error.toStdString();
    const TRichText text = TRtfReader::Read(content.Rtf).Text;
    EXPECT_EQ(RichTextLines(text), (QStringList{QStringLiteral("Prüfbericht"), "Schicht rot\tEnde", "Zeile",
                                                QStringLiteral("\u2022 Grundierung"), "1. Erster Schritt"}));
    ASSERT_EQ(text.Paragraphs.size(), 4u);
    EXPECT_EQ(text.Paragraphs[0].Alignment, raCenter);
    EXPECT_EQ(FormatOf(text, QStringLiteral("Prüfbericht")), Format(true, false, false, false, "Arial", 32));
    EXPECT_EQ(FormatOf(text, QStringLiteral("rot")), Format(false, true, true, false, {}, 0, 0xC00000));
    EXPECT_EQ(FormatOf(text, QStringLiteral("Ende")), Format(false, false, false, false, {}, 0));
    EXPECT_EQ(text.Paragraphs[2].List, rlBullet);
    // The w:ind left of 720 and hanging of 360 must come out as LeftIndent 720 and FirstIndent
    // -360, the hanging amount negated.
    EXPECT_EQ(text.Paragraphs[2].LeftIndent, 720);
    EXPECT_EQ(text.Paragraphs[2].FirstIndent, -360);
    EXPECT_EQ(text.Paragraphs[3].List, rlDecimal);
}

// Every kind of notes file: what it becomes, or the message that says why not.
TEST(NotesFile, EachFileTypeLoadsOrSaysWhyNot)
{
    QTemporaryDir dir;
    const QByteArray wordpad = NotesFixture(QStringLiteral("wordpad.rtf"));
    WriteFile(dir.filePath("notes.rtf"), wordpad);
    // The same two lines are written here as UTF-8 with CRLF and below as a single byte 0xE4 with
    // LF; both must load to identical lines.
    WriteFile(dir.filePath("utf8.txt"), "Fläche\r\nzweite ä");
    // The literal is split after \xe4 because c and e are hex digits and would otherwise be read
    // into the escape. The upper-case extension expects the suffix match to ignore case.
    WriteFile(dir.filePath("ansi.TXT"), "Fl\xe4" "che\nzweite \xe4");
    // An .rtf file without an RTF header is still expected to load, as its text wrapped into RTF.
    WriteFile(dir.filePath("plain.rtf"), "nur Text");
    WriteFile(dir.filePath("broken.docx"), "not a zip");
    WriteFile(dir.filePath("notes.odt"), "x");

    EXPECT_EQ(TNotesFile::Load(dir.filePath("notes.rtf")).Rtf, wordpad);   // kept byte for byte
    for (const char *name : {"utf8.txt", "ansi.TXT"}) {
        const TNotesFileContent content = TNotesFile::Load(dir.filePath(name));
        EXPECT_TRUE(TRtfReader::IsRtf(content.Rtf)) << name;
        EXPECT_EQ(RtfPlainLines(content.Rtf), (QStringList{QStringLiteral("Fläche"), QStringLiteral("zweite ä")})) << name;
    }
    EXPECT_EQ(RtfPlainLines(TNotesFile::Load(dir.filePath("plain.rtf")).Rtf), QStringList{"nur Text"});
    EXPECT_TRUE(TRtfReader::IsRtf(TNotesFile::Load(dir.filePath("plain.rtf")).Rtf));

    struct Refused { const char *Name; QString Error; };
    const Refused refused[] = {
        {"notes.odt", TNotesFile::NotSupportedMessage},
        {"missing.txt", QStringLiteral("Cannot open")},
        {"broken.docx", QStringLiteral("not a readable")},
    };
    // missing.txt is never written, so it exercises the open failure; every refusal must also
    // leave Rtf empty.
    for (const Refused &r : refused) {
        const TNotesFileContent content = TNotesFile::Load(dir.filePath(r.Name));
        EXPECT_TRUE(content.Error.contains(r.Error)) << r.Name << ": " << content.Error.toStdString();
        EXPECT_TRUE(content.Rtf.isEmpty()) << r.Name;
    }
}

// ".doc" goes through the converter on PATH; without one it is not
// supported, and a converter that hangs or fails is an error, not notes.
class NotesFileDoc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // PATH is replaced by the private bin directory alone, so no installed converter is found;
        // TearDown restores the saved value.
        FSavedPath = qgetenv("PATH");
        WriteFile(FDir.filePath("bericht.doc"), "binary word document");
        QDir().mkpath(FDir.filePath("bin"));
        qputenv("PATH", QFile::encodeName(FDir.filePath("bin")));
    }
    void TearDown() override
    {
        qputenv("PATH", FSavedPath);
        // The timeout is static state shared by all tests, and one test lowers it, so it is reset
        // after each test.
        TNotesFile::ConverterTimeoutMs = 60000;
    }
    void Converter(const QByteArray &script)
    {
        // The shebang names its interpreter by absolute path because PATH holds only the bin
        // directory, which is also why the hanging script calls /bin/sleep in full.
        WriteFile(FDir.filePath("bin/soffice"), "#!/bin/sh\n" + script,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    TNotesFileContent Load() { return TNotesFile::Load(FDir.filePath("bericht.doc")); }

    QTemporaryDir FDir;
    QByteArray FSavedPath;
};

TEST_F(NotesFileDoc, WithoutConverterDocIsNotSupported)
{
    EXPECT_FALSE(TNotesFile::CanConvertDoc());
    EXPECT_EQ(Load().Error, TNotesFile::NotSupportedMessage);
    // The trailing space keeps "*.docx" from matching "*.doc".
    EXPECT_FALSE(TNotesFile::DialogFilter().contains("*.doc "));
}

TEST_F(NotesFileDoc, ConvertedDocumentBecomesTheNotes)
{
    // The arguments end with --outdir DIR FILE, as the office suite takes them.
    Converter(R"(
while [ "$1" != "--outdir" ]; do shift; done
printf '{\\rtf1\\ansi {\\b fett} normal}' > "$2/bericht.rtf"
)");
    // The fake writes a file named after the input with .rtf into the directory that follows
    // --outdir, and those bytes must come back unchanged.
    const TNotesFileContent content = Load();
    ASSERT_TRUE(content.Ok()) << content.Error.toStdString();
    EXPECT_EQ(content.Rtf, QByteArray("{\\rtf1\\ansi {\\b fett} normal}"));
    // The filter is expected to offer .doc now that a soffice is on PATH at call time.
    EXPECT_TRUE(TNotesFile::DialogFilter().contains("*.doc "));
}

TEST_F(NotesFileDoc, FailingOrHangingConverterIsAnError)
{
    Converter("echo 'source file could not be loaded'; exit 1\n");
    // The converter's own output text must appear in the error.
    EXPECT_TRUE(Load().Error.contains("source file could not be loaded")) << Load().Error.toStdString();
    // exec lets sleep replace the shell, so the started process is the one that hangs; a 300 ms
    // limit against a 30 s sleep forces the timeout path.
    Converter("exec /bin/sleep 30\n");
    TNotesFile::ConverterTimeoutMs = 300;
    const TNotesFileContent content = Load();
    EXPECT_TRUE(content.Error.contains("did not finish")) << content.Error.toStdString();
    EXPECT_TRUE(content.Rtf.isEmpty());
}

} // namespace
