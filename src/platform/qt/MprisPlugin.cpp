// SPDX-License-Identifier: GPL-3.0-or-later
// The media keys' service for the script driver, loaded only when a session bus is there.
#include "platform/qt/Mpris.h"
#include "platform/qt/MprisPart.h"

namespace {

MprisService* Create(AppState& app, MprisPartHooks hooks) {
    // The driver answers no raise or quit: it has no window to show and ends with its script.
    return new MprisService(app, MprisService::Hooks{.deliver = std::move(hooks.deliver),
                                                     .raise = {},
                                                     .quit = {},
                                                     .called = std::move(hooks.called)});
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* LexiglideMprisTable() {
    static const MprisTable table{
        &Create,
        [](MprisService* service) { delete service; },
        [](MprisService& service) { return service.Register(); },
        [](MprisService& service) { service.Refresh(); },
        [](const MprisService& service) { return service.ServiceName(); },
    };
    return &table;
}
