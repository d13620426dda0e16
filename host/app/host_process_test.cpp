// End-to-end tests of qvn_host: the real program in a temporary world
// (registry, data and runtime folders, a power-command recorder, no display),
// driven by a test console over TCP on a port of its own.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/crypto_lib/crypto_lib.h"
#include "host/app/host_process_fixture.h"
#include "host/connection/authentication_lockout.h"

namespace qvn::host {
namespace {

using protocol::ControlFrame;

// There are two cases: no key at level 0, and the key at level 1. The last byte of the expected
// welcome payload is the case's security level.
TEST_F(HostProcessTest, AdmitsConsolesWithAndWithoutASecurityKey) {
    // Both halves come from the same text. The false form is the console's private key and the
    // true form the Host's public one.
    const OctetString private_key = crypto_lib::RSAKeyStringFromText("host key", false);
    const struct {
        bool key_use;
        uint8_t security_level;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.key_use);
        settings_.SecurityKey_Use = test.key_use;
        settings_.RSA_PublicKey =
            test.key_use ? crypto_lib::RSAKeyStringFromText("host key", true) : OctetString();
        settings_.Security_Level = test.security_level;
        // Each case starts its own Host on the same port, and the quit at the end frees the port
        // for the next case.
        auto host = StartHost();
        auto console = Connect();
        ASSERT_EQ(console->Authenticate(test.key_use ? private_key : OctetString()),
                  TestConsole::Outcome::Welcomed);
        EXPECT_EQ(console->welcome_payload,
                  (std::vector<uint8_t>{'2', '.', '0', 'b', 0, 0, 2, 0, test.security_level}));
        // Driven after the handshake: commands pass the keyed link.
        ASSERT_TRUE(console->SendCommand(protocol::kTypeStartScreen));
        ASSERT_TRUE(console->Send(protocol::kTypeSetColorDepth, {1}));
        EXPECT_TRUE(console->RoundTrip());
        EXPECT_TRUE(LogShows("Connection of the remote host 127.0.0.1 was accepted"));
        EXPECT_TRUE(
            LogShows("The remote host 127.0.0.1 has started the viewing/control of this screen"));
        ASSERT_EQ(platform::PostMessageToClass(kHandlerWindowClass, WM_HOST_QUIT, 0, 0), 0);
        EXPECT_EQ(host->WaitForExit(), 0);
    }
}

TEST_F(HostProcessTest, WrongDigestIsRejectedAsAKeyMismatch) {
    settings_.SecurityKey_Use = true;
    settings_.RSA_PublicKey = crypto_lib::RSAKeyStringFromText("host key", true);
    auto host = StartHost();
    auto console = Connect();
    const OctetString private_key = crypto_lib::RSAKeyStringFromText("host key", false);
    // The true argument makes the console send a wrong digest, so the outcome is KeyMismatch. The
    // Host must then close the link after the console's CloseNotice and log error:d1 with its CRLF
    // line end.
    ASSERT_EQ(console->Authenticate(private_key, true), TestConsole::Outcome::KeyMismatch);
    ASSERT_TRUE(console->SendControlFrame(ControlFrame::CloseNotice));
    EXPECT_TRUE(console->ClosedByHost());
    EXPECT_TRUE(
        LogShows("Connection of 127.0.0.1 was rejected (security key doesn't match). error:d1\r\n"))
        << Log();
}

// Each case reloads the logging settings first, so a limit or filter from the previous case is not
// carried over.
TEST_F(HostProcessTest, AdmissionFollowsTheLimitAndTheIPFilter) {
    const struct {
        const char* name;
        std::function<void(TRegistrySettings&)> configure;
        std::optional<ControlFrame> refusal;
        const char* logged;
    } cases[] = {
        {"limit 0",
         [](TRegistrySettings& s) {
             s.LimitConnections_Use = true;
             // A limit of 0 refuses even the first console.
             s.LimitConnections_MaxCount = 0;
         },
         ControlFrame::LimitReached,
         "Connection with 127.0.0.1 was rejected by localhost (maximum number of connections "
         "was exceeded)"},
        {"filter refuses",
         [](TRegistrySettings& s) {
             s.IP_Filtering_Use = true;
             s.IP_Filters = "10.0.0.1\r\n127.0.0.10\r\n";
         },
         ControlFrame::FilterDenied,
         "Connection with 127.0.0.1 was rejected by localhost (this IP Address is denied by IP "
         "filter)"},
        {"filter admits",
         [](TRegistrySettings& s) {
             s.IP_Filtering_Use = true;
             s.IP_Filters = "10.0.0.1\r\n127.0.*.*\r\n";
         },
         std::nullopt, "Connection of the remote host 127.0.0.1 was accepted"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        settings_ = world_.LoggingSettings();
        test.configure(settings_);
        auto host = StartHost();
        auto console = Connect();
        if (test.refusal) {
            ASSERT_EQ(console->Authenticate(), TestConsole::Outcome::Refused);
            EXPECT_EQ(console->refusal, test.refusal);
            EXPECT_TRUE(console->ClosedByHost());
        } else {
            EXPECT_EQ(console->Authenticate(), TestConsole::Outcome::Welcomed);
        }
        EXPECT_TRUE(LogShows(test.logged));
        ASSERT_EQ(platform::PostMessageToClass(kHandlerWindowClass, WM_HOST_QUIT, 0, 0), 0);
        EXPECT_EQ(host->WaitForExit(), 0);
    }
}

TEST_F(HostProcessTest, LimitOfOneRefusesASecondConsole) {
    settings_.LimitConnections_Use = true;
    settings_.LimitConnections_MaxCount = 1;
    auto host = StartHost();
    auto first = Connect();
    ASSERT_EQ(first->Authenticate(), TestConsole::Outcome::Welcomed);
    auto second = Connect();
    // The first console is still welcomed, so the second is turned away with LimitReached.
    ASSERT_EQ(second->Authenticate(), TestConsole::Outcome::Refused);
    EXPECT_EQ(second->refusal, ControlFrame::LimitReached);
    EXPECT_TRUE(second->ClosedByHost());
    // Once the first has gone and been reaped there is room again.
    first.reset();
    // Waiting for the disconnect line in the log makes sure the Host has freed the first slot
    // before the third console tries.
    EXPECT_TRUE(LogShows("Host 127.0.0.1 has disconnected"));
    EXPECT_EQ(Connect()->Authenticate(), TestConsole::Outcome::Welcomed);
}

TEST_F(HostProcessTest, MalformedHandshakeEndsWithACloseNotice) {
    auto host = StartHost();
    const struct {
        const char* name;
        uint16_t type;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"Hello of 9 bytes", protocol::kTypeHello, {'2', '.', '0', 'b', 0, 0, 2, 0, 0}},
        {"command before authentication", protocol::kTypeStartScreen, {}},
    };
    // Both cases run against one Host. Each bad opening earns a CloseNotice and a close, and the
    // log must show the d2 rejection.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto console = Connect();
        ASSERT_TRUE(console->Send(test.type, test.payload));
        EXPECT_EQ(console->ReceiveControlFrame(), ControlFrame::CloseNotice);
        EXPECT_TRUE(console->ClosedByHost());
    }
    EXPECT_TRUE(
        LogShows("Connection of 127.0.0.1 was rejected (security key doesn't match). error:d2"));
}

