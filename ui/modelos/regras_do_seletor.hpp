#pragma once
// The model sheet's rules, apart from its widgets: level words, badges, which
// models a provider section lists, and the reasoning slider's moves.
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class AppState;
class Conversation;
class ProviderProfile;

std::string rotuloDoNivelDeRaciocinio(const std::string& nivel);
std::string fraseDoNivelDeRaciocinio(const std::string& nivel);
// The first letter in capitals (UTF-8 aware).
std::string _maiuscula(const std::string& texto);

// `info`: the model's entry of the profile's model information (any value).
std::vector<std::string> selosDoModelo(const nlohmann::ordered_json* info);

// The conversation is `conversa`, or the open one when null.
bool modeloEscolheRaciocinio(const AppState& s, const Conversation* conversa);

namespace seletor_modelo {

// A row is choosable unless the server says its engine is off.
bool online(const std::optional<std::pair<std::string, std::string>>& status);

// The models a provider section lists, in order.
std::vector<std::string> candidatos(const AppState& s, const ProviderProfile& perfil, const Conversation* conversa,
                                    const std::string& filtro, bool mostrandoTodos);

// "3/10 modelos" with a narrowing filter, else "10 modelos".
std::string contagem(const ProviderProfile& perfil);

// The header's summary line; `nivel` is the level to show, empty when the
// reasoning card is not shown.
std::string resumo(const AppState& s, const Conversation* conversa, const std::string& nivel);

// The reasoning slider. Moves during a drag only change the shown stop; the
// level is chosen at the drag's end, or at once for a change outside a drag.
class ControleDoNivel {
public:
  void definir(std::vector<std::string> niveis, std::string nivel);
  std::size_t indiceMostrado() const;
  const std::vector<std::string>& niveis() const { return niveis_; }
  bool arrastando() const { return arrastando_; }

  void inicioDoArrasto();
  // Each answers the level to choose, none when nothing changes.
  std::optional<std::string> mudou(double posicao);
  std::optional<std::string> fimDoArrasto(double posicao);

private:
  std::optional<std::string> escolha(double posicao) const;
  std::size_t indice(double posicao) const;

  std::vector<std::string> niveis_;
  std::string nivel_;
  bool arrastando_ = false;
  std::optional<std::size_t> indiceArrastado_;
};

} // namespace seletor_modelo

} // namespace zerezi
