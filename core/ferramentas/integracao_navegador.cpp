#include "core/ferramentas/integracao_navegador.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAcoes[] = {"open_url", "click", "type", "scroll"};
constexpr const char* kChavesDosArgumentos[] = {"url", "selector", "text", "y"};
constexpr auto kPrazoDaLeitura = 12s;
constexpr auto kPrazoDaAcao = 20s;
constexpr auto kPrazoDaCaptura = 12s;

bool acaoConhecida(const std::string& acao) {
  for (const char* a : kAcoes)
    if (acao == a) return true;
  return false;
}

std::string textoDoErro(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "?";
  }
}

} // namespace

IntegracaoNavegador& IntegracaoNavegador::instance() {
  static IntegracaoNavegador i;
  return i;
}

IntegracaoNavegador::IntegracaoNavegador() = default;
IntegracaoNavegador::~IntegracaoNavegador() = default;

base::Tarefa<void> IntegracaoNavegador::iniciar() { return iniciar(Store::instance()); }

base::Tarefa<void> IntegracaoNavegador::iniciar(Store& store) {
  if (rodando_ || !store.integracaoNavegadorAtiva()) co_return;
  auto tokens = co_await store.tokensNavegador();
  if (rodando_) co_return;
  tokens_ = tokens.size();
  // The bridge server itself arrives with the extension's socket protocol;
  // until then the integration runs without an extension.
  rodando_ = true;
  notifyListeners();
}

void IntegracaoNavegador::parar() {
  if (auto c = std::move(conexao_)) c->fechar(1001, "integração encerrada");
  rodando_ = false;
  notifyListeners();
}

void IntegracaoNavegador::conectarExtensao(std::unique_ptr<ConexaoDaExtensao> conexao) {
  if (conexao_) conexao_->fechar(1001, "integração encerrada");
  conexao_ = std::move(conexao);
  notifyListeners();
}

base::Tarefa<std::optional<std::string>> IntegracaoNavegador::lerAbaAtiva() {
  auto conexao = conexao_;
  if (!conexao) co_return std::nullopt;
  nlohmann::json r;
  try {
    auto pedido = conexao->pedir("read_active_tab", nlohmann::json::object(), kPrazoDaLeitura);
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    LogLocal::instance().registrarFalha("navegador_ler_aba_falhou");
    co_return std::nullopt;
  }
  if (!r.is_object()) co_return std::nullopt;
  if (auto ok = r.find("ok"); ok == r.end() || !ok->is_boolean() || !ok->get<bool>()) co_return std::nullopt;
  const auto texto = r.find("text");
  const auto visual = r.find("visual");
  const bool temTexto = texto != r.end() && texto->is_string() && !texto->get_ref<const std::string&>().empty();
  const bool temVisual = visual != r.end() && visual->is_object();
  if (!temTexto && !temVisual) co_return std::nullopt;
  nlohmann::json saida;
  for (const char* chave : {"title", "url"}) {
    auto it = r.find(chave);
    if (it != r.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) saida[chave] = *it;
  }
  saida["text"] = temTexto ? texto->get<std::string>() : std::string();
  if (temVisual) saida["visual"] = *visual;
  if (auto rede = r.find("rede"); rede != r.end() && rede->is_object()) saida["rede"] = *rede;
  co_return saida.dump();
}

base::Tarefa<std::string> IntegracaoNavegador::agir(std::string acao, nlohmann::json argumentos) {
  if (!acaoConhecida(acao)) throw ErroDeFormato(t("Ação de navegador desconhecida."));
  nlohmann::json filtrados = nlohmann::json::object();
  if (argumentos.is_object()) {
    for (const char* chave : kChavesDosArgumentos) {
      auto it = argumentos.find(chave);
      if (it != argumentos.end()) filtrados[chave] = *it;
    }
  }
  const std::string prefixo = t("Não foi possível agir no navegador: ");
  auto conexao = conexao_;
  if (!conexao) co_return prefixo + t("nenhuma extensão do navegador está conectada.");
  nlohmann::json r;
  std::exception_ptr falha;
  try {
    auto pedido = conexao->pedir(acao, std::move(filtrados), kPrazoDaAcao);
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) co_return prefixo + textoDoErro(falha);
  if (r.is_object() && r.contains("ok") && r["ok"] == false) {
    std::string erro = r.contains("error") && r["error"].is_string() ? r["error"].get<std::string>() : "";
    co_return prefixo + (erro.empty() ? t("a extensão recusou a ação.") : erro);
  }
  std::string resultado;
  if (r.is_string()) {
    resultado = r.get<std::string>();
  } else if (r.is_object()) {
    auto it = r.find("result");
    if (it != r.end() && it->is_string()) resultado = it->get<std::string>();
  }
  if (base::aparar(resultado).empty()) co_return t("Ação concluída.");
  co_return resultado;
}

base::Tarefa<std::optional<std::vector<std::uint8_t>>> IntegracaoNavegador::capturarAbaAtiva() {
  auto conexao = conexao_;
  if (!conexao) co_return std::nullopt;
  nlohmann::json r;
  try {
    auto pedido = conexao->pedir("capture_screenshot", nlohmann::json::object(), kPrazoDaCaptura);
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    LogLocal::instance().registrarFalha("navegador_capturar_aba_falhou");
    co_return std::nullopt;
  }
  std::string endereco;
  if (r.is_string()) {
    endereco = r.get<std::string>();
  } else if (r.is_object()) {
    for (const char* chave : {"data_url", "dataUrl", "image"}) {
      auto it = r.find(chave);
      if (it != r.end() && it->is_string()) {
        endereco = it->get<std::string>();
        break;
      }
    }
  }
  co_return pngDoEndereco(endereco);
}

std::optional<std::vector<std::uint8_t>> IntegracaoNavegador::pngDoEndereco(const std::string& endereco) {
  static const std::string kPrefixo = "data:image/png;base64,";
  if (endereco.size() <= kPrefixo.size() || g_ascii_strncasecmp(endereco.c_str(), kPrefixo.c_str(), kPrefixo.size()))
    return std::nullopt;
  const std::string dados = endereco.substr(kPrefixo.size());
  // Refused before decoding: a base64 text this long cannot fit the cap.
  if (dados.size() > (kMaximoDaCaptura / 3 + 2) * 4) return std::nullopt;
  gsize n = 0;
  guchar* bytes = g_base64_decode(dados.c_str(), &n);
  std::optional<std::vector<std::uint8_t>> saida;
  if (bytes && n >= 2 && n <= kMaximoDaCaptura) saida.emplace(bytes, bytes + n);
  g_free(bytes);
  return saida;
}

} // namespace zerezi