TEST_F(HostProcessTest, SilentConsoleIsDroppedAfterTwentySeconds) {
    auto host = StartHost();
    auto console = Connect();
    ASSERT_EQ(console->Authenticate(), TestConsole::Outcome::Welcomed);
    const auto silent_since = Clock::now();
    int pings = 0;
    for (;;) {
        // Each receive may wait 30 s, longer than the drop expected at about 20 s, so a missing
        // drop shows up as a status other than SocketFailed.
        const protocol::ReadEvent event = console->Receive(30000);
        if (event.status != protocol::ReadStatus::ControlFrameReceived) {
            EXPECT_EQ(event.status, protocol::ReadStatus::SocketFailed);
            break;
        }
        EXPECT_EQ(event.frame, ControlFrame::Ping);
        ++pings;
    }
    const auto silence =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - silent_since);
    // The console never answers the Host's pings. Three pings arrive before the Host drops it,
    // between 19 and 23 seconds after the handshake.
    EXPECT_EQ(pings, 3);
    EXPECT_GE(silence.count(), 19);
    EXPECT_LE(silence.count(), 23);
    EXPECT_TRUE(
        LogShows("Connection with 127.0.0.1 was closed by localhost (remote host is not "
                 "responding). error:t2"));
}

TEST_F(HostProcessTest, PowerCommandRunsAfterItsLogLineAndTheShutdown) {
    auto host = StartHost();
    auto console = Connect();
    ASSERT_EQ(console->Authenticate(), TestConsole::Outcome::Welcomed);
    // A restart command from a welcomed console ends the Host with 0, and the power-command
    // recorder writes reboot.
    ASSERT_TRUE(console->SendCommand(protocol::kTypeRestart));
    EXPECT_EQ(host->WaitForExit(), 0);
    EXPECT_EQ(ReadFile(folders_.Path("power.calls")), "reboot\n");
    // log-at-command holds the log as the recorded command found it. The three lines must appear
    // in this order, which shows the command ran only after the Host had logged its end.
    const std::string log_then = ReadFile(folders_.Path("log-at-command"));
    const size_t command = log_then.find(
        "The remote host 127.0.0.1 has send command to restart "
        "this computer");
    const size_t switched_off =
        log_then.find("The computer was switched off or shutdown or restarted");
    const size_t closed = log_then.find("QVN-Host was closed by system");
    ASSERT_NE(command, std::string::npos);
    ASSERT_NE(switched_off, std::string::npos);
    ASSERT_NE(closed, std::string::npos);
    EXPECT_LT(command, switched_off);
    EXPECT_LT(switched_off, closed);
}

