#include "dazudirs/alertas.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

using Relogio = std::chrono::system_clock;

std::string hashDoAlerta(const std::string& bytes) {
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                           bytes.size());
  std::string r(hex);
  g_free(hex);
  return r;
}

std::int64_t msDoAlerta(Relogio::time_point t) {
  return std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string chaveDoAlerta(const AlertaDaDazudir& a) {
  return chaveDosAlertasDaDazudir(a.conta, a.dazudirId);
}

std::string aparadoDoAlerta(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1);
}

std::int64_t numeroDoHistorico(const nlohmann::ordered_json& v, const char* nome) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
  throw std::runtime_error(std::string("histórico de alertas: \"") + nome + "\" não é número");
}

} // namespace

std::string AlertaDaDazudir::id() const {
  std::string bytes = conta;
  bytes.push_back('\0');
  bytes += dazudirId;
  bytes.push_back('\0');
  bytes += evidencia;
  return hashDoAlerta(bytes);
}

std::chrono::minutes OpcoesDosAlertas::intervalo() const {
  return std::chrono::minutes(std::clamp(minutos, 5, 1440));
}

std::string chaveDosAlertasDaDazudir(std::string_view conta, std::string_view dazudirId) {
  std::string bytes(conta);
  bytes.push_back('\0');
  bytes += dazudirId;
  return "dazudirs-alertas-v1:" + hashDoAlerta(bytes);
}

std::string textoDoBalaoDaDazudir(TipoDeAlertaDaDazudir tipo, std::string_view idioma) {
  using Linha = std::array<const char*, 3>;
  static const Linha pt{"Não recomendo fazer isso", "Você esqueceu disso", "Melhor ver isso"};
  static const Linha en{"I do not recommend this", "You may have missed this", "Take a look at this"};
  static const Linha es{"No recomiendo hacer eso", "Quizá olvidaste esto", "Conviene revisar esto"};
  static const Linha ja{"これはおすすめしません", "確認し忘れていませんか", "確認してみましょう"};
  const Linha& linha = idioma == "pt" ? pt : idioma == "es" ? es : idioma == "ja" ? ja : en;
  return linha[static_cast<std::size_t>(tipo)];
}

AlertasDaDazudir& AlertasDaDazudir::instance() {
  static AlertasDaDazudir a;
  return a;
}

AlertasDaDazudir::AlertasDaDazudir() = default;
AlertasDaDazudir::~AlertasDaDazudir() = default;

void AlertasDaDazudir::usar(Ganchos ganchos) {
  ganchos_ = std::move(ganchos);
}

Relogio::time_point AlertasDaDazudir::agora() const {
  return ganchos_.agora ? ganchos_.agora() : Relogio::now();
}

std::optional<AlertaDaDazudir> AlertasDaDazudir::atual(const std::string& conta, const std::string& dazudirId) const {
  auto it = visiveis_.find(chaveDosAlertasDaDazudir(conta, dazudirId));
  if (it == visiveis_.end()) return std::nullopt;
  return it->second;
}

base::Tarefa<bool> AlertasDaDazudir::oferecer(AlertaDaDazudir alerta, std::function<std::string()> contaAtual,
                                              std::function<OpcoesDosAlertas()> opcoes) {
  // The chain keeps two offers from interleaving the read and write of one
  // seen history; the turn passes on whatever the outcome.
  auto anterior = std::exchange(cauda_, std::make_shared<base::Sinal>());
  struct Vez {
    std::shared_ptr<base::Sinal> minha;
    ~Vez() { minha->disparar(); }
  } vez{cauda_};
  if (anterior) {
    co_await anterior->esperar();
    anterior.reset();
  }
  auto t = oferecerNaVez(std::move(alerta), std::move(contaAtual), std::move(opcoes));
  co_return co_await std::move(t);
}

