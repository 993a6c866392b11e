#pragma once
// What the library's page, rows and viewer show of an entry: titles, dates,
// sizes, origin and type labels, colours and icons; the actions on entries
// and the account scope the library belongs to.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/registros/item_da_biblioteca.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace biblioteca_ui {

enum class VisualizacaoBiblioteca { grade, lista };
enum class PeriodoBiblioteca { todas, hoje, seteDias, trintaDias, personalizado };
// The actions on an entry, in the order menus and the viewer offer them.
enum class AcaoImagem { abrir, localizar, baixar, compartilhar, adicionarNuvem, removerNuvem, excluir };
std::string_view nomeDaAcao(AcaoImagem acao); // "localizar", for display keys

// A colour given outright or taken from the theme when drawn (a GTK style
// colour name such as "theme_selected_bg_color"; `rgba` then unused).
struct CorDaPeca {
  double r = 0, g = 0, b = 0, a = 1;
  std::string doTema;
};
// The colour itself, the theme's resolved through `referencia`'s style.
void resolverCor(const CorDaPeca& cor, GtkWidget* referencia, double& r, double& g, double& b, double& a);

struct RotuloComIcone {
  std::string rotulo; // translated
  std::string icone;  // icon name
};

// Whose library this is: owner key of local conversations, signed-in
// account, account-service profile id and its base address.
struct EscopoDaBiblioteca {
  std::string contaDasConversas;
  std::optional<std::string> conta;
  std::optional<std::string> perfilId;
  std::optional<std::string> perfilBase;
  friend bool operator==(const EscopoDaBiblioteca&, const EscopoDaBiblioteca&) = default;
};
EscopoDaBiblioteca _escopoDaBiblioteca(const AppState& estado);

std::string _tituloDoItem(const ItemDaBiblioteca& item);
std::string _quando(std::int64_t ms); // 05/03/2025 · 09:07, local time
std::string _bytes(std::int64_t n);   // 1.0 MB
RotuloComIcone _rotuloDaOrigem(OrigemImagem origem);
std::string _rotuloDoTipo(TipoDoArquivo tipo);
CorDaPeca _corDoTipo(TipoDoArquivo tipo);
std::string _iconeDoTipo(TipoDoArquivo tipo, std::string_view nome = {});

} // namespace biblioteca_ui
} // namespace zerezi