TEST_F(HostProcessTest, ReloadMovesToTheNewPortAndQuitStops) {
    auto host = StartHost();
    const uint32_t old_port = settings_.TCPPortNumber;
    // The new port goes into the LocalMachine hive that the Host reads. WM_HOST_RELOAD then makes
    // the Host shut down and start again from those settings.
    settings_.TCPPortNumber = UnusedLoopbackPort();
    ASSERT_EQ(WriteRegistrySettings(platform::RegistryHive::LocalMachine, settings_), 0);
    ASSERT_EQ(platform::PostMessageToClass(kHandlerWindowClass, WM_HOST_RELOAD, 0, 0), 0);
    ASSERT_TRUE(LogShows("QVN-Host was restarted by user after the change of settings"));
    std::unique_ptr<TestConsole> console;
    // The restart waits a second between closing the old port and binding the new one, so the
    // connection is retried until it succeeds.
    ASSERT_TRUE(Eventually([&] {
        console = TestConsole::Connect(uint16_t(settings_.TCPPortNumber));
        return console != nullptr;
    }));
    EXPECT_EQ(console->Authenticate(), TestConsole::Outcome::Welcomed);
    // After the reload, the old port no longer accepts connections.
    EXPECT_EQ(TestConsole::Connect(uint16_t(old_port)), nullptr);

    ASSERT_EQ(platform::PostMessageToClass(kHandlerWindowClass, WM_HOST_QUIT, 0, 0), 0);
    EXPECT_EQ(host->WaitForExit(), 0);
    // Quit also closes the welcomed console's link.
    EXPECT_TRUE(console->ClosedByHost());
    EXPECT_NE(Log().find("QVN-Host was closed by system"), std::string::npos);
}

TEST_F(HostProcessTest, SecondInstanceExitsWithOneAndShowsNothing) {
    auto first = StartHost();
    // The second start does not wait for listening, since the first Host already holds the port.
    // It exits with 1 and writes nothing to stderr, while the first Host keeps serving.
    auto second = StartHost(false);
    EXPECT_EQ(second->WaitForExit(), 1);
    EXPECT_EQ(ReadFile(StderrPath(2)), "");
    EXPECT_EQ(Connect()->Authenticate(), TestConsole::Outcome::Welcomed);
}

