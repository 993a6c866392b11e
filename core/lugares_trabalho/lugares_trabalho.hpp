#pragma once
// What the connections pages show of one place where the person works, and
// the pure rules that filter, sort and export it. No input or output here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct RegistroDeConexao;

enum class TipoDeLugar { projeto, pasta, ssh, compartilhada };
enum class EstadoDoLugar { conectado, conectando, desconectado, erro, desconhecido };
enum class AbaDeLugares { projetos, pastas, ssh, compartilhadas, todas };
enum class AcaoDoLugar { conectar, desconectar, conversa, editar, renomear, duplicar, remover };

const char* nomeDoTipoDeLugar(TipoDeLugar tipo);
const char* nomeDoEstadoDoLugar(EstadoDoLugar estado);
bool abaMostraTipo(AbaDeLugares aba, TipoDeLugar tipo);

// The id prefixes tell where a place came from.
inline constexpr const char* kPrefixoLugarProjeto = "projeto:";
inline constexpr const char* kPrefixoLugarPasta = "pasta:";
inline constexpr const char* kPrefixoLugarEquipePc = "equipe-pc:";

std::string idDeLugarDoProjeto(const std::string& identidadeNoCatalogo);
std::string idDeLugarDaPasta(const std::string& nomeDaPasta);
std::string idDeLugarDoPcDaEquipe(const std::string& equipeId, const std::string& hostId);

// Built fresh on every rebuild of the list; times in ms since the epoch.
struct LugarDeTrabalho {
  std::string id;
  std::string titulo;
  std::string detalhe;
  TipoDeLugar tipo = TipoDeLugar::projeto;
  EstadoDoLugar estado = EstadoDoLugar::desconhecido;
  std::optional<std::int64_t> ultimaAtividade;
  std::optional<std::int64_t> desde;
  int conversas = 0;
  int tarefas = 0;
  std::string dono; // the device or service that holds the place
};

// One AI room a team member's computer lends to the team.
struct SalaNoPcCompartilhado {
  std::string id;
  std::string nome;
  std::string equipeId;
  std::string hostId;
  std::string hostNome;
  std::int64_t atividade = 0; // seconds
  // Every room of one computer in one team is one place.
  std::string lugarId() const { return idDeLugarDoPcDaEquipe(equipeId, hostId); }
};

// The authorised rooms of the team inbox listing, in its order. Throws
// std::invalid_argument when a room's time is there but is no number.
std::vector<SalaNoPcCompartilhado> salasNoPcAutorizadas(const nlohmann::json& resposta);

// Whether a cloud SSH session record belongs to this destination.
bool sessaoSshDoDestino(const nlohmann::json& sessao, const std::string& host, int porta, const std::string& usuario);

struct FiltroDeLugares {
  AbaDeLugares aba = AbaDeLugares::todas;
  std::string busca;
  std::optional<EstadoDoLugar> estado;
  std::optional<TipoDeLugar> tipo;
  bool recentes = false; // newest activity first, else by title
};

// A new, sorted list; `lugares` is left as it is.
std::vector<LugarDeTrabalho> filtrarLugares(const std::vector<LugarDeTrabalho>& lugares, const FiltroDeLugares& filtro);

// The "zerezi-conexoes-v1" export of a place and its journal (newest first):
// kinds, counts and events only, never a name, host, user or path.
std::string diagnosticoDoLugar(const LugarDeTrabalho& lugar, const std::vector<RegistroDeConexao>& registros);

} // namespace zerezi
