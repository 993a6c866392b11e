#pragma once
// A tool as offered to a model, a call a model asked for, and its result.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/registros/acao_da_ia.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

struct FerramentaSpec {
  std::string nome;
  std::string descricao;
  ValorJson esquema; // the input JSON schema
};

struct PedidoFerramenta {
  std::string id;
  std::string nome;
  ValorJson argumentos;              // always an object; empty when unreadable
  bool argumentosIlegiveis = false;  // the argument text was not a JSON object
  std::string textoBruto;            // that text, kept only with the flag
};

struct ImagemDaFerramenta {
  std::string base64;
  std::string mime;
  // Pixels once compacted for the model; 0 while unknown.
  int largura = 0;
  int altura = 0;
};

struct RespostaFerramenta {
  std::vector<MidiaDaAcao> midias;
  std::string id;
  std::string nome;
  bool ok = false;
  std::string texto; // for the model
  std::string rotulo; // short label for the person
  std::string detalhe;
  std::string diferenca; // "+A -R", or empty
  std::string diff;
  std::vector<ImagemDaFerramenta> imagens;

  // A copy whose text for the model is followed by a line feed and `nota`.
  RespostaFerramenta comNota(const std::string& nota) const {
    RespostaFerramenta r = *this;
    r.texto += "\n" + nota;
    return r;
  }
  // A copy without the images, saying so to a model that cannot see them.
  RespostaFerramenta semImagens() const {
    RespostaFerramenta r = *this;
    r.texto += "\n[a imagem não foi enviada: este modelo não enxerga imagens]";
    r.imagens.clear();
    return r;
  }
};

// Thrown by a tool executor when the turn's runtime checkpoint is not
// confirmed; the tool loop lets it end the run. The text the person sees is
// the same whatever the cause: "checkpoint_incompleto: " and the translated
// notice; the cause (a short code or another error's text) is kept apart.
class CheckpointRuntimeIncompleto : public std::runtime_error {
public:
  explicit CheckpointRuntimeIncompleto(std::string causa = kCodigo);
  const std::string& causa() const noexcept { return causa_; }
  static constexpr const char* kCodigo = "checkpoint_incompleto";

private:
  std::string causa_;
};

} // namespace zerezi
