#pragma once
// A lenient URI-reference parse for media addresses: local paths with
// spaces and backslashes pass; only a structurally broken reference (bad
// scheme, unclosed IPv6 bracket, non-numeric port) fails.
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

struct UriLeniente {
  std::optional<std::string> esquema; // lower case
  bool temAutoridade = false;
  std::optional<std::string> usuario;
  std::string host;
  std::optional<std::string> porta;
  std::string caminho;
  std::optional<std::string> consulta;
  std::optional<std::string> fragmento;
};

std::optional<UriLeniente> analisarUri(std::string_view texto);

// Scheme and host in lower case, default port dropped, dot segments
// removed, characters URIs do not allow percent-encoded.
std::string textoNormalizado(const UriLeniente& uri);

} // namespace zerezi
