// Test support for the Admin program against real Hosts: one private Xvfb
// and one QApplication on it for the whole test executable, and a real
// qvn_host in a world of its own (the Admin's folders and the dialog helpers
// are in admin_folders_testing.h).
//
//   HostUnderTest host;                      // a real qvn_host on the test display
//   AdminFolders admin({{"lab-1", "127.0.0.1", host.Port()}});
//   AdminProgram program;  program.Start();
#pragma once

#include <memory>
#include <string>

#include "admin/app/admin_program.h"
#include "admin/app/testing/admin_folders_testing.h"
#include "host/app/host_test_process.h"

namespace qvn::admin::testing {

// The executable's display; its Xvfb lives until the process ends.
const std::string& TestDisplayName();

class HostUnderTest {
  public:
    // security_key: empty for a Host without one.
    explicit HostUnderTest(const std::string& security_key = "");

    uint16_t Port() const { return port_; }
    // The power commands the Host ran, one per line.
    std::string PowerCalls() const;

  private:
    host::testing::HostTestWorld world_;
    uint16_t port_ = 0;
    std::unique_ptr<host::testing::HostProcess> process_;
};

}  // namespace qvn::admin::testing
