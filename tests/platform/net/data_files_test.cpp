/*
 * Checks how data files are written, read back and located, using a temporary folder as the disk.
 * One test records the order of the durable steps through a hook; the other points the current
 * RunConfig at the folder and then resolves, replaces, appends to and reads files there. Both the
 * hook and the config are global, so each test resets what it set.
 */
#include "platform/net/data_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/durable_file.h"
#include "platform/core/run_config.h"
#include "support/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Power loss must leave the old copy or the new one: the new bytes reach the disk before the rename, and
// the folder entry after it.
TEST(DataFiles, ReplaceSyncsTheFileThenRenamesThenSyncsTheFolder) {
    const test::TempFolder temp;
    const fs::path dir = temp / "data";
    std::vector<std::string> steps;
    // The hook holds a reference to the local steps, so it is cleared before the test returns; the
    // EXPECT between the two calls does not leave the test early.
    durable::SetStepHook([&](const std::string& s) { steps.push_back(s); });
    const fs::path file = dir / "copy.xml";
    EXPECT_TRUE(DataFiles::WriteTextAtomic(file, "<a/>"));
    durable::SetStepHook(nullptr);
    const std::vector<std::string> expected = {"sync " + file.string() + ".tmp", "rename " + file.string(),
                                               "sync " + dir.string()};
    EXPECT_EQ(steps, expected);
}

TEST(DataFiles, WritesReplaceWholeFilesAndNamesStayInsideTheFolder) {
    const test::TempFolder temp;
    const fs::path dir = temp / "data";
    RunConfig cfg;
    cfg.dataFolder = dir / "persistent";
    cfg.assets = dir / "assets";
    RunConfig::SetCurrent(cfg);

    auto file = DataFiles::PersistentPath("com.example.xml");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, dir / "persistent" / "com.example.xml");
    EXPECT_FALSE(DataFiles::ReadText(*file));
    EXPECT_TRUE(DataFiles::WriteTextAtomic(*file, "first version, longer"));
    // The second text is shorter on purpose: writing over the old bytes in place would leave
    // "secondversion, longer".
    EXPECT_TRUE(DataFiles::WriteTextAtomic(*file, "second"));
    EXPECT_EQ(DataFiles::ReadText(*file), "second");
    EXPECT_FALSE(fs::exists(dir / "persistent" / "com.example.xml.tmp"));

    EXPECT_EQ(DataFiles::PackagedPath("VANTAds/ManualXML/a.xml"),
              dir / "assets" / "data" / "VANTAds/ManualXML/a.xml");
    EXPECT_FALSE(DataFiles::PersistentPath("../outside.xml"));
    // This one starts inside the folder and climbs out only once the dots are resolved, so a check
    // of the first part alone would let it through.
    EXPECT_FALSE(DataFiles::PersistentPath("a/../../outside.xml"));
    EXPECT_FALSE(DataFiles::PersistentPath("/etc/passwd"));
    EXPECT_FALSE(DataFiles::PersistentPath(""));

    auto lines = DataFiles::PersistentPath("analytics.jsonl");
    EXPECT_TRUE(DataFiles::AppendLine(*lines, "{\"a\":1}"));
    EXPECT_TRUE(DataFiles::AppendLine(*lines, "{\"a\":2}"));
    EXPECT_EQ(DataFiles::ReadText(*lines), "{\"a\":1}\n{\"a\":2}\n");

    // A write that cannot happen (the target is a folder) leaves nothing half-written.
    fs::create_directories(dir / "persistent" / "taken");
    EXPECT_FALSE(DataFiles::WriteTextAtomic(dir / "persistent" / "taken", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "persistent" / "taken"));
    // The new text goes to a .tmp file first, so a failed replace has to remove that as well.
    EXPECT_FALSE(fs::exists(dir / "persistent" / "taken.tmp"));

    RunConfig::SetCurrent(RunConfig{});
}

}  // namespace
}  // namespace gw
