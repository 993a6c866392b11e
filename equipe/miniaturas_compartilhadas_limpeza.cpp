// Room-safe forms of tool actions: only web addresses any member may load and
// this room's own media stay; local files, account routes, sensitive and
// ephemeral media never reach the room.
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/uri_leniente.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "equipe/miniaturas_compartilhadas_private.hpp"

namespace zerezi::miniaturas_compartilhadas {

namespace miniaturas_limpeza_detalhe {

using Json = nlohmann::ordered_json;

constexpr std::string_view kPrefixoDaSala = "/zu/equipe/sala/";
constexpr std::string_view kMeioDaReferencia = "/anexo?id=";
constexpr std::size_t kDigitosDaSala = 32;
constexpr std::size_t kDigitosDoConteudo = 64;

bool letrasAz(std::string_view s) {
  for (char c : s)
    if (c < 'a' || c > 'z') return false;
  return true;
}

// The last label of a public name: 2 to 63 letters, or an IDN "xn--" label
// (so never the last number of an IPv4 address).
bool rotuloFinalAceito(std::string_view rotulo) {
  if (rotulo.starts_with("xn--") && rotulo.size() > 4) {
    for (char c : rotulo.substr(4))
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
  }
  return rotulo.size() >= 2 && rotulo.size() <= 63 && letrasAz(rotulo);
}

bool semControleNemBarraInvertida(std::string_view s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f || c == '\\') return false;
  return true;
}

// Entries of a `midias` list as media, skipping those that do not read.
void midiasDe(const Json& midias, std::vector<MidiaDaAcao>& destino) {
  if (!midias.is_array()) return;
  for (const auto& m : midias)
    if (auto lida = MidiaDaAcao::fromJson(m)) destino.push_back(std::move(*lida));
}

bool verdadeiro(const Json& m, std::string_view chave) { return base::campo::booleano(m, chave, false); }

// The shared form of one entry, or null when it may not go.
Json midiaLimpa(const Json& m, const std::string& salaId, const std::set<std::string>& restritas) {
  if (!m.is_object() || verdadeiro(m, "sensivel") || verdadeiro(m, "efemera")) return nullptr;
  const std::string fonte = base::campo::texto(m, "fonte");
  const std::string miniatura = base::campo::texto(m, "miniatura");
  if (restritas.contains(fonte) || restritas.contains(miniatura)) return nullptr;
  if (!webSegura(fonte) && !referenciaDaSala(fonte, salaId)) return nullptr;
  Json r = Json::object();
  r["fonte"] = fonte;
  if (webSegura(miniatura) || referenciaDaSala(miniatura, salaId)) r["miniatura"] = miniatura;
  r["mime"] = base::campo::texto(m, "mime", "image/jpeg");
  r["nome"] = nomeDoArquivo(base::campo::texto(m, "nome"));
  const std::string origem = base::campo::texto(m, "origem");
  if (webSegura(origem)) r["origem"] = origem;
  r["sensivel"] = false;
  return r;
}

// The cleaning of one action, keeping at most `cabem` media.
Json limpar(const Json& acao, const std::string& salaId, const std::set<std::string>& dadas, std::size_t cabem) {
  if (!acao.is_object()) return acao;
  Json copia = acao;
  copia.erase("midias");
  const auto it = acao.find("midias");
  if (it == acao.end() || !it->is_array()) return copia;
  std::set<std::string> restritas = dadas;
  std::vector<MidiaDaAcao> proprias;
  midiasDe(*it, proprias);
  restritas.merge(referenciasRestritas(proprias));
  Json mantidas = Json::array();
  std::size_t vistas = 0;
  for (const auto& m : *it) {
    if (vistas++ == kMaximoDeMidias || mantidas.size() == cabem) break;
    Json limpa = midiaLimpa(m, salaId, restritas);
    if (!limpa.is_null()) mantidas.push_back(std::move(limpa));
  }
  if (!mantidas.empty()) copia["midias"] = std::move(mantidas);
  return copia;
}

} // namespace miniaturas_limpeza_detalhe

namespace mld = miniaturas_limpeza_detalhe;

