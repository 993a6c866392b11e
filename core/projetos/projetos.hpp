#pragma once
// The project registry: known and recent projects and the current one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Store;

enum class OndeMora { local, ssh, rede };

// Presence of a local project's folder (times in ms).
struct EstadoDaPasta {
  std::int64_t verificadaEm = 0;
  std::optional<std::int64_t> ausenteDesde;

  static constexpr std::int64_t kSeteDias = 604800000;

  // Never fails: an invalid value gives none.
  static std::optional<EstadoDaPasta> fromJson(const nlohmann::json& valor);
  nlohmann::json toJson() const;
  // A folder that has conversations is never archived; one without is after
  // seven days missing.
  bool arquivarSemConversas(bool temConversas, std::int64_t agoraMs) const;
};

struct Projeto {
  std::string nome;
  std::string caminho;
  OndeMora onde = OndeMora::local;
  std::string host;
  std::string usuario;
  int porta = 22;
  std::string dono;
  std::string chave;   // private-key file path
  std::string apelido;
  std::optional<EstadoDaPasta> pastaEstado;

  // Raises nlohmann::json::type_error for a "porta" that is not a number.
  static Projeto fromJson(const nlohmann::json& mapa);
  nlohmann::json toJson() const;
  // The form the account's workspace keeps: no key file; the SSH vault
  // reference instead. The reader never fails: a bad "porta" gives 22.
  static Projeto fromSyncJson(const nlohmann::json& mapa);
  nlohmann::json toSyncJson() const;

  // Same place, same identity: the name and nickname take no part.
  std::string identidadeEstavel() const;
  std::string identidadeNoCatalogo() const;
  std::string referenciaCofreSsh() const { return "ssh-" + identidadeEstavel(); }
  bool remoto() const { return onde == OndeMora::ssh; }
  bool hospedadoNaNuvem() const { return onde == OndeMora::ssh && dono == "zerezi"; }
  std::string nomeVisivel() const;
};

// True for an empty path or one that does not look like a Windows path.
bool caminhoCompativelComPlataforma(const std::string& caminho);

// A local project from before owners were stamped, whose folder is known to
// be here, becomes this device's; anything else comes back unchanged.
Projeto carimbarDonoDeProjetoLocalLegado(const std::string& esteAparelho, bool pastaPresente, Projeto projeto);

class Projetos : public base::Ouvivel {
public:
  static Projetos& instance();

  // The store the registry keeps itself in (the process's store until told);
  // the lists in memory start again empty.
  void usar(Store& store);

  std::vector<Projeto> recentes;
  std::optional<Projeto> atual;
  // Every project ever remembered, by untrimmed name, in insertion order.
  std::vector<std::pair<std::string, Projeto>> conhecidos;

  static constexpr std::size_t kMaxRecentes = 12;
  static constexpr std::size_t kMaxConhecidos = 200;

  // Set by the application state at boot; called without waiting.
  std::function<void()> aoMudarEspaco;
  std::function<void(std::string)> aoAbrirProjeto;

  // This device's host name, the owner of its local projects.
  static const std::string& esteAparelho();

  base::Tarefa<void> carregar();
  base::Tarefa<void> conferirPastas();
  base::Tarefa<void> fechar();
  std::optional<Projeto> porNome(const std::string& nome) const;
  std::vector<Projeto> comNome(const std::string& nome) const;
  std::string nomeDisponivel(const std::string& nome) const;
  std::optional<Projeto> porConexaoSsh(const std::string& host, const std::string& apelido, int porta,
                                       const std::string& usuario) const;
  bool referenciaSshAmbigua(const Projeto& projeto) const;

  base::Tarefa<void> abrir(Projeto projeto);
  base::Tarefa<void> registrarSemAbrir(Projeto projeto);
  base::Tarefa<void> substituirRecentes(std::vector<Projeto> lista);
  base::Tarefa<void> esquecer(Projeto projeto);
  // The current project, the recent list and the known projects, stored empty.
  base::Tarefa<void> esquecerTudo();
  base::Tarefa<void> irPara(std::string nome);

private:
  Store& store() const;
  std::vector<const Projeto*> candidatos() const;
  void lembrar(const Projeto& projeto);
  void paraAFrente(const Projeto& projeto);
  base::Tarefa<void> marcarRegistro(std::string nome);
  base::Tarefa<void> gravar();

  Store* store_ = nullptr;
};

} // namespace zerezi
