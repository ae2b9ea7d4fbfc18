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
    if (context.args.size() != 1)
        return BatchUsageError(context, QStringLiteral("expects one layout name"));
    const std::optional<TableMode> mode = TableModeFromName(context.args.front());
    if (!mode)
        return BatchUsageError(context,
                               QStringLiteral("unknown layout \"%1\"").arg(context.args.front()));
    tsv::Writer writer(context.out, ColumnCaptions(*mode));
    return writer.Finish() ? kExitDone : kExitFailed;
}

const BatchCommandRegistration kShowLayout {
    BatchCommand {QStringLiteral("show-layout"), QStringLiteral("renamer|tagger|cleaner"),
                  QStringLiteral("print the column captions of a layout as one TSV line"),
                  QStringLiteral("CQ_Quillon --batch show-layout tagger"), RunShowLayout}};

} // namespace

} // namespace cq
