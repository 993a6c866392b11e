#pragma once
// What the members tab decides from the team detail alone: the actions a
// person is offered on a member, who the search keeps, a member's status
// line and an invitation's details line. No GTK, so a table can check them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi {

struct AcaoDoMembro {
  std::string rotulo; // translated
  std::string valor;  // "copiar-nome", "direta", "admin", "remover"…
  std::string icone;
  bool perigo = false;
  std::optional<std::string> chave; // the menu entry's widget name
};

// The actions on `membro` for the signed-in person, whose role and blocked
// people the team `detalhe` carries, in the menu's order. The person's own
// row keeps only the copies (`proprio`).
std::vector<AcaoDoMembro> acoesDoMembro(const nlohmann::json& detalhe, const nlohmann::json& membro, bool proprio);

// A member's text field; "" when absent or not text.
std::string campoDoMembro(const nlohmann::json& membro, const char* campo);
// A whole-number field; `padrao` when absent or not a number.
std::int64_t numeroDoMembro(const nlohmann::json& membro, const char* campo, std::int64_t padrao = 0);
// Whether the detail's `bloqueados` holds the user id.
bool bloqueadoNaEquipe(const nlohmann::json& detalhe, const std::string& userId);

// The search keeps a member when "<name> <e-mail>", lower-cased, contains the
// trimmed, lower-cased text; a blank text keeps everybody.
bool membroNaBusca(const nlohmann::json& membro, const std::string& busca);

// The status line under a member's name; `online` tells the caller to paint
// its first part ("online agora", `inicio` bytes long) green.
struct StatusDoMembro {
  std::string texto;
  bool online = false;
  std::size_t inicio = 0;
};
StatusDoMembro statusDoMembro(const nlohmann::json& membro, std::int64_t agora = -1);

// "<role> · vale até <date> · usado N vez(es)|N de M · enviado <when> · por <who>".
std::string detalhesDoConvite(const nlohmann::json& convite, std::int64_t agora = -1);
bool conviteDeLink(const nlohmann::json& convite);

// The choices of a new invitation link: validity in hours, people who may
// join (0: no limit) and their role.
struct EscolhaDoLink {
  int horas = 72;
  int maxUsos = 0;
  std::string papel = "membro";
};
struct OpcaoDoLink {
  int valor;
  const char* rotulo; // Portuguese; translated when drawn
};
extern const std::vector<OpcaoDoLink> kHorasDoLink;
extern const std::vector<OpcaoDoLink> kUsosDoLink;
// The request body; an admin who is not the owner always lets people in as
// members.
nlohmann::json corpoDoLink(const EscolhaDoLink& escolha, bool dono);

} // namespace zerezi
