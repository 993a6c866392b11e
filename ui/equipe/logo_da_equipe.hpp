#pragma once
// A team logo chosen from disk and cropped to a square, for the team screens
// and any other screen that needs a square picture from the person. Drawn by
// ui/logo_da_equipe; declared here so the lowest screens can call it.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Picks one image (PNG, JPEG or WebP), refuses one over 12 MiB with a notice
// and opens the crop dialog: the square as 512 × 512 PNG bytes, or none when
// nothing was picked, the dialog was cancelled or `contexto` is gone.
base::Tarefa<std::optional<std::string>> escolherLogoDaEquipe(GtkWidget* contexto);

// The crop dialog over the current screen for an image's bytes: the square
// as 512 × 512 PNG bytes, or none when cancelled or unreadable.
base::Tarefa<std::optional<std::string>> recortarLogo(GtkWidget* contexto, std::string bytes);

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
