#pragma once
// Pill badges for roles and states, and the "Novo" tag.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct PapelDaConta;
struct Veredito;
enum class EstadoVisivel;

// A CSS colour of a 0xRRGGBB colour at `opacidade`.
std::string rgba(std::uint32_t cor, double opacidade);

// A one-line label styled by `css` (declarations only), cut with an ellipsis
// unless `reticencias` is false.
GtkWidget* rotuloEstilizado(const std::string& texto, const std::string& css, bool reticencias = true);

// A theme icon `px` across in the CSS colour `cor`.
GtkWidget* iconeColorido(const std::string& nome, int px, const std::string& cor);

// A small count badge named `nome` for an overlay's top-right corner, hidden
// while the count is 0.
GtkWidget* SeloDeContagem(const char* nome);
void definirContagem(GtkWidget* selo, long long contagem);

struct CamposDoSelo {
  std::string texto;
  std::uint32_t cor = 0;
  std::string icone;    // icon name, or empty
  bool soIcone = false; // the icon only
  std::function<void()> aoTocar;
  std::string dica;
};

// Named "selo-zerezi"; a button when it can be tapped.
GtkWidget* SeloZerezi(CamposDoSelo campos);

// The account's role badge.
GtkWidget* SeloDoPapel(const PapelDaConta& papel, bool soIcone, std::string dica = {});

// A message template's status ("selo-estado-do-modelo").
GtkWidget* SeloDoEstadoDoModelo(std::string_view estado);

// A local model's fit ("selo-do-catalogo"); an empty place without a verdict.
GtkWidget* SeloDoCatalogo(const std::optional<Veredito>& veredito);

// A channel's round badge ("selo-canal-<canal>"), `tamanho` px across.
GtkWidget* SeloDoCanal(const std::string& canal, int tamanho);

// The small "Novo" tag beside a new item ("marca-de-novo").
GtkWidget* MarcaDeNovo();

// The local AI's tiny state pill on the rail ("ia-local-selo-<state>").
GtkWidget* SeloDaIaLocal(EstadoVisivel estado);

} // namespace zerezi