bool hexMinusculo(std::string_view texto, std::size_t digitos) {
  if (texto.size() != digitos) return false;
  for (char c : texto)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool webSegura(std::string_view texto) {
  if (texto.empty() || !mld::semControleNemBarraInvertida(texto)) return false;
  const auto uri = analisarUri(texto);
  if (!uri || uri->esquema != "https" || !uri->temAutoridade || uri->host.empty() || uri->usuario ||
      uri->consulta || uri->fragmento)
    return false;
  std::string host = base::minusculasAscii(uri->host);
  if (host.ends_with('.')) host.pop_back();
  if (host.find('.') == std::string::npos || host.find(':') != std::string::npos) return false;
  if (!mld::rotuloFinalAceito(std::string_view(host).substr(host.rfind('.') + 1))) return false;
  for (std::string_view privado : {".localhost", ".local", ".localdomain", ".internal", ".lan", ".home", ".home.arpa"})
    if (host.ends_with(privado)) return false;
  return true;
}

bool ehMidiaCompartilhada(std::string_view texto) {
  const std::size_t meio = mld::kPrefixoDaSala.size() + mld::kDigitosDaSala;
  const std::size_t conteudo = meio + mld::kMeioDaReferencia.size();
  return texto.size() == conteudo + mld::kDigitosDoConteudo && texto.starts_with(mld::kPrefixoDaSala) &&
         hexMinusculo(texto.substr(mld::kPrefixoDaSala.size(), mld::kDigitosDaSala), mld::kDigitosDaSala) &&
         texto.substr(meio, mld::kMeioDaReferencia.size()) == mld::kMeioDaReferencia &&
         hexMinusculo(texto.substr(conteudo), mld::kDigitosDoConteudo);
}

bool referenciaDaSala(std::string_view texto, std::string_view salaId) {
  return ehMidiaCompartilhada(texto) && texto.substr(mld::kPrefixoDaSala.size(), mld::kDigitosDaSala) == salaId;
}

std::string idDoConteudo(std::string_view referencia) {
  if (!ehMidiaCompartilhada(referencia)) return {};
  return std::string(referencia.substr(referencia.size() - mld::kDigitosDoConteudo));
}

bool capaPrivada(std::string_view texto) {
  constexpr std::string_view prefixo = "/v1/zu/video/";
  constexpr std::string_view fim = "/capa";
  return texto.size() == prefixo.size() + 32 + fim.size() && texto.starts_with(prefixo) && texto.ends_with(fim) &&
         hexMinusculo(texto.substr(prefixo.size(), 32), 32);
}

std::string nomeDoArquivo(std::string_view nome) {
  const auto barra = nome.find_last_of("/\\");
  return std::string(barra == std::string_view::npos ? nome : nome.substr(barra + 1));
}

std::string nomeDoRaster(std::string_view nome, std::string_view mime) {
  std::string base = nomeDoArquivo(nome);
  if (const auto ponto = base.rfind('.'); ponto != std::string::npos) base.resize(ponto);
  if (base.empty()) base = "capa";
  if (mime == "image/jpeg") return base + ".jpg";
  if (mime == "image/gif") return base + ".gif";
  if (mime == "image/webp") return base + ".webp";
  return base + ".png";
}

std::set<std::string> referenciasRestritas(const std::vector<MidiaDaAcao>& midias) {
  std::set<std::string> r;
  for (const auto& m : protegerMidiasDaAcao(midias)) {
    if (!m.sensivel() && !m.efemera()) continue;
    if (!m.fonte().empty()) r.insert(m.fonte());
    if (!m.miniatura().empty()) r.insert(m.miniatura());
  }
  return r;
}

std::optional<std::string> enderecoDaMidiaCompartilhada(std::string_view referencia, std::string_view base) {
  if (!ehMidiaCompartilhada(referencia)) return std::nullopt;
  std::string b = base::aparar(base);
  if (!mld::semControleNemBarraInvertida(b)) return std::nullopt;
  const auto uri = analisarUri(b);
  if (!uri || (uri->esquema != "http" && uri->esquema != "https") || !uri->temAutoridade || uri->host.empty() ||
      uri->usuario || uri->consulta || uri->fragmento)
    return std::nullopt;
  while (b.ends_with('/')) b.pop_back();
  return b + std::string(referencia);
}

nlohmann::ordered_json limparAcaoCompartilhada(const nlohmann::ordered_json& acao, const std::string& salaId,
                                               const std::set<std::string>& referenciasRestritas) {
  return mld::limpar(acao, salaId, referenciasRestritas, kMaximoDeMidias);
}

std::vector<nlohmann::ordered_json> limparAcoesCompartilhadas(const std::vector<nlohmann::ordered_json>& acoes,
                                                              const std::string& salaId) {
  const std::size_t n = std::min(acoes.size(), kMaximoDeAcoes);
  std::vector<MidiaDaAcao> todas;
  for (std::size_t i = 0; i < n; ++i)
    if (acoes[i].is_object())
      if (const auto it = acoes[i].find("midias"); it != acoes[i].end()) mld::midiasDe(*it, todas);
  const std::set<std::string> restritas = referenciasRestritas(todas);
  std::vector<nlohmann::ordered_json> r;
  r.reserve(n);
  std::size_t restam = kMaximoDeMidias;
  for (std::size_t i = 0; i < n; ++i) {
    r.push_back(mld::limpar(acoes[i], salaId, restritas, restam));
    if (const auto it = r.back().find("midias"); r.back().is_object() && it != r.back().end()) restam -= it->size();
  }
  return r;
}

std::optional<std::string> mimeDoRaster(std::string_view b) {
  if (b.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return "image/png";
  if (b.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return "image/gif";
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return "image/webp";
  return std::nullopt;
}

} // namespace zerezi::miniaturas_compartilhadas
