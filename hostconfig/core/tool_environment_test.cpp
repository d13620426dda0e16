/*
 * Checks how the first argument maps to a job and that the connections snapshot can be taken only
 * once.
 */
#include "hostconfig/core/tool_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/messages/connections_log.h"
#include "host/settings/test_folders.h"

namespace qvn::hostconfig {
namespace {

// Each row is an argv array and the job it must give. The "/setup", "/about" row shows that only
// the first argument after the program name matters.
TEST(ToolEnvironmentTest, TheFirstArgumentPicksTheJob) {
    const struct {
        std::vector<const char*> arguments;
        ToolJob job;
    } cases[] = {
        {{"tool"}, ToolJob::Settings},
        {{"tool", "/about"}, ToolJob::About},
        {{"tool", "/connections"}, ToolJob::Connections},
        {{"tool", "/setup", "/about"}, ToolJob::Setup},
        {{"tool", "/About"}, ToolJob::Settings},
        {{"tool", "setup"}, ToolJob::Settings},
    };
    for (const auto& row : cases) {
        // The last argument is streamed into the failure message so a failing row can be told
        // apart.
        EXPECT_EQ(ToolJobOf(static_cast<int>(row.arguments.size()), row.arguments.data()), row.job)
            << row.arguments.back();
    }
}

TEST(ToolEnvironmentTest, TheConnectionsSnapshotIsReadOnceAndDeleted) {
    host::TestFolders folders;
    // Before any log has been written there is nothing to take, so the result must be empty.
    EXPECT_EQ(TakeConnectionsSnapshot(), "");
    ASSERT_TRUE(host::WriteConnectionsLog({{"10.0.0.7", true}}));
    const std::string text = TakeConnectionsSnapshot();
    EXPECT_NE(text.find("10.0.0.7: Screen view/control"), std::string::npos);
    // The file must be gone after the take, which is what makes a repeat call return empty.
    EXPECT_FALSE(std::filesystem::exists(host::ConnectionsLogPath()));
}

}  // namespace
}  // namespace qvn::hostconfig
