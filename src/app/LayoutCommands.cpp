// Batch commands about the table's layouts.

#include "app/BatchCommand.h"
#include "core/AlbumTable.h"
#include "core/TableLayout.h"
#include "textformat/Tsv.h"
#include "scan/OptionsFromSettings.h"

#include <optional>

namespace cq {

namespace {

int RunShowLayout(BatchContext &context)
{
    // Exactly one name is accepted: "show-layout" alone or with two names is a usage error.
    if (context.args.size() != 1)
        return BatchUsageError(context, QStringLiteral("expects one layout name"));
    const std::optional<TableMode> mode = TableModeFromName(context.args.front());
    if (!mode)
        return BatchUsageError(context,
                               QStringLiteral("unknown layout \"%1\"").arg(context.args.front()));
    // One record a column of the window's table: the captions are the
    // window's own texts, the names those of the printed tables.
    tsv::Writer writer(
        context.out, {QStringLiteral("Column"), QStringLiteral("Name"), QStringLiteral("Caption")});
    // names.value(c) and captions.value(c) give an empty string past the end of their list, so a
    // list shorter than ColumnCount leaves blank cells rather than failing.
    const QStringList names = ColumnNames(*mode);
    const QStringList captions = ColumnCaptions(*mode);
    // The loop stops at the first write error instead of trying the remaining columns; Finish
    // below then reports the failure.
    for (int c = 0; c < ColumnCount(*mode) && writer.Ok(); ++c)
        writer.Write({QString::number(c), names.value(c), captions.value(c)});
    return writer.Finish() ? kExitDone : kExitFailed;
}

// The argument syntax lists the three names that TableModeFromName is expected to accept.
const BatchCommandRegistration kShowLayout {BatchCommand {
    QStringLiteral("show-layout"), QStringLiteral("renamer|tagger|cleaner"),
    QStringLiteral("print the columns of a layout: the name scan gives each in its header and "
                   "the caption the window shows over it"),
    QStringLiteral("CQ_Quillon --batch show-layout tagger"), RunShowLayout,
    QStringLiteral("TSV with the columns Column (from 0, as Marks counts them), Name (as the "
                   "tables on standard output name it), Caption (as the window shows it)")}};

} // namespace

} // namespace cq
