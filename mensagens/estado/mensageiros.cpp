#include "mensagens/estado/mensageiros.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "mensagens/estado/leitura_registros.hpp"
#include "mensagens/estado/origens_e_midia.hpp"

namespace zerezi {

namespace mensageiros_detalhe {

bool soDigitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string aparado(std::string_view s) {
  const auto ini = s.find_first_not_of(" \t\n\r\f\v");
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t\n\r\f\v");
  return std::string(s.substr(ini, fim - ini + 1));
}

const nlohmann::json& vazio() {
  static const nlohmann::json j = nlohmann::json::object();
  return j;
}

} // namespace mensageiros_detalhe

namespace lr = leitura_registros;

// ---- ContaMensageiro ----

ContaMensageiro::ContaMensageiro() = default;

ContaMensageiro::ContaMensageiro(const nlohmann::json& objeto)
    : dados_(std::make_shared<const nlohmann::json>(objeto)) {}

const nlohmann::json& ContaMensageiro::json() const { return dados_ ? *dados_ : mensageiros_detalhe::vazio(); }

std::string ContaMensageiro::id() const { return lr::texto(json(), "id"); }
std::string ContaMensageiro::canal() const { return lr::texto(json(), "canal"); }
std::string ContaMensageiro::canalNome() const { return lr::texto(json(), "canal_nome", canal()); }
std::string ContaMensageiro::apelido() const { return lr::texto(json(), "apelido", canalNome()); }
std::string ContaMensageiro::papel() const { return lr::texto(json(), "papel", "ver"); }
bool ContaMensageiro::compartilhada() const { return lr::flag(json(), "compartilhada"); }
std::int64_t ContaMensageiro::pessoas() const { return lr::numero(json(), "pessoas", 1); }
std::vector<std::string> ContaMensageiro::dominios() const {
  const auto* v = lr::campo(json(), "dominios");
  return v ? dominiosDaOrigem(*v) : std::vector<std::string>{};
}
std::string ContaMensageiro::pista() const { return lr::texto(json(), "pista"); }
std::string ContaMensageiro::origemNome() const { return lr::texto(json(), "origem_nome"); }
std::string ContaMensageiro::cor() const { return lr::texto(json(), "cor"); }
std::vector<std::string> ContaMensageiro::recursosMensagens() const {
  return lr::textos(json(), "recursos_mensagens");
}
bool ContaMensageiro::bridgeChatwoot() const { return lr::flag(json(), "bridge_chatwoot"); }

bool ContaMensageiro::possoResponder() const {
  const auto p = papel();
  return p == "dono" || p == "administrar" || p == "responder";
}
bool ContaMensageiro::possoAdministrar() const {
  const auto p = papel();
  return p == "dono" || p == "administrar";
}
bool ContaMensageiro::souDono() const { return papel() == "dono"; }

std::string ContaMensageiro::origem(std::string_view site) const {
  std::string s(site);
  if (s.empty()) {
    const auto d = dominios();
    if (d.size() == 1) s = d.front();
  }
  return nomeDaOrigem(apelido(), canal(), origemNome(), pista(), s);
}

// ---- Mensageiro ----

Mensageiro::Mensageiro(std::string canal, std::string nome, const Caracteristicas& c)
    : canal_(std::move(canal)), nome_(std::move(nome)), c_(c) {}

std::string Mensageiro::rotuloDoId(std::string_view) const { return {}; }

bool Mensageiro::podeReagir(const ContaMensageiro& conta, const MensagemMsg& m) const {
  if (canal_ != "whatsapp") return false;
  if (!conta.possoResponder()) return false;
  if (m.interna || m.conteudoOcultado()) return false;
  if (m.id.rfind("wamid.", 0) != 0) return false;
  if (m.contaId != conta.id() || conta.canal() != canal_) return false;
  const auto r = conta.recursosMensagens();
  return std::find(r.begin(), r.end(), "reagir") != r.end();
}

bool Mensageiro::podeEncaminhar(const MensagemMsg& m) const {
  if (!encaminhaMensagens() || m.interna || m.conteudoOcultado()) return false;
  if (m.tipo == "text" && m.midiaId.empty() && !mensageiros_detalhe::aparado(m.texto).empty()) return true;
  if (!aceitaAnexo() || m.midiaId.empty()) return false;
  if (m.tipo == "image" || m.tipo == "video" || m.tipo == "document") return true;
  if (m.tipo == "audio") return aceitaAudio();
  return false;
}

// The yes/no columns: 24 h window, 7-day human agent, attachments, voice,
// forwarding, starting a conversation, templates.
MensageiroWhatsapp::MensageiroWhatsapp()
    : Mensageiro("whatsapp", "WhatsApp",
                 {0xFF25D366, "chat-message-new-symbolic", true, false, true, true, true, true, true,
                  "5511987654321"}) {}
std::string MensageiroWhatsapp::rotuloDoId(std::string_view id) const {
  return mensageiros_detalhe::soDigitos(id) ? "+" + std::string(id) : std::string(id);
}

MensageiroLine::MensageiroLine()
    : Mensageiro("line", "LINE",
                 {0xFF06C755, "user-available-symbolic", false, false, false, false, false, false, false, ""}) {}

MensageiroTelegram::MensageiroTelegram()
    : Mensageiro("telegram", "Telegram",
                 {0xFF26A5E4, "mail-send-symbolic", false, false, true, true, false, false, false, ""}) {}

MensageiroMessenger::MensageiroMessenger()
    : Mensageiro("messenger", "Messenger",
                 {0xFF0866FF, "system-users-symbolic", true, true, true, true, true, false, false, ""}) {}

MensageiroInstagram::MensageiroInstagram()
    : Mensageiro("instagram", "Instagram",
                 {0xFFE1306C, "camera-photo-symbolic", true, true, true, true, true, false, false, ""}) {}

MensageiroSite::MensageiroSite()
    : Mensageiro("site", "Site",
                 {0xFF4F46E5, "web-browser-symbolic", false, false, true, true, true, false, false, ""}) {}

MensageiroGenerico::MensageiroGenerico(std::string canal)
    : Mensageiro(canal, canal,
                 {0xFF64748B, "mail-unread-symbolic", false, false, true, true, false, true, false, ""}) {}
std::string MensageiroGenerico::rotuloDoId(std::string_view id) const { return std::string(id); }

// ---- Mensageiros ----

const std::vector<std::pair<std::string, Mensageiros::Ptr>>& Mensageiros::registro() {
  static const std::vector<std::pair<std::string, Ptr>> r = {
      {"whatsapp", std::make_shared<const MensageiroWhatsapp>()},
      {"line", std::make_shared<const MensageiroLine>()},
      {"telegram", std::make_shared<const MensageiroTelegram>()},
      {"messenger", std::make_shared<const MensageiroMessenger>()},
      {"instagram", std::make_shared<const MensageiroInstagram>()},
      {"site", std::make_shared<const MensageiroSite>()},
  };
  return r;
}

Mensageiros::Ptr Mensageiros::de(std::string_view canal) {
  for (const auto& [k, m] : registro())
    if (k == canal) return m;
  return std::make_shared<const MensageiroGenerico>(std::string(canal));
}

} // namespace zerezi
