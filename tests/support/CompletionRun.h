#pragma once
// Runs a program's shell completion script the way the shell would for a
// command line typed so far, and tells what it offers for the last word:
// the words (those that begin with what is typed, as both shells show
// them), "<files>" where it leaves the word to file completion, "<folders>"
// where to folder completion. The shells' own completion commands are
// stood in for, so no terminal is needed.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace cq::test {

enum class Shell { Bash, Zsh };

inline bool ShellInstalled(Shell shell)
{
    return !QStandardPaths::findExecutable(shell == Shell::Bash ? QStringLiteral("bash")
                                                                : QStringLiteral("zsh"))
                .isEmpty();
}

// The script as the program prints it ("PROGRAM --completion bash|zsh").
inline QString CompletionScriptOf(const QString &program, Shell shell)
{
    QProcess p;
    p.start(program,
            {QStringLiteral("--completion"),
             shell == Shell::Bash ? QStringLiteral("bash") : QStringLiteral("zsh")});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// words: the command line, the program's name first and the word being
// typed last (empty for a new word).
inline QStringList OfferedWords(Shell shell, const QString &script, const QStringList &words)
{
    QProcess p;
    QStringList args;
    if (shell == Shell::Bash) {
        // bash splits a word at "=" before the function sees it.
        QStringList split;
        for (const QString &word : words) {
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            if (word.startsWith(QLatin1String("--")) && equals > 0)
                split << word.left(equals) << QStringLiteral("=") << word.mid(equals + 1);
            else
                split << word;
        }
        if (split.last().isEmpty() && split.size() > 1 && split[split.size() - 2] == "=")
            split.removeLast(); // "--name=" with nothing after: the word is "="
        args << QStringLiteral("-c")
             << QStringLiteral("compopt() { :; }\n"
                               "compgen() {\n"
                               "  case \"$1\" in -f) echo '<files>' ;; -d) echo '<folders>' ;;\n"
                               "  *) builtin compgen \"$@\" ;; esac\n"
                               "}\n"
                               "eval \"$1\"; shift\n"
                               "COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "fn=$(complete -p \"$1\" | sed 's/.*-F \\([^ ]*\\).*/\\1/')\n"
                               "$fn\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
             << QStringLiteral("bash") << script << split;
        p.start(QStringLiteral("bash"), args);
    } else {
        args << QStringLiteral("-fc")
             << QStringLiteral(
                    "compadd() {\n"
                    "  [[ $1 == -- ]] && shift\n"
                    "  local w; for w; do [[ $w == ${PREFIX}* ]] && print -r -- $w; done\n"
                    "}\n"
                    "_files() { [[ $1 == -/ ]] && print '<folders>' || print '<files>'; }\n"
                    "compset() { PREFIX=${PREFIX#*=}; }\n"
                    "script=$1; shift\n"
                    "words=(\"$@\"); CURRENT=${#words}; PREFIX=${words[CURRENT]}\n"
                    "eval \"$script\"\n")
             << QStringLiteral("zsh") << script << words;
        p.start(QStringLiteral("zsh"), args);
    }
    p.waitForFinished(60000);
    const QByteArray errors = p.readAllStandardError();
    if (!errors.isEmpty())
        std::fprintf(stderr, "%s", errors.constData());
    QStringList offered
        = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

} // namespace cq::test
