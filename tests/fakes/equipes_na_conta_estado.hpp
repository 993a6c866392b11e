#pragma once
// The team service's state behind fakes::EquipesNaConta, shared by the
// files that serve its routes.
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/equipes_na_conta.hpp"

namespace fakes {

struct EquipesNaConta::Estado {
  using json = nlohmann::json;

  struct Pessoa {
    std::string nome, email, foto;
  };
  struct Equipe {
    json registro; // settings and "membros"
    json convites = json::array();
    json tarefas = json::array();
    json memoria = json::array();
    json log = json::array(); // newest first
    json salas = json::array();
    json uso = {{"por_pessoa", json::array()}, {"por_sala", json::array()}, {"por_dia", json::array()}};
    std::optional<std::string> logo;
    int versaoDaLogo = 0;
    std::map<std::string, std::int64_t> naoLidas;
    std::map<std::string, std::int64_t> silencio; // user -> end; -1 without end
    std::map<std::string, bool> podeEditar;
  };
  struct Falha {
    std::string metodo, caminho;
    unsigned status;
    std::string corpo;
    int vezes;
  };
  // One request as a route sees it: who asks, the path's segments under
  // /zu/equipe, the query and the decoded body (an object, or null when
  // the body was no JSON object).
  struct Pedido {
    const PedidoAoServico& bruto;
    std::string usuario;
    std::vector<std::string> partes;
    json corpo;
  };

  std::map<std::string, std::string> chaves; // bearer key -> user id
  std::map<std::string, Pessoa> pessoas;
  std::map<std::string, std::string> fotos; // user id -> photo bytes
  bool visivel = true;
  std::map<std::string, Equipe> equipes;
  std::vector<std::string> ordem;
  std::map<std::string, std::vector<std::string>> bloqueios;
  std::vector<Falha> falhas;
  std::int64_t relogio = 0;
  std::mt19937_64 sorteio{20261231};

  // ---- shared pieces (equipes_na_conta.cpp) ----
  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem);
  static RespostaDoServico ok(const json& corpo) { return {200, corpo.dump()}; }
  static RespostaDoServico soAdmin();
  static RespostaDoServico soDono();
  static RespostaDoServico invalido(const std::string& mensagem);
  static RespostaDoServico naoEncontrado(const std::string& tipo, const std::string& mensagem);
  static RespostaDoServico conflito(const std::string& mensagem);
  static std::string aparado(std::string_view texto);
  // Takes out of a JSON list every object whose `chave` is `valor`.
  static void tirar(json& lista, const char* chave, const std::string& valor);

  std::int64_t agora() const;
  std::string novoId();
  std::string novoToken();
  std::string nomeDe(const std::string& usuario) const;
  Equipe* achar(const std::string& id);
  const Equipe* achar(const std::string& id) const;
  json* membroDe(Equipe& e, const std::string& usuario);
  const json* membroDe(const Equipe& e, const std::string& usuario) const;
  std::string papelDe(const Equipe& e, const std::string& usuario) const; // "" outside the team
  bool admin(const Equipe& e, const std::string& usuario) const;
  bool pode(const Equipe& e, const std::string& usuario, const std::string& acao) const;
  void registrar(Equipe& e, const std::string& acao, const std::string& usuario, const std::string& alvo = {},
                 const std::string& detalhe = {});
  json detalhe(const Equipe& e, const std::string& usuario) const;
  // A logo upload {base64, tipo "image/png"}: its PNG bytes, or none.
  static std::optional<std::string> logoDe(const json& foto);
  void trocarLogo(Equipe& e, std::optional<std::string> bytes);
  std::string criar(const std::string& dono, const std::string& nome, const json& campos);
  void apagar(const std::string& id);

  RespostaDoServico atender(const PedidoAoServico& p);
  RespostaDoServico daEquipe(Pedido& p, Equipe& e);
  RespostaDoServico acesso(const Pedido& p) const;
  RespostaDoServico criarPeloApp(const Pedido& p);
  RespostaDoServico ajustar(const Pedido& p, Equipe& e);
  RespostaDoServico sair(const Pedido& p, Equipe& e);
  RespostaDoServico mudarPapel(const Pedido& p, Equipe& e, const std::string& alvo);
  RespostaDoServico remover(const Pedido& p, Equipe& e, const std::string& alvo);
  RespostaDoServico transferir(const Pedido& p, Equipe& e);
  RespostaDoServico bloquear(const Pedido& p);

  // ---- invitations (equipes_na_conta_convites.cpp) ----
  json novoConvite(Equipe& e, const std::string& por, const std::string& tipo, const std::string& email,
                   const std::string& papel, int horas, int maxUsos);
  // The invitation of a token in any team, with its team; none when unknown.
  std::pair<Equipe*, json*> conviteDoToken(const std::string& token);
  RespostaDoServico convitesDaEquipe(const Pedido& p, Equipe& e);
  RespostaDoServico conviteDaEquipe(const Pedido& p, Equipe& e, const std::string& id);
  RespostaDoServico conviteAberto(const Pedido& p);
  RespostaDoServico aceitar(const Pedido& p);
  RespostaDoServico recusar(const Pedido& p);

  // ---- tasks, memory and rooms (equipes_na_conta_trabalho.cpp) ----
  RespostaDoServico tarefasDaEquipe(const Pedido& p, Equipe& e);
  RespostaDoServico mudarTarefa(const Pedido& p, const std::string& id);
  bool podeEditarMemoria(const Equipe& e, const std::string& usuario) const;
  RespostaDoServico memoriaDaEquipe(const Pedido& p, Equipe& e);
  RespostaDoServico apagarMemoria(const Pedido& p, const std::string& id);
  RespostaDoServico salasDaEquipe(const Pedido& p, Equipe& e);
  RespostaDoServico salaPorId(const Pedido& p, const std::string& id);
};

} // namespace fakes
