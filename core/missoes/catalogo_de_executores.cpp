// The executors section's changes to the catalogue: saving, removing, and
// saving with a token so that a refused save leaves no secret behind.
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/missoes/executores_externos.hpp"
#include "data/arquivo_atomico.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace fs = std::filesystem;

std::string CatalogoExecutoresExternos::caminhoDoArquivo() const {
  const fs::path base = !pastaDeTestes_.empty() ? fs::path(pastaDeTestes_) : fs::path(plataforma::pastaDeSuporteDoAplicativo());
  return (base / "executores" / "catalogo.json").string();
}

base::Tarefa<void> CatalogoExecutoresExternos::gravarArquivo(std::vector<ConfiguracaoExecutorExterno> itens) {
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  for (const auto& e : itens) {
    nlohmann::ordered_json o;
    o["id"] = e.id;
    o["name"] = e.nome;
    o["endpoint"] = e.baseUrl;
    if (!e.chaveDoSegredo.empty()) o["vaultReference"] = e.chaveDoSegredo;
    o["networkAllowed"] = e.redePermitida;
    lista.push_back(std::move(o));
  }
  const nlohmann::ordered_json raiz = {{"schema", "zerezi.executor-catalog.v1"}, {"executors", std::move(lista)}};
  const std::string caminho = caminhoDoArquivo();
  // Throws when the folder cannot be made (a file in its place, no rights).
  fs::create_directories(fs::path(caminho).parent_path());
  co_await ArquivoAtomico::gravarTexto(caminho, raiz.dump());
}

base::Tarefa<void> CatalogoExecutoresExternos::salvar(ConfiguracaoExecutorExterno configuracao) {
  configuracao.validar();
  std::vector<ConfiguracaoExecutorExterno> novos = executores;
  bool trocado = false;
  for (auto& e : novos)
    if (e.id == configuracao.id) {
      e = configuracao;
      trocado = true;
    }
  if (!trocado) novos.push_back(configuracao);
  // Memory changes only once the file holds the new catalogue.
  co_await gravarArquivo(novos);
  executores = std::move(novos);
  notifyListeners();
}

base::Tarefa<void> CatalogoExecutoresExternos::remover(std::string id) {
  std::vector<ConfiguracaoExecutorExterno> novos;
  for (const auto& e : executores)
    if (e.id != id) novos.push_back(e);
  if (novos.size() == executores.size()) co_return;
  co_await gravarArquivo(novos);
  executores = std::move(novos);
  notifyListeners();
}

base::Tarefa<void> CatalogoExecutoresExternos::salvarComToken(ConfiguracaoExecutorExterno configuracao, std::string token,
                                                             Cofre cofre) {
  configuracao.validar();
  if (token.empty()) {
    co_await salvar(std::move(configuracao));
    co_return;
  }
  if (configuracao.chaveDoSegredo.empty()) throw std::invalid_argument("external executor token without a key");
  const std::string chave = configuracao.chaveDoSegredo;
  std::optional<std::string> anterior = co_await cofre.ler(chave);
  co_await cofre.gravar(chave, token);
  std::exception_ptr falha;
  try {
    co_await salvar(std::move(configuracao));
  } catch (...) {
    falha = std::current_exception();
  }
  if (!falha) co_return;
  // The refused configuration keeps nothing: the key holds what it held.
  try {
    if (anterior && !anterior->empty())
      co_await cofre.gravar(chave, *anterior);
    else
      co_await cofre.apagar(chave);
  } catch (...) {
  }
  std::rethrow_exception(falha);
}

} // namespace zerezi
