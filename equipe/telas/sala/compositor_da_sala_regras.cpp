#include "equipe/telas/sala/compositor_da_sala_regras.hpp"

#include <glib.h>

#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "equipe/telas/sala/sala_page_regras.hpp"
#include "textos/idioma.hpp"

namespace zerezi::sala_page {

std::string textoComMencao(const std::string& texto, const std::string& nome) {
  std::string r = texto;
  if (!r.empty() && r.back() != ' ' && r.back() != '\n' && r.back() != '\t') r += ' ';
  return r + "@" + primeiraPalavra(nome) + " ";
}

TextoComCursor textoComEmoji(const std::string& texto, int inicio, int fim, const std::string& emoji) {
  const int total = static_cast<int>(g_utf8_strlen(texto.c_str(), -1));
  if (inicio > fim) std::swap(inicio, fim);
  if (inicio < 0 || fim > total) inicio = fim = total;
  const char* base = texto.c_str();
  const std::size_t a = g_utf8_offset_to_pointer(base, inicio) - base;
  const std::size_t b = g_utf8_offset_to_pointer(base, fim) - base;
  TextoComCursor r;
  r.texto = texto.substr(0, a) + emoji + texto.substr(b);
  r.cursor = inicio + static_cast<int>(g_utf8_strlen(emoji.c_str(), -1));
  return r;
}

AcaoDoBotao acaoDoBotao(bool gravando, const std::string& texto, std::size_t anexos) {
  if (gravando) return AcaoDoBotao::enviarAudio;
  const bool temTexto = texto.find_first_not_of(" \t\r\n") != std::string::npos;
  return temTexto || anexos > 0 ? AcaoDoBotao::enviar : AcaoDoBotao::gravar;
}

bool passaDoLimiteDeAnexos(std::size_t novos, std::size_t esperando) {
  return novos + esperando > kAnexosEmEspera;
}

const std::vector<std::string>& emojisDoCompositor() {
  static const std::vector<std::string> e{"😀", "🙂", "❤️", "👍", "🎉", "🙏", "✅", "👀"};
  return e;
}

std::vector<SecaoDoMenu<nlohmann::json>> secoesDeMencao(const std::vector<nlohmann::json>& membros,
                                                        const std::string& eu) {
  std::vector<SecaoDoMenu<nlohmann::json>> s(1);
  ItemDoMenu<nlohmann::json> ia;
  ia.rotulo = t("IA da equipe");
  ia.icone = "starred-symbolic";
  ia.valor = {{"user_id", "ia"}, {"nome", "IA"}};
  ia.chave = "equipe-mencionar-ia";
  s[0].itens.push_back(std::move(ia));
  for (const auto& m : membros) {
    if (!m.is_object()) continue;
    std::string id = textoDe(m, "user_id");
    if (id.empty() && m.contains("user_id") && m["user_id"].is_number()) id = m["user_id"].dump();
    if (id.empty() || id == eu) continue;
    ItemDoMenu<nlohmann::json> i;
    i.rotulo = textoDe(m, "nome");
    i.icone = "avatar-default-symbolic";
    i.valor = {{"user_id", id}, {"nome", textoDe(m, "nome")}};
    i.chave = "equipe-mencionar-" + id;
    s[0].itens.push_back(std::move(i));
  }
  return s;
}

} // namespace zerezi::sala_page
