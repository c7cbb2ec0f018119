// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <exception>

#include "base/Texts.h"
#include "platform/Interaction.h"

namespace trailvane {

// Runs a handler; an error escaping it is shown in the error box and the program goes on with
// whatever the handler had changed. Nothing is ever thrown into Qt's event loop.
template <typename Handler>
void RunReported(Interaction& ui, Handler&& handler) noexcept {
    try {
        try {
            handler();
        } catch (const std::exception& error) {
            ui.ShowError(QString::fromUtf8(error.what()));
        } catch (...) {
            ui.ShowError(QString::fromUtf8(texts::UnexpectedError));
        }
    } catch (...) {
        // Showing the box failed as well; the handler's changes stay and the program goes on.
    }
}

// Runs owner's handler under RunReported each time the sender's signal comes: how every control is
// bound to the handler that owns its behaviour.
template <typename Owner, typename Sender, typename Signal>
void BindReported(Owner* owner, Interaction& ui, Sender* sender, Signal signal,
                  void (Owner::*handler)()) {
    QObject::connect(sender, signal, owner,
                     [owner, &ui, handler] { RunReported(ui, [&] { (owner->*handler)(); }); });
}

}  // namespace trailvane
