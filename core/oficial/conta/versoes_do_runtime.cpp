#include "core/oficial/conta/versoes_do_runtime.hpp"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

std::vector<long long> numerosDaVersao(std::string_view texto) {
  const std::string v = versaoNumerica(texto);
  std::vector<long long> r;
  std::size_t inicio = 0;
  while (!v.empty() && inicio <= v.size()) {
    std::size_t fim = v.find('.', inicio);
    if (fim == std::string::npos) fim = v.size();
    long long n = 0;
    std::from_chars(v.data() + inicio, v.data() + fim, n);
    r.push_back(n);
    inicio = fim + 1;
  }
  return r;
}

// "@openai/codex" is asked for as "@openai%2Fcodex".
std::string pacoteNoCaminho(const std::string& pacote) {
  std::string r;
  for (char c : pacote) r += c == '/' ? std::string("%2F") : std::string(1, c);
  return r;
}

} // namespace

std::string versaoNumerica(std::string_view texto) {
  static const base::Regex padrao(R"((\d+)\.(\d+)\.(\d+))");
  auto c = padrao.buscar(texto);
  return c ? c->texto() : std::string();
}

int compararVersoes(std::string_view a, std::string_view b) {
  const auto x = numerosDaVersao(a);
  const auto y = numerosDaVersao(b);
  if (x.size() < 3 || y.size() < 3) return 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

std::optional<std::string> pacoteNpmOficial(std::string_view id) {
  const std::string limpo = base::minusculasAscii(base::aparar(id));
  if (limpo == "codex") return "@openai/codex";
  if (limpo == "claude") return "@anthropic-ai/claude-code";
  if (limpo == "gemini") return "@google/gemini-cli";
  if (limpo == "copilot") return "@github/copilot";
  if (limpo == "qwen" || limpo.starts_with("qwen-")) return "@qwen-code/qwen-code";
  return std::nullopt;
}

std::string& enderecoDoRegistroNpm() {
  static std::string endereco = "https://registry.npmjs.org";
  return endereco;
}

base::Tarefa<std::string> versaoInstaladaDoRuntime(std::string id) {
  auto leitura = RuntimeOficial::versaoInstalada(std::move(id));
  co_return co_await std::move(leitura);
}

base::Tarefa<std::string> ultimaVersaoPublicada(std::string id) {
  const auto pacote = pacoteNpmOficial(id);
  if (!pacote) co_return std::string();
  try {
    const std::string endereco =
        transporte::semBarrasNoFim(enderecoDoRegistroNpm()) + "/" + pacoteNoCaminho(*pacote) + "/latest";
    auto pedido = transporte::pedirTexto("GET", endereco, {{"accept", "application/json"}}, 10s);
    const auto r = co_await std::move(pedido);
    if (r.status != 200) co_return std::string();
    const auto json = nlohmann::json::parse(base::utf8Leniente(r.corpo), nullptr, false);
    if (!json.is_object()) co_return std::string();
    const auto v = json.find("version");
    if (v == json.end()) co_return std::string();
    co_return versaoNumerica(v->is_string() ? v->get<std::string>() : v->dump());
  } catch (const std::exception&) {
    co_return std::string();
  }
}

base::Tarefa<VerificacaoDeVersao> conferirVersao(std::string id) {
  auto instalada = versaoInstaladaDoRuntime(id);
  const std::string texto = co_await std::move(instalada);
  auto publicada = ultimaVersaoPublicada(id);
  VerificacaoDeVersao v;
  v.ultima = co_await std::move(publicada);
  v.instalada = versaoNumerica(texto);
  v.atualizacaoDisponivel = !v.instalada.empty() && !v.ultima.empty() && compararVersoes(v.instalada, v.ultima) < 0;
  co_return v;
}

} // namespace zerezi
