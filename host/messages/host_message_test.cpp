/*
 * Tests the pop-up path and the fatal-error helpers with a fixture that records every message the
 * hook receives. The checks cover the one-line standard error output against the untouched hook
 * text, and the cause built for socket steps and for plain details. They also cover the log line
 * and pop-up text of a reported fatal error.
 */
#include "host/messages/host_message.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/messages/fatal_error.h"
#include "host/messages/logging_fixture.h"

namespace qvn::host {
namespace {

class HostMessageTest : public LoggingFixture {
  protected:
    void SetUp() override {
        LoggingFixture::SetUp();
        // The hook captures this, so shown_ collects the messages in the order they are shown.
        SetHostMessageHook([this](const HostMessage& message) { shown_.push_back(message); });
    }
    void TearDown() override {
        // Clearing the hook keeps later tests from calling into a fixture that no longer exists.
        SetHostMessageHook(nullptr);
        LoggingFixture::TearDown();
    }

    std::vector<HostMessage> shown_;
};

TEST_F(HostMessageTest, GoesToStandardErrorAndToTheHook) {
    testing::internal::CaptureStderr();
    ShowHostMessage("Service is installed successfully\r\nand more", MessageIcon::Information);
    ShowHostMessage("File not found: /x", MessageIcon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "QVN-Host: Information: Service is installed successfully and more\n"
              "QVN-Host: ERROR: File not found: /x\n");
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0].Caption, "QVN-Host: Information");
    EXPECT_EQ(shown_[0].Text, "Service is installed successfully\r\nand more");
    EXPECT_EQ(shown_[0].Icon, MessageIcon::Information);
    EXPECT_EQ(shown_[1].Caption, "QVN-Host: ERROR");
}

TEST_F(HostMessageTest, FatalCauseNamesTheSocketStepOrIsTheDetail) {
    const struct {
        const char* detail;
        int code;
        const char* cause;
    } cases[] = {
        {"BindServerSocketError", 10048, "port 6000 already in use (BindServerSocketError:10048)"},
        {"WSAStartupError", 10091, "network subsystem is unavailable (WSAStartupError:10091)"},
        {"ListenServerSocketError", 10056, "some reason (ListenServerSocketError:10056)"},
        {"Program initialization error (CreateWindowError:5)", 0,
         "Program initialization error (CreateWindowError:5)"},
        {"Unable to start service. Error code:a5", 0, "Unable to start service. Error code:a5"},
    };
    // A detail that is not exactly a step name is the cause as given, and the zero code does not
    // appear.
    for (const auto& test : cases) {
        EXPECT_EQ(FatalErrorCause(test.detail, test.code, 6000), test.cause) << test.detail;
    }
}

TEST_F(HostMessageTest, FatalErrorIsLoggedAndShown) {
    // The port comes from the settings, so the 6000 set here shows up in the cause.
    HostSettings().TCPPortNumber = 6000;
    testing::internal::CaptureStderr();
    ReportFatalError("BindServerSocketError", 10048);
    // Capturing standard error only keeps the pop-up line out of the test output; it is not
    // checked.
    testing::internal::GetCapturedStderr();

    const std::string cause = "port 6000 already in use (BindServerSocketError:10048)";
    EXPECT_TRUE(IsStampedLine(ReadLog(), "Fatal error: " + cause)) << ReadLog();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].Icon, MessageIcon::Error);
    EXPECT_EQ(shown_[0].Text,
              "Sorry, but this program (QVN-Host) is unable to execute at the moment\r\n"
              "Cause: " +
                  cause +
                  "\r\n"
                  "Contact the manufacturer of the software to get more information");
}

}  // namespace
}  // namespace qvn::host
