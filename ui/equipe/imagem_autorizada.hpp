#pragma once
// Pictures the team service keeps (photos, logos, room pictures): fetched
// with the account's bearer key, decoded off the main loop at the width
// asked, and cached by address and width, so long lists never wait.
#include <cstddef>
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
void carregarImagemDaEquipe(GtkWidget* dono, const std::string& caminho, int largura,
                            std::function<void(GdkPixbuf*)> pronta);

// Drops every cached picture (a change of account).
void esquecerImagensDaEquipe();

// Decodes a picture held in memory off the main loop, `largura` pixels wide
// (the height keeping its proportion), and hands it to `pronta` as
// carregarImagemDaEquipe does: nullptr when unreadable, nothing after `dono`
// is gone.
void decodificarImagem(GtkWidget* dono, std::string bytes, int largura, std::function<void(GdkPixbuf*)> pronta);

namespace imagem_autorizada {

// The cache's bound, in bytes of decoded pixels.
inline constexpr std::size_t kMaiorCache = 48u << 20;

// How many pictures are cached now (tests).
std::size_t imagensGuardadas();

} // namespace imagem_autorizada

} // namespace zerezi
