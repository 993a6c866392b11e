#pragma once
// What the AI may do in the project the running work belongs to: twelve gated
// capabilities, each denied, asked or allowed; the presets; the folder fence;
// the standing approvals and the history of decisions, kept per account and
// project in the settings. The gate (permissoes_portao.cpp) decides one
// request; the zones (permissoes_zonas.cpp) say which project, fence and
// write scope apply to the running work.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/seguranca_coding/classificador_de_comando.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

enum class Capacidade {
  terminalLocal,
  terminalSsh,
  redeExterna,
  navegador,
  aplicativos,
  controleAparelho,
  arquivos,
  controleRemoto,
  mcp,
  agentes,
  obsidian,
  mensagens,
};
inline constexpr Capacidade kCapacidades[] = {
    Capacidade::terminalLocal, Capacidade::terminalSsh,      Capacidade::redeExterna, Capacidade::navegador,
    Capacidade::aplicativos,   Capacidade::controleAparelho, Capacidade::arquivos,    Capacidade::controleRemoto,
    Capacidade::mcp,           Capacidade::agentes,          Capacidade::obsidian,    Capacidade::mensagens,
};

// Before perguntar refuses, after it allows.
enum class Permissao { negar, perguntar, permitir };

enum class Politica { solicitar, aprovarPorMim, acessoCompleto };
// Also the order in which presets are matched.
inline constexpr Politica kPoliticas[] = {Politica::solicitar, Politica::aprovarPorMim, Politica::acessoCompleto};

// The stored key ("terminal_local"), the Portuguese title (a source text
// for t()), the default setting, and a setting's stored name.
const char* idDe(Capacidade c);
const char* nomeDe(Capacidade c);
Permissao permissaoPadrao(Capacidade c);
const char* nomeDe(Permissao p);
const char* nomeDe(Politica p);
std::optional<Permissao> permissaoDeNome(const std::string& nome);
std::optional<Capacidade> capacidadeDeId(const std::string& id);
// The preset's setting of one capability.
Permissao portaDe(Politica p, Capacidade c);

// One decision of the history.
struct Registro {
  std::string capacidade; // the capability id
  std::string detalhe;
  std::string resultado;
  std::int64_t quando = 0; // ms since the epoch
  bool operator==(const Registro&) const = default;
};

struct EstadoPermissoes {
  std::map<std::string, Permissao> portas; // always the twelve ids, and any stored extra
  std::optional<Politica> atalho;
  std::set<std::string> novasFechadas;
  std::set<std::string> sempre; // "<id>|<signature>"
  std::vector<Registro> historico; // newest first, at most 200
  bool cerca = false;
  std::vector<std::string> pastas;
  std::set<std::string> redeLiberadaPorTarefa; // memory only
  // "<turn>|<project>|<root>" the person let that turn write under; memory only.
  std::set<std::string> escritaLiberadaPorTarefa;
  std::int64_t revogacoes = 0;                 // memory only
};

// A scope granted under one of these lapses when any part changes.
struct GeracaoDaEscrita {
  std::int64_t recargas = 0;
  std::string dono;
  std::int64_t revogacoes = 0;
  std::int64_t geracaoDoStore = 0;
  std::string projeto;
  bool operator==(const GeracaoDaEscrita&) const = default;
};

// One write scope authorised for a whole task (not a tool call).
struct EscritaAutorizada {
  enum class Estilo { posix, windows };
  std::string raiz;
  std::string projeto;
  Estilo estilo = Estilo::posix;
  std::function<void()> validar;
  GeracaoDaEscrita geracao;
  std::shared_ptr<EscritaAutorizada> fora;
  bool ativa = true;
  bool emConferencia = false;
};

// What an answer of "always" keeps of one request, and what the dialog says
// it covers. Built from the request's own fields, never from its shown text
// cut at spaces; an empty signature is a request that cannot be kept.
struct Lembranca {
  std::string assinatura;
  std::string alcance; // a source text for t(); empty with an empty signature
  std::string alvo;    // shown as it stands after `alcance`; may be empty
  bool operator==(const Lembranca&) const = default;
};

// The context a chat turn runs in: its project's permissions, plan mode and
// conversation follow everything it starts.
struct ZonaDoTurno {
  std::string conversaId;
  std::string projeto; // catalogue identity; empty for none
  bool modoPlano = false;
  // Capability id -> setting name: the most this turn may have (a turn that
  // another conversation's model asked for keeps within that turn's
  // settings). Empty for none; a capability it leaves out is denied.
  std::map<std::string, std::string> teto;
};

class Permissoes : public base::Ouvivel {
public:
  static Permissoes& instance();

