/*
 * Helpers shared by the notes tests. NotesFixture loads a fixture document from the source tree
 * that GAUGE_SOURCE_DIR names. The PrintTo overloads let gtest print rich text and character
 * formats when an expectation on them fails. FormatOf and Format give the actual and the expected
 * character formats that the tests compare.
 */
#pragma once

#include "present/RichText.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

// The small notes documents of tests/present/notes/fixtures, written the way
// common word processors and rich-edit controls write notes.
inline QByteArray NotesFixture(const QString &name)
{
    QFile file(QString::fromLocal8Bit(std::getenv("GAUGE_SOURCE_DIR")) + "/tests/present/notes/fixtures/" + name);
    // A fixture that cannot be opened fails the test with its name, but the function still
    // returns; readAll on the unopened file then gives an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

inline void PrintTo(const TRichCharFormat &f, std::ostream *os)
{
    *os << (f.Bold ? "b" : "") << (f.Italic ? "i" : "") << (f.Underline ? "u" : "") << (f.Strike ? "s" : "")
        << " '" << f.FontFamily.toStdString() << "' " << f.HalfPoints << " color " << (f.HasColor ? int(f.Color) : -1);
}

inline void PrintTo(const TRichText &text, std::ostream *os)
{
    for (const TRichParagraph &p : text.Paragraphs) {
        *os << "\n[align " << p.Alignment << " li " << p.LeftIndent << " ri " << p.RightIndent << " fi "
            << p.FirstIndent << " list " << p.List << "/" << p.ListLevel << "]";
        for (const TRichRun &run : p.Runs) {
            *os << " {";
            PrintTo(run.Format, os);
            *os << ": " << run.Text.toStdString() << "}";
        }
    }
}

// The format of the run holding text; fails the test when no run holds it.
inline TRichCharFormat FormatOf(const TRichText &rich, const QString &text)
{
    for (const TRichParagraph &p : rich.Paragraphs) {
        for (const TRichRun &run : p.Runs) {
            // The first run whose text contains the fragment wins, so a fragment must not also
            // appear in an earlier run.
            if (run.Text.contains(text))
                return run.Format;
        }
    }
    ADD_FAILURE() << "no run holds " << text.toStdString();
    return {};
}

// A negative color, -1 by default, means no color: HasColor is false and Color is 0, so every
// negative value builds the same format.
inline TRichCharFormat Format(bool bold, bool italic, bool underline, bool strike, const QString &family,
                              int halfPoints, int color = -1)
{
    TRichCharFormat f{bold, italic, underline, strike, family, halfPoints, color >= 0, color >= 0 ? std::uint32_t(color) : 0};
    return f;
}
