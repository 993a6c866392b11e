#include "core/filas/previsao_da_fila.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "data/registros/conversation.hpp"

#include "data/registros/message.hpp"

namespace zerezi {

namespace {

int classeDoTamanho(std::int64_t caracteres) {
  if (caracteres < 500) return 0;
  if (caracteres < 4000) return 1;
  return 2;
}

std::int64_t teto(double x) { return static_cast<std::int64_t>(std::ceil(x)); }

// What another device's published estimate may be: a little ahead of this
// clock, never 45 s old; and what it shows at the least.
constexpr std::int64_t kPrevisaoFuturoTolerado = 5000;
constexpr std::int64_t kPrevisaoIdadeMaxima = 45000;
constexpr std::int64_t kPrevisaoPisoPublicado = 5000;

} // namespace

nlohmann::ordered_json AmostraDeDuracao::toJson() const {
  nlohmann::ordered_json j;
  j["proveniencia"] = "prompt/v1";
  j["modelo"] = modelo;
  j["modo"] = modo;
  j["caracteres"] = caracteres;
  j["ferramentas"] = ferramentas;
  j["duracao_ms"] = duracaoMs;
  return j;
}

AmostraDeDuracao AmostraDeDuracao::fromJson(const nlohmann::json& j) {
  if (!j.is_object() || j.value("proveniencia", nlohmann::json()) != "prompt/v1")
    throw std::runtime_error("Amostra sem proveniência de prompt inteiro");
  auto texto = [&](const char* chave) {
    auto it = j.find(chave);
    if (it == j.end() || !it->is_string()) throw std::runtime_error(std::string("amostra sem ") + chave);
    return it->get<std::string>();
  };
  auto inteiro = [&](const char* chave) {
    auto it = j.find(chave);
    if (it == j.end() || !it->is_number_integer()) throw std::runtime_error(std::string("amostra sem ") + chave);
    return it->get<std::int64_t>();
  };
  return AmostraDeDuracao{.modelo = texto("modelo"),
                          .modo = texto("modo"),
                          .caracteres = inteiro("caracteres"),
                          .ferramentas = inteiro("ferramentas"),
                          .duracaoMs = inteiro("duracao_ms")};
}

void EstimadorDaFila::registrar(const AmostraDeDuracao& amostra) {
  if (amostra.duracaoMs <= 0 || amostra.duracaoMs > 86'400'000) return;
  if (amostra.caracteres < 0 || amostra.ferramentas < 0) return;
  amostras_.push_back(amostra);
  if (amostras_.size() > kMaximoDeAmostras) amostras_.erase(amostras_.begin());
}

PrevisaoDaFila EstimadorDaFila::estimar(std::int64_t caracteres, const std::string& modelo, const std::string& modo,
                                        std::int64_t ferramentas, std::chrono::milliseconds decorrido) const {
  std::vector<const AmostraDeDuracao*> usadas;
  for (const auto& a : amostras_) {
    if (a.modelo != modelo || a.modo != modo || classeDoTamanho(a.caracteres) != classeDoTamanho(caracteres)) continue;
    if (ferramentas > 0 && a.ferramentas <= 0) continue;
    usadas.push_back(&a);
  }
  const int n = static_cast<int>(usadas.size());
  if (n < 3) return PrevisaoDaFila{.restante = std::chrono::milliseconds{0}, .amostras = n};

  double suave = static_cast<double>(usadas.front()->duracaoMs);
  for (std::size_t i = 1; i < usadas.size(); ++i) suave = 0.25 * static_cast<double>(usadas[i]->duracaoMs) + 0.75 * suave;
  std::vector<std::int64_t> duracoes;
  for (const auto* a : usadas) duracoes.push_back(a->duracaoMs);
  std::sort(duracoes.begin(), duracoes.end());
  const auto posicao = static_cast<std::size_t>(teto(0.75 * n));
  const std::int64_t p75 = duracoes[std::max<std::size_t>(posicao, 1) - 1];
  std::int64_t base = std::max(teto(suave), p75);

  double somaDeFerramentas = 0;
  for (const auto* a : usadas) somaDeFerramentas += static_cast<double>(a->ferramentas);
  const double media = somaDeFerramentas / n;
  if (media > 0 && static_cast<double>(ferramentas) > media)
    base = teto(static_cast<double>(base) * std::min(static_cast<double>(ferramentas) / media, 3.0));

  const std::int64_t passado = std::max<std::int64_t>(decorrido.count(), 0);
  const std::int64_t margem = std::max<std::int64_t>(teto(static_cast<double>(std::max(base, passado)) / 4.0), 5000);
  return PrevisaoDaFila{.restante = std::chrono::milliseconds{std::max(base - passado, margem)}, .amostras = n};
}

} // namespace zerezi

namespace zerezi {

std::string modoDaFila(const Conversation& conversa) {
  if (conversa.codigo) return "code";
  if (conversa.zu) return "zu";
  return "chat";
}

std::chrono::milliseconds MedidaDoPromptDaFila::decorrido() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
}

void MedidaDoPromptDaFila::observar(const Message& mensagem) {
  if (mensagem.role != "assistant" || idsAntes.count(mensagem.id())) return;
  const auto acoes = static_cast<std::int64_t>(mensagem.acoes.size());
  auto [it, novo] = ferramentasPorMensagem.try_emplace(mensagem.id(), acoes);
  if (!novo) it->second = std::max(it->second, acoes);
}

std::int64_t MedidaDoPromptDaFila::ferramentas() const {
  std::int64_t soma = 0;
  for (const auto& [id, n] : ferramentasPorMensagem) soma += n;
  return soma;
}

std::optional<PrevisaoDaFila> previsaoPublicadaDaFila(std::int64_t agoraMs, const std::string& item,
                                                     const std::vector<std::string>& ids,
                                                     const std::map<std::string, nlohmann::json>& publicadas) {
  // Every estimate on the way must be fresh and no older than the one
  // before it: an item's end rests on the ends of those ahead of it.
  std::optional<std::int64_t> anterior;
  for (const auto& id : ids) {
    auto it = publicadas.find(id);
    if (it == publicadas.end() || !it->second.is_object()) return std::nullopt;
    const auto& p = it->second;
    if (auto r = p.find("eta_unavailable"); r != p.end() && *r == true) return std::nullopt;
    auto eta = p.find("eta_ms");
    auto feita = p.find("estimated_at");
    if (eta == p.end() || feita == p.end() || !eta->is_number_integer() || !feita->is_number_integer())
      return std::nullopt;
    const auto etaMs = eta->get<std::int64_t>();
    const auto em = feita->get<std::int64_t>();
    if (etaMs < 0 || em > agoraMs + kPrevisaoFuturoTolerado || agoraMs - em >= kPrevisaoIdadeMaxima) return std::nullopt;
    if (anterior && em < *anterior) return std::nullopt;
    anterior = em;
    if (id == item) {
      const auto passou = std::max<std::int64_t>(agoraMs - em, 0);
      return PrevisaoDaFila{.restante = std::chrono::milliseconds{std::max<std::int64_t>(etaMs - passou, kPrevisaoPisoPublicado)},
                            .amostras = 3};
    }
  }
  return std::nullopt;
}

} // namespace zerezi
