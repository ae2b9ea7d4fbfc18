/*
 * Tests the text layer under CUE handling. SplitCueLines breaks text into lines. DecodeCueSheet
 * picks an encoding (UTF-8, UTF-8 with a byte order mark, or Windows-1251 for anything else) and
 * keeps it on the sheet, so EncodeCueSheet can give back the same bytes. SaveCueSheet and
 * LoadCueSheet carry a sheet to and from disk. SaveNewCueSheet refuses to overwrite a file that
 * already exists.
 */
#include "fileops/CueFileLine.h"
#include "fileops/CueSheet.h"
#include "platform/Codec1251.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace cq;
using cq::test::TempTree;

namespace {

// CR, LF and CRLF each end a line, a final line end adds no empty line, and empty text gives no
// lines at all.
TEST(CueSheet, LinesEndAtCrLfOrCrLf)
{
    struct Case
    {
        const char *text;
        QStringList lines;
    } const cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\r", {"a", ""}}, // LF CR is two ends
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCueLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(CueSheet, EncodingIsKeptFromLoadToSave)
{
    const QString title = QStringLiteral("TITLE \"Кино — Группа крови\"");
    const QByteArray utf8 = "REM DATE 1988\r\n" + title.toUtf8() + "\r\n";
    const QByteArray bom = "\xEF\xBB\xBF" + utf8;
    const QByteArray cp1251 = "REM DATE 1988\r\n" + EncodeCp1251(QStringLiteral("TITLE \"Кино\""))
        + "\r\n";
    const QByteArray ascii = "TITLE \"x\"\r\n";
    // Not UTF-8, not quite 1251 either (0x98 is undefined there): every byte survives.
    const QByteArray stray = "TITLE \"Bj\xF6rk \x98\"\r\nREM X\r\n";

    struct Case
    {
        const char *what;
        QByteArray bytes;
        CueEncoding encoding;
    } const cases[] = {
        {"utf-8", utf8, CueEncoding::Utf8},
        {"utf-8 with mark", bom, CueEncoding::Utf8WithBom},
        {"1251", cp1251, CueEncoding::Cp1251},
        {"ascii", ascii, CueEncoding::Cp1251},
        {"undefined byte", stray, CueEncoding::Cp1251},
    };
    for (const Case &c : cases) {
        const CueSheet sheet = DecodeCueSheet(c.bytes);
        EXPECT_EQ(sheet.encoding, c.encoding) << c.what;
        // The ASCII sample has one line; every other sample has two.
        EXPECT_EQ(sheet.lines.size(), c.bytes == ascii ? 1 : 2) << c.what;
        EXPECT_EQ(EncodeCueSheet(sheet), c.bytes) << c.what;
    }
    EXPECT_EQ(DecodeCueSheet(utf8).lines[1], title);
    EXPECT_EQ(DecodeCueSheet(cp1251).lines[1], QStringLiteral("TITLE \"Кино\""));
}

TEST(CueSheet, SavingEndsEveryLineAndNeverLosesCharacters)
{
    CueSheet sheet;
    sheet.lines = {QStringLiteral("FILE \"a.flac\" WAVE"), QStringLiteral("  TRACK 01 AUDIO")};
    // Every line, the last included, is written with a CRLF end.
    EXPECT_EQ(EncodeCueSheet(sheet), QByteArray("FILE \"a.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"));

    // A name the code page lacks is not written as '?'.
    sheet.lines[0] = QStringLiteral("FILE \"Björk – Début.flac\" WAVE");
    const QByteArray bytes = EncodeCueSheet(sheet);
    // Decoding the written bytes gives back the same text, so the characters outside the code page
    // survive the save.
    EXPECT_EQ(DecodeCueSheet(bytes).lines, sheet.lines);

    TempTree t;
    const QString path = t.Path(QStringLiteral("a.cue"));
    ASSERT_TRUE(SaveCueSheet(path, sheet));
    CueSheet back;
    ASSERT_TRUE(LoadCueSheet(path, &back));
    EXPECT_EQ(back.lines, sheet.lines);
    // SaveNewCueSheet fails on an existing path, and the next check shows the file keeps the bytes
    // written before.
    EXPECT_FALSE(SaveNewCueSheet(path, CueSheet {}));
    EXPECT_EQ(t.Read(QStringLiteral("a.cue")), bytes); // the existing file is untouched
    EXPECT_FALSE(LoadCueSheet(t.Path(QStringLiteral("missing.cue")), &back));
    // A folder path fails to load just as a missing file does.
    EXPECT_FALSE(LoadCueSheet(t.Root(), &back));
}

} // namespace
