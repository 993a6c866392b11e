#pragma once
// The places of the connections pages, gathered from the registry, the chat
// folders and the computers team members lend, each with its live state.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/lugares_trabalho/lugares_trabalho.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

class Conversation;
class DiarioDeConexoes;
class Store;
class Terminais;
class Terminal;

// A long mission as the places list counts it and the detail lists it.
struct MissaoNoLugar {
  std::string conversaId;
  std::string projetoId;
  std::string pedido;
  std::string estado; // the stored state name ("ativa", "concluida", ...)
};

// What the list reads; everything is observed, nothing owned. A source not
// loaded yet (cloud sessions, team rooms) is simply empty.
struct FontesDosLugares {
  const Projetos* projetos = nullptr;
  const Store* store = nullptr;
  const std::vector<Conversation>* conversas = nullptr; // the loaded list
  const Terminais* terminais = nullptr;
  DiarioDeConexoes* diario = nullptr;
  std::string nomeDoAparelho;
  std::vector<MissaoNoLugar> missoes;
  std::vector<SalaNoPcCompartilhado> salas;
  std::map<std::string, EstadoDoLugar> estadoDosPcs; // by place id
  const nlohmann::json* sessoes = nullptr;          // cloud sessions by key
};

class ListaDeLugares {
public:
  explicit ListaDeLugares(FontesDosLugares fontes) : f_(std::move(fontes)) {}

  // Projects, then chat folders, then team computers; refills the lookups.
  std::vector<LugarDeTrabalho> lugares();
  const std::map<std::string, Projeto>& projetosDoLugar() const { return projetosDoLugar_; }
  const std::map<std::string, std::string>& pastasDoLugar() const { return pastasDoLugar_; }

  // The journal key of an SSH project.
  static std::string destino(const Projeto& projeto);
  Terminal* terminalDe(const Projeto& projeto) const;
  // Newest first; none when another project shares the name.
  std::vector<const Conversation*> chatsDe(const Projeto& projeto) const;
  std::vector<const MissaoNoLugar*> tarefasDe(const std::string& nome, const Projeto* projeto = nullptr) const;
  // The cloud session of a cloud-hosted project; none while its reference is ambiguous.
  const nlohmann::json* sessaoDe(const Projeto& projeto) const;
  bool referenciaAmbigua(const Projeto& projeto) const;

private:
  LugarDeTrabalho lugarDoProjeto(const Projeto& projeto, const std::map<std::string, std::int64_t>& projetosEm);
  std::vector<const Conversation*> conversasComProjeto(const std::string& nome) const;
  const nlohmann::json* sessaoSob(const std::string& chave) const;

  FontesDosLugares f_;
  std::map<std::string, Projeto> projetosDoLugar_;
  std::map<std::string, std::string> pastasDoLugar_;
};

} // namespace zerezi
