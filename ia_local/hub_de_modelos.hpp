#pragma once
// What the model hub answers: search hits and one repository's GGUF variants,
// read from its public API's JSON.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ia_local/catalogo_de_modelos.hpp"

namespace zerezi {

// A hub request failed. `rede`: no usable answer (network, time-out, a status
// other than 200, bad UTF-8); `decodificacao`: an answer of another shape.
class ErroDoHub : public std::runtime_error {
public:
  enum class Tipo { rede, decodificacao };
  ErroDoHub(Tipo tipo, const std::string& texto) : std::runtime_error(texto), tipo_(tipo) {}
  Tipo tipo() const noexcept { return tipo_; }

private:
  Tipo tipo_;
};

struct ResultadoDaBusca {
  std::string id; // "author/name"
  std::int64_t downloads = 0;
  std::int64_t likes = 0;
  std::string licenca;

  std::string autor() const;
  std::string nome() const;
  bool operator==(const ResultadoDaBusca&) const = default;
};

struct OpcaoDoRepositorio {
  std::string rotulo; // the quantisation, else the file name without ".gguf"
  std::vector<ArquivoDoModelo> arquivos; // by path; several for a split model
  std::int64_t tamanho() const;
};

struct RepositorioHf {
  std::string id;
  std::vector<OpcaoDoRepositorio> opcoes; // smallest first
  std::string licenca;
  std::string licencaUrl;
  bool restrito = false; // sign-in and terms needed

  ModeloParaBaixar paraBaixar(const OpcaoDoRepositorio& opcao) const;
};

namespace catalogo {

// What the interface says when the hub gave no answer, translated.
std::string textoSemRespostaDoHub();

// The hits of a search answer; another shape gives none.
std::vector<ResultadoDaBusca> lerBuscaHf(std::string_view resposta);

// A repository from its details and its file tree. `hub` is the hub's web
// address, for the repository's own page. Raises ErroDoHub(decodificacao)
// when an answer has an unexpected shape.
RepositorioHf lerRepositorioHf(const std::string& id, std::string_view informacoes, std::string_view arvore,
                               const std::string& hub);

} // namespace catalogo

} // namespace zerezi