  // The store the permissions live in, handed in by start-up; read before, it throws.
  // The permissions read from an earlier store are not this one's.
  void usar(Store& store) {
    if (store_.atual() == &store) return;
    store_.usar(store);
    cache_.clear();
    geracaoDoCache_ = -1;
  }
  void soltar() { store_.soltar(); }

  // Put a request to the person; true for yes. Installed by the entry point;
  // without them every request that must ask is refused.
  using AoPerguntar = std::function<base::Tarefa<bool>(Capacidade, std::string pedido)>;
  using AoAprovarEdicao = std::function<base::Tarefa<bool>(std::string caminho, std::string mudanca)>;
  AoPerguntar aoPerguntar;
  // The person's answer to `pedido`, whatever the capability's setting: no
  // one to ask, or a question that could not be put, is a no. An edit run
  // that ends meanwhile throws EdicaoEncerrada. Nothing is logged; an answer
  // of "always" keeps `lembranca`, and none when it is empty.
  base::Tarefa<bool> perguntarAPessoa(Capacidade c, std::string pedido, Lembranca lembranca = {});
  // The question the gate is putting to the person, for the work that asks it
  // (the dialog); none outside one.
  struct Pergunta {
    Capacidade capacidade;
    std::string pedido;
    Lembranca lembranca;
  };
  static const Pergunta* perguntaAtual();
  AoAprovarEdicao aoAprovarEdicao;
  // Stands in for ClassificadorDeComando::analisar when set (tests).
  std::function<AnaliseDeComando(const std::string& comando)> analisarComando;
  // The catalogue identity of the project open in the window, read outside
  // any zone. The projects sit above and install it; until then, none.
  static std::function<std::string()> projetoAberto;

  // ---- the model ----
  void carregar();
  Permissao de(Capacidade c);
  base::Tarefa<void> definir(Capacidade c, Permissao p);
  base::Tarefa<void> aplicar(Politica p);
  base::Tarefa<void> liberarTudo();
  base::Tarefa<void> bloquearTudo();
  std::optional<Politica> politica();
  base::Tarefa<void> adicionarPasta(std::string caminho);
  base::Tarefa<void> removerPasta(std::string caminho);
  base::Tarefa<void> ligarCerca(bool ligada);
  bool cerca();
  std::vector<std::string> pastas();
  std::vector<Registro> historico();
  base::Tarefa<void> limparHistorico();
  // Capability id -> setting name, all twelve in order of kCapacidades.
  std::map<std::string, std::string> fotografia();
  // The state that applies now (read-only view, for screens and tests).
  const EstadoPermissoes& estado();

  // Decoding and encoding of the stored text; an unreadable text is the
  // default state.
  static EstadoPermissoes lerEstado(const std::optional<std::string>& texto);
  static std::string textoDoEstado(const EstadoPermissoes& e);

  // ---- the gate ----
  // Without `lembranca`, an answer of "always" keeps the detail exactly.
  base::Tarefa<bool> autorizar(Capacidade c, std::string detalhe, std::optional<Lembranca> lembranca = std::nullopt);
  base::Tarefa<void> exigir(Capacidade c, std::string detalhe, std::optional<Lembranca> lembranca = std::nullopt);
  bool jaLiberado(Capacidade c, const std::string& detalhe);
  bool jaLiberado(Capacidade c, const Lembranca& lembranca);
  // A shell command's signature: its first two words in lower case, or the
  // whole line hashed when it chains, redirects or substitutes.
  static std::string assinatura(const std::string& comando);
  // "Always" for a shell command: the family of its signature.
  static Lembranca lembrancaDoComando(const std::string& comando);
  // "Always" for this very text and nothing else.
  static Lembranca lembrancaExata(const std::string& detalhe);
  // "Always" for these fields, each whole and in this order; `tipo` names the
  // kind of request so that two kinds never share a signature.
  static Lembranca lembrancaDeCampos(const std::string& tipo, const std::vector<std::string>& campos,
                                     std::string alcance);
  // From the dialog: what the open question for this very request keeps, else
  // the detail exactly.
  base::Tarefa<void> lembrarSempre(Capacidade c, std::string detalhe);
  base::Tarefa<void> lembrarSempre(Capacidade c, Lembranca lembranca);
  base::Tarefa<void> anotar(Capacidade c, std::string detalhe, std::string resultado);
  // The risk is read from `comando` alone; `linha`, when given, is what will
  // really run (the command inside the terminal's folder prefix), and that is
  // what the person is asked about and what a remembered answer keeps.
  base::Tarefa<void> exigirComando(Capacidade c, std::string comando, std::string escopo = "",
                                   std::optional<std::string> linha = std::nullopt);
  base::Tarefa<void> exigirConfirmacao(Capacidade c, std::string detalhe, std::string motivo);
  base::Tarefa<void> aprovarEdicao(std::string caminho, std::string texto);

