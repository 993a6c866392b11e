#include "ia_local/baixador.hpp"

#include <nlohmann/json.hpp>

#include "ia_local/raizes_de_confianca.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

const char* nomeDoEstado(EstadoDoDownload estado) {
  switch (estado) {
  case EstadoDoDownload::naFila: return "naFila";
  case EstadoDoDownload::baixando: return "baixando";
  case EstadoDoDownload::conferindo: return "conferindo";
  case EstadoDoDownload::pausado: return "pausado";
  case EstadoDoDownload::concluido: return "concluido";
  case EstadoDoDownload::erro: return "erro";
  }
  return "pausado";
}

double Download::progresso() const { return 0; }
std::optional<Download> Download::fromJson(const nlohmann::json&) { return std::nullopt; }
nlohmann::ordered_json Download::toJson() const { return nlohmann::ordered_json::object(); }

struct Baixador::Gravacao {};

Baixador::Baixador(DiscoLivre disco, Endereco e) : discoLivre(std::move(disco)), endereco(std::move(e)) {
  criarCliente = [] { return ia_local::clienteHttpIaLocal(); };
  if (!endereco) endereco = &Baixador::enderecoNoHuggingFace;
}
Baixador::~Baixador() = default;

std::string Baixador::enderecoNoHuggingFace(const std::string& repo, const std::string& nome) {
  return "https://huggingface.co/" + repo + "/resolve/main/" + nome;
}
std::string Baixador::enderecoDoPacoteCuda(const std::string&, const std::string& nome) {
  return "https://github.com/ggml-org/llama.cpp/releases/download/b11696/" + nome;
}
base::Tarefa<void> Baixador::carregarRegistro() { co_return; }
base::Tarefa<void> Baixador::_gravarRegistro() { co_return; }
void Baixador::pausar(const std::string&) {}
base::Tarefa<void> Baixador::ocioso() { co_return; }
std::shared_ptr<Download> Baixador::porId(const std::string& id) const {
  for (const auto& d : downloads)
    if (d->modelo.id == id) return d;
  return nullptr;
}

} // namespace zerezi
