// The settings command: the effective settings as a file to save and edit.

#include "app/BatchCommand.h"
#include "core/SettingsListing.h"

#include <QIODevice>

namespace cq {

namespace {

// UTF-8, which the settings reader takes as it takes Windows-1251, so the
// text reads on a terminal and saves as a file as it is.
int RunSettings(BatchContext &context)
{
    if (!context.args.isEmpty())
        return BatchUsageError(context, QStringLiteral("takes no arguments"));
    const QByteArray bytes = CommentedSettingsText(context.settings).toUtf8();
    return context.out.write(bytes) == bytes.size() ? kExitDone : kExitFailed;
}

const BatchCommandRegistration kSettings {BatchCommand {
    QStringLiteral("settings"), QString(),
    QStringLiteral("print the effective settings (the defaults, merged with the file of "
                   "--settings or the program's own) as a complete Settings.ini with comments"),
    QStringLiteral("CQ_Quillon --batch settings > my.ini && CQ_Quillon --batch --settings "
                   "my.ini scan renamer ~/Music"),
    RunSettings,
    QStringLiteral("the settings file itself (INI sections and keys, a comment over each "
                   "key), UTF-8; no TSV")}};

} // namespace

} // namespace cq