  // ---- zones ----
  // Each runs the body with its value bound; the body's result or failure.
  template <typename F>
  static auto rodarNoProjeto(std::string identidade, F corpo) -> decltype(corpo()) {
    return base::rodarNaZona(zonaDoProjeto(std::move(identidade)), std::move(corpo));
  }
  template <typename F>
  static auto rodarNaCercaDaDazudir(std::vector<std::string> pastas, F corpo) -> decltype(corpo()) {
    return base::rodarNaZona(zonaDaDazudir(std::move(pastas)), std::move(corpo));
  }
  template <typename F>
  static auto rodarNaTarefaParalela(F corpo) -> decltype(corpo()) {
    return base::rodarNaZona(zonaDaTarefaParalela(), std::move(corpo));
  }
  // The project, the plan flag and the conversation of a chat turn at once.
  template <typename F>
  static auto rodarNoTurno(ZonaDoTurno turno, F corpo) -> decltype(corpo()) {
    return base::rodarNaZona(zonaDoTurno(std::move(turno)), std::move(corpo));
  }
  static const ZonaDoTurno* turnoAtual();
  // The running turn's ceiling for the capability; none without one.
  static std::optional<Permissao> tetoDoTurno(Capacidade c);

  static bool naCercaDaDazudir();
  static std::optional<std::vector<std::string>> pastasDaDazudirNaZona();
  static std::vector<std::string> pastasDaCercaDaDazudir();
  static bool naTarefaParalela();

  // Grants a write scope for the body, passing the gate for the root unless
  // the enclosing scope already holds it; work the body started that runs
  // after it ended is refused. Given the turn (`tarefa`, its answer's id),
  // a yes of the person holds for that turn's later scopes on the same root:
  // one turn's checkpoints and memory are one question, not one each.
  template <typename F>
  auto rodarComEscritaAutorizada(std::string raiz, F corpo, std::string projeto, std::function<void()> validar,
                                 std::string tarefa = "") -> decltype(corpo()) {
    auto escopo =
        co_await autorizarEscrita(std::move(raiz), std::move(projeto), std::move(validar), std::move(tarefa));
    struct Encerrar {
      std::shared_ptr<EscritaAutorizada> e;
      ~Encerrar() { e->ativa = false; }
    } encerrar{escopo};
    auto dentro = [this, &corpo]() -> decltype(corpo()) {
      validarEscopoDeEscrita();
      auto t = corpo();
      co_return co_await std::move(t);
    };
    auto t = base::criarNaZona(zonaDaEscrita(escopo), dentro);
    co_return co_await std::move(t);
  }
  static std::shared_ptr<EscritaAutorizada> escritaAtual();
  void validarEscopoDeEscrita();
  bool escritaDeArquivosAutorizada(const std::string& caminho, const std::string& projeto);
  void validarAlvoNoEscopoDeEscrita(const std::string& caminho, const std::string& projeto);
  bool dentroDaCerca(const std::string& caminho);

  // Canonical form: absolute against the current folder, normalised.
  static std::string canonico(const std::string& caminho);

private:
  Permissoes() = default;

  StoreEntregue store_{"Permissoes"};

  std::string projetoDaPolitica();
  EstadoPermissoes& estadoAtual();
  base::Tarefa<void> gravar();
  GeracaoDaEscrita geracaoDaEscrita();
  base::Tarefa<void> exigirRede(std::string comando, std::vector<std::string> hosts, std::string escopo);
  // The confirmation of exigirConfirmacao; `nota` goes before the detail in
  // what the person reads, never into the history.
  base::Tarefa<void> confirmar(Capacidade c, std::string detalhe, std::string motivo, std::string nota);
  base::Tarefa<std::shared_ptr<EscritaAutorizada>> autorizarEscrita(std::string raiz, std::string projeto,
                                                                   std::function<void()> validar, std::string tarefa);
  void conferirEscopo(EscritaAutorizada& e);

  // The owner and project identity bound by rodarNoProjeto, if any.
  static std::optional<std::pair<std::string, std::string>> projetoDaZona();
  static std::shared_ptr<const base::Zona> zonaDoProjeto(std::string identidade);
  static std::shared_ptr<const base::Zona> zonaDaDazudir(std::vector<std::string> pastas);
  static std::shared_ptr<const base::Zona> zonaDaTarefaParalela();
  static std::shared_ptr<const base::Zona> zonaDoTurno(ZonaDoTurno turno);
  static std::shared_ptr<const base::Zona> zonaDaEscrita(std::shared_ptr<EscritaAutorizada> e);

  std::map<std::string, EstadoPermissoes> cache_;
  std::int64_t geracaoDoCache_ = -1;
  std::int64_t recargas_ = 0;
};

} // namespace zerezi
