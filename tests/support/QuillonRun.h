#pragma once
// Runs the built CQ_Quillon from a test, the way a script would.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace cq::test {

struct QuillonRun
{
    int exitCode = -1; // -1: crashed or timed out
    QString out;
    QString err;
};

struct QuillonRunOptions
{
    QString workingDirectory;     // empty: the test's own
    QProcessEnvironment extraEnv; // added to the test's environment
    QStringList unsetEnv;         // then removed from it
    int timeoutMs = 60000;
    QString program;      // empty: CQ_Quillon; or another built program
    QStringList launcher; // run the program through this command (e.g. setpriv ... --)
};

QString QuillonProgram();

// Runs the program with exactly these arguments and no display at all (the
// batch front must not need one). This thread's event loop keeps running
// meanwhile, so a test server that lives in it can answer.
QuillonRun RunQuillon(const QStringList &args, const QuillonRunOptions &options = {});

} // namespace cq::test
