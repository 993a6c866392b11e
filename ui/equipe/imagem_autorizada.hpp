#pragma once
// Pictures the team service keeps (photos, logos, room pictures): fetched
// with the account's bearer key, decoded off the main loop at the width
// asked, and cached by address and width, so long lists never wait.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;

namespace zerezi {

// Calls `pronta` on the main loop with the picture (a borrowed reference),
// or with nullptr when it cannot be fetched or decoded; at once when cached.
// Nothing is called after `dono` is destroyed. `caminho` is the path under
// the cached team credential's base (EquipeApi::enderecoDaFoto); without a
// credential, or for an address on another origin, nothing is fetched.
void carregarImagemDaEquipe(GtkWidget *dono, const std::string &caminho,
                            int largura,
                            std::function<void(GdkPixbuf *)> pronta);

// Drops every cached picture (a change of account).
void esquecerImagensDaEquipe();

} // namespace zerezi
