#include "ui/mensagem/midias/fonte_da_imagem.hpp"

#include <glib.h>

#include <climits>
#include <cstdlib>

#include "core/markdown/links_no_texto.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {
namespace {

std::string resolvido(const std::string& caminho) {
  char buffer[PATH_MAX];
  if (!realpath(caminho.c_str(), buffer)) return {};
  return buffer;
}

bool dentroDe(const std::string& caminho, const std::string& pasta) {
  if (pasta.empty() || caminho.empty()) return false;
  std::string p = pasta;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return caminho == p || caminho.starts_with(p == "/" ? p : p + "/");
}

} // namespace

std::vector<std::string> pastasDeImagensPermitidas() {
  std::vector<std::string> r;
  if (auto s = plataforma::pastaDeSuporteDoAplicativo(); !s.empty()) r.push_back(s);
  // Attached, compacted and generated images live in the media library.
  for (auto& raiz : biblioteca::raizesDasMidias()) r.push_back(std::move(raiz));
  return r;
}

FonteDaImagem decidirFonteDaImagem(std::string_view fonte, const std::vector<std::string>& pastasPermitidas) {
  FonteDaImagem r;
  const std::string f(fonte);
  if (f.rfind("data:image/", 0) == 0) {
    r.tipo = FonteDaImagem::Tipo::dados;
    r.endereco = f;
    return r;
  }
  if (linkSeguro(f)) {
    GUri* u = g_uri_parse(f.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!u) return r;
    r.tipo = FonteDaImagem::Tipo::web;
    r.endereco = f;
    r.host = g_uri_get_host(u);
    g_uri_unref(u);
    return r;
  }
  std::string caminho;
  if (f.rfind("file:", 0) == 0) {
    char* c = g_filename_from_uri(f.c_str(), nullptr, nullptr);
    if (!c) return r;
    caminho = c;
    g_free(c);
  } else if (!f.empty() && f[0] == '/') {
    caminho = f;
  } else {
    return r;
  }
  const std::string real = resolvido(caminho);
  for (const auto& pasta : pastasPermitidas) {
    const std::string pastaReal = resolvido(pasta);
    if (dentroDe(real, pastaReal)) {
      r.tipo = FonteDaImagem::Tipo::local;
      r.endereco = real;
      return r;
    }
  }
  return r;
}

} // namespace zerezi
