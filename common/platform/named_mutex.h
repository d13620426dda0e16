// Named mutexes ("QVNHost_Instance_Mutex" and the like) that keep a program
// to one running instance: an exclusive flock on <runtime folder>/<name>.lock,
// held for the life of the object and released by the system when its
// process dies.
//
//   NamedMutexResult instance = NamedMutex::Create("QVNAdmin_Instance_Mutex");
//   if (instance.already_exists) { return 0; }  // another instance runs
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/platform/unique_descriptor.h"

namespace qvn::platform {

struct NamedMutexResult;

class NamedMutex {
  public:
    // Takes the mutex without waiting.
    static NamedMutexResult Create(std::string_view name);

  private:
    explicit NamedMutex(UniqueDescriptor descriptor) : descriptor_(std::move(descriptor)) {}
    UniqueDescriptor descriptor_;  // closing it releases the flock
};

// `mutex` when it is held now; else `already_exists` when another process (or
// another object of this one) holds it; else the errno of the failure
// (EINVAL for a name with a "/" or an empty name).
struct NamedMutexResult {
    std::optional<NamedMutex> mutex;
    bool already_exists = false;
    int error = 0;
};

// A name usable as one file name inside the runtime folder.
bool IsValidObjectName(std::string_view name);

// The lock file that stands for the mutex: <runtime folder>/<name>.lock.
std::string NamedMutexPath(std::string_view name);

}  // namespace qvn::platform
