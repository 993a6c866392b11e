#pragma once
// The file viewer's tabs of each conversation: which files are open and
// which one is selected. The viewer itself reads them.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"

namespace zerezi {

namespace area_trabalho {

// One file to show. A local file is read by the viewer (no text here); a
// remote one comes with its text and an empty local path.
struct ArquivoVisualizavel {
  std::string caminhoLocal;
  std::string nome;
  std::string caminhoNoProjeto;
  std::optional<std::string> texto;
  int linha = 1;
  // `caminhoLocal` is a private copy of a remote file, removed with its tab.
  bool copiaTemporaria = false;
  // Two entries for one file are one tab; each opening of a remote file
  // makes a new copy, so a copy is known by its path in the project.
  std::string identidade() const {
    return caminhoLocal.empty() || copiaTemporaria ? caminhoNoProjeto : caminhoLocal;
  }
};

} // namespace area_trabalho

class VisualizadoresDeArquivo : public base::Ouvivel {
public:
  static constexpr std::size_t kAbasMaximas = 12;
  static VisualizadoresDeArquivo& instance();

  struct Abas {
    std::vector<area_trabalho::ArquivoVisualizavel> arquivos;
    std::size_t selecionada = 0;
  };

  // Shows `arquivo` in the tabs of `conversa` (none: the open conversation;
  // empty: the loose key), replacing its tab or appending one (the oldest
  // dropped past the maximum), selects it and notifies.
  void definir(area_trabalho::ArquivoVisualizavel arquivo, std::optional<std::string> conversa);
  const Abas* abasDe(const std::string& chave) const;
  void selecionar(const std::string& chave, std::size_t indice);
  // Closes one tab; a private copy goes with it.
  void fechar(const std::string& chave, std::size_t indice);
  // Closes every tab of the key.
  void fecharTodas(const std::string& chave);

  // The open conversation's id, given by the entry point.
  std::function<std::optional<std::string>()> conversaAtual;

private:
  std::map<std::string, Abas> abas_;
};

} // namespace zerezi
