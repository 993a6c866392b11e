#pragma once
// The inbox's desktop notices: which ones were raised already, the rules a
// notice event must pass, and the names and ids they are shown under.
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

namespace avisos_de_mensagens {

inline constexpr std::size_t kAvisosLembrados = 256;
inline constexpr double kJanelaDoAviso = 300; // seconds either side of now

// The 30-bit hash of a text's UTF-16 code units (never 0); stable across
// runs, so a name made from it finds the same secret again.
std::uint32_t hash30(std::string_view texto);
// "mensagens_aparelho_<hash of the account id>".
std::string nomeDaChaveDoAparelho(std::string_view contaId);
// 5000 to 8999: one id per conversation, so a newer notice replaces the older.
std::int64_t idDaConversa(std::string_view chave);
// The badge letter of the account's channel: "S", "W", "I", "M" or "".
std::string seloDaConta(std::string_view contaId);
// "<signed-in id>|<account>|<conversation>|<event id>" ("null" without an event id).
std::string chaveDoAviso(std::string_view idDaConta, const nlohmann::json& evento);
// The event's "ts" lies within 300 s of `agora`, before or after.
bool naJanela(const nlohmann::json& evento, double agora);
// Held by moderation or blocked.
bool retido(const nlohmann::json& evento);
// The customer's name of the notice, "Zerezi" without one; the photo address.
std::string nomeDoAviso(const nlohmann::json& evento);
std::string fotoDoAviso(const nlohmann::json& evento);
std::string linkDaConversa(std::string_view conta, std::string_view conversa);
// The buttons of a conversation's notice: (key, translated label).
std::vector<std::pair<std::string, std::string>> acoesDoAviso();
// The notice's link with the action a button asked for ("responder",
// "assumir"); any other key gives the plain link.
std::string linkComAcao(std::string_view link, std::string_view acao);

} // namespace avisos_de_mensagens

// Keys of the notices raised already, the newest 256.
class AvisosDados {
public:
  // False when the key was there already; otherwise keeps it, dropping the oldest beyond 256.
  bool guardar(const std::string& chave);
  bool contem(const std::string& chave) const { return conjunto_.contains(chave); }
  std::size_t tamanho() const { return ordem_.size(); }
  void limpar();

private:
  std::deque<std::string> ordem_;
  std::set<std::string, std::less<>> conjunto_;
};

} // namespace zerezi
