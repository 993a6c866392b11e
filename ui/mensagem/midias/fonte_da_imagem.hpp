#pragma once
// What an image address in an answer may make this computer do. A web
// address is fetched only after the person asks (a model, or text injected
// into its context, could otherwise make the app call any host); a local
// file is read only inside the application's own folders; a data: address
// needs nothing.
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

struct FonteDaImagem {
  enum class Tipo { web, local, dados, recusada };
  Tipo tipo = Tipo::recusada;
  std::string endereco; // web: the address; local: the resolved path; dados: the whole data: text
  std::string host;     // web
};

// `pastasPermitidas`: absolute folders; a local source is resolved (symbolic
// links and "..") before it is compared with them.
FonteDaImagem decidirFonteDaImagem(std::string_view fonte, const std::vector<std::string>& pastasPermitidas);

// The application's own folders: its support folder.
std::vector<std::string> pastasDeImagensPermitidas();

} // namespace zerezi
