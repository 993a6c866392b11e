// The phone side inside the application: one chat provider per paired
// computer, served by the pocket server, refreshed while in the foreground.
#include "app/ponte/ponte_celular_app.hpp"

#include <chrono>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/registros/provider_profile.hpp"
#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_proxy.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

struct PonteCelularApp::Interno {
  GanchosDaPonteCelular ganchos;
  std::unique_ptr<PonteDoCelular> ponte;
  std::unique_ptr<ServidorDeBolso> bolso;
  guint relogio = 0;
  bool primeiroPlano = true;
  bool sincronizando = false;
  base::EscopoDeTarefas tarefas;

  ~Interno() {
    if (relogio) g_source_remove(relogio);
  }
};

namespace {

GanchosDaPonteCelular ponteCelularGanchosDoEstado() {
  GanchosDaPonteCelular g;
  g.provedores = [] { return provedoresEMotores(AppState::instance()).providers; };
  g.salvarProvedor = [](ProviderProfile p) { return provedoresEMotores(AppState::instance()).saveProvider(std::move(p)); };
  g.removerProvedor = [](std::string id) {
    return provedoresEMotores(AppState::instance()).removeProvider(std::move(id));
  };
  g.chavesDaSessao = []() -> std::map<std::string, std::string>& { return ProvedoresEMotores::chavesDaSessao(); };
  g.contaAtual = []() -> std::optional<std::string> {
    const auto& conta = sincronizacaoDaConta(AppState::instance()).conta;
    if (!conta) return std::nullopt;
    return conta->id;
  };
  return g;
}

constexpr const char* kPrefixo = "ponte-pc-";

} // namespace

PonteCelularApp& PonteCelularApp::instance() {
  static auto* a = new PonteCelularApp();
  return *a;
}

PonteCelularApp::PonteCelularApp() : PonteCelularApp(ponteCelularGanchosDoEstado()) {}

PonteCelularApp::PonteCelularApp(GanchosDaPonteCelular ganchos, std::unique_ptr<PonteDoCelular> ponte)
    : d_(std::make_unique<Interno>()) {
  d_->ganchos = std::move(ganchos);
  if (ponte) {
    d_->ponte = std::move(ponte);
    d_->ponte->adicionarOuvinte([this] { _mudou(); });
  }
}

PonteCelularApp::~PonteCelularApp() = default;

PonteDoCelular& PonteCelularApp::ponte() {
  if (!d_->ponte) {
    d_->ponte = std::make_unique<PonteDoCelular>(std::make_unique<CofreDoSistema>(d_->ganchos.contaAtual));
    d_->ponte->adicionarOuvinte([this] { _mudou(); });
  }
  return *d_->ponte;
}

ServidorDeBolso& PonteCelularApp::bolso() {
  if (!d_->bolso) d_->bolso = std::make_unique<ServidorDeBolso>(ponte());
  return *d_->bolso;
}

base::Tarefa<void> PonteCelularApp::iniciar() {
  try {
    auto t = ponte().carregar();
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[ponte] lista dos PCs não carregou: %s", e.what());
  }
  auto s = sincronizarProvedores();
  co_await std::move(s);
}

base::Tarefa<void> PonteCelularApp::atualizar() {
  auto t = ponte().atualizarEstados();
  co_await std::move(t);
}

base::Tarefa<PcPareado> PonteCelularApp::parear(std::string texto) {
  auto t = ponte().parear(std::move(texto));
  PcPareado novo = co_await std::move(t);
  d_->tarefas.disparar(atualizar(), "[ponte] atualizar após parear");
  co_return novo;
}

std::string PonteCelularApp::explicarErro(std::exception_ptr erro) {
  try {
    if (erro) std::rethrow_exception(erro);
  } catch (const ConviteInvalido& e) {
    if (e.motivo() == "vencido") return t("Este QR venceu. Gere outro no computador.");
    return t("Este QR não é da IA local do Zerezi.");
  } catch (const PonteRecusada& e) {
    if (e.motivo() == "convite") return t("O PC recusou: este QR já foi usado ou venceu. Gere outro no computador.");
    return t("O PC recusou o pareamento.");
  } catch (const PonteSemRede&) {
    return t("Não achei o PC. Confira se ele está ligado, com a IA local e \"Usar no celular\" ligados, e se os dois "
             "estão na mesma rede — ou entre na mesma conta Zerezi nos dois.");
  } catch (...) {
  }
  return t("Não consegui parear agora. Tente de novo.");
}

