#pragma once
// A team's identity: its logo drawn at any size (the picture, else the
// initial on the team colour), the colour chooser, and a logo chosen from
// disk and cropped to a square, which any screen that needs a square
// picture from the person may use too. Drawn by ui/logo_da_equipe;
// declared here so the lowest screens can call it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;

namespace zerezi {

// Picks one image (PNG, JPEG or WebP), refuses one over 12 MiB with a notice
// and opens the crop dialog: the square as 512 × 512 PNG bytes, or none when
// nothing was picked, the dialog was cancelled or `contexto` is gone.
base::Tarefa<std::optional<std::string>> escolherLogoDaEquipe(GtkWidget* contexto);

// The crop dialog over the current screen for an image's bytes: the square
// as 512 × 512 PNG bytes, or none when cancelled or unreadable.
base::Tarefa<std::optional<std::string>> recortarLogo(GtkWidget* contexto, std::string bytes);

struct OpcoesDaLogo {
  std::string semente; // the automatic colour's seed: the team id, or the typed name
  std::string nome;
  std::string foto;  // the logo's path under the team service's base; "" for none
  std::string cor;   // "#RRGGBB"; "" or unreadable for the automatic colour
  std::string bytes; // a picture held in memory (chosen, not yet sent)
  double tamanho = 44;
};

// The logo in a rounded square (radius 0.28 of the side). Named
// "logo-da-equipe".
GtkWidget* LogoDaEquipe(const OpcoesDaLogo& opcoes);
// Redraws a logo made by LogoDaEquipe; the old picture stays until the new one
// is ready.
void atualizarLogoDaEquipe(GtkWidget* logo, const OpcoesDaLogo& opcoes);
// The picture a logo draws now, or nullptr while it shows the initial.
GdkPixbuf* imagemDaLogoDaEquipe(GtkWidget* logo);

// The eleven swatches (automatic, then the palette), named "equipe-cor-auto"
// and "equipe-cor-<hex>"; `escolher` gets the chosen colour text ("" for
// automatic). Keeps no state: the caller redraws
// it with the new `atual`.
GtkWidget* SeletorDeCorDaEquipe(const std::string& atual, const std::string& semente,
                                std::function<void(std::string)> escolher);

// {"base64": the bytes in standard Base64, "tipo": "image/png"}.
nlohmann::json logoParaEnviar(std::string_view bytes);

namespace logo_da_equipe {

inline constexpr std::size_t kMaiorArquivo = 12582912;
inline constexpr int kLadoDaLogo = 512;
inline constexpr double kZoomMaximo = 6.0;

// Chooses the image file: its path, or none. Empty: the system's chooser.
// Tests put a function of their own here.
using EscolhaDeArquivo = std::function<base::Tarefa<std::optional<std::string>>(GtkWidget* contexto)>;
EscolhaDeArquivo& escolhaDeArquivo();

} // namespace logo_da_equipe

} // namespace zerezi
