/*
 * Passes mount and save requests to the page and hands a mount's result back through one pending
 * slot, so one mount is awaited at a time.
 */
#include "engine/web/Storage.h"

extern "C" {
void web_storage_mount(const char* folder, const char* lockName, void (*done)(void*, int, const char*), void* context);
void web_storage_persist();
}

namespace engine::web {

namespace {

struct Pending {
    Storage::Ready Ready = nullptr;
    void* Context = nullptr;
};

Pending g_pending;

void Mounted(void*, int ok, const char* message) {
    const Pending pending = g_pending;
    // Emptied before the call, so a callback that mounts again does not have its new request
    // wiped.
    g_pending = {};
    if (pending.Ready) pending.Ready(pending.Context, ok != 0, message ? message : "");
}

}  // namespace

void Storage::Mount(const std::string& folder, const std::string& lockName, Ready ready, void* context) {
    g_pending = {ready, context};
    web_storage_mount(folder.c_str(), lockName.c_str(), &Mounted, nullptr);
}

void Storage::Persist() { web_storage_persist(); }

}  // namespace engine::web
