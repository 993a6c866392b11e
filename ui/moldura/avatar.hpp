#pragma once
// Circular avatars: the signed-in user's and the assistant's.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "avatar-usuario", `tamanho` px across; redrawn whenever the state
// notifies: the account's picture, else the initial of its name (or of the
// local name), else the generic account icon. `estado` must outlive it.
GtkWidget* AvatarUsuario(AppState& estado, int tamanho);

// Named "avatar-da-ia": the application's icon cut to a circle, else a plain
// circle with a sparkle.
GtkWidget* AvatarDaIa(int tamanho);

} // namespace zerezi
