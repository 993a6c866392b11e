#include "dazudirs/presenca.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "dazudirs/dazudirs_estado.hpp"

namespace zerezi {

namespace {

constexpr const char* kPrefixo = "dazudir-presenca:";
constexpr int kIntervalos[] = {5, 15, 30, 60, 120};

// As a URI component: the unreserved marks stay, every other byte of the
// UTF-8 text is %XX.
std::string codificarComponente(std::string_view texto) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string saida;
  saida.reserve(texto.size());
  for (unsigned char c : texto) {
    const bool livre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    if (livre) {
      saida.push_back(static_cast<char>(c));
    } else {
      saida.push_back('%');
      saida.push_back(kHex[c >> 4]);
      saida.push_back(kHex[c & 0xF]);
    }
  }
  return saida;
}

bool falsoSoSeFalso(const nlohmann::json& objeto, const char* chave) {
  auto it = objeto.find(chave);
  return !(it != objeto.end() && it->is_boolean() && !it->get<bool>());
}

double limitar(double v) { return std::clamp(v, -1.0, 1.0); }

} // namespace

const char* nomeDoModo(ModoDePresenca modo) {
  switch (modo) {
  case ModoDePresenca::app: return "app";
  case ModoDePresenca::sistema: return "sistema";
  case ModoDePresenca::conversa: break;
  }
  return "conversa";
}

std::optional<ModoDePresenca> modoPorNome(std::string_view nome) {
  for (auto modo : {ModoDePresenca::conversa, ModoDePresenca::app, ModoDePresenca::sistema})
    if (nome == nomeDoModo(modo)) return modo;
  return std::nullopt;
}

ConfiguracaoDePresenca ConfiguracaoDePresenca::copyWith(const Troca& troca) const {
  ConfiguracaoDePresenca c = *this;
  if (troca.modo) c.modo = *troca.modo;
  if (troca.fixada) c.fixada = *troca.fixada;
  if (troca.baloesDeAlerta) c.baloesDeAlerta = *troca.baloesDeAlerta;
  if (troca.intervaloAlertasMinutos) c.intervaloAlertasMinutos = *troca.intervaloAlertasMinutos;
  return c;
}

nlohmann::json ConfiguracaoDePresenca::toJson() const {
  return {{"modo", nomeDoModo(modo)},
          {"fixada", fixada},
          {"direita", direita},
          {"baloes", baloesDeAlerta},
          {"intervalo", intervaloAlertasMinutos}};
}

ConfiguracaoDePresenca ConfiguracaoDePresenca::fromJson(const nlohmann::json& objeto) {
  ConfiguracaoDePresenca c;
  if (!objeto.is_object()) return c;
  if (auto it = objeto.find("modo"); it != objeto.end() && it->is_string())
    c.modo = modoPorNome(it->get_ref<const std::string&>()).value_or(ModoDePresenca::conversa);
  c.fixada = falsoSoSeFalso(objeto, "fixada");
  c.direita = falsoSoSeFalso(objeto, "direita");
  c.baloesDeAlerta = falsoSoSeFalso(objeto, "baloes");
  if (auto it = objeto.find("intervalo"); it != objeto.end() && it->is_number()) {
    const double v = it->get<double>();
    for (int escolha : kIntervalos)
      if (v == escolha) c.intervaloAlertasMinutos = escolha;
  }
  return c;
}

PontoDaDazudir olharParaCursorDaDazudir(PontoDaDazudir ponto, RetanguloDaDazudir corpo) {
  if (!std::isfinite(ponto.x) || !std::isfinite(ponto.y)) return {};
  if (!(corpo.esquerda < corpo.direita) || !(corpo.topo < corpo.base)) return {};
  const double cx = (corpo.esquerda + corpo.direita) / 2;
  const double cy = (corpo.topo + corpo.base) / 2;
  return {limitar((ponto.x - cx) / 180), limitar((ponto.y - cy) / 180)};
}

PresencaDasDazudirs& PresencaDasDazudirs::instance() {
  static auto* p = new PresencaDasDazudirs(DazudirsEstado::instance()); // lives to the end of the process
  return *p;
}

PresencaDasDazudirs::PresencaDasDazudirs(DazudirsEstado& motor) : motor_(motor) {}
PresencaDasDazudirs::~PresencaDasDazudirs() = default;

std::string PresencaDasDazudirs::chave(std::string_view conta, std::string_view dazudirId) {
  return std::string(kPrefixo) + codificarComponente(conta) + ":" + codificarComponente(dazudirId);
}

base::Tarefa<void> PresencaDasDazudirs::carregar(std::string conta, std::string dazudirId) {
  if (conta.empty() || dazudirId.empty()) co_return;
  const std::string k = chave(conta, dazudirId);
  if (auto it = cargas_.find(k); it != cargas_.end()) {
    auto sinal = it->second;
    co_await sinal->esperar();
    co_return;
  }
  auto sinal = std::make_shared<base::Sinal>();
  cargas_.emplace(k, sinal);
  ConfiguracaoDePresenca lida;
  try {
    std::optional<std::string> texto;
    if (const auto& ler = motor_.ganchos().lerPreferencia) {
      auto leitura = ler(k);
      texto = co_await std::move(leitura);
    }
    const nlohmann::json objeto = texto ? nlohmann::json::parse(*texto) : nlohmann::json::object();
    if (objeto.is_object()) lida = ConfiguracaoDePresenca::fromJson(objeto);
  } catch (const std::exception&) {
    // A value that does not decode, or a store that cannot be read, reads
    // as the default.
  }
  // A definir made while the store was read wins.
  if (!cache_.contains(k)) cache_[k] = lida;
  sinal->disparar();
  notifyListeners();
}

ConfiguracaoDePresenca PresencaDasDazudirs::ler(const std::string& conta, const std::string& dazudirId) const {
  if (conta.empty() || dazudirId.empty()) return {};
  auto it = cache_.find(chave(conta, dazudirId));
  return it == cache_.end() ? ConfiguracaoDePresenca{} : it->second;
}

base::Tarefa<void> PresencaDasDazudirs::definir(std::string conta, std::string dazudirId,
                                                ConfiguracaoDePresenca configuracao) {
  if (conta.empty() || dazudirId.empty()) co_return;
  std::string k = chave(conta, dazudirId);
  cache_[k] = configuracao;
  notifyListeners();
  if (const auto& gravar = motor_.ganchos().gravarPreferencia) {
    auto gravacao = gravar(std::move(k), configuracao.toJson().dump());
    co_await std::move(gravacao);
  }
}

base::Tarefa<void> PresencaDasDazudirs::escolherModo(std::string conta, std::string dazudirId, ModoDePresenca modo) {
  auto ainda = [&] { return !conta.empty() && motor_.contaDoApp() == conta && motor_.porId(dazudirId).has_value(); };
  if (!ainda()) co_return;
  auto escolha = motor_.preferencias({.modoMascote = std::string("app"), .mascoteEscolhida = dazudirId});
  co_await std::move(escolha);
  if (!ainda()) co_return;
  auto gravacao = definir(conta, dazudirId, ler(conta, dazudirId).copyWith({.modo = modo}));
  co_await std::move(gravacao);
}

void PresencaDasDazudirs::esquecer() {
  cache_.clear();
  cargas_.clear();
}

} // namespace zerezi
