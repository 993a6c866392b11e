#include "mensagens/estado/avisos_de_mensagens.hpp"

#include <glib.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::json;

namespace avisos_de_mensagens {

std::uint32_t hash30(std::string_view texto) {
  std::uint32_t h = 0;
  glong n = 0;
  gunichar2* utf16 = g_utf8_to_utf16(texto.data(), static_cast<glong>(texto.size()), nullptr, &n, nullptr);
  for (glong i = 0; utf16 && i < n; ++i) {
    h += utf16[i];
    h += h << 10;
    h ^= h >> 6;
  }
  g_free(utf16);
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  h &= 0x3FFFFFFFu;
  return h == 0 ? 1 : h;
}

std::string nomeDaChaveDoAparelho(std::string_view contaId) {
  return "mensagens_aparelho_" + std::to_string(hash30(contaId));
}

std::int64_t idDaConversa(std::string_view chave) { return 5000 + static_cast<std::int64_t>(hash30(chave) % 4000); }

std::string seloDaConta(std::string_view contaId) {
  const std::string_view canal = contaId.substr(0, contaId.find(':'));
  if (canal == "site") return "S";
  if (canal == "whatsapp") return "W";
  if (canal == "instagram") return "I";
  if (canal == "messenger") return "M";
  return "";
}

std::string chaveDoAviso(std::string_view idDaConta, const json& evento) {
  std::string idDoEvento = "null";
  if (const json* e = base::campo::membro(evento, "evento_id")) idDoEvento = base::campo::comoTexto(*e);
  std::string r(idDaConta);
  r += '|';
  r += base::campo::formaDeTexto(evento, "conta");
  r += '|';
  r += base::campo::formaDeTexto(evento, "conversa");
  r += '|';
  r += idDoEvento;
  return r;
}

bool naJanela(const json& evento, double agora) {
  const double ts = base::campo::numero(evento, "ts").value_or(0);
  return std::fabs(agora - ts) <= kJanelaDoAviso;
}

bool retido(const json& evento) {
  return base::campo::booleano(evento, "moderada", false) || base::campo::booleano(evento, "bloqueada", false);
}

std::string nomeDoAviso(const json& evento) {
  const json* v = base::campo::membro(evento, "visitante");
  if (v && v->is_object()) {
    std::string nome = base::campo::texto(*v, "nome");
    if (!nome.empty()) return nome;
  }
  return "Zerezi";
}

std::string fotoDoAviso(const json& evento) {
  const json* v = base::campo::membro(evento, "visitante");
  return v && v->is_object() ? base::campo::texto(*v, "foto") : std::string();
}

std::string linkDaConversa(std::string_view conta, std::string_view conversa) {
  std::string r = "zerezi://mensagens/";
  r += conta;
  r += '/';
  r += conversa;
  return r;
}

std::vector<std::pair<std::string, std::string>> acoesDoAviso() {
  return {{"responder", t("Responder")}, {"assumir", t("Assumir")}};
}

std::string linkComAcao(std::string_view link, std::string_view acao) {
  std::string r(link);
  if (acao != "responder" && acao != "assumir") return r;
  r += r.find('?') == std::string::npos ? "?acao=" : "&acao=";
  r += acao;
  return r;
}

} // namespace avisos_de_mensagens

bool AvisosDados::guardar(const std::string& chave) {
  if (conjunto_.contains(chave)) return false;
  conjunto_.insert(chave);
  ordem_.push_back(chave);
  while (ordem_.size() > avisos_de_mensagens::kAvisosLembrados) {
    conjunto_.erase(ordem_.front());
    ordem_.pop_front();
  }
  return true;
}

void AvisosDados::limpar() {
  ordem_.clear();
  conjunto_.clear();
}

} // namespace zerezi
