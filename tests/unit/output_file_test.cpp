/*
 * Runs WriteOutputFile against real files and checks the outcome, the target's bytes and what else
 * is left in the folder. The callback handed to it runs while the new text is still in a temporary
 * file, so a test can read that file, create a rival target or refuse the result at that moment.
 * The fixture gives each test an empty folder, which lets a listing of names reveal any leftover.
 */
#include "files/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>

namespace lumitel::files {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test and run, removed afterwards: the same
// test of another build may run at the same time.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::temp_directory_path() / ("lumitel-output-" + std::string(test->name()) +
                                                "-" + std::to_string(std::random_device{}()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    // The order of a directory listing is unspecified; the comparisons here hold because they
    // expect one name at most.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path m_folder;
};

// The stream is a temporary, so the file is flushed and closed before this returns and can be read
// at once. Text already there is replaced.
void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Keeps a missing file (nullopt) apart from an empty one ("").
std::optional<std::string> Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(OutputFileTest, MovedIntoPlaceOnlyWhenCompleteAndAllowed) {
    enum class Meanwhile { Nothing, Appears, CheckFails };
    struct Case {
        const char* name;
        bool there;  // a file of that name before the run
        Existing existing;
        Meanwhile meanwhile;
        OutputResult result;
        std::optional<std::string> after;  // the file's bytes afterwards
    };
    const Case cases[] = {
        {"new, kept", false, Existing::Keep, Meanwhile::Nothing, OutputResult::Written, "new"},
        {"new, replaced", false, Existing::Replace, Meanwhile::Nothing, OutputResult::Written,
         "new"},
        {"there, kept", true, Existing::Keep, Meanwhile::Nothing, OutputResult::Exists, "old"},
        {"there, replaced", true, Existing::Replace, Meanwhile::Nothing, OutputResult::Written,
         "new"},
        // Someone else makes the file between the first look and the move.
        {"appears, kept", false, Existing::Keep, Meanwhile::Appears, OutputResult::Exists,
         "theirs"},
        {"appears, replaced", false, Existing::Replace, Meanwhile::Appears, OutputResult::Written,
         "new"},
        {"check fails, there", true, Existing::Replace, Meanwhile::CheckFails,
         OutputResult::CheckFailed, "old"},
        {"check fails, new", false, Existing::Keep, Meanwhile::CheckFails,
         OutputResult::CheckFailed, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("out.ccf");
        // All rows share one path, so the previous row's file must go first; removing a missing
        // file is no error.
        fs::remove(path);
        if (c.there) Put(path, "old");
        // Stays empty if the callback is never called, which the check on it below relies on.
        std::string seen;
        OutputOutcome outcome =
            WriteOutputFile(path, "new", c.existing, [&](const std::string& temporary) {
                // The fallback text tells an unreadable temporary file from a callback that did
                // not run.
                seen = Get(temporary).value_or("(none)");
                // Within one folder the move can be a plain rename, with no copying between file
                // systems.
                EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(path).parent_path());
                if (c.meanwhile == Meanwhile::Appears) Put(path, "theirs");
                // An empty string accepts the file; any other text refuses it.
                return c.meanwhile == Meanwhile::CheckFails ? std::string("not so") : "";
            });
        EXPECT_EQ(outcome.result, c.result) << outcome.why;
        // With a file there and Keep, the call ends before the callback. In "appears, kept" the
        // callback does run and sees "new", although the result is Exists too.
        EXPECT_EQ(seen, c.there && c.existing == Existing::Keep ? "" : "new");
        EXPECT_EQ(Get(path), c.after);
        // Nothing else is left in the folder, whatever happened.
        EXPECT_EQ(Names(),
                  c.after ? std::vector<std::string>{"out.ccf"} : std::vector<std::string>{});
    }
}

TEST_F(OutputFileTest, FailuresSayWhyAndLeaveNothing) {
    // The missing parent folders are not created: the listing at the end of the test would show
    // "no".
    OutputOutcome missing = WriteOutputFile(Path("no/such/folder/out.svg"), "x", Existing::Replace);
    EXPECT_EQ(missing.result, OutputResult::Failed);
    EXPECT_FALSE(missing.why.empty());
    fs::create_directory(Path("folder"));
    // Replace does not extend to a folder of that name: the write fails and the folder stays.
    OutputOutcome folder = WriteOutputFile(Path("folder"), "x", Existing::Replace);
    EXPECT_EQ(folder.result, OutputResult::Failed);
    EXPECT_FALSE(folder.why.empty());
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(PathExists(Path("folder")));
    EXPECT_FALSE(PathExists(Path("nothing")));
}

}  // namespace
}  // namespace lumitel::files
