#pragma once
// The small pieces the usage page's tabs share.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::uso {

// "rgba(r,g,b,a)" of an 0xAARRGGBB colour with the given opacity.
std::string rgba(std::uint32_t argb, double opacidade = 1.0);

// A section heading: small bold capitals, muted.
GtkWidget* rotuloDeSecao(const std::string& texto, const char* nome = nullptr);
// A muted, wrapping line; `pequeno` one size smaller.
GtkWidget* linhaApagada(const std::string& texto, bool pequeno = false, const char* nome = nullptr);
// A rounded strip tinted with `cor` (CSS colour), its icon and text.
GtkWidget* faixa(const char* icone, const std::string& cor, const std::string& texto, const char* nome);
// A value above its label, on a light surface.
GtkWidget* caixa(const std::string& valor, const std::string& rotulo, const char* nome);
// Two widgets side by side with equal widths.
GtkWidget* parLado(GtkWidget* a, GtkWidget* b);
// A bordered, rounded box holding `filhos` one under the other, thin
// dividers between them.
GtkWidget* caixaComDivisorias(const std::vector<GtkWidget*>& filhos, const char* nome);
// A thin rounded bar filled to `fracao` (0..1) in `cor` over a muted track;
// `cor` empty draws in the theme's error colour.
GtkWidget* barraFina(double fracao, const std::string& cor, int altura, double opacidadeDoPreenchimento = 1.0);

// A limit meter; `teto` 0 or less draws no ceiling.
struct Medidor {
  std::string rotulo;
  std::int64_t usado = 0;
  std::int64_t teto = 0;
  std::string unidade;
  std::string detalhe;
  std::string reinicia;
};
// The meter's colour: "" for the error colour when full, else a CSS colour.
std::string corDoMedidor(std::int64_t usado, std::int64_t teto);
GtkWidget* medidor(const Medidor& m, const char* nome);

// A day chart of `membro` ("total" or "respostas").
GtkWidget* barras(const std::vector<nlohmann::json>& serie, const char* membro, const char* nome);

// The coloured square with a model's initials or icon.
GtkWidget* marcaDoModeloVista(const std::string& nomeDeExibicao, const std::string& chaveDoIcone, int tamanho);

} // namespace zerezi::uso
