#pragma once
// Circular avatars: the signed-in user's and the assistant's.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct ConversaMsg;

// Named "avatar-usuario", `tamanho` px across; redrawn whenever the state
// notifies: the account's picture, else the initial of its name (or of the
// local name), else the generic account icon. `estado` must outlive it.
GtkWidget* AvatarUsuario(AppState& estado, int tamanho);

// Named "avatar-da-ia": the application's icon cut to a circle, else a plain
// circle with a sparkle.
GtkWidget* AvatarDaIa(int tamanho);

// A customer conversation of the messaging inbox ("avatar-da-conversa"):
// the initials on the contact's colour, the photo over them when its
// address is a secure web one, and the channel's badge at the corner.
GtkWidget* AvatarDaConversa(const ConversaMsg& conversa, int raio);
// Whether a photo address may be loaded: it parses with the "https" scheme.
bool fotoPodeSerCarregada(const std::string& endereco);

} // namespace zerezi
