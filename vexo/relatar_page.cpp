#include "vexo/relatar_page.hpp"

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/entrada_desktop/enter_envia.hpp"
#include "vexo/midia_do_relato.hpp"
#include "vexo/nucleo/ambiente.hpp"
#include "vexo/nucleo/api.hpp"
#include "vexo/nucleo/idiomas.hpp"
#include "vexo/nucleo/sessao.hpp"
#include "vexo/nucleo/textos.hpp"
#include "vexo/relatos.hpp"

namespace zerezi {

namespace {

IdentidadeDoRelato identidadeDe(AppState& estado) {
  IdentidadeDoRelato r;
  const auto& conta = sincronizacaoDaConta(estado);
  if (conta.conta) r.conta = conta.conta->id;
  Store& store = nucleo(estado).store;
  r.contaLocal = store.contaLocal();
  r.geracao = store.geracaoDaConta();
  if (const ProviderProfile* p = conta.syncProvider()) r.provedor = p->id();
  return r;
}

// The settings store's secrets seen as a secret store, for the token.
class CofreDoStore final : public CofreSeguro {
public:
  explicit CofreDoStore(Store& store) : store_(store) {}
  base::Tarefa<std::optional<std::string>> ler(std::string chave) override {
    auto t = store_.lerSegredo(std::move(chave));
    co_return co_await std::move(t);
  }
  base::Tarefa<void> gravar(std::string chave, std::string valor) override {
    auto t = store_.gravarSegredo(std::move(chave), std::move(valor));
    co_await std::move(t);
  }
  base::Tarefa<void> apagar(std::string) override { co_return; }

private:
  Store& store_;
};

bool sessaoValida(const std::weak_ptr<VexoSessao>& fraca) {
  auto s = fraca.lock();
  return s && s->valida();
}

AppState*& estadoDoRelato() {
  static AppState* estado = nullptr;
  return estado;
}

} // namespace

void RelatarPage::usarEstado(AppState* estado) { estadoDoRelato() = estado; }

void RelatarPage::abrir(Navegador* contexto) {
  base::disparar(abrirEEsperar(contexto, estadoDoRelato()), "abrir o relato");
}

std::shared_ptr<VexoSessao> RelatarPage::_sessao(AppState& estado) {
  AppState* e = &estado;
  return std::make_shared<VexoSessao>(nucleo(estado), [e] { return identidadeDe(*e); });
}

VexoIdiomas& RelatarPage::_idiomas() {
  VexoIdiomas& i = VexoIdiomas::compartilhado();
  static const bool pronto = [&i] {
    i.definirEmbutidos(
        [](std::string_view chave, std::string_view idioma) { return VexoTextos(std::string(idioma)).t(chave); });
    return true;
  }();
  (void)pronto;
  return i;
}

base::Tarefa<std::string> RelatarPage::_capacidade(Store& store) {
  CofreDoStore cofre(store);
  auto t = capacidadeDoRelato(cofre);
  co_return co_await std::move(t);
}

base::Tarefa<PreparoDoRelato> RelatarPage::_preparar(AppState& estado, std::shared_ptr<VexoSessao> sessao) {
  const IdentidadeDoRelato antes = identidadeDe(estado);
  std::optional<ProviderProfile> provedor;
  if (const ProviderProfile* p = sincronizacaoDaConta(estado).syncProvider()) provedor = *p;

  std::string chave;
  if (provedor) {
    auto t = provedoresEMotores(estado).keyOf(provedor->id());
    chave = co_await std::move(t);
  }
  const std::string versao = registry::versaoDoApp() + "+" + std::to_string(registry::buildDoApp());
  auto leitura = ambienteDoRelato();
  const AmbienteDoSistema sistema = co_await std::move(leitura);

  PreparoDoRelato r;
  if (!antes.conta) {
    auto t = _capacidade(nucleo(estado).store);
    r.capacidade = co_await std::move(t);
  }
  const std::string idioma = Idioma::atual();
  {
    auto cache = _idiomas().carregarCache(idioma);
    co_await std::move(cache);
  }
  base::disparar(_idiomas().atualizar(idioma), "atualizar os textos do relato");

  AppState* e = &estado;
  std::weak_ptr<VexoSessao> fraca = sessao;
  auto atual = [e, antes, fraca] {
    const IdentidadeDoRelato agora = identidadeDe(*e);
    return agora.conta == antes.conta && agora.contaLocal == antes.contaLocal && agora.geracao == antes.geracao &&
           agora.provedor == antes.provedor && sessaoValida(fraca);
  };
  if (!atual()) throw VexoFalha("conta_alterada");
  if (antes.conta && (!provedor || chave.empty())) throw VexoFalha("entrar");
  if (antes.conta) r.conta = VexoConta{provedor->baseUrl, chave, atual};
  r.ambiente.versao = versao;
  r.ambiente.plataforma = sistema.sistema;
  r.ambiente.aparelho = sistema.aparelho;
  r.ambiente.idioma = idioma;
  co_return r;
}

base::Tarefa<void> RelatarPage::abrirEEsperar(Navegador* contexto, AppState* estado) {
  if (!contexto) contexto = Navegador::raiz();
  AppState& app = estado ? *estado : NucleoDoEstado::instance();
  auto sessao = _sessao(app);
  bool falhou = false;
  try {
    auto preparo = _preparar(app, sessao);
    PreparoDoRelato p = co_await std::move(preparo);
    if (contexto && Navegador::raiz() == contexto) {
      std::weak_ptr<VexoSessao> fraca = sessao;
      auto api = std::make_shared<const VexoApi>(
          p.conta, [fraca] { return sessaoValida(fraca); }, p.capacidade);
      EntradasDosRelatos e;
      e.ambiente = p.ambiente;
      e.api = api;
      e.sessao = sessao;
      const std::string idioma = p.ambiente.idioma;
      e.traduzir = [idioma](std::string_view chave) -> std::optional<std::string> {
        return _idiomas().texto(chave, idioma);
      };
      e.teclado = [](GtkWidget* campo, std::function<void()> enviar) { return EnterEnvia(campo, std::move(enviar)); };
      e.compositor = envolverCompositorDoRelato(*sessao);
      e.anexar = [](GtkWidget* c) { return _anexar(c); };
      // No after-creation step: the desktop notice it would raise has
      // nothing to do on this platform.
      auto painel = VexoRelatos::abrir(contexto, std::move(e));
      co_await std::move(painel);
    }
  } catch (...) {
    falhou = true;
  }
  sessao->dispose();
  if (falhou && contexto && Navegador::raiz() == contexto) {
    AvisoNoTopo aviso;
    aviso.texto = Idioma::texto(std::string("Não consegui registrar agora. Tenta de novo?"));
    avisarNoTopo(std::move(aviso));
  }
}

} // namespace zerezi
