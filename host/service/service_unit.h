// The Host's systemd service "QVN-Host": its unit file and the systemctl
// steps that install and remove it. Failures are service error codes: 1073
// the unit is already present, 1060 no such unit, 5 no right, 1066 systemctl
// reported a failure of its own, 87 a program path no unit can hold; other
// numbers are the errno of a failed file operation.
//
//   ServiceManager manager = ServiceManager::FromEnvironment();
//   uint32_t error = CreateServiceUnit(manager, "/opt/qvn/qvn_host");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvn::host {

inline constexpr std::string_view kServiceUnitName = "QVN-Host.service";
inline constexpr std::string_view kDefaultUnitFolder = "/etc/systemd/system";

inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorServiceDoesNotExist = 1060;
inline constexpr uint32_t kErrorServiceSpecificError = 1066;
inline constexpr uint32_t kErrorServiceExists = 1073;

// Where system units live and which program is systemctl.
struct ServiceManager {
    std::string unit_folder;
    std::string systemctl;

    // $QVN_SYSTEMD_DIR (default /etc/systemd/system) and $QVN_SYSTEMCTL
    // (default systemctl from PATH).
    static ServiceManager FromEnvironment();

    std::string UnitPath() const;
};

// The service's environment beside its command: the display it serves.
struct ServiceDisplay {
    std::string display;     // DISPLAY, left out when empty
    std::string xauthority;  // XAUTHORITY, left out when empty
    // DISPLAY and XAUTHORITY of the installing process.
    static ServiceDisplay FromEnvironment();
};

// The unit file's text: Type=notify, ExecStart=<program path> /service,
// WantedBy=multi-user.target. Nothing when the path is not absolute or holds
// control characters, a quote or a backslash, since systemd could not run it.
std::optional<std::string> ServiceUnitText(std::string_view program_path,
                                           const ServiceDisplay& display);

// 0 when units can be written into the unit folder (the right to manage
// services), else 5 or the errno.
uint32_t OpenServiceManager(const ServiceManager& manager);

bool ServiceUnitExists(const ServiceManager& manager);

// Writes the unit (1073 when one is present), then `daemon-reload` and
// `enable --now QVN-Host.service`. 0 on success.
uint32_t CreateServiceUnit(const ServiceManager& manager, std::string_view program_path,
                           const ServiceDisplay& display);

// `disable --now QVN-Host.service`, removes the unit, then `daemon-reload`.
// 0 on success; the caller has checked that the unit exists.
uint32_t DeleteServiceUnit(const ServiceManager& manager);

}  // namespace qvn::host
