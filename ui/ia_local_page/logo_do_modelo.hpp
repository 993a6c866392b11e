#pragma once
// A model's square logo: the publisher's image when the catalogue names one
// and it loads, else a tile with the initials in the family's colour.
#include <cstdint>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct FamiliaDoCatalogo;

// `logo` empty: initials at once, the logo store untouched. `cor` ARGB;
// none: the fallback colour of `nome`.
GtkWidget* LogoDoModelo(const std::string& nome, const std::string& logo, std::optional<std::uint32_t> cor,
                        double tamanho);
// One of eight fallback colours, the same for a name whatever its case (ARGB).
std::uint32_t corDeReserva(const std::string& nome);
// The built-in catalogue's family of exactly this id.
std::optional<FamiliaDoCatalogo> familiaDaReserva(const std::string& familia);
// From a model or file name alone, 18 px.
GtkWidget* logoPeloNome(const std::string& nome);

// What a logo widget shows now; none for another widget.
struct VistaDoLogo {
  std::string nome;
  std::string logo;
  std::uint32_t cor = 0; // ARGB, the fallback already applied
  std::string iniciais;
  bool imagem = false; // a decoded picture, not the initials
};
std::optional<VistaDoLogo> vistaDoLogo(GtkWidget* logo);

} // namespace zerezi
