#include "data/registros/acao_da_ia.hpp"

#include <set>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/registros/controles_de_terminal.hpp"
#include "data/registros/leitura_json_private.hpp"
#include "data/registros/uri_leniente.hpp"

namespace zerezi {
namespace {

using leitura::Json;

constexpr std::size_t kMaximoDaFonte = 8192;

bool caminhoDoWindows(std::string_view s) {
  return s.size() >= 3 && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z')) && s[1] == ':' &&
         (s[2] == '/' || s[2] == '\\');
}

// Local paths, file addresses and web addresses; never data: or other schemes.
bool enderecoDeMidiaAceito(std::string_view s) {
  if (caminhoDoWindows(s)) return true;
  auto uri = analisarUri(s);
  if (!uri) return false;
  return !uri->esquema || *uri->esquema == "file" || *uri->esquema == "http" || *uri->esquema == "https";
}

std::string origemAceita(const std::string& s) {
  auto uri = analisarUri(s);
  if (!uri || (uri->esquema != "http" && uri->esquema != "https")) return {};
  if (!uri->temAutoridade || uri->host.empty() || uri->usuario) return {};
  return textoNormalizado(*uri);
}

using leitura::forma;

} // namespace

MidiaDaAcao::MidiaDaAcao(std::string fonte, std::string mime, std::string nome, DetalhesDaMidia detalhes)
    : c_(std::make_shared<const Corpo>(Corpo{std::move(fonte), std::move(detalhes.miniatura), std::move(mime),
                                             std::move(nome), std::move(detalhes.origem), detalhes.sensivel,
                                             detalhes.efemera})) {}

bool MidiaDaAcao::persistivel() const { return !c_->efemera && !c_->fonte.starts_with("data:"); }

bool MidiaDaAcao::imagem() const { return c_->mime.starts_with("image/"); }

std::optional<MidiaDaAcao> MidiaDaAcao::fromJson(const nlohmann::ordered_json& v) {
  if (!v.is_object()) return std::nullopt;
  std::string fonte = forma(v, "fonte");
  if (fonte.empty() || base::comprimentoUtf16(fonte) > kMaximoDaFonte || !enderecoDeMidiaAceito(fonte))
    return std::nullopt;
  std::string miniatura = forma(v, "miniatura");
  if (!miniatura.empty() && !enderecoDeMidiaAceito(miniatura)) miniatura.clear();
  bool efemera = leitura::verdadeiro(v, "efemera");
  bool sensivel = leitura::verdadeiro(v, "sensivel") || efemera;
  return MidiaDaAcao(std::move(fonte), forma(v, "mime", "image/jpeg"), forma(v, "nome"),
                     {.efemera = efemera, .miniatura = std::move(miniatura),
                      .origem = origemAceita(forma(v, "origem")), .sensivel = sensivel});
}

nlohmann::ordered_json MidiaDaAcao::toJson() const {
  bool guardar = persistivel();
  Json j = {{"fonte", guardar ? c_->fonte : std::string()}};
  if (guardar && !c_->miniatura.starts_with("data:")) j["miniatura"] = c_->miniatura;
  j["mime"] = c_->mime;
  j["nome"] = c_->nome;
  j["origem"] = c_->origem;
  j["sensivel"] = c_->sensivel;
  return j;
}

AcaoDaIa::AcaoDaIa(Campos campos) : c_(std::make_shared<const Corpo>(std::move(campos))) {}

AcaoDaIa AcaoDaIa::fromJson(const nlohmann::ordered_json& o) {
  Campos c;
  c.id = forma(o, "id");
  c.ferramenta = forma(o, "ferramenta");
  c.rotulo = forma(o, "rotulo");
  c.detalhe = forma(o, "detalhe");
  const Json* ok = leitura::valorDe(o, "ok");
  c.ok = !(ok && ok->is_boolean() && !ok->get<bool>());
  c.diferenca = forma(o, "diferenca");
  c.diff = forma(o, "diff");
  c.saida = forma(o, "saida");
  c.aposTexto = leitura::numeroInteiro(o, "apos_texto");
  const Json* midias = leitura::valorDe(o, "midias");
  if (midias && midias->is_array()) {
    std::vector<MidiaDaAcao> lidas;
    for (std::size_t i = 0; i < midias->size() && i < kMaximoDeMidias; ++i) {
      if (auto m = MidiaDaAcao::fromJson((*midias)[i])) lidas.push_back(std::move(*m));
    }
    c.midias = protegerMidiasDaAcao(lidas);
  }
  return AcaoDaIa(std::move(c));
}

nlohmann::ordered_json AcaoDaIa::toJson() const {
  const Campos& c = c_->campos;
  Json j = Json::object();
  if (!c.id.empty()) j["id"] = c.id;
  j["ferramenta"] = c.ferramenta;
  j["rotulo"] = c.rotulo;
  if (!c.detalhe.empty()) j["detalhe"] = c.detalhe;
  j["ok"] = c.ok;
  if (!c.diferenca.empty()) j["diferenca"] = c.diferenca;
  if (!c.diff.empty()) j["diff"] = c.diff;
  if (!c.saida.empty()) j["saida"] = c.saida;
  if (c.aposTexto) j["apos_texto"] = *c.aposTexto;
  Json midias = Json::array();
  for (const auto& m : c.midias) {
    if (midias.size() == kMaximoDeMidias) break;
    if (m.persistivel()) midias.push_back(m.toJson());
  }
  if (!midias.empty()) j["midias"] = std::move(midias);
  return j;
}

const std::string& AcaoDaIa::jsonCodificado() const {
  std::call_once(c_->codificado, [this] { c_->json = leitura::codificar(toJson()); });
  return c_->json;
}

std::string AcaoDaIa::cortar(std::string_view texto) {
  std::string limpo = limparControlesDeTerminal(texto);
  if (base::comprimentoUtf16(limpo) <= kMaximoDaSaida) return limpo;
  return base::cortarUtf16(limpo, kMaximoDaSaida) + "\n[...]";
}

std::vector<MidiaDaAcao> protegerMidiasDaAcao(const std::vector<MidiaDaAcao>& midias) {
  std::set<std::string, std::less<>> sensiveis, efemeras;
  auto tocada = [](const std::set<std::string, std::less<>>& conjunto, const MidiaDaAcao& m) {
    return conjunto.contains(m.fonte()) || (!m.miniatura().empty() && conjunto.contains(m.miniatura()));
  };
  auto marcar = [](std::set<std::string, std::less<>>& conjunto, const MidiaDaAcao& m) {
    bool novo = false;
    if (!m.fonte().empty()) novo |= conjunto.insert(m.fonte()).second;
    if (!m.miniatura().empty()) novo |= conjunto.insert(m.miniatura()).second;
    return novo;
  };
  // Repeat whole passes: a chain of shared files may point backwards.
  for (bool mudou = true; mudou;) {
    mudou = false;
    for (const auto& m : midias) {
      if (m.sensivel() || m.efemera() || tocada(sensiveis, m)) mudou |= marcar(sensiveis, m);
      if (m.efemera() || tocada(efemeras, m)) mudou |= marcar(efemeras, m);
    }
  }
  std::vector<MidiaDaAcao> r;
  r.reserve(midias.size());
  for (const auto& m : midias) {
    bool s = tocada(sensiveis, m), e = tocada(efemeras, m);
    if ((s && !m.sensivel()) || (e && !m.efemera())) {
      r.emplace_back(m.fonte(), m.mime(), m.nome(),
                     DetalhesDaMidia{.efemera = m.efemera() || e,
                                     .miniatura = m.miniatura(),
                                     .origem = m.origem(),
                                     .sensivel = m.sensivel() || s});
    } else {
      r.push_back(m);
    }
  }
  return r;
}

std::vector<AcaoDaIa> protegerAcoesDaIa(const std::vector<AcaoDaIa>& acoes) {
  std::vector<MidiaDaAcao> todas;
  for (const auto& a : acoes) todas.insert(todas.end(), a.midias().begin(), a.midias().end());
  std::vector<MidiaDaAcao> protegidas = protegerMidiasDaAcao(todas);

  std::vector<AcaoDaIa> r;
  r.reserve(acoes.size());
  std::size_t inicio = 0;
  for (const auto& a : acoes) {
    const auto& antes = a.midias();
    bool iguais = true;
    for (std::size_t i = 0; i < antes.size(); ++i) iguais = iguais && antes[i].mesmoObjeto(protegidas[inicio + i]);
    if (iguais) {
      r.push_back(a);
    } else {
      AcaoDaIa::Campos c = a.campos();
      c.midias.assign(protegidas.begin() + static_cast<std::ptrdiff_t>(inicio),
                      protegidas.begin() + static_cast<std::ptrdiff_t>(inicio + antes.size()));
      r.emplace_back(std::move(c));
    }
    inicio += antes.size();
  }
  return r;
}

bool ehFontePrivadaDeMidia(std::string_view texto) {
  static const base::Regex privada(
      R"(^/v1/zu/(?:video/[0-9a-f]{32}/(?:arquivo|capa)|library/files/[0-9a-f]{32})$)");
  return privada.testar(texto);
}

} // namespace zerezi
