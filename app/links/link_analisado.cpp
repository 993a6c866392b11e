#include "app/links/link_analisado.hpp"

#include <glib.h>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/registros/uri_leniente.hpp"

namespace zerezi {
namespace {

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> decodificar(std::string_view s, bool maisEhEspaco) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      if (i + 2 >= s.size()) return std::nullopt;
      int a = valorHex(s[i + 1]);
      int b = valorHex(s[i + 2]);
      if (a < 0 || b < 0) return std::nullopt;
      r.push_back(static_cast<char>(a * 16 + b));
      i += 2;
    } else if (c == '+' && maisEhEspaco) {
      r.push_back(' ');
    } else {
      r.push_back(c);
    }
  }
  if (!g_utf8_validate(r.data(), static_cast<gssize>(r.size()), nullptr)) return std::nullopt;
  return r;
}

} // namespace

std::string LinkAnalisado::parametro(const std::string& chave) const {
  auto it = parametros.find(chave);
  return it == parametros.end() ? std::string() : it->second;
}

std::optional<LinkAnalisado> analisarLink(std::string_view link) {
  std::string texto = base::aparar(link);
  auto uri = analisarUri(texto);
  if (!uri || !uri->esquema) return std::nullopt;
  LinkAnalisado l;
  l.esquema = *uri->esquema;
  l.host = base::minusculasAscii(uri->host);

  std::string_view caminho = uri->caminho;
  if (caminho.starts_with('/')) caminho.remove_prefix(1);
  // "/a/" is two segments, "a" and an empty one; "/" and "" are none.
  if (!caminho.empty() || uri->caminho.size() > 1) {
    while (true) {
      auto barra = caminho.find('/');
      auto seg = decodificar(caminho.substr(0, barra), false);
      if (!seg) return std::nullopt;
      l.segmentos.push_back(std::move(*seg));
      if (barra == std::string_view::npos) break;
      caminho.remove_prefix(barra + 1);
    }
  }

  if (uri->consulta) {
    std::string_view q = *uri->consulta;
    while (true) {
      auto e = q.find('&');
      std::string_view par = q.substr(0, e);
      auto igual = par.find('=');
      if (igual != 0 && !par.empty()) {
        auto chave = decodificar(par.substr(0, igual), true);
        auto valor = igual == std::string_view::npos ? std::optional<std::string>("")
                                                     : decodificar(par.substr(igual + 1), true);
        if (!chave || !valor) return std::nullopt;
        l.parametros[*chave] = std::move(*valor);
      }
      if (e == std::string_view::npos) break;
      q.remove_prefix(e + 1);
    }
  }
  return l;
}

bool ehUuid(std::string_view texto) {
  static const base::Regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$",
                                {.ignorarCaixa = true});
  return uuid.testar(texto);
}

} // namespace zerezi
