#pragma once
// The application's own tools: the fixed catalogue offered to models (name,
// description, input schema, the capability that guards each and whether it
// writes), what a turn may offer of it, and the bodies that run each call.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/terminal/saida_do_comando.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

// One catalogue entry; the texts are the models' contract and go untranslated.
struct Ferramenta {
  std::string nome;
  std::string descricao;
  ValorJson esquema;
  Capacidade capacidade = Capacidade::arquivos;
  bool escreve = false;
};

// The 64 entries in the order they are offered.
const std::vector<Ferramenta>& catalogoDeFerramentas();
// Exact, case-sensitive name; none outside the catalogue.
const Ferramenta* ferramentaPor(const std::string& nome);

// What the offering reads of the running zone. The permission layer and the
// turn install these; until then every capability is kept and plan mode is off.
struct ZonaDoCatalogo {
  // False when the current project sets the capability to deny.
  static std::function<bool(Capacidade)> capacidadePermitida;
  // The plan-mode flag of the running work.
  static std::function<bool()> modoPlanoAtivo;
};

// The catalogue tools offered in the current zone: outside code mode the
// file, terminal and device capabilities are withheld, denied capabilities
// are dropped, and in plan mode the four reads carry their bounded form.
std::vector<FerramentaSpec> especsDoCatalogo(bool modoCodigo);
// The plan-mode form of a read tool's specification.
FerramentaSpec especDoPlano(const Ferramenta& ferramenta);
// False for tools this session cannot run (device control off X11).
bool ferramentaDisponivelNestaPlataforma(const std::string& nome);

// Where one call runs: its conversation, project and answer, and the turn's
// edit context (the closing signal and the check to run after each wait).
struct ChamadaDeFerramenta {
  std::string conversaId;
  std::optional<Projeto> projeto;
  std::string nomeDoProjeto; // the project the conversation is bound to
  std::string mensagemId;    // the turn: empty, no checkpoint is kept
  std::optional<base::Cancelamento> cancelamento;
  std::function<void()> conferir;

  // The turn's checkpoint before this call (none before its first write),
  // and who keeps and persists it after every change.
  std::optional<CheckpointDoTurno> checkpoint;
  std::function<base::Tarefa<void>(CheckpointDoTurno)> aoAtualizarCheckpoint;

  // Set by the executor for a catalogue body: every write of a project file
  // calls guardarAntes before it and guardarDepois after it. Without a turn
  // they do nothing.
  std::function<base::Tarefa<void>(std::string caminho, bool existia, std::string bytesAntigos)> guardarAntes;
  std::function<base::Tarefa<void>(std::string caminho, std::string bytesNovos)> guardarDepois;

  // Given by a caller that runs long commands as durable tasks and waits for
  // them itself (long missions): called once with the started task.
  std::function<base::Tarefa<void>(Tarefa)> aguardarComandoDuravel;
  // Called with every terminal run's result, none when the terminal did not open.
  std::function<void(const std::optional<SaidaDoComando>&)> validarFimDoComando;
};

using AtenderFerramenta = std::function<base::Tarefa<RespostaFerramenta>(PedidoFerramenta, ChamadaDeFerramenta)>;

// A tool body. A catalogue name fills that entry's slot; any other name is
// a tool of its own that the executor also runs.
struct FerramentaDoCatalogo {
  FerramentaSpec spec;
  bool noChat = true;
  bool noCodigo = true;
  // It writes or acts (for names outside the catalogue).
  bool temEfeito = false;
  AtenderFerramenta atender;
};

class CatalogoDeFerramentas {
public:
  static CatalogoDeFerramentas& instance();

  // A body of the same name is replaced in place.
  void registrar(FerramentaDoCatalogo ferramenta);
  void remover(const std::string& nome);
  const FerramentaDoCatalogo* porNome(const std::string& nome) const;
  const std::vector<FerramentaDoCatalogo>& todas() const { return ferramentas_; }

private:
  std::vector<FerramentaDoCatalogo> ferramentas_;
};

// Whether a body is registered for the tool and this desktop can run it.
bool ferramentaTemCorpo(const std::string& nome);

// Gives the catalogue entry `nome` its body, with the entry's own
// description, schema and whether it writes.
void registrarCorpoDoCatalogo(const std::string& nome, AtenderFerramenta atender);

namespace ferramentas {
// The catalogue's writes flag; the messaging and notes-vault tools' own; a
// registered body's own flag outside them; a name known to none counts as
// acting.
bool ferramentaTemEfeito(const std::string& nome);
// The notes vault's answer for its "obsidian_" tools, installed by its module.
extern std::function<bool(const std::string& nome)> efeitoDoCofre;
} // namespace ferramentas

} // namespace zerezi
