#pragma once
// Channel "zerezi/avisos_com_foto": desktop notifications carrying a picture,
// raised through the session's notification server, clicks reported back.
#include "motor/mensageiro.hpp"

typedef struct _GObject GObject;
typedef struct _GDBusConnection GDBusConnection;

namespace host {

// Registers the channel on `nativo` when a notification server answers on the
// user's session bus. The state hangs on `dono` under "zerezi-avisos-com-foto"
// and is torn down on the widget's "destroy" (or, for a plain object, when it
// is finalised). Returns whether the channel was registered.
bool registrar_avisos_com_foto(motor::Mensageiro nativo, GObject* dono);

// The same on a given bus connection (the state keeps its own reference).
bool registrar_avisos_com_foto(motor::Mensageiro nativo, GObject* dono, GDBusConnection* conexao);

} // namespace host
