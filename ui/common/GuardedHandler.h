#pragma once

#include <QObject>
#include <exception>
#include <type_traits>
#include <utility>

/// The one error policy of the screens: an error ends the handler in progress and is shown in a
/// plain message box, without unwinding through the toolkit's signal code; the program goes on.
/// The application's notify() stays as the last net for what escapes elsewhere.
void ReportHandlerError(const std::exception& error);
void ReportUnknownHandlerError();

/// Runs a handler under the guard.
template <typename Handler> void RunGuarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ReportHandlerError(e);
    } catch (...) {
        ReportUnknownHandlerError();
    }
}

/// connect() for a screen's handler: the handler runs under the guard. Takes the same sender,
/// signal, context and handler as QObject::connect with a functor; the handler receives the
/// signal's arguments.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context,
                                       Handler handler, Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [handler = std::move(handler)](auto&&... args) mutable {
            RunGuarded([&] {
                if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                    handler(std::forward<decltype(args)>(args)...);
                else
                    handler();
            });
        },
        type);
}
