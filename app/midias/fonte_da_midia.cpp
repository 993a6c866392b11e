#include "app/midias/fonte_da_midia.hpp"

#include <glib.h>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi::midias {
namespace {

constexpr const char* kMarca = "zerezi-sensitive";

GUri* analisar(std::string_view fonte) {
  const std::string f(fonte);
  return g_uri_parse(f.c_str(), G_URI_FLAGS_ENCODED, nullptr);
}

// From the last dot of the last segment, lower-cased; the dot must not open the segment.
std::string extensaoDoSegmento(std::string_view caminho) {
  const auto barra = caminho.find_last_of('/');
  const std::string_view segmento = barra == std::string_view::npos ? caminho : caminho.substr(barra + 1);
  const auto ponto = segmento.find_last_of('.');
  if (ponto == std::string_view::npos || ponto == 0) return {};
  std::string ext = base::minusculasAscii(segmento.substr(ponto));
  static const base::Regex valida(R"(^\.[a-z0-9]{1,12}$)");
  return valida.testar(ext) ? ext : std::string();
}

} // namespace

bool fonteAutenticada(std::string_view fonte) { return ehFontePrivadaDeMidia(fonte); }

bool fonteRemota(std::string_view fonte) {
  GUri* u = analisar(fonte);
  if (!u) return false;
  const std::string esquema = base::minusculasAscii(g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "");
  g_uri_unref(u);
  return esquema == "http" || esquema == "https";
}

TipoDaFonte tipoDaFonte(std::string_view fonte) {
  if (fonteAutenticada(fonte)) return TipoDaFonte::autenticada;
  if (fonteRemota(fonte)) return TipoDaFonte::remota;
  if (fonte.starts_with("data:")) return TipoDaFonte::dados;
  return TipoDaFonte::local;
}

bool fonteMarcadaComoSensivel(std::string_view fonte) {
  GUri* u = analisar(fonte);
  if (!u) return false;
  const char* fragmento = g_uri_get_fragment(u);
  const bool marcada = fragmento && base::minusculasAscii(fragmento) == kMarca;
  g_uri_unref(u);
  return marcada;
}

std::string fonteSemMarcaSensivel(std::string_view fonte) {
  if (!fonteMarcadaComoSensivel(fonte)) return std::string(fonte);
  // The fragment is the text after the first "#", so cutting there empties it.
  return std::string(fonte.substr(0, fonte.find('#')));
}

std::string caminhoDaFonteLocal(std::string_view fonte) {
  if (!fonte.starts_with("file://")) return std::string(fonte);
  const std::string f(fonte);
  char* c = g_filename_from_uri(f.c_str(), nullptr, nullptr);
  if (!c) return {};
  std::string r = c;
  g_free(c);
  return r;
}

std::string extensaoDaMidia(std::string_view fonte, std::string_view mime, std::string_view nome) {
  if (!nome.empty()) {
    if (auto e = extensaoDoSegmento(nome); !e.empty()) return e;
  }
  std::string caminho(fonte);
  if (GUri* u = analisar(fonte)) {
    caminho = g_uri_get_path(u) ? g_uri_get_path(u) : "";
    g_uri_unref(u);
  }
  if (auto e = extensaoDoSegmento(caminho); !e.empty()) return e;
  const std::string m = base::minusculasAscii(mime);
  if (m == "image/png") return ".png";
  if (m == "image/webp") return ".webp";
  if (m == "image/gif") return ".gif";
  return ".jpg";
}

std::string sessaoDaMidia(const AppState& estado) {
  auto ou = [](const std::string* v) { return v ? *v : std::string("null"); };
  const ProviderProfile* sync = sincronizacaoDaConta(estado).syncProvider();
  const ProviderProfile* casa = projetosRemotos(estado).provedorDaCasa();
  std::string r = std::to_string(nucleo(estado).store.geracaoDaConta());
  r += "|" + ou(sincronizacaoDaConta(estado).conta ? &sincronizacaoDaConta(estado).conta->id : nullptr);
  r += "|" + ou(sync ? &sync->id() : nullptr);
  r += "|" + ou(sync ? &sync->baseUrl : nullptr);
  r += "|" + ou(casa ? &casa->id() : nullptr);
  r += "|" + ou(casa ? &casa->baseUrl : nullptr);
  return r;
}

void conferirSessaoDaMidia(const AppState& estado, const std::string& sessao) {
  if (sessaoDaMidia(estado) != sessao) throw ErroDaMidia(ErroDaMidia::Tipo::http, kSessaoEncerrada);
}

} // namespace zerezi::midias
