#pragma once
// The outcome of one executed tool inside the executor, before it becomes
// the result the model reads.
#include <optional>
#include <string>
#include <vector>

#include "data/registros/acao_da_ia.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

struct Acao {
  std::vector<MidiaDaAcao> midias;
  std::string nome;
  std::string rotulo;
  std::string detalhe;
  bool ok = false;
  std::string texto;
  std::optional<int> adicionadas; // none: the tool changed no text
  std::optional<int> removidas;
  std::string diff;
  std::vector<ImagemDaFerramenta> imagens;

  static Acao com(std::string nome, bool ok, std::string rotulo, std::string texto, std::string detalhe = {});
  static Acao falha(std::string nome, std::string rotulo, std::string texto, std::string detalhe = {});

  // "+A -R" (an absent R counts 0); empty when `adicionadas` is none.
  std::string diferenca() const;
  RespostaFerramenta paraOModelo(const std::string& id) const;
  // A result a body gave back, read as an outcome (its line counts from its
  // summary).
  static Acao deResposta(const RespostaFerramenta& r);
};

} // namespace zerezi
