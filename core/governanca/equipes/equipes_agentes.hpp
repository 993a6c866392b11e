#pragma once
// The plan of an agent team: two to four fronts, each owning some paths and
// waiting for the fronts it depends on, and the journal they write to.
// A value: the coordinator owns, stores and runs the plans.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

enum class EstadoFrenteAgente { pendente, pronta, rodando, pausada, concluida, falhou, cancelada };
const char* nomeDe(EstadoFrenteAgente estado);
// A name that is no state reads as `pendente`.
EstadoFrenteAgente estadoFrenteAgenteDeNome(const std::string& nome);

enum class TipoMensagemEquipe { progresso, pergunta, decisao, artefato, handoff };
inline constexpr TipoMensagemEquipe kTiposMensagemEquipe[] = {
    TipoMensagemEquipe::progresso, TipoMensagemEquipe::pergunta, TipoMensagemEquipe::decisao,
    TipoMensagemEquipe::artefato, TipoMensagemEquipe::handoff};
const char* nomeDe(TipoMensagemEquipe tipo);
// Exact names only.
std::optional<TipoMensagemEquipe> tipoMensagemEquipeDeNome(const std::string& nome);

std::int64_t agoraEmMsEquipes();

// The text trimmed; past `n` UTF-16 units, its first `n` and "…".
std::string limitarTextoEquipe(const std::string& texto, std::size_t n);

struct MensagemEquipeAgentes {
  // The summary is trimmed and kept to 2000 units; no time is now.
  MensagemEquipeAgentes(std::string de, std::string para, TipoMensagemEquipe tipo, std::string resumo,
                        std::optional<std::int64_t> quando = std::nullopt);

  std::string de;   // the sending front
  std::string para; // a front, or "coordenador"
  TipoMensagemEquipe tipo;
  std::string resumo;
  std::int64_t quando;

  nlohmann::ordered_json toJson() const;
  // Throws std::invalid_argument for a time that is no number or no date.
  static MensagemEquipeAgentes fromJson(const nlohmann::ordered_json& j);
};

struct FrenteAgente {
  std::string id;
  std::string titulo;
  std::string perfilId;
  // Sets in the order first given; written sorted.
  std::vector<std::string> dependencias;
  std::vector<std::string> ownership;
  std::int64_t orcamentoTokens = 0;
  EstadoFrenteAgente estado = EstadoFrenteAgente::pendente;
  std::string tarefaId;
  std::string resumo;

  nlohmann::ordered_json toJson() const;
  // Throws std::invalid_argument for lists that are no lists, a budget that
  // is no number.
  static FrenteAgente fromJson(const nlohmann::ordered_json& j);
};

// The elements of a list field as trimmed texts, empty ones and repeats
// dropped, in the order first seen. Absent or null is empty; any other value
// throws std::invalid_argument.
std::vector<std::string> conjuntoDeTextosEquipe(const nlohmann::ordered_json& objeto, const char* chave);

struct ResultadoValidacaoEquipe {
  std::vector<std::string> erros;
  bool valido() const { return erros.empty(); }
  // The texts joined by single spaces.
  std::string texto() const;
};

class PlanoEquipeAgentes {
public:
  static constexpr const char* kSchema = "zerezi.agent-team.v1";
  static constexpr std::size_t kMaxMensagens = 500;

  // Without times, both are now.
  PlanoEquipeAgentes(std::string conversaId, std::vector<FrenteAgente> frentes, std::string id,
                     std::vector<MensagemEquipeAgentes> mensagens = {}, std::optional<std::int64_t> criadoEm = {},
                     std::optional<std::int64_t> atualizadoEm = {});

  std::string id;
  std::string conversaId;
  std::vector<FrenteAgente> frentes;
  std::vector<MensagemEquipeAgentes> mensagens;
  std::int64_t criadoEm;
  std::int64_t atualizadoEm;
  // The settings of the turn that made the team: fronts started later, when
  // that turn is long over, still run within them.
  std::map<std::string, std::string> permissoesHerdadas;

  nlohmann::ordered_json toJson() const;
  // Throws std::invalid_argument ("Contrato de equipe incompatível." for
  // another schema).
  static PlanoEquipeAgentes fromJson(const nlohmann::ordered_json& j);

  ResultadoValidacaoEquipe validar() const;
  const FrenteAgente* porId(const std::string& id) const;
  FrenteAgente* porId(const std::string& id);
  // The fronts that may start now, in plan order.
  std::vector<const FrenteAgente*> prontas() const;

  // These throw std::runtime_error and change nothing when they refuse.
  void iniciar(const std::string& frenteId, const std::string& tarefaId);
  void concluir(const std::string& frenteId, const std::string& resumo);
  void registrarMensagem(MensagemEquipeAgentes mensagem);

  // Some front is running or paused.
  bool ativo() const;
  bool finalizado() const;
  std::string sinteseFinal() const;
  void tocar() { atualizadoEm = agoraEmMsEquipes(); }

private:
  bool alcanca(const std::string& de, const std::string& ate) const;
  bool temCiclo() const;
};

// Whether two owned paths overlap, one holding the other.
bool escoposSobrepostosEquipe(const std::string& a, const std::string& b);

} // namespace zerezi
