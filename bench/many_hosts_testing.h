// Benchmark support: many real qvn_host processes on this machine, each with
// its own registry, data and runtime folders and port, and the CPU time this
// process has used.
//
//   std::vector<BenchHost> hosts = StartHosts(100);  // empty when one did not start
#pragma once

#include <stdio.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <vector>

#include "host/app/host_test_process.h"

namespace qvn::bench {

struct BenchHost {
    std::unique_ptr<host::testing::HostTestWorld> world;
    std::unique_ptr<host::testing::HostProcess> process;
    uint16_t port = 0;
};

// Starts the Hosts one after the other, logging off; empty after a failure.
inline std::vector<BenchHost> StartHosts(int count) {
    std::vector<BenchHost> hosts;
    for (int index = 0; index < count; ++index) {
        BenchHost host;
        host.world = std::make_unique<host::testing::HostTestWorld>(QVN_BIN_DIR);
        host::TRegistrySettings settings = host.world->LoggingSettings();
        settings.LogFile_Use = false;
        host.port = uint16_t(settings.TCPPortNumber);
        if (host.world->WriteSettings(settings) != 0) {
            fprintf(stderr, "cannot write the settings of Host %d\n", index);
            return {};
        }
        host.process = host.world->Spawn({}, host.world->Path("stderr"));
        if (!host::testing::WaitUntilListening(std::chrono::seconds(30))) {
            fprintf(stderr, "Host %d did not start\n", index);
            return {};
        }
        hosts.push_back(std::move(host));
    }
    return hosts;
}

// User and system CPU time of this process, in seconds.
inline double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace qvn::bench
