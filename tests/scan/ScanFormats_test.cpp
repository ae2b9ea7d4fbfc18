#include "scan/FolderWalk.h"
#include "tags/AudioFormats.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

// A type the folder walk takes into an album must be one the tag reading,
// the Tagger and the durations know; an unknown one would be read as empty
// and refused by the Tagger without a word.
TEST(ScanFormats, EveryTypeTheWalkTakesHasAFormatEntry)
{
    const QStringList masks = SplitMasks(AudioMasks());
    ASSERT_FALSE(masks.isEmpty());
    for (const QString &mask : masks) {
        ASSERT_TRUE(mask.startsWith(QLatin1String("*."))) << mask.toStdString();
        EXPECT_TRUE(AudioFormatOf(QStringLiteral("x") + mask.mid(1)).Known()) << mask.toStdString();
    }
}

} // namespace
