#include "core/ferramentas/navegacao/integracao_navegador.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/abrir_pagina/abertura_de_pagina.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {


constexpr const char* kAcoes[] = {"open_url", "click", "type", "scroll"};
constexpr const char* kChavesDosArgumentos[] = {"url", "selector", "text", "y"};
constexpr std::size_t kMaximoDoHistorico = 300;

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

base::Tarefa<std::optional<std::string>> IntegracaoNavegador::lerAbaAtiva() {
  auto conexao = conexaoAtual();
  if (!conexao) co_return std::nullopt;
  nlohmann::json r;
  try {
    auto pedido = conexao->pedir("read_active_tab", nlohmann::json::object(), prazo_);
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    LogLocal::instance().registrarFalha("navegador_ler_aba_falhou");
    co_return std::nullopt;
  }
  if (!r.is_object()) co_return std::nullopt;
  if (auto ok = r.find("ok"); ok == r.end() || !ok->is_boolean() || !ok->get<bool>()) co_return std::nullopt;
  auto aparado = [&r](const char* chave) {
    auto it = r.find(chave);
    return it != r.end() && it->is_string() ? base::aparar(it->get<std::string>()) : std::string();
  };
  const std::string texto = aparado("text");
  const auto visual = r.find("visual");
  const bool temVisual = visual != r.end() && visual->is_object();
  if (texto.empty() && !temVisual) co_return std::nullopt;
  nlohmann::json saida;
  for (const char* chave : {"title", "url"})
    if (std::string v = aparado(chave); !v.empty()) saida[chave] = std::move(v);
  saida["text"] = texto;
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
  auto conexao = conexaoAtual();
  if (!conexao) co_return prefixo + t("nenhuma extensão do navegador está conectada.");
  nlohmann::json r;
  std::exception_ptr falha;
  try {
    auto pedido = conexao->pedir(acao, std::move(filtrados), prazo_);
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) co_return prefixo + textoDoErro(falha);
  // Only an explicit success counts: a reply without it did nothing we know of.
  if (r.is_object() && r.value("ok", nlohmann::json()) != true) {
    std::string erro = r.contains("error") && r["error"].is_string() ? r["error"].get<std::string>() : "";
    co_return prefixo + (erro.empty() ? t("a extensão recusou a ação.") : AberturaDePagina::erroDaExtensao(erro));
  }
  std::string resultado;
  if (r.is_string()) {
    resultado = r.get<std::string>();
  } else if (r.is_object()) {
    for (const char* chave : {"message", "result"}) {
      auto it = r.find(chave);
      if (it != r.end() && it->is_string()) {
        resultado = it->get<std::string>();
        break;
      }
    }
  }
  if (base::aparar(resultado).empty()) co_return t("Ação concluída.");
  co_return resultado;
}

base::Tarefa<std::optional<std::vector<std::uint8_t>>> IntegracaoNavegador::capturarAbaAtiva() {
  auto conexao = conexaoAtual();
  if (!conexao) co_return std::nullopt;
  nlohmann::json r;
  try {
    auto pedido = conexao->pedir("capture_screenshot", nlohmann::json::object(), prazo_);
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

base::Tarefa<nlohmann::json> IntegracaoNavegador::lerHistorico(int dias) {
  auto conexao = conexaoAtual();
  if (!conexao) throw std::runtime_error("browser_not_connected");
  auto pedido = conexao->pedir("read_history", {{"days", dias < 1 ? 7 : dias}}, prazo_);
  nlohmann::json r = co_await std::move(pedido);
  if (!r.is_object() || r.value("ok", nlohmann::json()) != true) throw std::runtime_error("history_permission_required");
  nlohmann::json itens = nlohmann::json::array();
  auto lista = r.find("items");
  if (lista == r.end() || !lista->is_array()) co_return itens;
  const std::size_t n = std::min(lista->size(), kMaximoDoHistorico);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& item = (*lista)[i];
    if (!item.is_object()) continue;
    auto texto = [&item](const char* chave) {
      auto it = item.find(chave);
      return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    itens.push_back({{"titulo", texto("title")}, {"dominio", texto("domain")},
                     {"hora", item.contains("time") ? item["time"] : nlohmann::json()}});
  }
  co_return itens;
}

base::Tarefa<bool> IntegracaoNavegador::permiteHistorico() {
  auto conexao = conexaoAtual();
  if (!conexao) co_return false;
  nlohmann::json r;
  try {
    auto pedido = conexao->pedir("history_permission", nlohmann::json::object(), prazo_);
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    co_return false;
  }
  co_return r.is_object() && r.value("allowed", nlohmann::json()) == true;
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
