#pragma once
// The one plain-text prompt an installed coding-agent tool gets per turn
// (it keeps no conversation of its own), and the images that go with it.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zerezi {
struct OutMessage;
}

namespace zerezi::runtime_oficial {

struct ImagemDoTurno {
  std::string base64;
  std::string mime;
  std::string rotulo; // "Imagem <n>"
};

struct SelecaoDeImagens {
  std::map<std::size_t, int> naoEnviadas;
  std::vector<ImagemDoTurno> imagens; // the last 8 accepted
  std::map<std::size_t, std::vector<std::string>> rotulos;
};

SelecaoDeImagens imagensDoTurno(const std::vector<OutMessage>& mensagens);
std::map<std::size_t, int> contarImagens(const std::vector<OutMessage>& mensagens);
std::string systemComAprovacao(const std::optional<std::string>& system, bool modoCodigo, bool aprovar);
std::string prompt(const std::vector<OutMessage>& mensagens, const std::string& system,
                   const std::map<std::size_t, int>& naoEnviadas,
                   const std::map<std::size_t, std::vector<std::string>>& rotulos);
std::string extensaoDeImagem(const std::string& mime);

} // namespace zerezi::runtime_oficial
