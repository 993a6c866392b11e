#pragma once
// One agent of the AI attendant as the person edits it: who it is, what it
// knows, what it may promise and when it hands a conversation to a person.
// The service keeps and runs the agents; this is only the record read into a
// form and the body written back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/valor_json.hpp"

namespace zerezi {

// One labelled free-text field of the business information or the rules.
struct CampoDoAgente {
  std::string chave;  // the key in the record
  std::string rotulo; // translated
  std::string ajuda;  // translated
};

// The six business fields and the four rule fields, in the order they are
// shown and written; texts in the interface language of the moment.
std::vector<CampoDoAgente> camposDoNegocio();
std::vector<CampoDoAgente> camposDasRegras();

// Texts without repeats, in the order they were added.
class ConjuntoEmOrdem {
public:
  ConjuntoEmOrdem() = default;
  explicit ConjuntoEmOrdem(std::vector<std::string> itens);
  bool contem(std::string_view item) const;
  // Whether it was not there yet.
  bool inserir(std::string item);
  bool remover(std::string_view item);
  // Adds or removes.
  void marcar(std::string item, bool ligado);
  const std::vector<std::string>& itens() const { return itens_; }
  bool empty() const { return itens_.empty(); }

private:
  std::vector<std::string> itens_;
};

struct TextoDoCampo {
  std::string chave;
  std::string texto;
};

struct PerguntaDoAgente {
  std::string p; // the question
  std::string r; // the answer
};

struct AgenteDoAtendente {
  std::optional<std::string> id; // none for an agent not saved yet
  std::string nome;
  std::string tom;
  std::string idioma = "auto"; // "auto", "pt", "en", "es", "ja", or what the service stored
  std::string mensagemPassagem;
  std::vector<TextoDoCampo> negocio; // the six keys of camposDoNegocio(), in that order
  std::vector<TextoDoCampo> regras;  // the four of camposDasRegras()
  std::vector<PerguntaDoAgente> faq; // kept even when both texts are empty
  std::vector<ValorJson> arquivos;   // {nome, texto, ...}: entries from the service go back whole
  std::string quando;
  std::vector<std::string> palavras;
  ConjuntoEmOrdem conectores;          // connector slugs the agent may use
  ConjuntoEmOrdem escrita;             // write tools released, full names
  ConjuntoEmOrdem conectorFerramentas; // connector read tools chosen, full names
  std::vector<ValorJson> mcps;         // own MCP servers {id, nome, url, ...}; never written

  // An empty new agent: every business and rule field present and blank.
  AgenteDoAtendente();
  // Reads a record leniently: a non-text value becomes its text, list
  // entries that are not objects are dropped, the three sets lose repeats.
  static AgenteDoAtendente de(const ValorJson& registro);

  // The body of a create or a change, keys in the service's order; never
  // carries id, mcps, aprendizados or tem_informacao.
  ValorJson corpo() const;
  // Whether the agent has anything to answer with: a business text, a FAQ
  // answer, a file, a connector or an own MCP server. Rules alone do not count.
  bool temInformacao() const;

  // The text of a business or rule field (empty for an unknown key).
  std::string textoDoCampo(std::string_view chave) const;
  void definirCampo(std::string_view chave, std::string texto);

  // The own MCP server the service just connected, then one it removed.
  void adicionarMcp(ValorJson mcp);
  void removerMcp(std::string_view mcpId);
};

// A service the account connected, that an agent may be given.
struct ConectorDaConta {
  std::string slug;
  std::string nome;
};

// The attendant state's connectors, those with a slug, in its order.
std::vector<ConectorDaConta> conectoresDaConta(const std::vector<ValorJson>& conectores);

// Leading and trailing white space removed.
std::string aparadoDoAgente(std::string_view texto);

} // namespace zerezi
