/*
 * Generates bash and zsh completion functions from a description of a program: its options, which
 * ones take a value and what completes it, commands chosen after a switch option, and positional
 * arguments. Script writes one shell function that first walks the words before the cursor to
 * learn the command, the argument position and whether "--" ended the options. It then tries, in
 * turn, a pending option value, option names, command names and the positional argument. Dialect
 * holds the two shells' differences.
 */
#include "textformat/ShellCompletion.h"

#include <QRegularExpression>

namespace completion {

namespace {

// A word of a case pattern or a candidate. The descriptions hold plain
// names; nothing in them may break out of the quotes.
QString Quoted(const QString &word)
{
    // Every generated word is wrapped in single quotes; the pattern admits no quote or shell
    // metacharacter, so a word cannot end the quotes early. The check runs only in debug builds.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.:/=+ -]*$"));
    Q_ASSERT(plain.match(word).hasMatch());
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

// The two shells read alike but for how they name the words of the command
// line and how candidates are offered.
struct Dialect
{
    bool zsh = false;

    // zsh's words array is 1-based with the command name at 1, while bash's COMP_WORDS is 0-based,
    // which is why the walk starts at 2 or 1.
    QString Words() const { return zsh ? QStringLiteral("words") : QStringLiteral("COMP_WORDS"); }
    QString Current() const
    {
        return zsh ? QStringLiteral("CURRENT") : QStringLiteral("COMP_CWORD");
    }

    // The command that offers the candidates for the current word, $cur.
    QString Action(const Word &word) const
    {
        switch (word.kind) {
        // bash gets all choices as one quoted, space-separated list for compgen -W to split and
        // filter by $cur; zsh gets each choice as its own compadd argument.
        case Kind::Choice: {
            if (!zsh)
                return QStringLiteral("mapfile -t COMPREPLY < <(compgen -W %1 -- \"$cur\")")
                    .arg(Quoted(word.choices.join(QLatin1Char(' '))));
            QString out = QStringLiteral("compadd --");
            for (const QString &choice : word.choices)
                out += QLatin1Char(' ') + Quoted(choice);
            return out;
        }
        case Kind::File:
            return zsh ? QStringLiteral("_files")
                       : QStringLiteral("compopt -o filenames 2>/dev/null; "
                                        "mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")");
        case Kind::Folder:
            return zsh ? QStringLiteral("_files -/")
                       : QStringLiteral("compopt -o filenames 2>/dev/null; "
                                        "mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")");
        case Kind::Text: break;
        }
        // Text has no candidates: zsh returns failure and bash offers an empty list.
        return zsh ? QStringLiteral("return 1") : QStringLiteral("COMPREPLY=()");
    }
};

Word Choices(const QStringList &words)
{
    return Word {Kind::Choice, words};
}

QString FunctionName(const QString &program)
{
    QString name = QStringLiteral("_") + program;
    // Every character outside letters, digits and underscore becomes "_", so "my-tool" gives
    // "_my_tool".
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_]"));
    return name.replace(other, QStringLiteral("_"));
}

QStringList OptionNames(const QList<Option> &options)
{
    QStringList names;
    for (const Option &option : options)
        names << option.name;
    return names;
}

// A case branch at the indent: its pattern and one command.
QString Branch(int indent, const QString &pattern, const QString &command)
{
    // Branch(4, "'x'", "y") gives "    'x') y ;;" and a line feed.
    return QString(indent, QLatin1Char(' ')) + pattern + QStringLiteral(") ") + command
        + QStringLiteral(" ;;\n");
}

// A case statement at the indent over the subject; nothing without branches.
QString Case(int indent, const QString &subject, const QString &branches)
{
    if (branches.isEmpty())
        return QString();
    const QString pad(indent, QLatin1Char(' '));
    return pad + QStringLiteral("case \"") + subject + QStringLiteral("\" in\n") + branches + pad
        + QStringLiteral("esac\n");
}

// A branch on "$command $option" for each option that takes a value, the
// program's own under any command: the command made of the option's value
// action by make.
template<typename Make> QString ValueBranches(const Program &program, int indent, Make make)
{
    QString out;
    const auto add = [&](const QString *command, const Option &option) {
        if (!option.takesValue)
            return;
        // A command's option matches "name --opt" exactly; a program option's pattern *' --opt'
        // matches under any command, including none, when the subject is " --opt". Program options
        // are added first, so they win over a command option of the same name.
        const QString pattern = command
            ? Quoted(*command + QLatin1Char(' ') + option.name)
            : QStringLiteral("*") + Quoted(QLatin1Char(' ') + option.name);
        out += Branch(indent, pattern, make(option.value));
    };
    for (const Option &option : program.options)
        add(nullptr, option);
    for (const Command &command : program.commands) {
        for (const Option &option : command.options)
            add(&command.name, option);
    }
    return out;
}

// Walks the words before the current one: the command after its switch,
// the position of the current word among the arguments, and whether "--"
// ended the options.
QString WordWalk(const Program &program, const Dialect &dialect)
{
    QString s = QStringLiteral("    for ((i = %1; i < %2; i++)); do\n"
                               "        word=\"${%3[i]}\"\n"
                               "        if [[ -n $skip ]]; then\n")
                    .arg(dialect.zsh ? QStringLiteral("2") : QStringLiteral("1"), dialect.Current(),
                         dialect.Words());
    // bash splits "--jobs=4" into "--jobs", "=" and "4": the "=" word keeps skip set, so the word
    // skipped is the value after it. zsh keeps "--jobs=4" as one word, whose value needs no
    // skipping.
    s += dialect.zsh ? QStringLiteral("            skip=\"\"\n")
                     : QStringLiteral("            [[ $word == = ]] || skip=\"\"\n");
    // A lone "-" does not match -?* and counts as an argument; after "--", words starting with "-"
    // count as arguments too.
    s += QStringLiteral("        elif [[ -z $ended && $word == -- ]]; then\n"
                        "            ended=1\n"
                        "        elif [[ -z $ended && $word == -?* ]]; then\n");
    if (!program.commandSwitch.isEmpty())
        s += QStringLiteral("            [[ $word == %1 ]] && switched=1\n")
                 .arg(Quoted(program.commandSwitch));
    // An option's value is the next word, unless it came after "=".
    s += dialect.zsh ? QStringLiteral("            [[ $word == --*=* ]] && continue\n")
                     : QStringLiteral("            if [[ ${COMP_WORDS[i+1]} == = ]]; then\n"
                                      "                skip=1\n"
                                      "                continue\n"
                                      "            fi\n");
    // An option that takes a value sets skip, so its value is neither counted as an argument nor
    // taken as the command.
    s += Case(12, QStringLiteral("$command $word"),
              ValueBranches(program, 16, [](const Word &) { return QStringLiteral("skip=1"); }));
    // The first plain word after the command switch names the command and is not counted; every
    // later plain word advances position.
    s += QStringLiteral("        elif [[ -z $command && -n $switched ]]; then\n"
                        "            command=\"$word\"\n"
                        "        else\n"
                        "            position+=1\n"
                        "        fi\n"
                        "    done\n");
    return s;
}

QString Script(const Program &program, const Dialect &dialect)
{
    const QString name = FunctionName(program.name);
    QString s;
    if (dialect.zsh)
        s += QStringLiteral("#compdef ") + program.name + QLatin1Char('\n');
    s += QStringLiteral("# %1 completion for %2, as \"%2 --completion %1\" prints it.\n")
             .arg(dialect.zsh ? QStringLiteral("zsh") : QStringLiteral("bash"), program.name);
    s += name + QStringLiteral("()\n{\n");
    s += QStringLiteral("    local cur=\"${%1[%2]}\" option=\"${%1[%2-1]}\"\n"
                        "    local command=\"\" switched=\"\" ended=\"\" skip=\"\" word i\n"
                        "    local -i position=0\n")
             .arg(dialect.Words(), dialect.Current());
    // For zsh, a current word like "--jobs=" makes option "--jobs", and compset moves the text up
    // to "=" out of the word being completed. For bash, a current "=" means the value is still
    // empty, so cur is cleared and option already holds the name; when the current word is the
    // value itself, option is the word two back.
    s += dialect.zsh
        ? QStringLiteral("    if [[ $cur == --*=* ]]; then\n"
                         "        option=\"${cur%%=*}\"\n"
                         "        compset -P '*='\n"
                         "    fi\n")
        : QStringLiteral("    # bash splits \"--name=value\" at \"=\" into three words.\n"
                         "    if [[ $cur == = ]]; then\n"
                         "        cur=\"\"\n"
                         "    elif [[ $option == = ]]; then\n"
                         "        option=\"${COMP_WORDS[COMP_CWORD-2]}\"\n"
                         "    fi\n");
    s += WordWalk(program, dialect);

    // The value of the option before the current word (or before its "=").
    const QString values = Case(8, QStringLiteral("$command $option"),
                                ValueBranches(program, 12, [&dialect](const Word &value) {
                                    return dialect.Action(value) + QStringLiteral("; return");
                                }));
    // The value branches end in return, so an option awaiting its value offers only that value's
    // candidates.
    if (!values.isEmpty())
        s += QStringLiteral("    if [[ -z $ended ]]; then\n") + values + QStringLiteral("    fi\n");
    // In zsh, a "--name=value" word whose option takes no value gets no candidates.
    if (dialect.zsh)
        s += QStringLiteral("    [[ -z $ended && $cur == --*=* ]] && return 1\n");

    // Option names: the program's, and the command's own after it.
    const QStringList programOptions = OptionNames(program.options);
    QString optionBranches;
    // Command branches come before "*", so after a command both its options and the program's are
    // offered; otherwise only the program's are.
    for (const Command &command : program.commands) {
        if (!command.options.isEmpty())
            optionBranches += Branch(
                12, Quoted(command.name),
                dialect.Action(Choices(programOptions + OptionNames(command.options))));
    }
    optionBranches += Branch(12, QStringLiteral("*"), dialect.Action(Choices(programOptions)));
    s += QStringLiteral("    if [[ -z $ended && $cur == -* ]]; then\n")
        + Case(8, QStringLiteral("$command"), optionBranches)
        + QStringLiteral("        return\n"
                         "    fi\n");

    // The command, after its switch.
    if (!program.commands.isEmpty()) {
        QStringList names;
        for (const Command &command : program.commands)
            names << command.name;
        // Command names are offered only between the switch and the first plain word after it.
        s += QStringLiteral("    if [[ -n $switched && -z $command ]]; then\n        ")
            + dialect.Action(Choices(names)) + QStringLiteral("\n        return\n    fi\n");
    }

    // The arguments by position; the last of a list that repeats stands for
    // every one after it.
    QString repeats;
    QString positions;
    const auto addArguments = [&](const QString &command, const QList<Word> &arguments,
                                  bool lastRepeats) {
        // With two arguments and a repeating last one, position is clamped to 1, so the third and
        // later arguments complete like the second.
        if (lastRepeats && !arguments.isEmpty())
            repeats += Branch(
                8, Quoted(command),
                QStringLiteral("((position > %1)) && position=%1").arg(arguments.size() - 1));
        for (qsizetype i = 0; i < arguments.size(); ++i)
            positions += Branch(8, Quoted(command + QLatin1Char(':') + QString::number(i)),
                                dialect.Action(arguments[i]));
    };
    // The program's own arguments sit under the empty command, matched as '' and as ':0', ':1' in
    // the position patterns.
    addArguments(QString(), program.arguments, program.lastRepeats);
    for (const Command &command : program.commands)
        addArguments(command.name, command.arguments, command.lastRepeats);
    s += Case(4, QStringLiteral("$command"), repeats);
    s += Case(4, QStringLiteral("$command:$position"), positions);
    s += QStringLiteral("}\n");
    // zsh calls the defined function with the arguments the file was run with; bash registers it
    // with complete -F for the program's name.
    s += dialect.zsh ? name + QStringLiteral(" \"$@\"\n")
                     : QStringLiteral("complete -F ") + name + QLatin1Char(' ') + program.name
            + QLatin1Char('\n');
    return s;
}

} // namespace

QString BashScript(const Program &program)
{
    return Script(program, Dialect {false});
}

QString ZshScript(const Program &program)
{
    return Script(program, Dialect {true});
}

QString ScriptFor(const QString &shell, const Program &program)
{
    if (shell == QLatin1String("bash"))
        return BashScript(program);
    if (shell == QLatin1String("zsh"))
        return ZshScript(program);
    return QString();
}

} // namespace completion
