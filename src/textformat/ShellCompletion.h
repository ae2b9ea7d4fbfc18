#pragma once
// The completion scripts of bash and zsh for a program's command line, made
// from a description of it, so that each program prints the script of the
// options and commands it really has ("--completion bash|zsh"). The scripts
// know options before "--" (any of them anywhere, "--name VALUE" and
// "--name=VALUE" alike), the commands that follow a switch such as --batch,
// and what each argument by position is: one of a fixed set of words, a
// file, a folder, or free text for which nothing is offered.

#include <QList>
#include <QString>
#include <QStringList>

namespace completion {

enum class Kind {
    Text,   // free text: nothing is offered
    Choice, // one of choices
    File,   // a file or folder
    Folder, // a folder
};

struct Word
{
    Kind kind = Kind::Text;
    QStringList choices = {};
};

struct Option
{
    QString name;            // "--mode", "-q"
    bool takesValue = false; // "--name VALUE" or "--name=VALUE"
    Word value = {};
};

struct Command
{
    QString name;
    QList<Option> options = {};
    QList<Word> arguments = {}; // by position
    bool lastRepeats = false;   // the last argument may be given any number of times
};

struct Program
{
    QString name;               // the command name the script completes
    QList<Option> options = {}; // the program's own, with or without a command
    QString commandSwitch = {}; // commands are taken after this option only
    QList<Command> commands = {};
    QList<Word> arguments = {}; // the arguments when no command is given
    bool lastRepeats = false;
};

// A script to source in bash (or to install as
// share/bash-completion/completions/NAME).
QString BashScript(const Program &program);
// A script for zsh's fpath (share/zsh/vendor-completions/_NAME).
QString ZshScript(const Program &program);
// The script for the shell named ("bash" or "zsh"); empty for any other.
QString ScriptFor(const QString &shell, const Program &program);

} // namespace completion
