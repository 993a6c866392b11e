#include "core/ferramentas/executor/midias_do_resultado.hpp"

#include <glib.h>

#include <cstdint>
#include <set>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/midia_da_acao.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kResultadoMaisImagens = 24;
constexpr std::size_t kResultadoMaisMidias = 24;
constexpr std::size_t kResultadoMaiorBase64 = 37748736;
constexpr std::size_t kResultadoMaisSensiveis = 4;
constexpr std::size_t kResultadoCaracteresSensiveis = 8388608;
constexpr std::size_t kResultadoMaisCapturas = 4;
constexpr std::size_t kResultadoCaracteresDasCapturas = 8388608;

using JsonDoResultado = nlohmann::ordered_json;

// http or https with a host and no user information.
bool resultadoEnderecoDaWeb(const std::string& texto) {
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ok = esquema && (g_ascii_strcasecmp(esquema, "http") == 0 || g_ascii_strcasecmp(esquema, "https") == 0) &&
                  host && *host && !g_uri_get_userinfo(uri);
  g_uri_unref(uri);
  return ok;
}

JsonDoResultado resultadoObjetoDoTexto(const std::string& texto) {
  const std::string t = base::aparar(texto);
  if (!t.starts_with("{")) return JsonDoResultado();
  JsonDoResultado j = JsonDoResultado::parse(t, nullptr, false);
  return j.is_object() ? j : JsonDoResultado();
}

bool resultadoVerdadeiro(const JsonDoResultado& o, const char* chave) {
  const auto it = o.find(chave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

MidiaDaAcao resultadoComoSensivel(const MidiaDaAcao& m) {
  if (m.sensivel()) return m;
  return MidiaDaAcao(m.fonte(), m.mime(), m.nome(),
                     {.efemera = m.efemera(), .miniatura = m.miniatura(), .origem = m.origem(), .sensivel = true});
}

std::vector<std::uint8_t> resultadoDecodificar(const std::string& b64) {
  gsize n = 0;
  guchar* b = g_base64_decode(b64.c_str(), &n);
  std::vector<std::uint8_t> r(b, b + n);
  g_free(b);
  return r;
}

} // namespace

MidiaDaAcao midiaSubstituta(std::string mime, std::string nome, std::string origem) {
  return MidiaDaAcao({}, std::move(mime), std::move(nome),
                     {.efemera = true, .origem = std::move(origem), .sensivel = true});
}

std::vector<MidiaDaAcao> midiasEstruturadas(const JsonDoResultado& valor) {
  if (!valor.is_object()) return {};
  const auto it = valor.find("midias");
  if (it == valor.end() || !it->is_array()) return {};
  std::vector<MidiaDaAcao> r;
  for (std::size_t i = 0; i < it->size() && i < kResultadoMaisMidias; ++i) {
    const auto lida = MidiaDaAcao::fromJson((*it)[i]);
    if (!lida) continue;
    const auto aceita = [](const std::string& e) { return ehFontePrivadaDeMidia(e) || resultadoEnderecoDaWeb(e); };
    if (!aceita(lida->fonte())) continue;
    r.emplace_back(lida->fonte(), lida->mime(), lida->nome(),
                   DetalhesDaMidia{.efemera = lida->efemera(),
                                   .miniatura = aceita(lida->miniatura()) ? lida->miniatura() : std::string(),
                                   .origem = resultadoEnderecoDaWeb(lida->origem()) ? lida->origem() : std::string(),
                                   .sensivel = lida->sensivel()});
  }
  return protegerMidiasDaAcao(r);
}

base::Tarefa<std::vector<MidiaDaAcao>> prepararMidiasDaFerramenta(RespostaFerramenta resposta) {
  std::vector<MidiaDaAcao> midias = resposta.midias;

  std::string origem = base::aparar(resposta.detalhe);
  if (const JsonDoResultado d = resultadoObjetoDoTexto(origem); d.is_object()) {
    const auto url = d.find("url");
    if (url != d.end() && url->is_string()) origem = url->get<std::string>();
  }
  if (!resultadoEnderecoDaWeb(origem)) origem.clear();

  bool sensivel = resposta.nome == "ver_aparelho" || resposta.nome == "controlar_aparelho";
  if (const JsonDoResultado texto = resultadoObjetoDoTexto(resposta.texto); texto.is_object()) {
    sensivel = sensivel || resultadoVerdadeiro(texto, "sensitive") || resultadoVerdadeiro(texto, "sensivel");
    for (auto& m : midiasEstruturadas(texto)) midias.push_back(std::move(m));
  }
  bool guardarSensivel = sensivel;
  for (const auto& m : midias) guardarSensivel = guardarSensivel || m.sensivel() || m.efemera();

  if (resposta.midias.empty()) {
    std::size_t guardadas = 0;
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < resposta.imagens.size() && i < kResultadoMaisImagens; ++i) {
      const ImagemDaFerramenta& imagem = resposta.imagens[i];
      if (imagem.base64.size() > kResultadoMaiorBase64) continue;
      if (guardarSensivel) {
        if (guardadas >= kResultadoMaisSensiveis || caracteres + imagem.base64.size() > kResultadoCaracteresSensiveis) {
          midias.push_back(midiaSubstituta(imagem.mime, resposta.rotulo));
          continue;
        }
        ++guardadas;
        caracteres += imagem.base64.size();
      }
      try {
        auto decodificacao = base::emTrabalhador([b64 = imagem.base64] { return resultadoDecodificar(b64); });
        std::vector<std::uint8_t> bytes = co_await std::move(decodificacao);
        auto guardar = guardarPreviaDaAcao(
            std::move(bytes), imagem.mime,
            OpcoesDaPrevia{.nome = resposta.rotulo, .origem = origem, .sensivel = guardarSensivel});
        if (auto m = co_await std::move(guardar)) midias.push_back(std::move(*m));
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception&) {
        // An image that cannot be stored is left out.
      }
    }
  }

  midias = protegerMidiasDaAcao(midias);
  std::vector<MidiaDaAcao> r;
  std::set<std::string> fontes;
  for (const auto& m : midias) {
    if (r.size() == kResultadoMaisMidias) break;
    if (!fontes.insert(m.fonte()).second) continue;
    r.push_back(sensivel ? resultadoComoSensivel(m) : m);
  }
  co_return r;
}

std::vector<AcaoDaIa> limitarCapturasTemporarias(const std::vector<AcaoDaIa>& acoes) {
  std::vector<AcaoDaIa> r = acoes;
  std::size_t mantidas = 0;
  std::size_t caracteres = 0;
  for (std::size_t i = r.size(); i-- > 0;) {
    std::vector<MidiaDaAcao> midias = r[i].midias();
    bool mudou = false;
    for (std::size_t j = midias.size(); j-- > 0;) {
      const MidiaDaAcao& m = midias[j];
      if (!m.efemera() || !m.fonte().starts_with("data:")) continue;
      const std::size_t n = m.fonte().size() + m.miniatura().size();
      if (mantidas < kResultadoMaisCapturas && caracteres + n <= kResultadoCaracteresDasCapturas) {
        ++mantidas;
        caracteres += n;
        continue;
      }
      midias[j] = midiaSubstituta(m.mime(), m.nome(), m.origem());
      mudou = true;
    }
    if (!mudou) continue;
    AcaoDaIa::Campos c = r[i].campos();
    c.midias = std::move(midias);
    r[i] = AcaoDaIa(std::move(c));
  }
  return r;
}

} // namespace zerezi
