// MakeTrackName with every normaliser option on over 100,000 varied Latin and
// Cyrillic names, next to a plain copy loop over the same strings (the floor),
// plus the folder-path and file-name readers a scan runs per album and file.
//
//   bench_naming_make_track_name [count]

#include "naming/GeneratorMask.h"
#include "naming/NameTemplate.h"

#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cstdio>

using namespace cq;

namespace {

// Builds count pseudo-random titles of 2 to 7 words, since bounded(6) gives 0 to 5. It mixes Latin
// and Cyrillic words, words like ii and xiv, punctuation and an en dash. The fixed seed makes
// every run produce the same titles.
QStringList MakeTitles(int count)
{
    const QStringList words = {
        QStringLiteral("the"),   QStringLiteral("long"),     QStringLiteral("road"),
        QStringLiteral("live"),  QStringLiteral("cd"),       QStringLiteral("ep"),
        QStringLiteral("part"),  QStringLiteral("ii"),       QStringLiteral("xiv"),
        QStringLiteral("mix"),   QStringLiteral("I'm"),      QStringLiteral("rock`n`roll"),
        QStringLiteral("feat."), QStringLiteral("remaster"), QStringLiteral("Вечер"),
        QStringLiteral("ёлка"),  QStringLiteral("Щука"),     QStringLiteral("группа"),
        QStringLiteral("крови"), QStringLiteral("Хмурый"),   QStringLiteral("shchuka"),
        QStringLiteral("yozh"),  QStringLiteral("\u2013"),   QStringLiteral("(demo)"),
        QStringLiteral("vol.2"), QStringLiteral("cdrom"),    QStringLiteral("Liv"),
        QStringLiteral("Zh"),
    };
    const QStringList joins = {QStringLiteral(" "), QStringLiteral("_"), QStringLiteral("  "),
                               QStringLiteral("__"), QStringLiteral(" - ")};
    QRandomGenerator rng(20261213);
    QStringList titles;
    titles.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString t;
        const int n = 2 + int(rng.bounded(6));
        for (int w = 0; w < n; ++w) {
            // Each word after the first is joined by one of five separators, which include doubled
            // blanks and doubled underscores.
            if (w > 0)
                t += joins[int(rng.bounded(joins.size()))];
            QString word = words[int(rng.bounded(words.size()))];
            // About one word in four is upper-cased.
            if (rng.bounded(4) == 0)
                word = word.toUpper();
            t += word;
        }
        // About one title in three gets a blank and a number from 0 to 99 appended.
        if (rng.bounded(3) == 0)
            t += QStringLiteral(" ") + QString::number(rng.bounded(100));
        titles << t;
    }
    return titles;
}

// Runs f once and returns the wall-clock time it took, in seconds.
template<typename F> double Seconds(F f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e9;
}

void Report(const char *what, int count, double seconds)
{
    // The rate is count divided by seconds; a zero time would print an infinite rate.
    std::printf("%-34s %8d items %9.3f s %12.0f items/s\n", what, count, seconds, count / seconds);
}

} // namespace

int main(int argc, char **argv)
{
    // A missing argument means 100,000; a non-numeric or non-positive one is raised to 1.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const QStringList titles = MakeTitles(count);

    // Case, blank, Roman-numeral, transliteration and detransliteration handling are all switched
    // on, the heaviest setting for MakeTrackName.
    NormaliserOptions n;
    n.caseMode = CaseWords;
    n.blankMode = UnderscoresToBlanks;
    n.roman = true;
    n.translit = true;
    n.detranslit = true;
    // Compiled once, as a scan does.
    const NameOptions options(n, true,
                              {QStringLiteral("CD"), QStringLiteral("EP"), QStringLiteral("LP"),
                               QStringLiteral("CDEP"), QStringLiteral("DVD")},
                              true,
                              {QStringLiteral("feat.=ft."), QStringLiteral("Remaster=RM"),
                               QStringLiteral("(demo)=[demo]"), QStringLiteral("&=and"),
                               QStringLiteral("Vol.=vol.")});

    // The floor: a deep copy of every string.
    QList<QString> copies;
    // Reserved before timing, so list growth stays out of the floor.
    copies.reserve(count);
    const double copySeconds = Seconds([&] {
        for (const QString &t : titles)
            copies << QString(t.constData(), t.size());
    });

    qsizetype checksum = 0;
    // Track numbers cycle from 1 to 99: i = 98 gives "99", and i = 99 gives "1" again.
    const double makeSeconds = Seconds([&] {
        for (int i = 0; i < count; ++i) {
            const TrackName r = MakeTrackName(
                QStringLiteral("Some Artist"), QStringLiteral("Some Album"), QStringLiteral("1999"),
                QString::number(i % 99 + 1), titles[i], QStringLiteral("%N - %T"), options);
            // Adding lengths to checksum, which is printed, gives every call an observable result.
            checksum += r.name.size();
        }
    });

    // Names such as "07 - <title>.flac" (for i = 6) are built before timing, so only
    // GetTrackParams is measured.
    const QStringList fileNames = [&] {
        QStringList f;
        f.reserve(count);
        for (int i = 0; i < count; ++i)
            f << QString::number(i % 99 + 1).rightJustified(2, QLatin1Char('0'))
                    + QStringLiteral(" - ") + titles[i] + QStringLiteral(".flac");
        return f;
    }();
    const double trackSeconds = Seconds([&] {
        for (const QString &f : fileNames)
            checksum += GetTrackParams(f, true).Title.size();
    });

    const GenMaskSet masks(
        BuildMaskList({QStringLiteral("%B - %Y - %A"), QStringLiteral("%B\\%Y - %A")}),
        QStringLiteral("%B - %Y - %A"), true);
    // The folder string is built inside the timed loop, so building it is counted too. i = 1 gives
    // ".../Artist 1 - 1999 - <title>". i = 3 gives ".../Artist 3/2001 - <title>". i = 0 gets that
    // second form and also gains "/CD1", since 0 % 5 is 0.
    const double folderSeconds = Seconds([&] {
        for (int i = 0; i < count; ++i) {
            const QString folder = QStringLiteral("/music/collection/Artist ")
                + QString::number(i % 500)
                + (i % 3 ? QStringLiteral(" - 1999 - ") : QStringLiteral("/2001 - ")) + titles[i]
                + (i % 5 ? QString() : QStringLiteral("/CD1"));
            checksum += masks.Read(folder).Album.size();
        }
    });

    Report("plain copy (floor)", count, copySeconds);
    Report("MakeTrackName, every option on", count, makeSeconds);
    Report("GetTrackParams", count, trackSeconds);
    Report("GetGenInfoFromFolder (automatic)", count, folderSeconds);
    // Adding copies.size() makes use of the floor loop's result as well.
    std::printf("checksum %lld\n", static_cast<long long>(checksum + copies.size()));
    return 0;
}
