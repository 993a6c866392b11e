#pragma once
// The hub's widgets behind EstadoHabilidades: the tab labels, the three
// tab bodies, and the rules they are drawn by. Inside the hub only.
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "data/registros/valor_json.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkEntryBuffer GtkEntryBuffer;

namespace zerezi {

class EstadoHabilidades;

// Tab keys in tab order.
inline constexpr std::array<const char*, 3> kAbasDoHub{"habilidade", "conexao", "mcp"};

// The fixed explanation of a skill (a source text: translate it).
std::string detalheDaHabilidade(const std::string& id);
// "ver" and the three others translated; any other word unchanged.
std::string rotuloCapacidade(const std::string& palavra);
// The tab's filter key against one entry ("local"/"remoto" pass everything:
// the servers list applies them).
bool passaFiltro(const std::string& filtro, const ValorJson& entrada);
// `nome`, `descricao` and `conta` joined by blanks, lower-cased: what the search reads.
std::string textoDeBusca(const ValorJson& entrada);
// Lower case for any script (the search compares it).
std::string emMinusculas(const std::string& texto);
// `buscaMinuscula` is trimmed and lower-cased already; empty matches all.
bool contemBusca(const std::string& textoMinusculo, const std::string& buscaMinuscula);

// One drawn skill: its row or card, and what the search compares.
struct ItemDaAba {
  ValorJson entrada;
  std::string busca;   // textoDeBusca
  GtkWidget* widget;   // the list row, or the card
  int secao = 0;       // grid section 0..2
};

struct CorpoDaAba {
  std::string chave;
  GtkWidget* caixa = nullptr; // the body
  GtkWidget* resumo = nullptr;
  GtkWidget* resumoNumeros[3]{};
  GtkWidget* resumoRotulos[3]{};
  GtkWidget* busca = nullptr;
  GtkWidget* limpar = nullptr;
  std::map<std::string, GtkWidget*> chips;
  GtkWidget* relatorios = nullptr;
  GtkWidget* servidores = nullptr;
  GtkWidget* mensagem = nullptr;
  GtkWidget* conteudo = nullptr;
  bool pintandoChips = false;

  // The skills drawn, and from what: rebuilt only when these change.
  std::optional<std::vector<ValorJson>> desenhadas;
  std::optional<std::string> alternandoDesenhado;
  std::vector<ItemDaAba> itens;
  GtkWidget* secoes[3]{};
  GtkWidget* titulos[3]{};
  int tituloDesenhado[3]{};
  // Rows still to be shown after a search widened, a few per idle.
  std::deque<GtkWidget*> aMostrar;
  unsigned geracaoDeMostrar = 0;
  // What the servers list was last handed.
  std::optional<std::string> mcpDesenhado;
  // What the connections content was last drawn from.
  std::optional<std::string> conexoesDesenhadas;
};

struct VistaDasAbas {
  VistaDasAbas() = default;
  ~VistaDasAbas();
  VistaDasAbas(const VistaDasAbas&) = delete;
  VistaDasAbas& operator=(const VistaDasAbas&) = delete;

  GtkEntryBuffer* buffer = nullptr; // the page's own search text
  GtkWidget* pilha = nullptr;       // the tab bodies (none with categoriaFixa)
  GtkWidget* espera = nullptr;      // the spinner shown while loading
  GtkWidget* conteudo = nullptr;    // what the spinner stands in for
  struct Rotulo {
    GtkWidget* botao = nullptr;
    GtkWidget* texto = nullptr;
    GtkWidget* contagem = nullptr;
  };
  std::array<Rotulo, 3> rotulos{};
  std::vector<std::unique_ptr<CorpoDaAba>> corpos;
  base::Ouvivel::Id ouvinteMcp = 0;
  GtkWidget* buscaExterna = nullptr;
  unsigned long sinalDaBusca = 0;
  bool trocandoAba = false;
  bool repinturaAgendada = false;
};

// Builds the body of tab `chave` into the view and answers it.
GtkWidget* criarCorpoDaAba(EstadoHabilidades& e, const std::string& chave);
// Stops listening to the MCP state and to the search text.
void soltarVista(EstadoHabilidades& e);

} // namespace zerezi