TEST_F(HostProcessTest, PortInUseIsAFatalError) {
    const int occupant = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(settings_.TCPPortNumber));
    // The occupant both binds and listens, so the Host's own bind fails. The test closes it only
    // after the Host has exited.
    ASSERT_EQ(bind(occupant, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(occupant, 1), 0);
    auto host = StartHost(false);
    EXPECT_EQ(host->WaitForExit(), 1);
    close(occupant);
    // The same cause must reach both the log, with its CRLF line end, and the Host's stderr.
    const std::string cause = "port " + std::to_string(settings_.TCPPortNumber) +
                              " already in use (BindServerSocketError:10048)";
    EXPECT_NE(Log().find("Fatal error: " + cause + "\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(StderrPath(1)).find(cause), std::string::npos);
}

TEST_F(HostProcessTest, SettingsThatExistButCannotBeReadAreFatal) {
    const std::string hive = platform::HiveFilePath(platform::RegistryHive::LocalMachine);
    // There are two spoiled hives: a folder in place of the file, and a file of 17 MiB (17 << 20 =
    // 17,825,792 semicolons after the header) that the Host refuses as too large.
    const struct {
        const char* name;
        std::function<void()> spoil;
        const char* reason;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(hive); }, "Is a directory"},
        {"too large",
         [&] { std::ofstream(hive) << "REGEDIT4\n\n"
                                   << std::string(17 << 20, ';') << "\n"; },
         "File too large"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // remove_all clears whatever the previous case left, whether a folder or a file.
        std::filesystem::remove_all(hive);
        test.spoil();
        // Spawned directly rather than through StartHost, which would write the settings and
        // replace the spoiled hive.
        auto host = world_.Spawn({}, StderrPath(++started_));
        EXPECT_EQ(host->WaitForExit(), 1);
        EXPECT_NE(ReadFile(StderrPath(started_))
                      .find("settings cannot be read: " + hive + " (" + test.reason + ")"),
                  std::string::npos)
            << ReadFile(StderrPath(started_));
    }
}

TEST_F(HostProcessTest, ADamagedKeyUseLineKeepsTheKeyInUse) {
    settings_.SecurityKey_Use = true;
    settings_.RSA_PublicKey = crypto_lib::RSAKeyStringFromText("host key", true);
    ASSERT_EQ(world_.WriteSettings(settings_), 0);
    const std::string hive = platform::HiveFilePath(platform::RegistryHive::LocalMachine);
    std::string text = ReadFile(hive);
    const std::string line = "\"SecurityKey_Use\"=dword:00000001";
    ASSERT_NE(text.find(line), std::string::npos);
    // The damaged value holds the letter l in place of the digit 1.
    text.replace(text.find(line), line.size(), "\"SecurityKey_Use\"=dword:0000000l");
    std::ofstream(hive) << text;

    // Spawned directly so that WriteSettings does not rewrite the edited hive.
    auto host = world_.Spawn({}, StderrPath(++started_));
    ASSERT_TRUE(testing::WaitUntilListening());
    // A console without the key cannot read the keyed Challenge.
    EXPECT_EQ(Connect()->Authenticate(), TestConsole::Outcome::BadChallenge);
    EXPECT_TRUE(LogShows("Some settings in the registry are corrupted and will be reset"));
    // The log names the skipped line by its number and its value name.
    EXPECT_TRUE(
        LogShows("A damaged line of the settings was skipped (line 5: \"SecurityKey_Use\")"));
}

TEST_F(HostProcessTest, ARuntimeFolderOrLockOfAnotherUserIsFatalAndNamed) {
    // Giving a folder or file to another user needs root. uid 65534 serves as that user, named
    // from the passwd database when it has an entry there.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a folder to another user";
    }
    constexpr uid_t kOtherUser = 65534;
    const passwd* other = getpwuid(kOtherUser);
    const std::string owner = other != nullptr ? other->pw_name : std::to_string(kOtherUser);
    const std::string runtime = folders_.Path("runtime");
    const std::string lock = runtime + "/QVNHost_Instance_Mutex.lock";
    const struct {
        const char* name;
        std::function<platform::UniqueDescriptor()> spoil;
        std::string cause;
    } cases[] = {
        {"folder",
         [&] {
             EXPECT_EQ(chown(runtime.c_str(), kOtherUser, kOtherUser), 0);
             return platform::UniqueDescriptor();
         },
         "the runtime folder " + runtime + " (owner " + owner + ") cannot be used"},
        {"lock",
         [&] {
             // The folder goes back to root first, so only the lock's owner differs from the
             // previous case.
             EXPECT_EQ(chown(runtime.c_str(), 0, 0), 0);
             platform::UniqueDescriptor held(
                 open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
             EXPECT_EQ(fchown(held.get(), kOtherUser, kOtherUser), 0);
             // The descriptor is returned and held through the case, so the lock stays taken while
             // the Host starts.
             EXPECT_EQ(flock(held.get(), LOCK_EX | LOCK_NB), 0);
             return held;
         },
         "the instance lock " + lock + " is held by another user (" + owner + ")"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // held keeps the lock's descriptor open until the case ends; in the folder case it is
        // empty.
        const platform::UniqueDescriptor held = test.spoil();
        auto host = StartHost(false);
        EXPECT_EQ(host->WaitForExit(), 1);
        EXPECT_NE(ReadFile(StderrPath(started_)).find(test.cause), std::string::npos)
            << ReadFile(StderrPath(started_));
    }
}

TEST_F(HostProcessTest, AnAddressThatKeepsFailingIsBlockedForAWhile) {
    settings_.SecurityKey_Use = true;
    settings_.RSA_PublicKey = crypto_lib::RSAKeyStringFromText("host key", true);
    const OctetString key = crypto_lib::RSAKeyStringFromText("host key", false);
    auto host = StartHost();
    const auto attempt = [&](const char* source, bool wrong_digest) {
        auto console = TestConsole::Connect(uint16_t(settings_.TCPPortNumber), source);
        return console ? console->Authenticate(key, wrong_digest) : TestConsole::Outcome::Failed;
    };
    for (int failure = 0; failure < 5; ++failure) {
        ASSERT_EQ(attempt("127.0.0.1", true), TestConsole::Outcome::KeyMismatch);
    }
    const std::string blocking =
        "Connection with 127.0.0.1 was rejected by localhost (too many failed authentications, "
        "blocked for 10 s)";
    // The block is timed from after the fifth failure, so waiting until 10.5 s later clears a 10 s
    // block with half a second to spare.
    const Clock::time_point blocked = Clock::now();
    for (int refused = 0; refused < 2; ++refused) {
        auto console = TestConsole::Connect(uint16_t(settings_.TCPPortNumber), "127.0.0.1");
        ASSERT_EQ(console->Authenticate(key), TestConsole::Outcome::Refused);
        // A blocked address is refused with FilterDenied, the same frame the IP filter uses.
        EXPECT_EQ(console->refusal, ControlFrame::FilterDenied);
    }
    // Another loopback address is not affected by the block.
    EXPECT_EQ(attempt("127.0.0.2", false), TestConsole::Outcome::Welcomed);
    std::this_thread::sleep_until(blocked + std::chrono::milliseconds(10500));
    EXPECT_EQ(attempt("127.0.0.1", false), TestConsole::Outcome::Welcomed);
    const std::vector<std::string> texts = LogTexts();
    // The two refusals during the block log the blocking line only once.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), blocking), 1) << Log();
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ and Clang answers through __has_feature; with neither, the
// sanitizer counts as absent.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Resident memory of a process in kB, from /proc; -1 when unknown.
long ResidentKilobytes(pid_t process) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(process) + "/status"));
    for (std::string line; std::getline(status, line);) {
        // rfind at position 0 tests for the prefix. stol skips the spaces after the label and
        // stops at the kB unit.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

TEST_F(HostProcessTest, AFloodOfUnfinishedResponsesLeavesTheMemoryAlone) {
    auto host = StartHost();
    // Memory is measured once the Host listens and before any console connects.
    const long before = ResidentKilobytes(host->Process());
    std::vector<std::unique_ptr<TestConsole>> consoles;
    for (int i = 0; i < 100; ++i) {
        consoles.push_back(Connect());
        // The largest payload a header may announce, of which only 64 KiB come.
        consoles.back()->SendPartOfMessage(protocol::kTypeResponse, protocol::kMaxPayloadSize,
                                           64 * 1024);
    }
    const auto refusals = [&] {
        const std::string log = Log();
        size_t count = 0;
        // Each of the 100 consoles must be refused with error:d2. Counting that code in the log
        // shows when all of them have been handled.
        for (size_t at = log.find("error:d2"); at != std::string::npos;
             at = log.find("error:d2", at + 1)) {
            ++count;
        }
        return count;
    };
    EXPECT_TRUE(Eventually([&] { return refusals() == consoles.size(); })) << refusals();
    // Growth must stay under 8 MiB (8 * 1024 kB), while the 100 consoles together sent 6.25 MiB
    // (100 × 64 KiB) of unfinished payloads.
    EXPECT_LT(ResidentKilobytes(host->Process()) - before, 8 * 1024);
}

TEST_F(HostProcessTest, AFloodOfWrongKeysFromManyAddressesKeepsTheMemoryBounded) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the sanitizer keeps freed memory in quarantine";
    }
    settings_.SecurityKey_Use = true;
    settings_.RSA_PublicKey = crypto_lib::RSAKeyStringFromText("host key", true);
    auto host = StartHost();
    // One enciphered digest that matches no Challenge serves every attempt.
    const std::array<uint8_t, crypto_lib::kDigestOctets> wrong_digest{0x5A};
    // The wrong digest is 0x5A followed by zeros, enciphered with the private key into a block of
    // at most 256 octets. The same response serves every attempt.
    std::array<uint8_t, 256> block{};
    const int32_t block_length = crypto_lib::RSAEncryptBuffer(
        wrong_digest, block, crypto_lib::RSAKeyStringFromText("host key", false));
    ASSERT_GT(block_length, 0);
    const std::vector<uint8_t> response(block.begin(), block.begin() + block_length);
    // Attempt n comes from 127.1.(n / 250).(n % 250 + 1): every address is new.
    const auto attempt = [&](int n) {
        const std::string source =
            "127.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
        auto console = TestConsole::Connect(uint16_t(settings_.TCPPortNumber), source.c_str());
        if (!console) {
            return false;
        }
        console->ResetOnClose();
        if (!console->SendHello()) {
            return false;
        }
        protocol::ReadEvent challenge = console->Receive();
        if (challenge.status != protocol::ReadStatus::MessageReceived) {
            return false;
        }
        console->DecipherPayload(challenge.message.payload);
        // A true result needs the Host to answer the wrong response with a CloseNotice, so each
        // successful attempt is one counted mismatch.
        return console->Send(protocol::kTypeResponse, response) &&
               console->ReceiveControlFrame() == ControlFrame::CloseNotice;
    };
    // Several consoles at a time; each worker takes the next attempt.
    const auto flood = [&](int first, int end) {
        // Eight workers share one atomic counter, so each attempt number in the range is taken
        // exactly once.
        std::atomic<int> next{first};
        std::atomic<int> mismatches{0};
        std::vector<std::thread> workers;
        for (int worker = 0; worker < 8; ++worker) {
            workers.emplace_back([&] {
                for (int n = next++; n < end; n = next++) {
                    mismatches += attempt(n) ? 1 : 0;
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        return mismatches.load();
    };
    // The table holds 4096 addresses of about 120 octets each; a full
    // table must not grow, and 5000 more new addresses would add ~0.5 MB.
    const long before = ResidentKilobytes(host->Process());
    // The first 5000 new addresses fill the table. The second 5000 can only replace entries, so
    // resident memory must grow by less than 256 kB.
    ASSERT_EQ(flood(0, 5000), 5000);
    const long full = ResidentKilobytes(host->Process());
    ASSERT_EQ(flood(5000, 10000), 5000);
    const long after = ResidentKilobytes(host->Process());
    // The overall bound is 256 octets per table entry plus 4096 kB. With the 4096 entries the
    // comment above gives, that is 1024 + 4096 = 5120 kB.
    EXPECT_LT(after - full, 256) << before << " " << full << " " << after;
    // Threads, their stacks and the allocator's arenas settle within a few MB.
    EXPECT_LT(after - before, long(kMostLockoutAddresses) * 256 / 1024 + 4096);
}

}  // namespace
}  // namespace qvn::host
