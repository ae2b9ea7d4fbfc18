#pragma once
// Sample files from other projects' test suites. Our CI keeps them beside the
// clone, in ../shared/fixtures/peer; QUILLON_PEER_FIXTURES names another
// folder. A clone without them skips the tests that read them, each with one
// line naming the folder it looked for.

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

namespace cq::test {

inline QString PeerFixtures()
{
    const char *chosen = std::getenv("QUILLON_PEER_FIXTURES");
    if (chosen && *chosen)
        return QDir::cleanPath(QString::fromLocal8Bit(chosen));
    return QDir::cleanPath(QStringLiteral(CQ_PEER_FIXTURES));
}

inline QString PeerFixture(const QString &relative)
{
    return PeerFixtures() + QLatin1Char('/') + relative;
}

inline bool HavePeerFixtures()
{
    return QFileInfo(PeerFixtures()).isDir();
}

inline std::string PeerFixturesMissing()
{
    return "peer sample files not found in " + PeerFixtures().toStdString()
        + " (set QUILLON_PEER_FIXTURES to their folder)";
}

} // namespace cq::test

// At the top of a test, or of a fixture's SetUp, that reads peer samples.
#define CQ_SKIP_WITHOUT_PEER_FIXTURES()                                                            \
    do {                                                                                           \
        if (!cq::test::HavePeerFixtures())                                                         \
            GTEST_SKIP() << cq::test::PeerFixturesMissing();                                       \
    } while (false)
