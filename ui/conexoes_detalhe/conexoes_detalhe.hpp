#pragma once
// The detail of one place of the connections page: its state and buttons,
// and the tabs of overview, conversations, long tasks, connection log and
// session history. The page keeps its tab and page size while the same
// place is shown; the data comes anew with every rebuild of the list.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/lugares_trabalho/lugares_trabalho.hpp"
#include "core/projetos/diario_de_conexoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct AtividadeDoLugar {
  std::string titulo;
  std::string subtitulo;
  std::function<void()> abrir;
};

struct BotaoDoLugar {
  std::string nome;   // widget name
  std::string rotulo; // translated
  std::string icone;  // none when empty
  bool ativo = true;
  std::function<void()> aoTocar;
};

struct DadosDoDetalhe {
  LugarDeTrabalho lugar;
  // Label (source text) → value (translated), in order.
  std::vector<std::pair<std::string, std::string>> informacoes;
  std::vector<AtividadeDoLugar> conversas;
  std::vector<AtividadeDoLugar> tarefas;
  std::vector<RegistroDeConexao> eventos; // newest first
  std::vector<std::string> pastas;
  std::string notaDasPastas; // source text
  std::vector<BotaoDoLugar> acoes;
  bool falhouAoGuardar = false;
};

// Source text telling what one journal record says.
const char* textoDoEvento(const RegistroDeConexao& registro);

// A page named "detalhe-do-lugar".
GtkWidget* DetalheDoLugar(DadosDoDetalhe dados);
// The same place drawn with new data, keeping its tab, page size and copied
// mark; false when `pagina` shows another place (make a new page then).
bool atualizarDetalheDoLugar(GtkWidget* pagina, DadosDoDetalhe dados);

} // namespace zerezi