void PonteCelularApp::cicloDeVida(bool primeiroPlano) {
  d_->primeiroPlano = primeiroPlano;
  if (primeiroPlano) {
    if (!ponte().pcs().empty()) d_->tarefas.disparar(atualizar(), "[ponte] atualizar ao voltar");
  } else {
    d_->tarefas.disparar(ponte().encerrar(), "[ponte] fechar ao sair da frente");
  }
  _armarRelogio();
}

base::Tarefa<void> PonteCelularApp::encerrar() {
  if (d_->relogio) {
    g_source_remove(d_->relogio);
    d_->relogio = 0;
  }
  if (d_->ponte) {
    auto t = d_->ponte->encerrar();
    co_await std::move(t);
  }
  if (d_->bolso) d_->bolso->desligar();
}

void PonteCelularApp::_mudou() {
  d_->tarefas.disparar(sincronizarProvedores(), "[ponte] provedores");
  notifyListeners();
}

base::Tarefa<void> PonteCelularApp::sincronizarProvedores() {
  if (d_->sincronizando) co_return;
  d_->sincronizando = true;
  struct Fim {
    bool& f;
    ~Fim() { f = false; }
  } fim{d_->sincronizando};

  auto& p = ponte();
  const auto pcs = p.pcs();
  if (!pcs.empty()) {
    auto ligando = bolso().ligar();
    co_await std::move(ligando);
  }
  auto& chaves = d_->ganchos.chavesDaSessao();
  for (const auto& perfil : d_->ganchos.provedores()) {
    if (!perfil.id().starts_with(kPrefixo)) continue;
    const std::string pc = perfil.id().substr(std::string_view(kPrefixo).size());
    if (p.pc(pc)) continue;
    chaves.erase(perfil.id());
    auto removendo = d_->ganchos.removerProvedor(perfil.id());
    co_await std::move(removendo);
  }
  for (const auto& registro : pcs) {
    const auto lista = d_->ganchos.provedores();
    std::optional<ProviderProfile> atual;
    for (const auto& perfil : lista)
      if (perfil.id() == registro.idDoProvedor()) atual = perfil;
    const std::string nome = preencher(t("IA do meu PC ({pc})"), {{"pc", registro.nome}});
    const std::string base =
        "http://127.0.0.1:" + std::to_string(bolso().porta().value_or(0)) + "/" + registro.pc + "/v1";
    std::string modelo = p.modeloDe(registro.pc);
    if (modelo.empty() && atual) modelo = atual->model;
    if (modelo.empty()) modelo = "pc";
    chaves[registro.idDoProvedor()] = bolso().chave();
    if (atual && atual->name == nome && atual->baseUrl == base && atual->model == modelo) continue;
    ProviderProfile perfil = atual ? *atual : ProviderProfile(registro.idDoProvedor());
    if (!atual) {
      perfil.presetId = "zerezi-local";
      perfil.access = ProviderAccess::api;
      perfil.systemPrompt.clear();
      perfil.runtimeId.clear();
      perfil.builtin = perfil.guestAccess = perfil.ziVidu = false;
      perfil.supportsWeb = perfil.supportsImageGeneration = perfil.fallbackCoding = false;
      perfil.modelInfo = ValorJson();
    }
    perfil.kind = ProviderKind::openai;
    perfil.name = nome;
    perfil.baseUrl = base;
    perfil.model = modelo;
    perfil.models = {modelo};
    perfil.supportsVision = false;
    auto salvando = d_->ganchos.salvarProvedor(std::move(perfil));
    co_await std::move(salvando);
  }
  if (pcs.empty() && d_->bolso) d_->bolso->desligar();
  _armarRelogio();
}

void PonteCelularApp::_armarRelogio() {
  if (d_->relogio) {
    g_source_remove(d_->relogio);
    d_->relogio = 0;
  }
  if (!d_->primeiroPlano || !d_->ponte || d_->ponte->pcs().empty()) return;
  d_->relogio = g_timeout_add_seconds(
      30,
      +[](gpointer dado) -> gboolean {
        auto* self = static_cast<PonteCelularApp*>(dado);
        self->d_->tarefas.disparar(self->atualizar(), "[ponte] atualizar os PCs");
        return G_SOURCE_CONTINUE;
      },
      this);
}

bool PonteCelularApp::relogioArmado() const { return d_->relogio != 0; }

} // namespace zerezi
