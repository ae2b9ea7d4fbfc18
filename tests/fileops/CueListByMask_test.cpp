/*
 * Tests the mask matcher and the directory listing built on it. MatchesWildcard is checked against
 * a table of names and masks: case-blind letters, * and ?, bracket sets with ranges and "!"
 * negation, a Cyrillic range, and an unclosed "[" taken literally. ListByMask is run over a tree
 * with a hidden file, a folder named like a match, a symbolic link and an empty folder. The
 * non-recursive call lists only the start folder's matches, whatever their kind; the recursive
 * call must list every entry, not enter the link, and place each folder's contents right after it.
 */
#include "fileops/ListByMask.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::TempTree;

namespace {

// The last three cases show that * backtracks: in "abcabx" the star has to take "abca" so that
// "b?" can match "bx", while "abcab" leaves nothing for "?".
TEST(ListByMask, WildcardsWithSets)
{
    struct Case
    {
        const char *name;
        const char *mask;
        bool match;
    } const cases[] = {
        {"Album.CUE", "*.cue", true},   {"Album.cue.bak", "*.cue", false},
        {"a1.cue", "a?.cue", true},     {"a.cue", "a?.cue", false},
        {"b.cue", "[abc].cue", true},   {"B.cue", "[abc].cue", true},
        {"d.cue", "[abc].cue", false},  {"m.cue", "[a-z].cue", true},
        {"5.cue", "[a-z].cue", false},  {"5.cue", "[!a-z].cue", true},
        {"x.cue", "[!a-z].cue", false}, {"Ж.cue", "[а-я].cue", true},
        {"]x", "[]]x", true},           {"[x", "[x", true}, // an unclosed set stands for itself
        {"cd1", "cd[0-9]*", true},      {"cd", "cd[0-9]*", false},
        {"abcabc", "*b?", true},        {"abcab", "*b?", false},
        {"abcabx", "*b?", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MatchesWildcard(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
            << c.name << " ~ " << c.mask;
    }
}

TEST(ListByMask, RecursiveListingIsDepthFirstAndKeepsEveryAttribute)
{
    TempTree t;
    t.File(QStringLiteral("a.cue"));
    t.File(QStringLiteral(".hidden.cue"));
    t.File(QStringLiteral("b.txt"));
    t.File(QStringLiteral("Sub/c.cue"));
    t.File(QStringLiteral("Sub/Deeper/d.cue"));
    // A folder named x.cue matches the mask itself, so the flat listing reports it by name.
    t.File(QStringLiteral("x.cue/inside.cue")); // a folder whose name matches
    t.File(QStringLiteral("Elsewhere/e.cue"));
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes shell shortcuts on Windows";
#endif
    // link.cue points at Elsewhere. The flat listing reports the link by its own name, and the
    // recursive listing below must not follow it.
    ASSERT_TRUE(
        QFile::link(t.Path(QStringLiteral("Elsewhere")), t.Path(QStringLiteral("link.cue"))));
    t.Folder(QStringLiteral("Empty"));

    // The list starts with one entry that is dropped after the call. If ListByMask cleared the
    // list instead of appending, removeFirst would drop a real match and a name would be missing
    // below.
    QStringList flat {QStringLiteral("kept")};
    ListByMask(QStringLiteral("*.cue"), t.Root(), false, &flat);
    flat.removeFirst();
    QStringList names;
    for (const QString &p : flat)
        names.append(QFileInfo(p).fileName());
    names.sort();
    // Only start-folder entries appear: b.txt fails the mask, Empty does not match, and Sub's
    // c.cue is deeper than a non-recursive call goes.
    EXPECT_EQ(names,
              (QStringList {QStringLiteral(".hidden.cue"), QStringLiteral("a.cue"),
                            QStringLiteral("link.cue"), QStringLiteral("x.cue")}));

    QStringList all;
    ListByMask(QStringLiteral("*"), t.Root(), true, &all);
    const QStringList rel = t.Relative(all);
    // Thirteen entries: the three start-folder files, the folders Sub, Sub/Deeper, x.cue,
    // Elsewhere, Empty and the link, plus c.cue, d.cue, inside.cue and e.cue. Folders are listed
    // as well as files.
    EXPECT_EQ(rel.size(), 13);
    EXPECT_FALSE(rel.contains(QStringLiteral("link.cue/e.cue")));
    // Every folder's contents follow right after the folder itself.
    for (const QString &folder : {QStringLiteral("Sub"), QStringLiteral("Sub/Deeper"),
                                  QStringLiteral("x.cue"), QStringLiteral("Elsewhere")}) {
        const qsizetype at = rel.indexOf(folder);
        ASSERT_GE(at, 0) << qPrintable(folder);
        const QString prefix = folder + QLatin1Char('/');
        // Counts the entries just after the folder that lie inside it, and compares that with the
        // total entries inside it. The two are equal only if none of them is listed elsewhere.
        qsizetype i = at + 1;
        while (i < rel.size() && rel[i].startsWith(prefix))
            ++i;
        const qsizetype inside = std::count_if(
            rel.begin(), rel.end(), [&](const QString &p) { return p.startsWith(prefix); });
        EXPECT_EQ(i - at - 1, inside) << qPrintable(folder);
    }

    QStringList none;
    ListByMask(QStringLiteral("*"), t.Path(QStringLiteral("Empty")), true, &none);
    // An empty folder and a missing path both add nothing, and neither call fails.
    ListByMask(QStringLiteral("*"), t.Path(QStringLiteral("missing")), true, &none);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
