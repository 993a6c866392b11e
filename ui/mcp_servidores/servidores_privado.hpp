#pragma once
// What the section, its rows, the store cards, the form and the sheet share
// inside this folder.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "data/registros/valor_json.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace mcp_servidores {

inline constexpr const char* kCorConectando = "#D97706";
inline constexpr const char* kCorPronto = "#16A34A";
inline constexpr const char* kCorDeErro = "@error_color";

// Runs on this computer: a command, or only a reference to one elsewhere.
bool processoLocal(const ServidorMcp& servidor);
// The query trimmed and lower-cased is empty or inside `texto`, lower-cased.
bool combinaComBusca(const std::string& texto, const std::string& busca);

// The skill entries that belong to the server, in their order.
std::vector<ValorJson> recursosDe(const std::vector<ValorJson>& habilidades, const ServidorMcp& servidor);
// The servers shown as rows: every one but the account's own, by filter and search.
std::vector<ServidorMcp> servidoresListados(const Mcp& mcp, const std::vector<ValorJson>& habilidades,
                                            const std::string& busca, const std::string& filtro);

struct Situacao {
  std::string texto;
  std::string cor; // a CSS colour; empty: the muted text colour
};
Situacao situacaoDe(const Mcp& mcp, const ServidorMcp& servidor);

// The store entry a server was installed from, or none.
const ItemDaLoja* itemDoServidor(const std::vector<ItemDaLoja>& itens, const ServidorMcp& servidor);
// A newer version of a managed npm package is in the store.
bool temAtualizacao(const ServidorMcp& servidor, const ItemDaLoja* item);
// The row's subtitle.
std::string subtituloDe(const Mcp& mcp, const ServidorMcp& servidor, const ItemDaLoja* item, std::size_t recursos);

enum class AcaoDaLoja { nenhuma, configurar, instalar };
// The store entries offered as cards: not installed yet, by filter and search.
std::vector<ItemDaLoja> itensListados(const std::vector<ItemDaLoja>& itens, const std::vector<ServidorMcp>& servidores,
                                      const std::string& busca, const std::string& filtro);
AcaoDaLoja acaoDe(const ItemDaLoja& item);

// The store card ("mcp-loja-slim-<slug>"); no action draws its reason instead.
GtkWidget* CartaoLoja(const ItemDaLoja& item, std::function<void()> acao);

// Hides the notices on top and shows `texto`, already translated.
void avisarResultado(const std::string& texto);

// The installer's command for a managed npm entry, or none when the dialog
// was closed without one.
base::Tarefa<std::optional<std::string>> prepararPacoteLocal(const ItemDaLoja& item, std::string comando);
// Installs or connects a store entry; `mostrada` tells whether the section
// is still on screen for its notice.
base::Tarefa<void> instalarDaLoja(AppState& estado, ItemDaLoja item, std::function<bool()> mostrada);
base::Tarefa<void> renomearServidor(GtkWidget* origem, ServidorMcp servidor);
base::Tarefa<void> removerServidor(GtkWidget* origem, ServidorMcp servidor);

struct RecursosDaFicha {
  std::vector<ValorJson> entradas;
  std::function<void(const ValorJson& entrada)> abrir;
};
void abrirFicha(AppState& estado, GtkWidget* origem, const ServidorMcp& servidor, RecursosDaFicha recursos);

// The declarations colouring a label: `cor`, else the muted text colour.
std::string cssDaCor(const std::string& cor);

} // namespace mcp_servidores
} // namespace zerezi
