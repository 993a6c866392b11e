#pragma once
// Agent profiles: named presets for delegated workers, per account and for
// every project or one, kept in the settings store as one JSON list.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/registro_da_tarefa/perfil_agente_snapshot.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

class Store;
struct Projeto;

enum class EscopoPerfilAgente { usuario, projeto };

struct PerfilAgente {
  std::string id;
  std::string nome;
  std::int64_t cor = kCorPerfilAgentePadrao;
  std::string descricao;
  ModeloPerfilAgente modoModelo = ModeloPerfilAgente::herdar;
  std::string provedorId;
  std::string modelo;
  EscopoPerfilAgente escopo = EscopoPerfilAgente::usuario;
  std::string projeto;   // the project's name as the person chose it
  std::string projetoId; // identidadeEstavelPerfilProjeto of that project
  std::optional<std::vector<std::string>> ferramentasPermitidas;
  std::string systemPrompt;
  bool injetarAgentsMd = true;
  std::string conta;
  std::map<std::string, std::string> destinoDescoberto;
  std::int64_t criadoEm = 0;
  std::int64_t atualizadoEm = 0;

  nlohmann::ordered_json toJson() const;
  // Missing times are now. Throws std::invalid_argument for an allow-list
  // that is no list.
  static PerfilAgente fromJson(const nlohmann::ordered_json& j);
  // The same profile for another project identity, changed now.
  PerfilAgente copiar(std::string projetoId) const;
  bool aplicavel(const std::string& conta, const std::string& projetoId) const;
  PerfilAgenteSnapshot snapshot() const;
};

// 64 lower-case hex digits naming where a project lives, whatever its name.
std::string identidadeEstavelPerfilProjeto(const Projeto& projeto);

class PerfisAgente : public base::Ouvivel {
public:
  static PerfisAgente& instance();

  std::vector<PerfilAgente> todos() const { return lista_; }

  // Reads `perfis_agente`; an unreadable list leaves the registry empty and
  // the stored text as it was.
  base::Tarefa<void> carregar(Store& store);
  // The store the profiles are read from before they are loaded (the
  // conversation's local account); handed in by start-up.
  void usar(Store& store) { store_.usar(store); }
  // Forgets the store it loaded from (the state that owns it is going) and
  // the list.
  void soltar();
  // Throws std::invalid_argument: "nome vazio", "projeto vazio", "projeto
  // ambíguo", "modelo fixo incompleto" or "nome duplicado".
  base::Tarefa<void> salvar(PerfilAgente perfil);
  base::Tarefa<bool> remover(std::string id);

  // Account and project name as the conversation has them.
  std::vector<PerfilAgente> paraContexto(const std::string& conta, const std::string& projeto) const;
  std::optional<PerfilAgente> resolver(const std::string& nomeOuId, const std::string& conta,
                                       const std::string& projeto) const;
  // What tells the model which worker profiles it may name; empty for none.
  std::string instrucaoPara(const std::string& conta, const std::string& projeto) const;

  // `conta_local` of the store it loaded from, trimmed and lower-cased:
  // the account of a conversation that has none.
  std::string contaLocal() const;

  // The identity of the one project of that name; none for none or many.
  static std::optional<std::string> identidadeUnicaPorNome(const std::string& nome);

private:
  base::Tarefa<void> gravar();
  StoreEntregue store_{"PerfisAgente"};
  std::vector<PerfilAgente> lista_;
};

} // namespace zerezi
