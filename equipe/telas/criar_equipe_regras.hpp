#pragma once
// What the create-team wizard decides without a screen: when a name is good
// enough, which address may be invited, the bodies it sends, the requests in
// their order and the one notice that sums them up.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

namespace zerezi::criar_equipe {

// The trimmed name has at least 2 characters (UTF-16 units).
bool nomeOk(std::string_view nome);
// The automatic colour's seed: the name as typed, "equipe" when blank.
std::string semente(std::string_view nome);
// The whole text is one address: exactly one "@", no white space, and after
// the "@" a dot with something on each side of it.
bool emailValido(std::string_view email);
// The field's text trimmed and lower-cased when it is an address, else none.
std::optional<std::string> enderecoDoConvidado(std::string_view texto);
// Adds the field's address unless the list has it already; false (nothing
// changed) when it is no address.
bool adicionarEmail(std::vector<std::string>& emails, std::string_view texto);

struct NovaEquipe {
  std::string nome; // as typed
  std::string descricao;
  std::string cor;                 // "" for the automatic colour
  std::optional<std::string> logo; // PNG bytes
  std::vector<std::string> emails;
  bool comLink = false;
};

// The create request's body: the trimmed name, and the description, colour
// and logo only when there is one.
nlohmann::json corpoDaEquipe(const NovaEquipe& nova);

struct Criada {
  std::string id;
  std::vector<std::string> falhas; // addresses whose invitation failed
  std::size_t enviados = 0;
  std::optional<std::string> link;
};

// Creates the team, then invites each address in order and asks for the
// link. A failed create throws and sends nothing else; a failed invitation is
// counted and the next one tried; a failed link is no link. A change of
// account throws ContaMudou whatever the step.
base::Tarefa<Criada> criarNoServico(NovaEquipe nova);

// "Equipe criada.", then how many invitations went out, whom it could not
// invite and whether the link is on the clipboard, joined by spaces.
std::string avisoDaCriacao(const Criada& criada, bool linkCopiado);

} // namespace zerezi::criar_equipe
