// The catalogue of configured executors and its file.
#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/missoes/executores_externos.hpp"
#include "core/missoes/executores_externos_privado.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/preferencias/store.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kEsquemaDoCatalogo = "zerezi.executor-catalog.v1";

std::string& pastaDeTestes() {
  static std::string p;
  return p;
}

std::string caminhoDoCatalogo() { return (fs::path(CatalogoExecutoresExternos::pastaDosExecutores()) / "catalogo.json").string(); }

} // namespace

std::optional<ordered_json> listaDoArquivoDosExecutores(const std::string& caminho, const char* esquema,
                                                        const char* chave, const std::string& incompativel) {
  gchar* conteudo = nullptr;
  gsize n = 0;
  GError* erro = nullptr;
  if (!g_file_get_contents(caminho.c_str(), &conteudo, &n, &erro)) {
    const bool ausente = g_error_matches(erro, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    std::string m = erro->message;
    g_error_free(erro);
    if (ausente) return std::nullopt;
    throw std::runtime_error(m);
  }
  const std::string texto(conteudo, n);
  g_free(conteudo);
  const ordered_json j = base::campo::deFora<ordered_json>(texto);
  if (!j.is_object() || base::campo::formaDeTexto(j, "schema") != esquema) throw FalhaDeFormatoDoExecutor(incompativel);
  const ordered_json* lista = base::campo::membro(j, chave);
  if (!lista) return ordered_json::array();
  if (!lista->is_array()) throw FalhaDeFormatoDoExecutor(incompativel);
  return *lista;
}

base::Tarefa<void> preservarArquivoDosExecutores(std::string caminho, std::string motivo) {
  g_printerr("[executores] %s não carregado: %s\n", caminho.c_str(), motivo.c_str());
  // Copied aside so what the person had can still be recovered by hand.
  try {
    auto preservar = ArquivoAtomico::preservarInvalido(caminho);
    co_await std::move(preservar);
  } catch (const std::exception& e) {
    g_printerr("[executores] cópia de %s falhou: %s\n", caminho.c_str(), e.what());
  }
}

CofreDoExecutor cofreDoExecutorNaLoja(Store& store) {
  return {.ler = [&store](std::string referencia) { return store.readKey(std::move(referencia)); },
          .gravar = [&store](std::string referencia,
                             std::string token) { return store.writeKey(std::move(referencia), std::move(token)); },
          .apagar = [&store](std::string referencia) { return store.deleteKey(std::move(referencia)); }};
}

CatalogoExecutoresExternos& CatalogoExecutoresExternos::instance() {
  static CatalogoExecutoresExternos c;
  return c;
}

void CatalogoExecutoresExternos::definirPastaParaTestes(std::string pasta) { pastaDeTestes() = std::move(pasta); }

std::string CatalogoExecutoresExternos::pastaDosExecutores() {
  const std::string base = !pastaDeTestes().empty() ? pastaDeTestes() : plataforma::pastaDeSuporteDoAplicativo();
  return (fs::path(base) / "executores").string();
}

std::optional<ConfiguracaoExecutorExterno> CatalogoExecutoresExternos::porId(const std::string& id) const {
  for (const auto& c : itens_)
    if (c.id == id) return c;
  return std::nullopt;
}

base::Tarefa<void> CatalogoExecutoresExternos::carregar() {
  itens_.clear();
  const std::string caminho = caminhoDoCatalogo();
  std::vector<ConfiguracaoExecutorExterno> lidos;
  std::string motivo;
  try {
    const auto lista = listaDoArquivoDosExecutores(caminho, kEsquemaDoCatalogo, "executors",
                                                   t("Catálogo de executores incompatível."));
    if (!lista) co_return;
    for (const auto& e : *lista) {
      if (!e.is_object()) continue;
      ConfiguracaoExecutorExterno c = ConfiguracaoExecutorExterno::fromJson(e);
      if (std::any_of(lidos.begin(), lidos.end(), [&](const auto& o) { return o.id == c.id; }))
        throw FalhaDeFormatoDoExecutor(preencher(t("Executor duplicado: {id}."), {{"id", c.id}}));
      lidos.push_back(std::move(c));
    }
  } catch (const std::exception& e) {
    motivo = *e.what() ? e.what() : "falha sem texto";
  }
  if (!motivo.empty()) {
    auto preservar = preservarArquivoDosExecutores(caminho, motivo);
    co_await std::move(preservar);
  } else {
    itens_ = std::move(lidos);
  }
  notifyListeners();
}

base::Tarefa<void> CatalogoExecutoresExternos::_gravar(const std::vector<ConfiguracaoExecutorExterno>& itens) {
  ordered_json lista = ordered_json::array();
  for (const auto& c : itens) lista.push_back(c.toJson());
  const ordered_json j = {{"schema", kEsquemaDoCatalogo}, {"executors", std::move(lista)}};
  fs::create_directories(pastaDosExecutores());
  auto gravar = ArquivoAtomico::gravarTexto(caminhoDoCatalogo(), j.dump());
  co_await std::move(gravar);
}

base::Tarefa<void> CatalogoExecutoresExternos::salvar(ConfiguracaoExecutorExterno configuracao) {
  configuracao.validar();
  // One change at a time, each on top of the one before.
  auto vez = co_await gravacoes_.vez();
  std::vector<ConfiguracaoExecutorExterno> novos = itens_;
  auto it = std::find_if(novos.begin(), novos.end(), [&](const auto& c) { return c.id == configuracao.id; });
  if (it != novos.end())
    *it = configuracao;
  else
    novos.push_back(configuracao);
  // The catalogue changes only once the file holds the change.
  auto gravar = _gravar(novos);
  co_await std::move(gravar);
  itens_ = std::move(novos);
  notifyListeners();
}

base::Tarefa<void> CatalogoExecutoresExternos::salvarComToken(ConfiguracaoExecutorExterno configuracao,
                                                              std::string token, CofreDoExecutor cofre) {
  configuracao.validar();
  token = base::aparar(token);
  const std::string referencia = configuracao.vaultReference;
  const bool guardar = !token.empty() && !base::aparar(referencia).empty();
  std::optional<std::string> anterior;
  if (guardar) {
    if (cofre.ler) {
      auto leitura = cofre.ler(referencia);
      anterior = co_await std::move(leitura);
    }
    auto gravacao = cofre.gravar(referencia, token);
    co_await std::move(gravacao);
  }
  std::exception_ptr falha;
  try {
    auto salvamento = salvar(configuracao);
    co_await std::move(salvamento);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (!falha) co_return;
  if (guardar) {
    // The reference goes back to what it held: an edit keeps its old token,
    // an executor that was never saved leaves none behind.
    try {
      if (anterior && !anterior->empty()) {
        auto volta = cofre.gravar(referencia, *anterior);
        co_await std::move(volta);
      } else {
        auto remocao = cofre.apagar(referencia);
        co_await std::move(remocao);
      }
    } catch (const std::exception& e) {
      g_printerr("[executores] token de um executor não salvo ficou no cofre: %s\n", e.what());
    }
  }
  std::rethrow_exception(falha);
}

base::Tarefa<void> CatalogoExecutoresExternos::remover(std::string id) {
  auto vez = co_await gravacoes_.vez();
  std::vector<ConfiguracaoExecutorExterno> novos = itens_;
  const auto antes = novos.size();
  std::erase_if(novos, [&](const auto& c) { return c.id == id; });
  if (novos.size() == antes) co_return;
  auto gravar = _gravar(novos);
  co_await std::move(gravar);
  itens_ = std::move(novos);
  notifyListeners();
}

base::Tarefa<ConfiguracaoExecutorExterno> CatalogoExecutoresExternos::registrarNuvemDaCasa(std::string baseUrl) {
  if (!lerUriDoExecutor(baseUrl)) throw FalhaDeFormatoDoExecutor(t("Executor sem nome ou endpoint."));
  ConfiguracaoExecutorExterno c{.id = kNuvemDaCasa,
                                .name = "Nuvem Tamsel",
                                .endpoint = baseUrl,
                                .vaultReference = kNuvemDaCasa,
                                .networkAllowed = false};
  auto salvamento = salvar(c);
  co_await std::move(salvamento);
  co_return c;
}

} // namespace zerezi
