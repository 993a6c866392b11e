#include "llm/transportes/montador_de_chamadas.hpp"

#include <algorithm>
#include <cmath>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/arquivo_do_servidor.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/transporte_chat.hpp"

namespace zerezi {

namespace {

using ojson = nlohmann::ordered_json;

constexpr std::string_view kChaveDoConteudo = "\"conteudo\"";
constexpr std::string_view kChaveDoCaminho = "\"caminho\"";

struct ValorDoCaminho {
  enum Estado { lido, incompleto, outro } estado;
  std::string_view texto;
};

// The text after the path key at `i`, up to its closing quote. `visto`
// remembers how far an unfinished text was looked through, so a long one
// is not read again from its start with every piece.
ValorDoCaminho valorDoCaminho(std::string_view t, std::size_t i, std::size_t& visto) {
  while (i < t.size() && espacoJson(t[i])) ++i;
  if (i >= t.size()) return {ValorDoCaminho::incompleto, {}};
  if (t[i++] != ':') return {ValorDoCaminho::outro, {}};
  while (i < t.size() && espacoJson(t[i])) ++i;
  if (i >= t.size()) return {ValorDoCaminho::incompleto, {}};
  if (t[i++] != '"') return {ValorDoCaminho::outro, {}};
  const std::size_t fim = t.find('"', std::max(i, visto));
  if (fim == std::string_view::npos) {
    visto = t.size();
    return {ValorDoCaminho::incompleto, {}};
  }
  return {ValorDoCaminho::lido, t.substr(i, fim - i)};
}

std::string ultimoSegmento(std::string_view caminho) {
  const std::size_t p = caminho.find_last_of("/\\");
  return std::string(p == std::string_view::npos ? caminho : caminho.substr(p + 1));
}

} // namespace

PedidoFerramenta MontadorDeChamadas::_Parcial::montar(const std::string& indice) {
  PedidoFerramenta p;
  p.nome = nome;
  p.id = id.empty() ? nome + "_" + indice : id;
  if (auto lido = leitura.tomar()) {
    p.argumentos = ValorJson(std::move(*lido));
    return p;
  }
  const std::string texto = base::aparar(argumentos);
  if (texto.empty()) return p;
  ojson valor = base::campo::deFora<ojson>(texto);
  if (valor.is_object()) {
    p.argumentos = ValorJson(std::move(valor));
  } else {
    // The tool loop tells the model its arguments were malformed.
    p.argumentosIlegiveis = true;
    p.textoBruto = texto;
  }
  return p;
}

ProgressoDaChamada MontadorDeChamadas::_Parcial::progresso() {
  const std::string_view t = argumentos;
  if (!conteudo_) {
    const std::size_t p = t.find(kChaveDoConteudo, buscaDoConteudo_);
    if (p == std::string_view::npos) {
      // The key may be cut between two fragments.
      buscaDoConteudo_ = t.size() >= kChaveDoConteudo.size() ? t.size() - kChaveDoConteudo.size() + 1 : 0;
    } else {
      conteudo_ = p;
      contadoAte_ = p;
    }
  }
  if (conteudo_ && t.size() >= 2) {
    for (std::size_t i = contadoAte_; i + 1 < t.size(); ++i) {
      if (t[i] == '\\' && t[i + 1] == 'n') {
        ++linhas_;
        ++i;
      }
    }
    // The last byte is looked at again: an escape may be cut between fragments.
    contadoAte_ = std::max(contadoAte_, t.size() - 1);
  }
  while (!arquivo_) {
    const std::size_t p = t.find(kChaveDoCaminho, buscaDoCaminho_);
    if (p == std::string_view::npos) {
      buscaDoCaminho_ = t.size() >= kChaveDoCaminho.size() ? t.size() - kChaveDoCaminho.size() + 1 : 0;
      break;
    }
    buscaDoCaminho_ = p;
    const auto valor = valorDoCaminho(t, p + kChaveDoCaminho.size(), fimDoCaminho_);
    if (valor.estado == ValorDoCaminho::incompleto) break;
    if (valor.estado == ValorDoCaminho::lido) {
      arquivo_ = ultimoSegmento(valor.texto);
      break;
    }
    // Not a text after this key: a later one may be.
    buscaDoCaminho_ = p + 1;
    fimDoCaminho_ = 0;
  }
  return ProgressoDaChamada{arquivo_.value_or(std::string()), nome, linhas_};
}

void MontadorDeChamadas::pedaco(std::int64_t indice, const FragmentoDeChamada& fragmento) {
  _Parcial& p = parciais_[indice];
  if (!fragmento.id.empty()) p.id = fragmento.id;
  // A name sent again replaces the first; names are never joined.
  if (!fragmento.nome.empty()) p.nome = fragmento.nome;
  if (!fragmento.argumentos.empty()) {
    p.argumentos += fragmento.argumentos;
    p.leitura.acrescentar(fragmento.argumentos);
  }
}

std::optional<ProgressoDaChamada> MontadorDeChamadas::progresso(std::int64_t indice) {
  auto it = parciais_.find(indice);
  if (it == parciais_.end()) return std::nullopt;
  if (it->second.nome != "escrever_arquivo" && it->second.nome != "editar_arquivo") return std::nullopt;
  return it->second.progresso();
}

std::vector<PedidoFerramenta> MontadorDeChamadas::fechar() {
  std::vector<PedidoFerramenta> prontos;
  for (auto& [indice, parcial] : parciais_) {
    if (!parcial.nome.empty()) prontos.push_back(parcial.montar(std::to_string(indice)));
  }
  parciais_.clear();
  return prontos;
}

namespace transporte {

namespace {

constexpr std::size_t kMaximoDeAcoes = 40;
constexpr std::size_t kMidiasExaminadasPorAcao = 96;
constexpr std::int64_t kOrcamentoDeMidias = 24;

bool enderecoDeMidiaSeguro(const std::string& texto) {
  if (ehFontePrivadaDeMidia(texto)) return true;
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const std::string e = base::minusculasAscii(esquema ? esquema : "");
  const bool ok = (e == "http" || e == "https") && host && *host && !g_uri_get_userinfo(uri);
  g_uri_unref(uri);
  return ok;
}

// The address when it parses; the text form GLib gives it.
std::optional<std::string> enderecoAnalisado(const ojson& objeto, const char* chave, std::string* esquema) {
  const std::string texto = campo::formaDeTexto(objeto, chave);
  if (texto.empty()) return std::nullopt;
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* e = g_uri_get_scheme(uri);
  if (esquema) *esquema = base::minusculasAscii(e ? e : "");
  char* s = g_uri_to_string(uri);
  std::string r = s ? s : texto;
  g_free(s);
  g_uri_unref(uri);
  return r;
}

bool eh3d(const ojson& arquivos) {
  if (!arquivos.is_array()) return false;
  for (const auto& a : arquivos) {
    if (!a.is_object()) continue;
    const auto it = a.find("nome");
    if (it == a.end() || !it->is_string()) continue;
    const std::string n = base::minusculasAscii(it->get<std::string>());
    if (n == "glb" || n == "gltf" || n == "stl" || n == "obj") return true;
  }
  return false;
}

} // namespace

std::vector<AcaoDaIa> acoesVisuaisDoServidor(const ojson& toolsMedia) {
  std::vector<AcaoDaIa> acoes;
  if (!toolsMedia.is_array()) return acoes;
  std::int64_t orcamento = kOrcamentoDeMidias;
  const std::size_t n = std::min(toolsMedia.size(), kMaximoDeAcoes);
  for (std::size_t i = 0; i < n; ++i) {
    const ojson& a = toolsMedia[i];
    if (!a.is_object()) continue;
    std::string nome = campo::formaDeTexto(a, "name");
    if (nome.empty()) nome = campo::formaDeTexto(a, "ferramenta");
    nome = base::aparar(nome);
    if (nome.empty()) continue;

    std::vector<MidiaDaAcao> midias;
    const auto lista = a.find("midias");
    if (lista != a.end() && lista->is_array()) {
      const std::size_t m = std::min(lista->size(), kMidiasExaminadasPorAcao);
      for (std::size_t j = 0; j < m && static_cast<std::int64_t>(midias.size()) < orcamento; ++j) {
        auto lida = MidiaDaAcao::fromJson((*lista)[j]);
        if (!lida || !enderecoDeMidiaSeguro(lida->fonte())) continue;
        std::string miniatura = enderecoDeMidiaSeguro(lida->miniatura()) ? lida->miniatura() : std::string();
        midias.emplace_back(lida->fonte(), lida->mime(), lida->nome(),
                            DetalhesDaMidia{.efemera = lida->efemera(),
                                            .miniatura = std::move(miniatura),
                                            .origem = lida->origem(),
                                            .sensivel = lida->sensivel()});
      }
    }
    if (midias.empty()) continue;

    std::string id = campo::formaDeTexto(a, "id");
    if (!membroPresente(a, "id")) id = campo::formaDeTexto(a, "call_id");
    AcaoDaIa::Campos c;
    c.id = std::move(id);
    c.midias = protegerMidiasDaAcao(midias);
    c.ferramenta = nome;
    c.rotulo = nome;
    c.ok = campo::formaDeTexto(a, "status") != "failed";
    orcamento -= static_cast<std::int64_t>(c.midias.size());
    acoes.emplace_back(std::move(c));
    if (orcamento <= 0) break;
  }
  return protegerAcoesDaIa(acoes);
}

std::vector<LlmEvent> extrasDoServidor(const ojson& chunk) {
  std::vector<LlmEvent> eventos;
  if (!chunk.is_object()) return eventos;

  if (const ojson* zu = membroDoTipo(chunk, "zerezi_zu", ojson::value_t::object)) {
    std::optional<std::int64_t> decorrido;
    if (auto it = zu->find("elapsed_ms"); it != zu->end() && it->is_number()) {
      const double v = it->get<double>();
      if (std::isfinite(v)) decorrido = static_cast<std::int64_t>(std::llround(v));
    }
    std::vector<std::string> usadas;
    if (auto it = zu->find("tools_used"); it != zu->end() && it->is_array()) {
      for (const auto& f : *it) {
        if (!f.is_string()) continue;
        std::string nome = base::aparar(f.get<std::string>());
        if (!nome.empty()) usadas.push_back(std::move(nome));
      }
    }
    auto media = zu->find("tools_media");
    std::vector<AcaoDaIa> acoes = media == zu->end() ? std::vector<AcaoDaIa>() : acoesVisuaisDoServidor(*media);
    if (decorrido && *decorrido < 1) decorrido.reset();
    if (decorrido || !usadas.empty() || !acoes.empty()) {
      eventos.push_back(LlmEvent::metadadosRemotos(std::move(acoes), decorrido, std::move(usadas)));
    }
  }

  const auto arquivos = chunk.find("zerezi_arquivos");
  if (const ojson* img = membroDoTipo(chunk, "zerezi_imagem", ojson::value_t::object)) {
    std::string esquema;
    std::string esquemaDeAbrir;
    const auto imagem = enderecoAnalisado(*img, "url", &esquema);
    const auto abrir = enderecoAnalisado(*img, "abrir", &esquemaDeAbrir);
    const bool modelo3d = arquivos != chunk.end() && eh3d(*arquivos);
    if (imagem && esquema == "https" && !(modelo3d && abrir && *imagem == *abrir)) {
      auto sensivel = img->find("sensivel");
      eventos.push_back(LlmEvent::imagemDoServidor(
          *imagem, esquemaDeAbrir == "https" ? abrir : std::nullopt,
          {.modelo3d = modelo3d,
           .sensivel = sensivel != img->end() && sensivel->is_boolean() && sensivel->get<bool>()}));
    }
  }

  if (arquivos != chunk.end() && arquivos->is_array() && !arquivos->empty()) {
    std::vector<ArquivoDoServidor> prontos;
    for (const auto& a : *arquivos) {
      if (auto arquivo = ArquivoDoServidor::deJson(a)) prontos.push_back(std::move(*arquivo));
    }
    if (!prontos.empty()) eventos.push_back(LlmEvent::arquivosDoServidorProntos(std::move(prontos)));
  }

  if (const ojson* video = membroDoTipo(chunk, "zerezi_video", ojson::value_t::object)) {
    if (!campo::formaDeTexto(*video, "id").empty())
      eventos.push_back(LlmEvent::videoDoServidorIniciado(ValorJson(*video)));
  }

  if (const ojson* web = membroDoTipo(chunk, "zerezi_web", ojson::value_t::array)) {
    std::vector<WebSource> fontes;
    for (const auto& f : *web) {
      if (f.is_object()) fontes.push_back(WebSource::fromJson(f));
    }
    if (!fontes.empty()) eventos.push_back(LlmEvent::sources(std::move(fontes)));
  }
  return eventos;
}

} // namespace transporte

} // namespace zerezi
