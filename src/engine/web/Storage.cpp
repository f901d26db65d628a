#include "engine/web/Storage.h"

extern "C" {
void hexhive_storage_mount(const char* folder, void (*done)(void*, int, const char*), void* context);
void hexhive_storage_persist();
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
    g_pending = {};
    if (pending.Ready) pending.Ready(pending.Context, ok != 0, message ? message : "");
}

}  // namespace

void Storage::Mount(const std::string& folder, Ready ready, void* context) {
    g_pending = {ready, context};
    hexhive_storage_mount(folder.c_str(), &Mounted, nullptr);
}

void Storage::Persist() { hexhive_storage_persist(); }

}  // namespace engine::web
