// Paired channels: prompt queues (per account), executor channels (per
// device) and the browser extension's tokens.
#include <algorithm>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/preferencias/store_privado.hpp"

namespace zerezi {

using namespace preferencias_detalhe;

namespace {

const char* const kContaMudou = "account_changed";
constexpr std::int64_t kSeteDias = 604800;

bool idDeCanalValido(const std::string& id) {
  static const base::Regex padrao("^pair-[a-f0-9]{32}$");
  return padrao.testar(id);
}

bool segredoValido(const std::string& segredo) { return base::comprimentoUtf16(segredo) >= 32; }

std::string chaveDaFila(const char* prefixo, const std::string& dono, const std::string& id) {
  return std::string(prefixo) + Store::hash(dono + "|" + id);
}

std::string base64Url(const std::vector<std::uint8_t>& bytes) {
  gchar* b = g_base64_encode(bytes.data(), bytes.size());
  std::string r = b;
  g_free(b);
  for (auto& c : r) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return r;
}

std::vector<std::uint8_t> deBase64Url(std::string texto) {
  for (auto& c : texto) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
  }
  while (texto.size() % 4 != 0) texto.push_back('=');
  auto fim = texto.find('=');
  for (std::size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    bool alfabeto = g_ascii_isalnum(c) || c == '+' || c == '/';
    if (i < fim ? !alfabeto : c != '=') throw ErroDeFormato("chave privada da fila não é Base64");
  }
  if (texto.size() - fim > 2) throw ErroDeFormato("chave privada da fila não é Base64");
  gsize n = 0;
  guchar* d = g_base64_decode(texto.c_str(), &n);
  std::vector<std::uint8_t> r(d, d + n);
  g_free(d);
  return r;
}

// The owner's queue channels; text that is not an object fails as the parser does.
std::map<std::string, std::int64_t> canaisDaFila(const std::optional<std::string>& texto) {
  std::map<std::string, std::int64_t> r;
  if (!texto) return r;
  auto j = nlohmann::json::parse(*texto);
  if (!j.is_object()) throw std::runtime_error("os canais da fila não são um objeto JSON");
  for (const auto& [id, valor] : j.items()) r[id] = inteiroDe(valor).value_or(0);
  return r;
}

} // namespace

base::Tarefa<void> Store::salvarCanalDaFila(std::string id, std::string segredo, std::int64_t expiraEm) {
  if (!idDeCanalValido(id) || !segredoValido(segredo)) throw ErroDeFormato("invalid_queue_channel");
  const auto dono = chaveDoDonoDasTarefas();
  auto escrita = gravarSegredo(chaveDaFila("prompt_queue_auth_", dono, id), segredo);
  co_await std::move(escrita);
  if (chaveDoDonoDasTarefas() == dono) {
    const auto chaveDaLista = "prompt_queue_channels_" + hash(dono);
    auto canais = canaisDaFila(a().texto(chaveDaLista));
    canais[id] = expiraEm;
    auto lista = gravar(chaveDaLista, emJson(nlohmann::json(canais)));
    co_await std::move(lista);
    if (chaveDoDonoDasTarefas() == dono) co_return;
  }
  throw CofreIndisponivel(kContaMudou);
}

base::Tarefa<std::vector<Canal>> Store::canaisFilaPrompts() {
  const auto dono = chaveDoDonoDasTarefas();
  const auto agoraS = agora();
  std::map<std::string, Canal> guardados;
  for (const auto& [id, expira] : canaisDaFila(a().texto("prompt_queue_channels_" + hash(dono)))) {
    if (expira < agoraS - kSeteDias) continue;
    auto leitura = lerSegredo(chaveDaFila("prompt_queue_auth_", dono, id));
    auto segredo = co_await std::move(leitura);
    if (chaveDoDonoDasTarefas() != dono) throw CofreIndisponivel(kContaMudou);
    if (!segredo || !segredoValido(*segredo)) continue;
    guardados[id] = Canal{expira, id, *segredo};
  }
  auto executores = canaisExecutor();
  for (auto& canal : co_await std::move(executores)) {
    if (chaveDoDonoDasTarefas() != dono) throw CofreIndisponivel(kContaMudou);
    guardados.emplace(canal.id, canal);
  }
  if (chaveDoDonoDasTarefas() != dono) throw CofreIndisponivel(kContaMudou);
  std::vector<Canal> r;
  for (auto& [_, c] : guardados) r.push_back(std::move(c));
  std::stable_sort(r.begin(), r.end(), [](const Canal& x, const Canal& y) { return x.expiraEm > y.expiraEm; });
  co_return r;
}

