#pragma once
// An account on the fake service that keeps its state: conversations with
// their messages and revisions, the deletions the list reports, the workspace,
// the memories and the MCP list. Tests change it directly and read back what
// the client asked for.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

struct MensagemFalsa {
  std::string id;
  std::string role = "user";
  std::string content;
  std::int64_t createdAt = 0; // s
};

struct ConversaFalsa {
  std::string id;
  std::string title = "Sem título";
  std::string clientId;
  std::string model;
  std::int64_t createdAt = 0; // s
  std::int64_t updatedAt = 0; // s; the list runs from the highest down
  std::int64_t revision = 1;
  bool pinned = false;
  std::vector<MensagemFalsa> mensagens;
};

// How the GET of one conversation fails.
enum class FalhaDaConversa {
  nenhuma,
  ausente,        // 404, as for one deleted between the list and the fetch
  erroDoServidor, // 500 with an error object
  // The head promises a body that stops after a few bytes and never ends:
  // the client's time limit cuts the connection in the middle of the reply.
  respostaCortada,
};

class ContaFalsa {
public:
  static constexpr int kPagina = 50;

  // Registers its routes on `servico` under /zu; the service must outlive it.
  explicit ContaFalsa(ServicoDeConta& servico);

  // Adds or replaces a conversation (by id).
  void guardar(ConversaFalsa c);
  // Removes it; the list's first page reports it in `deleted` from then on.
  void apagar(const std::string& id, std::int64_t deletedAt, const std::string& clientId = "");
  const ConversaFalsa* conversa(const std::string& id) const;
  void falharAoBaixar(const std::string& id, FalhaDaConversa falha);

  // GET /espaco answers `espaco`; PUT /espaco replaces the keys it sends and raises `revisao`;
  // GET /memories answers {"data": memorias}; GET /mcps answers `mcps`.
  nlohmann::json espaco = nlohmann::json::object();
  nlohmann::json memorias = nlohmann::json::array();
  nlohmann::json mcps = nlohmann::json{{"servidores", nlohmann::json::array()}};
  // What PATCH and DELETE take as the time of a change (s).
  std::int64_t agora = 1'700'000'000;

  // Requests per route, e.g. "GET /zu/conversations" or "PATCH /zu/conversations/{id}".
  int pedidosA(const std::string& rota) const;
  // Ids asked for by GET /zu/conversations/{id}, in arrival order.
  const std::vector<std::string>& baixadas() const { return baixadas_; }
  void esquecerPedidos();

private:
  RespostaDoServico lista(const PedidoAoServico& p);
  RespostaDoServico umaConversa(const PedidoAoServico& p);
  void contar(const std::string& rota) { ++contagem_[rota]; }

  std::map<std::string, ConversaFalsa> conversas_;
  std::vector<nlohmann::json> apagadas_;
  std::map<std::string, FalhaDaConversa> falhas_;
  std::map<std::string, int> contagem_;
  std::vector<std::string> baixadas_;
};

// The JSON the service sends for a conversation; the list leaves the messages out.
nlohmann::json comoJson(const ConversaFalsa& c, bool comMensagens);

} // namespace fakes