base::Tarefa<bool> AlertasDaDazudir::oferecerNaVez(AlertaDaDazudir alerta, std::function<std::string()> contaAtual,
                                                   std::function<OpcoesDosAlertas()> opcoes) {
  auto podeSeguir = [&] { return !alerta.conta.empty() && contaAtual() == alerta.conta && opcoes().ativos; };
  if (!podeSeguir() || aparadoDoAlerta(alerta.texto).empty()) co_return false;
  const auto agora0 = agora();
  if (alerta.quando > agora0 || agora0 - alerta.quando > kIdadeMaxima) co_return false;

  if (!ganchos_.preferencias) throw std::runtime_error("alertas da Dazudir sem armazém de preferências");
  auto abrir = ganchos_.preferencias();
  ArmazemDePreferencias* prefs = co_await std::move(abrir);
  if (!prefs) throw std::runtime_error("alertas da Dazudir sem armazém de preferências");
  if (!podeSeguir()) co_return false;

  const std::string chave = chaveDoAlerta(alerta);
  nlohmann::ordered_json historico = nlohmann::ordered_json::object();
  if (auto texto = prefs->texto(chave)) {
    historico = nlohmann::ordered_json::parse(*texto);
    if (!historico.is_object()) throw std::runtime_error("histórico de alertas não é um objeto");
  }
  nlohmann::ordered_json vistos = nlohmann::ordered_json::object();
  if (historico.contains("vistos")) {
    vistos = historico["vistos"];
    if (!vistos.is_object()) throw std::runtime_error("histórico de alertas: \"vistos\" não é objeto");
    for (const auto& [k, v] : vistos.items())
      if (!v.is_number_integer()) throw std::runtime_error("histórico de alertas: \"vistos\" com valor não inteiro");
  }
  std::optional<std::int64_t> ultimo;
  if (historico.contains("ultimo")) ultimo = numeroDoHistorico(historico["ultimo"], "ultimo");
  std::int64_t antes = historico.contains("antes") ? numeroDoHistorico(historico["antes"], "antes") : 0;

  const std::string id = alerta.id();
  const std::int64_t quandoMs = msDoAlerta(alerta.quando);
  if (vistos.contains(id) || quandoMs <= antes) co_return false;
  const std::int64_t agoraMs = msDoAlerta(agora());
  const std::int64_t intervaloMs = std::chrono::milliseconds(opcoes().intervalo()).count();
  if (ultimo && agoraMs - *ultimo < intervaloMs) co_return false;

  vistos[id] = quandoMs;
  while (vistos.size() > kMaximoDeVistos) {
    // The oldest goes; of equal times, the one entered first (strict <).
    auto velho = vistos.begin();
    for (auto it = vistos.begin(); it != vistos.end(); ++it)
      if (it.value().get<std::int64_t>() < velho.value().get<std::int64_t>()) velho = it;
    antes = std::max(antes, velho.value().get<std::int64_t>());
    vistos.erase(velho.key());
  }
  nlohmann::ordered_json novo = nlohmann::ordered_json::object();
  novo["ultimo"] = agoraMs;
  novo["antes"] = antes;
  novo["vistos"] = std::move(vistos);
  try {
    auto gravar = prefs->gravar(chave, novo.dump());
    co_await std::move(gravar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return false;
  }
  if (!podeSeguir()) co_return false;
  visiveis_.insert_or_assign(chave, std::move(alerta));
  notifyListeners();
  co_return true;
}

void AlertasDaDazudir::conferirVisivel(const std::string& conta, const std::string& dazudirId,
                                       const std::vector<AlertaDaDazudir>& alertas) {
  auto it = visiveis_.find(chaveDosAlertasDaDazudir(conta, dazudirId));
  if (it == visiveis_.end()) return;
  const std::string id = it->second.id();
  const bool candidato =
      std::any_of(alertas.begin(), alertas.end(), [&](const AlertaDaDazudir& a) { return a.id() == id; });
  if (candidato && agora() - it->second.quando <= kIdadeMaxima) return;
  auto alerta = it->second;
  dispensar(alerta);
}

void AlertasDaDazudir::dispensar(const AlertaDaDazudir& alerta) {
  auto it = visiveis_.find(chaveDoAlerta(alerta));
  if (it == visiveis_.end() || it->second.id() != alerta.id()) return;
  visiveis_.erase(it);
  notifyListeners();
}

void AlertasDaDazudir::limparVisiveis() {
  if (visiveis_.empty()) return;
  visiveis_.clear();
  notifyListeners();
}

// ---- delivery ----

Message mensagemDoAlertaDaDazudir(const AlertaDaDazudir& alerta, const std::string& conversaId, std::int64_t agoraMs) {
  Message m(alerta.mensagemId(), conversaId, "assistant", {ContentPart::text(alerta.texto)}, agoraMs, agoraMs);
  m.status = "completed";
  m.syncState = "local";
  return m;
}

namespace {

struct EntregaEmCurso {
  base::Sinal fim;
  std::optional<bool> resultado;
  std::exception_ptr erro;
};

// Alert id to the delivery under way: a tap and the desktop mascot's request
// for the same alert share one run, so its message is written once.
std::map<std::string, std::shared_ptr<EntregaEmCurso>>& entregasEmCurso() {
  static std::map<std::string, std::shared_ptr<EntregaEmCurso>> m;
  return m;
}

base::Tarefa<bool> passosDaEntrega(const EntregaDoAlerta& e, AlertaDaDazudir alerta) {
  if (!e.valido()) co_return false;
  auto pedirConversa = e.conversa();
  const std::string conversaId = co_await std::move(pedirConversa);
  if (!e.valido() || conversaId.empty()) co_return false;
  auto perguntar = e.existe(conversaId, alerta.mensagemId());
  const bool existe = co_await std::move(perguntar);
  if (!e.valido()) co_return false;
  if (!existe) {
    auto inserir = e.inserir(conversaId, alerta);
    co_await std::move(inserir);
    if (!e.valido()) co_return false;
  }
  auto abrir = e.abrir(conversaId);
  co_await std::move(abrir);
  co_return e.valido();
}

GanchosDaEntrega& ganchosDaEntrega() {
  static GanchosDaEntrega g;
  return g;
}

} // namespace

base::Tarefa<bool> EntregaDoAlerta::entregar(AlertaDaDazudir alerta) const {
  const std::string id = alerta.id();
  if (auto it = entregasEmCurso().find(id); it != entregasEmCurso().end()) {
    auto outra = it->second;
    co_await outra->fim.esperar();
    if (outra->erro) std::rethrow_exception(outra->erro);
    co_return outra->resultado.value_or(false);
  }
  auto minha = std::make_shared<EntregaEmCurso>();
  entregasEmCurso()[id] = minha;
  struct Fim {
    std::string id;
    std::shared_ptr<EntregaEmCurso> e;
    ~Fim() {
      auto it = entregasEmCurso().find(id);
      if (it != entregasEmCurso().end() && it->second == e) entregasEmCurso().erase(it);
      e->fim.disparar();
    }
  } fim{id, minha};
  // The steps are copied: the caller's object may go before the run ends.
  const EntregaDoAlerta passos = *this;
  try {
    auto t = passosDaEntrega(passos, std::move(alerta));
    minha->resultado = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    minha->erro = std::current_exception();
    throw;
  }
  co_return *minha->resultado;
}

void usarGanchosDaEntrega(GanchosDaEntrega ganchos) {
  ganchosDaEntrega() = std::move(ganchos);
}

const GanchosDaEntrega& ganchosDaEntregaDosAlertas() {
  return ganchosDaEntrega();
}

base::Tarefa<bool> entregarAlertaDaDazudirSemContexto(AlertaDaDazudir alerta,
                                                      std::function<base::Tarefa<void>(std::string)> abrir,
                                                      std::function<bool()> destinoValido) {
  const GanchosDaEntrega g = ganchosDaEntrega();
  if (!g.contaAtual || !g.garantirConversa || !g.donoDaConversa || !g.idsDasMensagens || !g.gravarMensagem)
    co_return false;
  const std::string dono = g.contaDasConversas ? g.contaDasConversas() : std::string();
  const std::uint64_t geracao = g.geracaoDaConta ? g.geracaoDaConta() : 0;
  auto valido = [=] {
    if (destinoValido && !destinoValido()) return false;
    if (alerta.conta.empty() || g.contaAtual() != alerta.conta) return false;
    if (g.geracaoDaConta && g.geracaoDaConta() != geracao) return false;
    if (g.contaDasConversas && g.contaDasConversas() != dono) return false;
    return !g.dazudirAtiva || g.dazudirAtiva(alerta.dazudirId);
  };
  EntregaDoAlerta entrega;
  entrega.valido = valido;
  entrega.conversa = [=]() -> base::Tarefa<std::string> {
    if (!valido()) co_return std::string();
    auto garantir = g.garantirConversa(alerta.dazudirId);
    std::string id = co_await std::move(garantir);
    if (id.empty() || !valido()) co_return std::string();
    auto ler = g.donoDaConversa(id);
    const std::optional<std::string> donoDela = co_await std::move(ler);
    if (!donoDela || *donoDela != dono) co_return std::string();
    co_return id;
  };
  entrega.existe = [=](std::string conversaId, std::string mensagemId) -> base::Tarefa<bool> {
    auto listar = g.idsDasMensagens(conversaId);
    const auto ids = co_await std::move(listar);
    co_return std::find(ids.begin(), ids.end(), mensagemId) != ids.end();
  };
  entrega.inserir = [=](std::string conversaId, AlertaDaDazudir a) -> base::Tarefa<void> {
    if (!valido()) co_return;
    const auto agora = g.agora ? g.agora() : Relogio::now();
    auto gravar = g.gravarMensagem(mensagemDoAlertaDaDazudir(a, conversaId, msDoAlerta(agora)));
    co_await std::move(gravar);
  };
  entrega.abrir = [=](std::string) -> base::Tarefa<void> {
    if (!valido() || !abrir) co_return;
    auto t = abrir(alerta.dazudirId);
    co_await std::move(t);
  };
  auto t = entrega.entregar(alerta);
  const bool entregue = co_await std::move(t);
  if (entregue && valido()) AlertasDaDazudir::instance().dispensar(alerta);
  co_return entregue;
}

} // namespace zerezi