std::string Store::_nomeConteudoDaFila(const std::string& pareamento) {
  return chaveDaFila("prompt_queue_content_", chaveDoDonoDasTarefas(), pareamento);
}

base::Tarefa<std::optional<std::string>> Store::lerConteudoDaFila(std::string id) {
  return lerSegredo(_nomeConteudoDaFila(id));
}

base::Tarefa<void> Store::salvarConteudoDaFila(std::string id, std::string chave) {
  return gravarSegredo(_nomeConteudoDaFila(id), std::move(chave));
}

base::Tarefa<std::vector<std::uint8_t>> Store::privadaFilaPrompts(
    std::string contaId, std::string aparelhoId, std::function<base::Tarefa<std::vector<std::uint8_t>>()> gerar) {
  const auto dono = chaveDoDonoDasTarefas();
  const auto chave = chaveDaFila("prompt_queue_private_", contaId, aparelhoId);
  std::optional<std::string> guardada;
  std::optional<std::string> falha;
  try {
    auto leitura = lerSegredo(chave);
    guardada = co_await std::move(leitura);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (falha) throw CofreIndisponivel(*falha);
  if (chaveDoDonoDasTarefas() != dono) throw CofreIndisponivel(kContaMudou);
  if (guardada) {
    // A damaged entry is refused, never replaced: other devices hold its public half.
    std::vector<std::uint8_t> bytes;
    try {
      bytes = deBase64Url(*guardada);
    } catch (const ErroDeFormato&) {
    }
    if (bytes.size() != 32) throw CofreIndisponivel("invalid_queue_key");
    co_return bytes;
  }
  auto geracao = gerar();
  auto nova = co_await std::move(geracao);
  if (nova.size() != 32 || chaveDoDonoDasTarefas() != dono) throw CofreIndisponivel(kContaMudou);
  auto escrita = gravarSegredo(chave, base64Url(nova));
  co_await std::move(escrita);
  if (chaveDoDonoDasTarefas() != dono) throw CofreIndisponivel(kContaMudou);
  co_return nova;
}

base::Tarefa<void> Store::salvarCanalExecutor(std::string id, std::string segredo, std::int64_t expiraEm) {
  id = base::aparar(id);
  if (!idDeCanalValido(id) || !segredoValido(segredo)) throw ErroDeFormato("canal executor inválido");
  auto escrita = gravarSegredo("executor_channel_" + id, std::move(segredo));
  co_await std::move(escrita);
  auto canais = executorChannelMetadata();
  canais[id] = expiraEm;
  co_await gravar("executor_channels", emJson(nlohmann::json(canais)));
}

base::Tarefa<std::vector<Canal>> Store::canaisExecutor() {
  const auto agoraS = agora();
  std::vector<Canal> r;
  auto canais = executorChannelMetadata();
  bool mudou = false;
  for (auto it = canais.begin(); it != canais.end();) {
    const auto [id, expira] = *it;
    if (expira <= agoraS) {
      std::string chave = "executor_channel_" + id;
      try {
        auto remocao = cofre_->apagar(chave);
        co_await std::move(remocao);
      } catch (const std::exception&) {
        LogLocal::instance().registrarFalha("cofre_apagar_canal_falhou");
      }
      it = canais.erase(it);
      mudou = true;
      continue;
    }
    ++it;
    try {
      auto leitura = cofre_->ler("executor_channel_" + id);
      auto segredo = co_await std::move(leitura);
      if (segredo && segredoValido(*segredo)) r.push_back(Canal{expira, id, *segredo});
    } catch (const std::exception&) {
      LogLocal::instance().registrarFalha("cofre_ler_canal_falhou");
    }
  }
  if (mudou) co_await gravar("executor_channels", emJson(nlohmann::json(canais)));
  co_return r;
}

base::Tarefa<void> Store::salvarTokensNavegador(std::map<std::string, std::string> mapa) {
  return gravarSegredo("browser_extension_tokens", emJson(nlohmann::json(mapa)));
}

base::Tarefa<std::map<std::string, std::string>> Store::tokensNavegador() {
  std::map<std::string, std::string> r;
  try {
    auto leitura = cofre_->ler("browser_extension_tokens");
    auto texto = co_await std::move(leitura);
    if (!texto || texto->empty()) co_return r;
    auto j = analisar(*texto);
    if (!j || !j->is_object()) co_return r;
    for (const auto& [chave, valor] : j->items()) r[chave] = textoDe(valor);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("cofre_ler_tokens_do_navegador_falhou");
    r.clear();
  }
  co_return r;
}

} // namespace zerezi
