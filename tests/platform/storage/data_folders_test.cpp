/*
 * Checks how DataFolders picks the persistent folder from the environment, creates and probes it,
 * finds the packaged data, and reports a folder it cannot use. The default-path tests set
 * XDG_DATA_HOME and HOME through ScopedEnv, so the old values return when the scope ends. The
 * Prepare tests work in temporary folders and look for the folder's path in the error text. The
 * current folder belongs to the whole process, so the last test asks whether one is set before it
 * expects an error.
 */
#include "platform/storage/data_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // A null value unsets the variable. The name is kept as a bare pointer, so it must outlive the
    // object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The text getenv points to may change with the next setenv, so it is copied into a string
        // before the variable is touched.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    // Without a value the variable was not set before, and the destructor unsets it; a variable
    // that was set but empty is restored as empty.
    std::optional<std::string> old_;
};

TEST(DataFoldersTest, PersistentFolderFollowsXdgDataHome) {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
    EXPECT_EQ(DataFolders::DefaultPersistent(), fs::path("/srv/xdg/groundworks"));
}

TEST(DataFoldersTest, PersistentFolderFallsBackToHome) {
    ScopedEnv home("HOME", "/home/player");
    // Unset, empty and relative values are all passed over, since XDG accepts absolute paths only.
    // Without the cast, nullptr and the literals would give the list two element types and it
    // would not compile.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(DataFolders::DefaultPersistent(), fs::path("/home/player/.local/share/groundworks"));
    }
}

TEST(DataFoldersTest, PrepareCreatesThePersistentFolder) {
    test::TempFolder dir;
    auto folders = DataFolders::Prepare(dir / "a/b/groundworks", dir / "assets");
    EXPECT_TRUE(fs::is_directory(dir / "a/b/groundworks"));
    EXPECT_EQ(folders.packaged, dir / "assets" / "data");
    EXPECT_TRUE(fs::is_empty(dir / "a/b/groundworks"));  // the write probe is cleaned up
}

TEST(DataFoldersTest, AssetsDefaultToTheSourceTree) {
    test::TempFolder dir;
    auto folders = DataFolders::Prepare(dir.path());
    EXPECT_EQ(folders.packaged, fs::path(GW_SOURCE_DIR) / "assets" / "data");
}

TEST(DataFoldersTest, FolderThatCannotBeCreatedIsAClearError) {
    test::TempFolder dir;
    std::ofstream(dir / "plain-file") << "x";
    // The parent is a plain file, so no directory can be made below it, whoever runs the test.
    const fs::path bad = dir / "plain-file" / "groundworks";
    try {
        DataFolders::Prepare(bad);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Data folder " + bad.string()), std::string::npos) << e.what();
    }
}

// Each case is a folder no user can write, root included, except the read-only one, which root writes.
TEST(DataFoldersTest, FolderThatCannotBeWrittenIsAClearError) {
    test::TempFolder dir;
    std::ofstream(dir / "file") << "x";
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        fs::path folder;
        bool rootBypasses;
    };
    for (const Case& c : {Case{dir / "file", false},     // a file where the folder should be
                          Case{"/proc/self", false},     // a folder on a file system that takes no files
                          Case{dir / "locked", true}}) {
        SCOPED_TRACE(c.folder.string());
        // Root ignores permission bits, so the folder would be accepted and the case would fail
        // for no reason.
        if (c.rootBypasses && ::geteuid() == 0) continue;
        try {
            DataFolders::Prepare(c.folder);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Data folder " + c.folder.string() + " cannot be used: "),
                      std::string::npos)
                << e.what();
        }
    }
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(DataFoldersTest, CurrentBeforeSetIsAnError) {
    if (!DataFolders::HasCurrent()) {
        EXPECT_THROW(DataFolders::Current(), std::logic_error);
    }
    test::TempFolder dir;
    DataFolders::SetCurrent(DataFolders::Prepare(dir.path()));
    EXPECT_EQ(DataFolders::Current().persistent, dir.path());
}

}  // namespace
}  // namespace gw
